// Sends commands to the input socket of a running instrument's simulated
// front panel, one command per argument after the simulation folder:
//   panel_input SIM_ROOT 'down soft1' 'up soft1' 'knob -2' 'touch 100 50' untouch
// SIM_ROOT is the instrument's "sim/" folder (build/app/sim/ after ./run.sh).
// The commands are those of platform/sim/sim_panel_input.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sim/sim_panel_input.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: panel_input SIM_ROOT COMMAND...\n");
        return 2;
    }
    const std::string socket = sim_panel_input_socket(argv[1]);
    for (int i = 2; i < argc; ++i) {
        if (sim_panel_input_send(socket, argv[i]) != 0) {
            std::fprintf(stderr, "panel_input: %s: %s\n", socket.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

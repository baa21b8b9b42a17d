// Sends commands to the input socket of a running instrument's simulated
// front panel, one command per argument after the simulation folder, each
// once the one before was applied:
//   panel_input SIM_ROOT 'tap soft1' 'hold out1 1500' 'knob -2' 'touch 100 50' untouch
// SIM_ROOT is the instrument's "sim/" folder (build/app/sim/ after ./run.sh).
// The commands are those of platform/sim/sim_panel_input.h. Exits 1 at the
// first command answered with an error or not answered in time.
#include <cstdio>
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
        std::string answer;
        if (sim_panel_input_request(socket, argv[i], &answer) != 0) {
            std::fprintf(stderr, "panel_input: %s: %s: %s\n", socket.c_str(), argv[i], answer.c_str());
            return 1;
        }
    }
    return 0;
}

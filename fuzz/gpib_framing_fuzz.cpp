// Random byte streams through the GPIB framing: the input is cut into adapter
// reads (each led by its length byte; 0 stands for an unplug), and every
// command that comes out is exactly what its closing block announced, while
// the text being collected stays within the cap and matches its count.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/gpib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gpib_state_t state{0, 0, {}, {}};
    gpib_framer_t framer(state);
    std::string command;
    size_t at = 0;
    while (at < size) {
        size_t want = data[at++] % (GPIB_READ_SIZE + 1);
        if (want == 0) {
            framer.clear();
            if (!state.command.empty() || state.bytes_collected != 0) {
                std::abort();
            }
            continue;
        }
        size_t n = want < size - at ? want : size - at;
        command.clear();
        gpib_framer_t::event_t event = framer.take(data + at, n, command);
        at += n;
        switch (event.kind) {
        case gpib_framer_t::GPIB_FRAME_NONE:
            if (!command.empty() || event.error != 0) {
                std::abort();
            }
            break;
        case gpib_framer_t::GPIB_FRAME_COMMAND:
            if (command.size() != event.announced || command.size() != event.collected ||
                event.error != 0) {
                std::abort();
            }
            break;
        case gpib_framer_t::GPIB_FRAME_DROPPED:
            if (!command.empty() || (event.error != -161 && event.error != -223)) {
                std::abort();
            }
            break;
        default:
            std::abort();
        }
        if (state.command.size() > GPIB_MAX_COMMAND_TEXT ||
            state.command.size() != static_cast<size_t>(state.bytes_collected)) {
            std::abort();
        }
    }
    return 0;
}

// Random texts through the binary-block finder of the block registry and the
// wave-data locator of wave uploads: every view they give lies inside the
// text, and a block is only taken with the bytes its header declares.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cfg/channel/arb/scpi_arwv.h"
#include "remote/scpi_block_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    scpi_block_view_t view{0, 0, 0};
    int r = scpi_bin_find_block(text.data(), text.size(), SCPI_BIN_MAX_BLOCK, &view);
    if (r == 1 && (view.header >= size || view.data > size || view.length > size - view.data ||
                   view.data <= view.header)) {
        std::abort();
    }
    size_t offset = 0;
    size_t length = 0;
    r = scpi_wvdt_locate_data(text, &offset, &length);
    if (r == 1 && (offset > size || length > size - offset)) {
        std::abort();
    }
    return 0;
}

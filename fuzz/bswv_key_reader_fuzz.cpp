// Random parameter lists through the key readers of the basic-wave commands
// and the number readers under them: a value they accept is finite and has
// a unit of the table, and a refused one leaves the value as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cfg/scpi/scpi_keys.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 42;
    int unit = -1;
    int r = scpi_read_checked_number(scpi_units_def, text.data(), text.size(), &value, &unit);
    if (r == SCPI_READ_OK ? (!std::isfinite(value) || unit < SCPI_UNIT_NONE || unit > SCPI_UNIT_DBUV)
                          : (value != 42 || unit != -1)) {
        std::abort();
    }
    int64_t integer = 7;
    r = scpi_read_checked_integer(text.data(), text.size(), 0, 255, &integer);
    if (r == SCPI_READ_OK ? (integer < 0 || integer > 255) : integer != 7) {
        std::abort();
    }
    double scanned = 0;
    if (scpi_scan_number(text.data(), text.size(), &scanned) > size) {
        std::abort();
    }

    scpi_context_t ctx{};
    std::string list = "FRQ," + text;
    double frq = 5;
    if (scpi_keys::read_number(&ctx, list, "FRQ", SCPI_UNIT_HERTZ, frq) == 1 && !std::isfinite(frq)) {
        std::abort();
    }
    return 0;
}

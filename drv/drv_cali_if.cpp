#include "drv/drv_cali_if.h"

#include <atomic>

namespace {

std::atomic<drv_counter_line_reader_t> g_counter_line_reader{nullptr};

}  // namespace

void drv_cali_set_counter_line_reader(drv_counter_line_reader_t reader)
{
    g_counter_line_reader = reader;
}

drv_counter_line_t drv_cali_get_counter_line()
{
    drv_counter_line_t line = DRV_COUNTER_LINE_DEFAULT;
    drv_counter_line_reader_t reader = g_counter_line_reader.load();
    if (reader != nullptr && reader(&line) != 1) {
        line = DRV_COUNTER_LINE_DEFAULT;
    }
    return line;
}

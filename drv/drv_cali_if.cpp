/*
 * Keeps what the calibration installs in three atomic pointers and answers the drivers' calls
 * through them, falling back to an uncalibrated line, a 0 or nothing when a table or its entry is
 * absent. Each call loads its pointer once into a local, so the null test and the use see the same
 * table even if a setter swaps it in between. The tables are held by pointer and not copied, so an
 * installed table must outlive its use.
 */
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
    // A reader that fails may already have written part of the line, so the default is put back
    // whole rather than mixing delta and slope from two sources.
    if (reader != nullptr && reader(&line) != 1) {
        line = DRV_COUNTER_LINE_DEFAULT;
    }
    return line;
}

namespace {

std::atomic<const drv_cali_hooks_t*> g_hooks{nullptr};

}  // namespace

void drv_cali_set_hooks(const drv_cali_hooks_t* hooks)
{
    g_hooks = hooks;
}

void drv_cali_init()
{
    const drv_cali_hooks_t* hooks = g_hooks.load();
    if (hooks != nullptr && hooks->cali_init != nullptr) {
        hooks->cali_init();
    }
}

int drv_cali_load_time_base_dac_code(int* code)
{
    const drv_cali_hooks_t* hooks = g_hooks.load();
    // No table and a table without this entry give the same 0 as a failed load, and *code is then
    // not touched here.
    return hooks != nullptr && hooks->load_time_base_dac_code != nullptr ? hooks->load_time_base_dac_code(code) : 0;
}

int drv_cali_save_time_base_dac_code(int code)
{
    const drv_cali_hooks_t* hooks = g_hooks.load();
    return hooks != nullptr && hooks->save_time_base_dac_code != nullptr ? hooks->save_time_base_dac_code(code) : 0;
}

namespace {

std::atomic<const drv_amp_cali_reader_t*> g_amp_reader{nullptr};

}  // namespace

void drv_amp_set_cali_reader(const drv_amp_cali_reader_t* reader)
{
    g_amp_reader = reader;
}

const drv_amp_cali_reader_t* drv_cali_get_amp_reader()
{
    return g_amp_reader.load();
}

drv_duty_line_t drv_cali_get_duty_line(int ch)
{
    drv_duty_line_t line = DRV_DUTY_LINE_DEFAULT;
    const drv_amp_cali_reader_t* reader = g_amp_reader.load();
    // A missing duty_line entry leaves the default set above; a failed read restores it, since the
    // reader was given the line itself to fill.
    if (reader != nullptr && reader->duty_line != nullptr && reader->duty_line(ch, &line) != 1) {
        line = DRV_DUTY_LINE_DEFAULT;
    }
    return line;
}

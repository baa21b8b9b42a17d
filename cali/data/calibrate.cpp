/*
 * Gives callers the calibration object that fits the hardware present, and gives the driver
 * callbacks into it. cali_get_cali_data makes the choice on each call, and the time-base functions
 * and hooks go through it, so none of them keeps a pointer of its own. The driver can reach the
 * hooks once cali_install_driver_hooks has registered them.
 */
#include "cali/data/calibrate.h"

#include <cstdio>

#include "cali/cali.h"
#include "cali/output/cali_output.h"
#include "core/console_line.h"
#include "drv/drv_cali_if.h"
#include "drv/drv_cali_ops.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

}  // namespace

calibrate_t* calibrate_t::get_instance()
{
    // Built on the first call; C++ guarantees this happens once even with several threads.
    static calibrate_t instance;
    return &instance;
}

calibrate_t::calibrate_t()
{
    console_line(CONSOLE_INFO "calibrate_t::calibrate_t()\n", "calibrate_t", __LINE__);
}

calibrate_t::calibrate_t(const calibrate_t&)
{
    console_line(CONSOLE_WARN "calibrate_t::calibrate_t(const calibrate_t&)\n", "calibrate_t", __LINE__);
}

calibrate_t& calibrate_t::operator=(const calibrate_t&)
{
    // Nothing is copied: the target keeps its own calibration data.
    console_line(CONSOLE_WARN "calibrate_t& calibrate_t::operator=(const calibrate_t&)\n", "operator=", __LINE__);
    return *this;
}

cali_t* cali_get_cali_data()
{
    calibrate_t* c = calibrate_t::get_instance();
    if (hw().is_tovan()) {
        return c->tovan();
    }
    return c->mirel();
}

bool cali_set_time_base_cali_dac_code_to_flash(int code)
{
    bool ok = cali_get_cali_data()->save_time_base_dac_code(code);
    console_line(CONSOLE_INFO "value =%d=0x%x\n", "cali_set_time_base_cali_dac_code_to_flash", __LINE__, code,
                 static_cast<unsigned>(code));
    return ok;
}

bool cali_get_time_base_cali_dac_code_from_flash(int* code)
{
    return cali_get_cali_data()->load_time_base_dac_code(code);
}

bool cali_set_time_base_cali_dac_code_to_dac(int code)
{
    // Sets the hardware only; neither the held code nor flash changes, and the answer is always
    // true.
    hw().set_time_base_dac(code);
    return true;
}

namespace {

void hook_init()
{
    // Loading must come first, because the tables reloaded below are made from this data.
    cali_get_cali_data()->cali_init();
    // The channels' frequency-response tables from the data just loaded.
    for (int ch = 0; ch < 2; ++ch) {
        hw().reload_freq_resp_table(ch);
    }
}

int hook_load_time_base(int* code)
{
    return cali_get_time_base_cali_dac_code_from_flash(code) ? 1 : 0;
}

int hook_save_time_base(int code)
{
    return cali_set_time_base_cali_dac_code_to_flash(code) ? 1 : 0;
}

int hook_counter_line(drv_counter_line_t* out)
{
    // 0 tells the driver that no line was delivered.
    if (out == nullptr) {
        return 0;
    }
    cali_line_t line{};
    cali_get_cali_data()->cali_get_freq_counter_line(line);
    *out = drv_counter_line_t{line.delta, line.slope};
    return 1;
}

const drv_cali_hooks_t kHooks = {hook_init, hook_load_time_base, hook_save_time_base};

}  // namespace

void cali_install_driver_hooks()
{
    // The driver gets a pointer, which stays valid because kHooks has static storage.
    drv_cali_set_hooks(&kHooks);
    drv_cali_set_counter_line_reader(hook_counter_line);
    drv_amp_set_cali_reader(cali_amp_reader());
}

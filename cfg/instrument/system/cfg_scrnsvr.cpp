/*
 * Moves the screen between lit and blanked: init, set_time and reset all go through restart, while
 * the timer callback reaches blank through the configuration root. Both ends write the atomic flag
 * and the backlight. init has to run first, since it fetches the timer entry that restart needs.
 */
#include "cfg/instrument/system/cfg_scrnsvr.h"

#include <glog/logging.h>

#include <array>
#include <limits>

#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_settings_keys.h"
#include "core/timer_main.h"
#include "drv/panel/drv_panel.h"

namespace {

// The delay in seconds; any integer is taken, as set_time takes it.
const cfg_key_row_t kRows[] = {
    cfg_key_int("scrnsvr:time:", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0),
};

}  // namespace

cfg_scrnsvr_t::cfg_scrnsvr_t() = default;

void cfg_scrnsvr_t::init()
{
    timer_index = timer_register(cfg_scrnsvr_timeout_cb);
    active_flag.store(0);
    cfg_keys_set_defaults(kRows, std::array<cfg_key_field_t, 1>{&delay});
    restart(0);
}

void cfg_scrnsvr_t::restart(int seconds)
{
    drv_backlight_set(1);
    active_flag.store(0);
    // Without a timer entry the screen is still lit and only the countdown is skipped; a failed
    // start is logged, not returned.
    if (timer_index >= 0 && timer_start(timer_index, seconds) != 1) {
        LOG(WARNING) << "screen saver countdown not restarted";
    }
}

void cfg_scrnsvr_t::set_time(int seconds)
{
    delay = seconds;
    restart(seconds);
}

void cfg_scrnsvr_t::reset() { restart(delay); }

void cfg_scrnsvr_t::blank()
{
    active_flag.store(1);
    drv_backlight_set(0);
}

void cfg_scrnsvr_t::save(const std::string& path)
{
    cfg_keys_save(path, "", kRows, std::array<cfg_key_field_t, 1>{&delay});
}

void cfg_scrnsvr_t::load(const std::string& path)
{
    // No restart follows, so a loaded delay first counts at the next reset.
    cfg_keys_load(path, "", kRows, std::array<cfg_key_field_t, 1>{&delay});
}

int cfg_scrnsvr_timeout_cb(timer_entry_t*)
{
    cfg_main_get_scrnsvr()->blank();
    return 1;
}

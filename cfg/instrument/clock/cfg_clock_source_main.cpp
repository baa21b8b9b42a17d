/*
 * Switches the reference clock between internal and external while keeping source_ and the
 * driver's select bit in agreement. Start-up, settings and the lock watch all go through
 * set_source, which calls switch_hw, and a failed switch puts source_ back to 0. The driver
 * reports the outcome through the callback. Loading only fills source_, so apply must follow
 * before the hardware uses it.
 */
#include "cfg/instrument/clock/cfg_clock_source_main.h"

#include <array>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_settings_keys.h"
#include "cfg/types/cfg_info.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

void set_ext_bit(bool ext) { drv().set_clock_ext_selected(ext ? 1 : 0); }

// The source below the root: 0 internal (init's, through set_source), 1 external.
const cfg_key_row_t kRows[] = {
    cfg_key_int("clock:source:", 0, 1, 0),
};

}  // namespace

void cfg_clock_source_main_t::apply()
{
    set_ext_bit(source_ == 1);
    set_source(source_);
}

void cfg_clock_source_main_t::sync_register() { set_ext_bit(source_ == 1); }

int cfg_clock_source_main_t::set_source(int n)
{
    if (!cfg_is_bit(n)) {
        return RESULT_INVALID_PARAM;
    }
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    const bool changed = n != source_;
    if (changed) {
        // Both ends of the bracket test the same flag, taken before source_ is overwritten, so
        // they stay paired even when switch_hw resets source_.
        coupling->change_begin();
    }
    source_ = n;
    if (n == 1) {
        sync_register();  // before the switch
    }
    int r = switch_hw();
    // Needed again because switch_hw may have fallen back: a request for 1 that fails leaves
    // source_ at 0.
    sync_register();
    if (changed) {
        coupling->change_end();
    }
    return r < 0 ? r : RESULT_OK;
}

int cfg_clock_source_main_t::switch_hw()
{
    int r = drv().set_clock_source(source_, cfg_clock_source_switch_done_cb);
    if (r < 0) {
        source_ = 0;
        // The result of this second switch is not kept; r still holds the first failure, which
        // set_source passes to its caller.
        drv().set_clock_source(0, cfg_clock_source_switch_done_cb);
        sync_register();
    }
    return r;
}

void cfg_clock_source_switch_done_cb(int result)
{
    if (result < 0) {
        cfg_main_send_info(CFG_INFO_EXT_CLOCK, 0, 0);
        return;
    }
    for (int ch = 0; ch < 2; ++ch) {
        cfg_bswv_main_t* wave = cfg_main_get_bswv(ch);
        wave->set_wave_type(wave->get_wave_type());
    }
}

void cfg_clock_source_main_t::poll_state()
{
    if (drv().is_clock_source_stable() != 0) {
        return;
    }
    cfg_main_send_info(CFG_INFO_EXT_CLOCK, 0, 0);
    set_source(0);
    sync_register();
}

void cfg_clock_source_main_t::save(const std::string& path)
{
    cfg_keys_save(path, "", kRows, std::array<cfg_key_field_t, 1>{&source_});
}

void cfg_clock_source_main_t::load(const std::string& path)
{
    cfg_keys_load(path, "", kRows, std::array<cfg_key_field_t, 1>{&source_});
}

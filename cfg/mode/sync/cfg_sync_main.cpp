/*
 * Holds one state and one channel for the sync output. A setter tries its change through check,
 * which reads the followed channel's model, and output then sends the result to the driver. The
 * stored state can be 1 while the driver gets 0, because output also looks at the channel's own
 * switch. Loaded values stay in the fields until apply tests and pushes them.
 */
#include "cfg/mode/sync/cfg_sync_main.h"

#include <glog/logging.h>

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/types/cfg_info.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_fpga_ops.h"

namespace {

constexpr double kMirelSyncLimitHz = 10000000.0;
constexpr double kTovanSyncLimitHz = 1000000.0;

// The row order must match the pointer lists {&state, &channel} given to the table.
const cfg_key_row_t kRows[] = {
    cfg_key_int("sync:witch:", 0, 1, 0),
    cfg_key_int("sync:ch:", 0, 1, 0),
};

}  // namespace

cfg_sync_xml_t::cfg_sync_xml_t() : table(kRows) {}

void cfg_sync_main_t::init()
{
    keys.table.set_defaults({&state, &channel});
}

double cfg_sync_main_t::max_frq() const
{
    return drv_get_series() == DRV_SERIES_MIREL ? kMirelSyncLimitHz : kTovanSyncLimitHz;
}

int cfg_sync_main_t::check(int on)
{
    // Off passes before the channel is looked up, so it is possible in every mode.
    if (on != 1) {
        return 1;
    }
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    if (w == nullptr) {
        return 0;
    }
    const int type = w->get_wave_type();
    if (type == CFG_WAVE_NOISE || type == CFG_WAVE_DC) {
        cfg_main_send_info(CFG_INFO_SYNC_REFUSED, 1, 0);
        return 0;
    }
    const int mode = w->get_wave_switch();
    if (mode != CFG_WAVE_SWITCH_NONE && mode != CFG_WAVE_SWITCH_MOD) {
        return 0;
    }
    unit_value_t frq{};
    w->get_frq(&frq);
    // A carrier exactly at the limit passes; with a limit of 1000000, 1000001 is refused.
    if (frq.value > max_frq()) {
        cfg_main_send_info(CFG_INFO_SYNC_REFUSED, 0, static_cast<int>(max_frq()));
        return 0;
    }
    return 1;
}

void cfg_sync_main_t::store_state(int on)
{
    state = on;
    // The connector is claimed before the driver gets the state.
    cfg_main_get_mode_interlock()->on_sync_state(channel, on);
    output();
}

int cfg_sync_main_t::set_state(int on)
{
    if (!cfg_is_bit(on)) {
        LOG(WARNING) << "sync output state " << on << " refused";
        return RESULT_INVALID_PARAM;
    }
    if (check(on) == 0) {
        return RESULT_REFUSED;
    }
    store_state(on);
    return RESULT_OK;
}

int cfg_sync_main_t::set_ch(int ch)
{
    if (!cfg_is_bit(ch)) {
        LOG(WARNING) << "sync output channel " << ch << " refused";
        return RESULT_INVALID_PARAM;
    }
    const int old = channel;
    // check reads the member, so the new channel is stored first and put back on refusal. With
    // state 0 the check passes whatever the new channel carries.
    channel = ch;
    if (check(state) == 0) {
        channel = old;
        return RESULT_INVALID_PARAM;
    }
    output();
    return RESULT_OK;
}

void cfg_sync_main_t::output()
{
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    const int on = (w != nullptr && w->get_ch_switch() == 1) ? state : 0;
    drv_if_t::get_instance().set_sync_output(channel, on);
}

void cfg_sync_main_t::recheck()
{
    if (state == 0) {
        return;
    }
    if (check(state) == 0) {
        state = 0;
    }
    output();
}

void cfg_sync_main_t::on_wave_change(int ch, int type)
{
    // Tests the type passed in instead of calling check, which would send a notice.
    if (state == 1 && ch == channel && (type == CFG_WAVE_NOISE || type == CFG_WAVE_DC)) {
        state = 0;
        output();
    }
}

void cfg_sync_main_t::save(const std::string& path)
{
    keys.table.save(path, {&state, &channel});
}

void cfg_sync_main_t::load(const std::string& path)
{
    keys.table.load(path, {&state, &channel});
}

void cfg_sync_main_t::apply()
{
    // A loaded state of 0 passes the check too, so the interlock also hears of an off state.
    const int loaded_ch = channel;
    if (check(state) == 1) {
        store_state(state);
    } else {
        // The loaded state cannot be carried: off, as the driver is told.
        state = 0;
        output();
    }
    set_ch(loaded_ch);
}

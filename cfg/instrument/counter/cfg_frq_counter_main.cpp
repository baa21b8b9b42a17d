/*
 * Turns the driver's counter readings into frequency, pulse widths, duty and deviation, and
 * gathers statistics on them. While the counter is on, each periodic update runs one measure_step,
 * which first chooses the gate or period method and on later calls hands a finished reading to
 * process_frequency. That stores the values and restarts the counter, so the method is chosen anew
 * for every measurement. The setters check or clamp a value, store it and write the settings out
 * through apply_hardware.
 */
#include "cfg/instrument/counter/cfg_frq_counter_main.h"

#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_settings_keys.h"
#include "cfg/types/cfg_info.h"
#include "core/console_line.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

// Above this a gate result chooses the gate method.
constexpr double kGateMethodAbove = 10.0e6;
constexpr double kTrigMax = 1.5;
constexpr double kTrigMin = -3.0;

void not_ready(const char* reading)
{
    console_line("%s(): NO ready!\n", reading);
}

// The counter keys below "frq_counter:", in the order save writes them.
const cfg_key_row_t kRows[] = {
    cfg_key_int("switch:", 0, 1, 0),
    cfg_key_fixed("refer_freq:", 10.0e6, CFG_KEY_ABOVE_ZERO),
    cfg_key_fixed("trig_level:", 0),
    cfg_key_int("mode:", 0, 1, 0),
    cfg_key_int("hfr:", 0, 1, 0),
};
const char kPrefix[] = "frq_counter:";

// Whether the previous periodic step found the counter on.
bool g_was_on = false;

}  // namespace

cfg_frq_counter_main_t::cfg_frq_counter_main_t() = default;

void cfg_frq_counter_main_t::init()
{
    // The limits come first because set_refer_freq clamps against them, and the defaults precede
    // apply_hardware because it sends what the members hold.
    load_limits();
    cfg_keys_set_defaults(kRows, key_fields());
    frequency_ = pwidth_ = nwidth_ = duty_ = freq_deviation_ = cfg_base(0.0);
    apply_hardware();
}

void cfg_frq_counter_main_t::load_limits()
{
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    double v = 0;
    // The lookup runs before v is read, so a negative answer selects the built-in limit and never
    // a value left in v by an earlier lookup.
    dc_min_ = limits.get_frq_counter_min_dc_frq(v) >= 0 ? v : 0.1;
    dc_max_ = limits.get_frq_counter_max_dc_frq(v) >= 0 ? v : 200.0e6;
    ac_min_ = limits.get_frq_counter_min_ac_frq(v) >= 0 ? v : 10.0;
    ac_max_ = limits.get_frq_counter_max_ac_frq(v) >= 0 ? v : 200.0e6;
}

// --- measuring ---------------------------------------------------------------------

void cfg_frq_counter_main_t::restart()
{
    drv().restart_freq_counter();
    // State 0 means that no method is chosen yet.
    method_state_ = 0;
}

int cfg_frq_counter_main_t::gate_reading(double* f)
{
    if (drv().is_freq_counter_gate_ready() != 1) {
        not_ready("get_frequency_by_freq_method_measure");
        return 0;
    }
    return drv().get_freq_counter_gate_frequency(f);
}

// A period count of 0 is no result yet.
int cfg_frq_counter_main_t::period_reading(double* f)
{
    double period = 0;
    // The period is fetched only once it is ready. Should it still be 0, the division gives
    // infinity, which process_frequency drops.
    if (drv().is_freq_counter_period_ready() != 1 || drv().get_freq_counter_period(&period) != 1) {
        not_ready("get_frequency_by_period_method_measure");
        return 0;
    }
    *f = 1.0 / period;
    return 1;
}

// Never waits: a call without a ready result leaves the state unchanged, and the next periodic
// step tries again.
int cfg_frq_counter_main_t::measure_step()
{
    double f = 0;
    switch (method_state_) {
    case 0:
        if (drv().is_freq_counter_gate_ready() == 1 && drv().get_freq_counter_gate_frequency(&f) == 1) {
            // This reading only picks the method and is not recorded. 25 MHz leads to state 1
            // (gate), 1 kHz to state 2 (period), and exactly 10 MHz also to state 2.
            method_state_ = f > kGateMethodAbove ? 1 : 2;
        }
        break;
    case 1:
        if (gate_reading(&f) == 1) {
            process_frequency(f);
        }
        break;
    case 2:
        if (period_reading(&f) == 1) {
            process_frequency(f);
        }
        break;
    default:
        break;
    }
    return 1;
}

void cfg_frq_counter_main_t::process_frequency(double f)
{
    // A reading that is no finite number is dropped: it would show as a
    // value and spoil every statistic.
    if (!std::isfinite(f)) {
        LOG(WARNING) << "frequency counter: reading " << f << " dropped";
        restart();
        return;
    }
    // Frequency and deviation follow every reading, so a signal that goes
    // away shows as 0 Hz rather than its last value.
    frequency_ = cfg_base(f);
    const double ref = refer_freq_.value;
    // Deviation in parts per million: 10000050 Hz against a 10 MHz reference gives 50 / 10000000 *
    // 1000000 = 5. A reference of 0 yields 0 and avoids the division.
    freq_deviation_ = cfg_base(ref > 0 ? (f - ref) / ref * 1000000.0 : 0.0);
    if (!(f > 0)) {
        // No period: widths, duty and the statistics keep what they hold.
        restart();
        return;
    }
    const double period = 1.0 / f;
    double width = 0;
    // Without a width the last widths and duty stay, and their statistics get no sample. At 1 kHz
    // the period is 0.001 s, so a width of 0.00025 s gives a negative width of 0.00075 s and a
    // duty of 25 %.
    const bool widths = drv().get_freq_counter_pwidth(&width) == 1;
    if (widths) {
        pwidth_ = cfg_base(width);
        nwidth_ = cfg_base(period - width);
        duty_ = cfg_base(width / period * 100.0);
    }
    stats_[STATS_FREQUENCY].add(frequency_);
    // get_period works from frequency_, so this relies on the new frequency being stored already.
    stats_[STATS_PERIOD].add(get_period());
    stats_[STATS_FREQ_DEVIATION].add(freq_deviation_);
    if (widths) {
        stats_[STATS_PWIDTH].add(pwidth_);
        stats_[STATS_NWIDTH].add(nwidth_);
        stats_[STATS_DUTY].add(duty_);
    }
    restart();
}

unit_value_t cfg_frq_counter_main_t::get_period() const
{
    // Derived on demand, so it cannot disagree with the frequency; a frequency of 0 gives
    // infinity.
    return unit_value_t{1.0 / frequency_.value, frequency_.unit};
}

void cfg_frq_counter_main_t::get_statistics(stats_t which, measure_stats_result_t& out) const
{
    // An index out of range reads slot 0 and so stays inside the array.
    stats_[which >= 0 && which < STATS_COUNT ? which : 0].get_result(out);
}

// --- settings ------------------------------------------------------------------------

void cfg_frq_counter_main_t::clear_values()
{
    frequency_ = pwidth_ = nwidth_ = duty_ = freq_deviation_ = cfg_base(0.0);
    clear_statistics();
}

void cfg_frq_counter_main_t::clear_statistics()
{
    for (measure_stats_t& s : stats_) {
        s.clear();
    }
}

int cfg_frq_counter_main_t::set_switch(int on)
{
    if (!cfg_is_bit(on)) {
        return RESULT_INVALID_PARAM;
    }
    if (on == switch_) {
        return RESULT_OK;
    }
    if (on == 0) {
        // Values and statistics are wiped on switching off, so the next run starts from zero.
        clear_values();
    }
    switch_ = on;
    return apply_hardware();
}

int cfg_frq_counter_main_t::set_refer_freq(unit_value_t v)
{
    const bool ac = coupling_ == 0;
    // Coupling 0 is AC and takes the AC limits. The clamp works on the local copy, and its result
    // is returned so the caller can tell how the value was treated.
    int rc = cfg_range_clamp(ac ? ac_max_ : dc_max_, ac ? ac_min_ : dc_min_, &v.value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    refer_freq_ = v;
    apply_hardware();
    return rc;
}

int cfg_frq_counter_main_t::set_trig_level(unit_value_t v)
{
    int rc = cfg_range_clamp(kTrigMax, kTrigMin, &v.value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    trig_level_ = v;
    apply_hardware();
    return rc;
}

int cfg_frq_counter_main_t::set_mode(int coupling)
{
    if (!cfg_is_bit(coupling)) {
        return RESULT_INVALID_PARAM;
    }
    coupling_ = coupling;
    // coupling_ has to be stored first, since set_refer_freq picks its limits by it. With the
    // built-in limits, a 1 Hz reference set under DC lies below the AC minimum of 10 Hz.
    set_refer_freq(refer_freq_);  // into the new coupling's range
    return apply_hardware();
}

int cfg_frq_counter_main_t::set_hfr(int on)
{
    if (!cfg_is_bit(on)) {
        return RESULT_INVALID_PARAM;
    }
    hfr_ = on;
    return apply_hardware();
}

void cfg_frq_counter_main_t::set_default()
{
    // Compared before the members are overwritten, so readings are cleared only if a setting
    // really changes. The switch, reference and trigger level are not reset here.
    const bool changed = hfr_ != 0 || coupling_ != 0;
    hfr_ = 0;
    coupling_ = 0;
    apply_hardware();
    if (changed) {
        clear_values();
    }
}

// Sends coupling, then HFR, then trigger level, stopping at a member that is not 0 or 1. Only the
// trigger level's driver result reaches the caller.
int cfg_frq_counter_main_t::apply_hardware()
{
    if (!cfg_is_bit(coupling_)) {
        return RESULT_FAIL;
    }
    drv().set_freq_counter_coupling(coupling_);
    if (!cfg_is_bit(hfr_)) {
        return RESULT_FAIL;
    }
    drv().set_freq_counter_hfr(hfr_);
    return drv().set_freq_counter_trig_level(trig_level_.value);
}

// --- settings keys ---------------------------------------------------------------------

std::array<cfg_key_field_t, 5> cfg_frq_counter_main_t::key_fields()
{
    // Paired with kRows by position, so both lists must keep the same order. The pointers let a
    // load write straight into the members.
    return {&switch_, &refer_freq_, &trig_level_, &coupling_, &hfr_};
}

void cfg_frq_counter_main_t::save(const std::string& path)
{
    cfg_keys_save(path, kPrefix, kRows, key_fields());
}

void cfg_frq_counter_main_t::load(const std::string& path)
{
    // Fills the members only; the driver sees the loaded settings at the next apply_hardware.
    cfg_keys_load(path, kPrefix, kRows, key_fields());
}

// --- periodic step ----------------------------------------------------------------------

void cfg_frq_counter_update()
{
    cfg_frq_counter_main_t* counter = cfg_main_get_frq_counter();
    if (counter->get_switch() != 1) {
        g_was_on = false;
        return;
    }
    if (!g_was_on) {
        // On the first step after switching on, a restart discards any result or method choice
        // left from before.
        counter->restart();
        g_was_on = true;
    }
    counter->measure_step();
    // Sent on every step while the counter is on, even when no new reading was ready.
    cfg_main_send_info(CFG_INFO_COUNTER, 0, 0);
}

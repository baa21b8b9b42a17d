/*
 * Keeps the burst settings of one channel, holds them within what the carrier wave and hardware
 * series allow, and programs them into the driver. Setters typically ask a can_set_ function
 * whether the mode permits the change, then clamp, store and call apply(), which sends the
 * settings in a fixed order. Wave type, frequency and phase belong to the channel's basic wave
 * object and are read from it afresh. update() handles changes from outside, such as a new
 * carrier, and skips the work when its inputs equal those last applied. init() sets the channel
 * that the other methods work on.
 */
#include "cfg/mode/burst/cfg_burst_main.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_fpga_ops.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

// The delay register counts signed 32-bit ticks of the 150 MHz FPGA clock
// beyond the fixed minimum.
constexpr double kDelayRegisterSpan = 2147483647.0 / 1.5e8;

// Accepts 0 up to and including last, so one_of(v, 1) is the test for a two-way switch.
bool one_of(int v, int last) { return v >= 0 && v <= last; }

// These waves use the first delay offset of a source pair and those of edge_like the second. DC is
// in neither group, so get_min_delay has no answer for it.
bool sine_like(int wave)
{
    return wave == CFG_WAVE_SINE || wave == CFG_WAVE_RAMP || wave == CFG_WAVE_NOISE || wave == CFG_WAVE_ARB;
}

bool edge_like(int wave) { return wave == CFG_WAVE_SQUARE || wave == CFG_WAVE_PULSE; }

// Setters call this before they change any field, so a refused number leaves the settings as they
// were.
int refuse_value(const char* what, int v)
{
    std::string name = what;
    err_lib_invalid_parameter_int(name, v);
    return RESULT_INVALID_PARAM;
}

}  // namespace

cfg_burst_main_t::cfg_burst_main_t() { load_series_constants(); }

// Fills the clock and delay figures that get_min_delay and get_max_delay calculate with. Offsets 0
// and 1 serve the internal and manual sources, 2 and 3 the external one; within a pair the first
// is for sine-like and the second for edge-like waves.
void cfg_burst_main_t::load_series_constants()
{
    switch (drv_get_series()) {
    case DRV_SERIES_MIREL:
        dds_clock = 150e6;
        resolution_bits = 16;
        delay_offset[0] = 2.5e-7;
        delay_offset[1] = 2.9e-7;
        delay_offset[2] = 3.1e-7;
        delay_offset[3] = 3.47e-7;
        break;
    case DRV_SERIES_TOVAN:
        dds_clock = 300e6;
        resolution_bits = 14;
        delay_offset[0] = 5.43e-7;
        delay_offset[1] = 5.76e-7;
        delay_offset[2] = 6.17e-7;
        delay_offset[3] = 6.76e-7;
        break;
    default: {
        // The early return below skips the division by dds_clock, which is 0 here.
        dds_clock = clock_step = clock_tick = 0;
        resolution_bits = 0;
        for (double& d : delay_offset) {
            d = 0;
        }
        // The static flag is shared by the objects of both channels, so the warning appears once
        // per program run.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) {
            LOG(WARNING) << "burst: series " << drv_get_series() << " has no burst constants; they stay 0";
        }
        return;
    }
    }
    clock_tick = 1.0 / dds_clock;
    // For 150 MHz and 16 bits the step is 150e6 / 65536, about 2288.8 Hz; for 300 MHz and 14 bits
    // it is 300e6 / 16384, about 18310.5 Hz.
    clock_step = dds_clock / std::pow(2.0, static_cast<double>(resolution_bits));
}

// The channel is set before the key fields are used, because the start phase field reaches the
// carrier through it.
void cfg_burst_main_t::init(int ch)
{
    load_series_constants();  // the series may have been chosen after the object was built
    set_channel(ch);
    xml.table.set_defaults(key_fields());
    xml.init(ch);
}

void cfg_burst_main_t::set_channel(int ch)
{
    channel = ch;
    xml.set_channel(ch);
}

int cfg_burst_main_t::carrier_wave() { return cfg_main_get_bswv(channel)->get_wave_type(); }

double cfg_burst_main_t::carrier_frq()
{
    unit_value_t f{};
    cfg_main_get_bswv(channel)->get_frq(&f);
    return f.value;
}

// --- limits and availability --------------------------------------------------

double cfg_burst_main_t::get_min_period()
{
    // The period must hold the whole burst plus 990 ns, with a gated burst counted as two carrier
    // cycles. At a 1 ms carrier period, 3 cycles need 3.00099 ms and a gated burst 2.00099 ms. The
    // 1 us floor takes over when the cycles last less than 10 ns.
    unit_value_t tc{};
    cfg_main_get_bswv(channel)->get_prd(&tc);
    double m = tc.value * (ncycles_gated == 1 ? 2 : cycles) + 9.9e-7;
    return m < 1e-6 ? 1e-6 : m;
}

// The ceiling depends on the source, and for the internal one on the period as well, so the delay
// has to be clamped again whenever either changes.
double cfg_burst_main_t::get_max_delay()
{
    double m = 0.0;
    switch (source.get()) {
    case CFG_BURST_SOURCE_EXT:
    case CFG_BURST_SOURCE_MAN:
        m = 100.0;
        break;
    case CFG_BURST_SOURCE_INT:
        // The delay has to end within the internal period. With a 1 ms period and an offset of 250
        // ns the limit is 1.000236 ms.
        m = (period.value + delay_offset[0]) - 1.4e-8;
        if (m > 100.0) {
            m = 100.0;
        }
        break;
    default:
        err_lib_print_error("cfg_burst_main_t::get_max_delay");
        return 0.0;
    }
    // No more than the delay register holds beyond the minimum.
    const double held = get_min_delay() + kDelayRegisterSpan;
    // The register holds about 14.3 s, so this bound, not the 100 s above, decides for external
    // and manual triggers.
    return m > held ? held : m;
}

// The shortest delay is a fixed offset for source and wave kind plus a term that shrinks as the
// carrier gets faster. apply() subtracts this minimum again, so both must see the same source and
// carrier.
double cfg_burst_main_t::get_min_delay()
{
    double a = 0, b = 0;
    switch (source.get()) {
    case CFG_BURST_SOURCE_INT:
    case CFG_BURST_SOURCE_MAN:
        a = delay_offset[0];
        b = delay_offset[1];
        break;
    case CFG_BURST_SOURCE_EXT:
        a = delay_offset[2];
        b = delay_offset[3];
        break;
    default:
        err_lib_print_error("cfg_burst_main_t::get_min_delay");
        break;
    }
    const int wave = carrier_wave();
    // The clock cancels out, leaving 1 / (2^bits * frequency). For a 1 kHz carrier at 16 bits that
    // is about 15.3 ns, so with an offset of 250 ns the minimum is about 265.3 ns.
    const double term = (clock_step / carrier_frq()) * clock_tick;
    if (sine_like(wave)) {
        return term + a;
    }
    if (edge_like(wave)) {
        return term + b;
    }
    err_lib_print_error("cfg_burst_main_t::get_min_delay");
    return 0.0;
}

// Only the internal source has a period of its own. set_period returns 0 when this is false, which
// its callers use as the sign that nothing was applied.
bool cfg_burst_main_t::can_set_period()
{
    return source.get() == CFG_BURST_SOURCE_INT && state == 1 && carrier_wave() != CFG_WAVE_DC;
}

bool cfg_burst_main_t::can_set_start_phase()
{
    const int wave = carrier_wave();
    return wave != CFG_WAVE_NOISE && wave != CFG_WAVE_DC && state == 1;
}

bool cfg_burst_main_t::can_set_ncycles_gated() { return carrier_wave() != CFG_WAVE_DC && state == 1; }

bool cfg_burst_main_t::can_set_trig_out() const { return ncycles_gated == 0 && state == 1; }

bool cfg_burst_main_t::can_set_delay() { return ncycles_gated == 0 && carrier_wave() != CFG_WAVE_DC && state == 1; }

// An infinite burst has no count to set, so cycles_mode must be 0 as well.
bool cfg_burst_main_t::can_set_cycles()
{
    return ncycles_gated == 0 && cycles_mode == 0 && carrier_wave() != CFG_WAVE_DC && state == 1;
}

bool cfg_burst_main_t::can_set_polarity() { return carrier_wave() != CFG_WAVE_DC && state == 1 && ncycles_gated == 1; }

// Tests the source only, so the edge can be chosen while burst is off.
bool cfg_burst_main_t::can_set_edge() const { return source.get() == CFG_BURST_SOURCE_EXT; }

bool cfg_burst_main_t::is_source_allowed(int v) const
{
    // A gated burst has no manual trigger, an infinite N-cycle burst no internal one.
    return !(ncycles_gated == 1 && v == CFG_BURST_SOURCE_MAN) &&
           !(ncycles_gated == 0 && cycles_mode == 1 && v == CFG_BURST_SOURCE_INT);
}

// --- state ------------------------------------------------------------------------

void cfg_burst_main_t::set_state(int on)
{
    const int old = state;
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (on != old) {
        coupling->change_begin();
    }
    state = on;
    drv().set_burst_state(channel, on);
    // Without this, update() could find its inputs unchanged since the last burst and skip
    // programming.
    applied.forget();
    update();
    // Tests state and not on, because update() may just have cleared it.
    if (state != 0) {
        // The carrier goes out again.
        cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
        unit_value_t f{};
        carrier->get_frq(&f);
        carrier->set_frq(f);
    }
    cfg_main_get_led()->update_mode_leds();
    drv().take_effect();
    if (on != old) {
        coupling->change_end();
    }
}

// Brings the burst in line with the current carrier. Noise forces the gated mode and DC ends the
// burst, both before the inputs are compared.
void cfg_burst_main_t::update()
{
    if (state == 0) {
        drv_ch_dds_reset(channel);
        return;
    }
    const int wave = carrier_wave();
    if (wave == CFG_WAVE_NOISE) {
        ncycles_gated = 1;  // a noise burst is always gated
    } else if (wave == CFG_WAVE_DC) {
        state = 0;
    } else if (wave < 0 || wave > CFG_WAVE_ARB) {
        console_line("----basic_wave = %d\n", wave);
        err_lib_print_error("cfg_burst_main_t::update");
    }
    const mode_applied_t::inputs_t inputs = update_inputs();
    // Repeated calls with the same carrier, output switch, tracking role, period and delay stop
    // here.
    if (state != 0 && applied.holds(inputs)) {
        return;
    }
    // A result of 0 means the period cannot be set in this mode and set_period sent nothing, so
    // apply() is called here. It also sends the off state after DC has cleared it.
    if (set_period(period) == 0) {
        apply();
    }
    if (state != 0) {
        applied.note(inputs);
    }
}

// Lists the values from which update() decides that something changed. Source and cycle count are
// not among them, since their setters send them. The switch and the track master role are, because
// program_trig_out depends on them.
mode_applied_t::inputs_t cfg_burst_main_t::update_inputs()
{
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    unit_value_t phase{};
    carrier->get_phase(&phase);
    return {static_cast<double>(carrier_wave()),
            carrier_frq(),
            phase.value,
            static_cast<double>(cfg_main_get_channel(channel)->get_ch_switch()),
            static_cast<double>(cfg_main_get_coupling()->is_track_master(channel)),
            period.value,
            delay.value};
}

// --- setters ----------------------------------------------------------------------

int cfg_burst_main_t::set_period(unit_value_t v)
{
    if (!can_set_period()) {
        return 0;
    }
    double p = v.value;
    // An out-of-range period is moved to the nearest limit and still used; rc tells the caller
    // which limit it hit.
    const int rc = cfg_range_clamp(get_max_period(), get_min_period(), &p);
    if (rc != RESULT_OK && rc != RESULT_ABOVE_MAX && rc != RESULT_BELOW_MIN) {
        return rc;  // not a number: nothing stored
    }
    period = cfg_base(p);
    const double rate = 1.0 / p;
    drv_ch_wave_state_set_burst_frq(drv_get_ch_wave_state(), channel, &rate);
    // Must run after the period is stored and before apply(): the longest delay for the internal
    // source follows from the period, so a shorter period can pull the delay down.
    update_delay();
    apply();
    return rc;
}

// Writes the clamped phase back through v, so the caller sees the value the carrier received.
int cfg_burst_main_t::set_carrier_phase(unit_value_t* v)
{
    if (!can_set_start_phase()) {
        err_lib_mode_error("only when burst is on, can set start phase");
        return RESULT_REFUSED;
    }
    const int rc = cfg_range_clamp(get_max_start_phase(), get_min_start_phase(), &v->value);
    if (rc != RESULT_OK && rc != RESULT_ABOVE_MAX && rc != RESULT_BELOW_MIN) {
        return rc;
    }
    cfg_main_get_bswv(channel)->set_phase(*v);
    return rc;
}

int cfg_burst_main_t::set_start_phase(unit_value_t v)
{
    if (!can_set_start_phase()) {
        err_lib_mode_error("only when burst is on, can set start phase");
        return RESULT_REFUSED;
    }
    const int rc = cfg_range_clamp(get_max_start_phase(), get_min_start_phase(), &v.value);
    const double p0 = cfg_main_get_burst(0)->get_start_phase().value;
    const double p1 = cfg_main_get_burst(1)->get_start_phase().value;
    drv().set_burst_start_phase(p0, p1);
    return rc;
}

// The carrier owns the phase; start_phase is only a copy, refreshed at each call.
unit_value_t cfg_burst_main_t::get_start_phase()
{
    cfg_main_get_bswv(channel)->get_phase(&start_phase);
    return start_phase;
}

int cfg_burst_main_t::set_ncycles_gated(int v)
{
    if (!one_of(v, 1)) {
        return refuse_value("set_burst_ncycle_gated", v);
    }
    if (!can_set_ncycles_gated()) {
        err_lib_mode_error("set_burst_ncycle_gated");
        return RESULT_REFUSED;
    }
    // Stored before the source is checked, because set_source judges the new source by this field.
    ncycles_gated = v;
    // Moves away from a source the new mode does not allow: gated with manual goes to internal,
    // infinite N-cycle with internal goes to external.
    if (ncycles_gated == 1 && source.get() == CFG_BURST_SOURCE_MAN) {
        set_source(CFG_BURST_SOURCE_INT);
    } else if (ncycles_gated == 0 && cycles_mode == 1 && source.get() == CFG_BURST_SOURCE_INT) {
        set_source(CFG_BURST_SOURCE_EXT);
    }
    // The minimum period counts 2 cycles when gated and the set count otherwise, so the period is
    // clamped again. The apply() after it covers modes in which set_period does nothing.
    set_period(period);
    apply();
    return RESULT_OK;
}

int cfg_burst_main_t::set_source(int v)
{
    if (!one_of(v, 2)) {
        return refuse_value("set_burst_source", v);
    }
    if (state != 1 || !is_source_allowed(v)) {
        return RESULT_REFUSED;
    }
    source.set(v);
    // Clears a leftover infinite mode while the burst is gated, so that a return to N-cycle does
    // not pair infinite with the internal source. In N-cycle mode that pair was already refused
    // above.
    if (v == CFG_BURST_SOURCE_INT) {
        cycles_mode = 0;
    }
    // Delay limits differ between sources, so the stored delay is clamped again. A copy is passed
    // because set_delay writes through its pointer.
    unit_value_t d = delay;
    set_delay(&d);
    cfg_main_get_mode_interlock()->on_burst_source(channel, v);
    apply();
    return RESULT_OK;
}

int cfg_burst_main_t::set_trig_out(int v)
{
    if (!one_of(v, 2)) {
        return refuse_value("set_burst_trig_out", v);
    }
    if (!can_set_trig_out()) {
        return RESULT_REFUSED;
    }
    trig_out.set(v);
    cfg_main_get_mode_interlock()->on_burst_trig_out(channel, v);
    program_trig_out();
    return RESULT_OK;
}

// Clamps the stored delay to the present limits without sending it; the caller applies. set_delay
// is the variant that takes a new value and applies it.
int cfg_burst_main_t::update_delay()
{
    if (!can_set_delay()) {
        err_lib_mode_error("set_burst_delay");
        return RESULT_REFUSED;
    }
    double d = delay.value;
    cfg_range_clamp(get_max_delay(), get_min_delay(), &d);
    delay = cfg_base(d);
    return RESULT_OK;
}

int cfg_burst_main_t::set_delay(unit_value_t* v)
{
    if (!can_set_delay()) {
        err_lib_mode_error("set_burst_delay");
        return RESULT_REFUSED;
    }
    const int rc = cfg_range_clamp(get_max_delay(), get_min_delay(), &v->value);
    if (rc != RESULT_OK && rc != RESULT_ABOVE_MAX && rc != RESULT_BELOW_MIN) {
        return rc;
    }
    delay = cfg_base(v->value);
    apply();
    return rc;
}

int cfg_burst_main_t::set_cycles_mode(int v)
{
    if (!one_of(v, 1)) {
        return refuse_value("set_burst_cycles_mode", v);
    }
    cycles_mode = v;
    // The driver takes -1 as the count for an infinite burst. A return to counted cycles sends
    // nothing here; the count goes out with the next apply().
    if (cycles_mode == 1 && ncycles_gated == 0) {
        drv().set_burst_cycles(channel, -1);
    }
    return RESULT_OK;
}

int cfg_burst_main_t::set_cycles(int v)
{
    if (!can_set_cycles()) {
        err_lib_mode_error("set_burst_cycles");
        return RESULT_REFUSED;
    }
    const int rc = cfg_int_range_clamp(get_max_cycles(), get_min_cycles(), &v);
    cycles = v;
    // A settable period's set applies the new count with everything else
    // (the delay check after it finds the delay clamped already); otherwise
    // the count is applied here.
    const int period_rc = set_period(period);
    update_delay();
    const bool period_applied = period_rc == RESULT_OK || period_rc == RESULT_ABOVE_MAX || period_rc == RESULT_BELOW_MIN;
    // For external and manual sources set_period returns 0 without applying, so the count has to
    // be sent from here.
    if (!period_applied || !cfg_skip_repeated_applies()) {
        apply();
    }
    return rc;
}

int cfg_burst_main_t::set_polarity(int v)
{
    if (!one_of(v, 1)) {
        return refuse_value("set_burst_polarity", v);
    }
    if (!can_set_polarity()) {
        err_lib_mode_error("set_burst_polarity");
        return RESULT_REFUSED;
    }
    // Goes straight to the driver, since no other setting or limit depends on the polarity.
    polarity = v;
    drv().set_burst_polarity(channel, polarity);
    return RESULT_OK;
}

int cfg_burst_main_t::set_edge(int v)
{
    if (!one_of(v, 1)) {
        return refuse_value("set_burst_edge", v);
    }
    if (!can_set_edge()) {
        return RESULT_REFUSED;
    }
    edge = v;
    drv().set_burst_edge(channel, edge);
    return RESULT_OK;
}

void cfg_burst_main_t::manual_trigger() { drv().burst_manual_trigger(channel); }

void cfg_burst_main_t::manual_trigger_both() { drv().burst_manual_trigger_both(); }

// --- hardware -------------------------------------------------------------------

void cfg_burst_main_t::program_trig_out()
{
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (can_set_trig_out() && cfg_main_get_channel(channel)->get_ch_switch() == 1) {
        if (coupling->is_track_master(channel) == 1) {
            drv().set_burst_trig_out(cfg_coupling_main_t::other_ch(channel), trig_out.get());
        }
        drv().set_burst_trig_out(channel, trig_out.get());
    } else if (ncycles_gated == 1) {
        drv().set_burst_trig_out(channel, CFG_BURST_TRIG_OUT_OFF);
    }
}

// Sends the settings that the present mode allows, each behind the same can_set_ test its setter
// uses. When burst is off, only the state goes out.
void cfg_burst_main_t::apply()
{
    drv().set_burst_state(channel, state);
    if (state == 0) {
        return;
    }
    drv().set_burst_trigger_source(channel, source.get());
    if (can_set_polarity()) {
        drv().set_burst_polarity(channel, polarity);
    }
    if (can_set_period()) {
        drv().set_burst_period(channel, period.value, carrier_frq());
    }
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    if (can_set_start_phase()) {
        // Setting the carrier's phase to its own value makes the carrier send it again as the
        // start phase.
        unit_value_t p{};
        carrier->get_phase(&p);
        carrier->set_phase(p);
    }
    if (can_set_ncycles_gated()) {
        drv().set_burst_ncycles_gated(channel, ncycles_gated);
        // update() makes a noise burst gated without passing through set_ncycles_gated, so a
        // manual source can still be set at this point.
        if (ncycles_gated == 1 && source.get() == CFG_BURST_SOURCE_MAN) {
            source.set(CFG_BURST_SOURCE_INT);
            drv().set_burst_trigger_source(channel, CFG_BURST_SOURCE_INT);
        }
    }
    program_trig_out();
    if (can_set_delay()) {
        // The register counts from the minimum delay, so only the part beyond it is sent: a delay
        // of 1 ms with a minimum of 265.3 ns gives about 0.9997347 ms.
        drv().set_burst_delay(channel, std::fabs(delay.value - get_min_delay()));
    }
    if (cycles_mode == 1 && ncycles_gated == 0) {
        drv().set_burst_cycles(channel, -1);
    }
    if (can_set_cycles()) {
        drv().set_burst_cycles(channel, cycles_mode == 1 ? -1 : cycles);
    }
    if (can_set_edge()) {
        drv().set_burst_edge(channel, edge);
    }
    carrier->output_with_led();
}

// --- settings ---------------------------------------------------------------------

cfg_burst_xml_t::fields_t cfg_burst_main_t::key_fields()
{
    return {&period,
            cfg_key_field_t::of_number([this] { return get_start_phase().value; },
                                       [this](double v) { start_phase = cfg_base(v); }),
            &ncycles_gated,
            cfg_key_field_t::of_int([this] { return source.get(); }, [this](int v) { source.set(v); }),
            cfg_key_field_t::of_int([this] { return trig_out.get(); }, [this](int v) { trig_out.set(v); }),
            &delay,
            &cycles_mode,
            &cycles,
            &polarity,
            &edge};
}

void cfg_burst_main_t::save(const std::string& path)
{
    xml.table.save(path, key_fields());
}

// Loaded values pass through none of the setters, so nothing is clamped here and apply() is not
// called.
void cfg_burst_main_t::load(const std::string& path)
{
    xml.table.load(path, key_fields());
}

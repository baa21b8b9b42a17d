/*
 * Checks and traces the calls of the driver facade and passes them on to the objects for the FPGA,
 * the waves, the relays and the panel. A setter typically opens a trace scope, refuses a bad
 * channel or value, and then calls a driver object. The wave outputs share one template that makes
 * these checks and calls the matching method of the wave manager. init_hardware clears what the
 * drivers remember and loads the FPGA, so it belongs ahead of the other calls. The run mode of the
 * two channels is kept here in a single table shared by its callers.
 */
#include "drv/drv_if.h"

#include <cmath>
#include <sstream>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/result.h"
#include "platform/board_io.h"
#include "drv/amp/drv_amp_path.h"
#include "drv/drv_cali_if.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/amp/drv_overload.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "drv/fpga/drv_scaling.h"
#include "drv/modes/drv_sync_combine.h"
#include "drv/panel/drv_key.h"
#include "drv/panel/drv_panel.h"
#include "drv/fpga/drv_version.h"
#include "drv/wave/drv_wave_data.h"
#include "drv/wave/drv_wave_manage.h"
#include "platform/plat.h"

namespace {

using drv_trace::args_t;
using drv_trace::op_scope_t;

// Channel numbers index two-entry tables and select register sets, so this test has to come before
// such a use.
bool valid_ch(int ch)
{
    return ch == 0 || ch == 1;
}

// Reports the channel and returns the code to hand back, so that a check can refuse in one return
// statement.
int refuse_channel(const char* op, int ch)
{
    std::string name = op;
    err_lib_invalid_parameter_int(name, ch);
    return RESULT_INVALID_PARAM;
}

int refuse_value(const char* op, int value)
{
    std::string name = op;
    err_lib_invalid_parameter_int(name, value);
    return RESULT_INVALID_PARAM;
}

// The common body of the output_* calls. The record type is shared by the pointer and the slot, so
// pairing a record with the wrong wave manager method does not compile. The args callable is
// handed to the trace scope before the record is checked, so it must cope with a null record, as
// the lambdas below do by giving "null".
template <typename record_t, typename args_fn_t>
int output(const char* op, int ch, const record_t* record, const args_fn_t& args,
           int (drv_wave_manage_t::*slot)(int, const record_t&))
{
    op_scope_t scope(op, ch, args);
    // The channel is tested first: a call with both a bad channel and a null record is reported as
    // a bad channel.
    if (!valid_ch(ch)) {
        return refuse_channel(op, ch);
    }
    if (!record) {
        return err_lib_pointer_error(op);
    }
    return (drv_get_wave_manage()->*slot)(ch, *record);
}

// Outputs a newly chosen arbitrary wave; a failed download leaves the
// previous wave chosen.
int reapply_or_undo(int ch)
{
    // The wave data already holds the new choice at this point. Just a negative result counts as
    // failure; the choice is then taken back and the error passed on, and the old wave is not sent
    // again from here.
    int r = drv_get_wave_manage()->reapply_arb(ch);
    if (r < 0) {
        drv_get_wave_data()->undo_arb_change(ch);
    }
    return r;
}

}  // namespace

drv_if_t& drv_if_t::get_instance()
{
    static drv_if_t instance;
    return instance;
}

int drv_if_t::init_hardware()
{
    op_scope_t scope("init_hardware", -1, [&] { return args_t()("series", drv_get_series()).str(); });
    drv_fpga_t* fpga = drv_get_fpga();
    drv_wave_data_t* data = drv_get_wave_data();
    // The drivers' remembered state is cleared before the FPGA is loaded, because values
    // remembered from an earlier bring-up say nothing about the registers of a freshly loaded
    // FPGA.
    fpga->reset_state();
    drv_get_wave_manage()->reset_state();
    drv_get_hc595()->reset_state();
    drv_get_amp()->reset_state();
    // Without this, set_clock_source for the source used before a repeated bring-up would match
    // the remembered one and return RESULT_OK without switching anything.
    drv_clock_source_reset_state();
    drv_ch_wave_state_t* table = drv_get_ch_wave_state();
    for (int ch = 0; ch < 2; ++ch) {
        // The table is static and outlives a bring-up, so a repeated one has to put both channels
        // back to no run mode by hand.
        table[ch] = drv_ch_wave_state_t{CFG_WAVE_SWITCH_NONE, 0.0, 0.0};
    }

    // A failure is kept here instead of being returned at once, so the panel, the wave data, the
    // overload input and the calibration are still set up when the FPGA does not load. The FPGA
    // steps alone decide the result.
    int result = RESULT_OK;
    int r = fpga->fpga_load_bitstream(plat_app_path("config/fpga/fpga.bin"), plat_app_path("config/fpga/fpga.md5"));
    if (r < 0) {
        LOG(ERROR) << "hardware bring-up: FPGA bitstream not loaded (" << r << ")";
        // The loader's own negative code is passed on. The registers are not tried in this case,
        // as the else branch runs after a successful load.
        result = r;
    } else if (fpga->fpga_init_registers() != RESULT_OK) {
        LOG(ERROR) << "hardware bring-up: FPGA register port not answering";
        result = RESULT_FAIL;
    }
    // The front panel's LEDs and keys.
    drv_get_led()->init_hardware();
    drv_get_key()->build_tables();
    data->check_build_in_files();
    data->reset_channels();
    // The answer is not looked at, so an input that does not open leaves the bring-up's result
    // unchanged.
    drv_overload_open_input();
    if (result == RESULT_OK) {
        // Skipped after a failed load or register setup, since both this step and the version read
        // need an FPGA that answers.
        fpga->fpga_take_effect();
        LOG(INFO) << "hardware bring-up done, FPGA version 0x" << std::hex << fpga->fpga_get_version();
    }
    // Last: the calibration data of the series, loaded over their defaults.
    drv_cali_init();
    return result;
}

// The register bit is a mask, so detection on clears it and detection off sets it. While overload
// protection is off the call changes nothing and still answers RESULT_OK, which keeps the mask set
// by set_overload_protect(0) in place.
int drv_if_t::set_overload_detect(int on)
{
    op_scope_t scope("set_overload_detect", -1, [&] { return args_t()("on", on).str(); });
    if (on != 0 && on != 1) {
        return refuse_value("drv_if_t::set_overload_detect", on);
    }
    drv_fpga_t* fpga = drv_get_fpga();
    if (!fpga->overload_protect()) {
        return RESULT_OK;
    }
    fpga->reg_change_bits(DRV_REG_OUTPUT_CTRL, DRV_OUTPUT_CTRL_OVERLOAD_MASKED, on == 0);
    return RESULT_OK;
}

// Switches the flag that set_overload_detect consults and the mask bit together: 0 masks the
// overload, 1 unmasks it. Another value clears the flag, leaves the register bit as it was and
// still answers RESULT_OK.
int drv_if_t::set_overload_protect(int on)
{
    op_scope_t scope("set_overload_protect", -1, [&] { return args_t()("on", on).str(); });
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->set_overload_protect_flag(on == 1);
    if (on == 0 || on == 1) {
        fpga->reg_set_bits(DRV_REG_OUTPUT_CTRL, DRV_OUTPUT_CTRL_OVERLOAD_MASKED, on == 0);
    }
    return RESULT_OK;
}

int drv_if_t::get_overload_protect()
{
    return drv_get_fpga()->overload_protect();
}

int drv_if_t::take_effect()
{
    op_scope_t scope("take_effect", -1);
    drv_get_fpga()->fpga_take_effect();
    return RESULT_OK;
}

// Just the value 1 sets the bit; any other value clears it and is not refused.
int drv_if_t::set_track_or_special_coupling(int on)
{
    op_scope_t scope("set_track_or_special_coupling", -1, [&] { return args_t()("on", on).str(); });
    drv_get_fpga()->reg_change_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING, on == 1);
    return RESULT_OK;
}

int drv_if_t::get_track_or_special_coupling()
{
    return (drv_get_fpga()->reg_read(DRV_REG_GLOBAL_CTRL) & DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING) ? 1 : 0;
}

int drv_if_t::set_special_coupling(int on)
{
    op_scope_t scope("set_special_coupling", -1, [&] { return args_t()("on", on).str(); });
    drv_get_fpga()->reg_change_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_SPECIAL_COUPLING, on == 1);
    return RESULT_OK;
}

// The bit set here also decides whether set_frequency writes the phase and resets the channel, so
// this call changes how later frequency changes behave.
int drv_if_t::set_enable_dds_reset(int on)
{
    op_scope_t scope("set_enable_dds_reset", -1, [&] { return args_t()("on", on).str(); });
    drv_fpga_t* fpga = drv_get_fpga();
    bool set = on == 1;
    bool now = (fpga->reg_read(DRV_REG_GLOBAL_CTRL) & DRV_GLOBAL_EN_RESET_DDS) != 0;
    // When the bit already has the wanted value the call ends here, so repeating it does not send
    // the channels another reset pulse.
    if (set == now) {
        return RESULT_OK;
    }
    // The order differs between the branches so that both reset pulses fall while the enable bit
    // is set: it is set before them when enabling and cleared after them when disabling.
    if (set) {
        fpga->reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_EN_RESET_DDS, true);
        drv_ch_dds_reset(0);
        drv_ch_dds_reset(1);
    } else {
        drv_ch_dds_reset(0);
        drv_ch_dds_reset(1);
        fpga->reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_EN_RESET_DDS, false);
    }
    return RESULT_OK;
}

// Holds the global take-effect bit at 1 while the channel's DDS reset is pulsed, then lets it go.
// The pulse has to stay between the two writes; moved outside, the reset would no longer coincide
// with the take-effect.
int drv_if_t::take_effect_with_dds_reset(int ch)
{
    op_scope_t scope("take_effect_with_dds_reset", ch);
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::take_effect_with_dds_reset", ch);
    }
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_TAKE_EFFECT, true);
    drv_ch_dds_reset(ch);
    fpga->reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_TAKE_EFFECT, false);
    return RESULT_OK;
}

// A fixed answer for both series, unlike the support queries further down, which ask the wave
// manager.
int drv_if_t::is_coupling_basic_ch_support()
{
    return 0;
}

int drv_if_t::set_frequency(int ch, double hz, double phase)
{
    op_scope_t scope("set_frequency", ch, [&] { return args_t()("f", hz)("phase", phase).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_frequency", ch);
    }
    // Infinities are refused as well as NaN, before they reach the word conversions. A bad phase
    // refuses the whole call even when DDS reset is disabled and the phase would not be written.
    if (!std::isfinite(hz) || !std::isfinite(phase)) {
        LOG(WARNING) << "drv_if_t::set_frequency: value not a number";
        return RESULT_INVALID_PARAM;
    }
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->fpga_set_carrier_word(ch, drv_dds_word(hz));
    // With DDS reset disabled just the frequency word is written and the phase argument has no
    // effect; set_phase writes the phase in either case.
    if (fpga->reg_read(DRV_REG_GLOBAL_CTRL) & DRV_GLOBAL_EN_RESET_DDS) {
        // The phase word goes in before the pulse, so the reset finds the new phase already in
        // place.
        fpga->fpga_set_phase_word(ch, drv_phase_word(phase));
        drv_ch_dds_reset(ch);
    }
    return RESULT_OK;
}

// Pulses the channel's reset bit to 1 and back to 0; left at 1 it would stay asserted. The channel
// is checked here again because the function can also be called from outside the facade, and the
// number selects the control register.
int drv_ch_dds_reset(int ch)
{
    op_scope_t scope("drv_ch_dds_reset", ch);
    if (!valid_ch(ch)) {
        return refuse_channel("drv_ch_dds_reset", ch);
    }
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_DDS_RESET, true);
    fpga->reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_DDS_RESET, false);
    return RESULT_OK;
}

int drv_if_t::set_arb_wave_by_id(int ch, int index)
{
    op_scope_t scope("set_arb_wave_by_id", ch, [&] { return args_t()("index", index).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_arb_wave_by_id", ch);
    }
    // A negative answer ends the call before any download, so reapply_or_undo runs just for a
    // choice that was accepted.
    int r = drv_get_wave_data()->select_arb_wave(ch, index);
    if (r < 0) {
        return r;
    }
    return reapply_or_undo(ch);
}

int drv_if_t::set_arb_wave_by_file(int ch, const std::string& path)
{
    op_scope_t scope("set_arb_wave_by_file", ch, [&] { return args_t()("path", path).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_arb_wave_by_file", ch);
    }
    // The file replaces the channel's choice in the wave data first and is sent to the hardware
    // second, with the same undo on a failed download as for a choice by index.
    int r = drv_get_wave_data()->load_arb_wave_file(ch, path);
    if (r < 0) {
        return r;
    }
    return reapply_or_undo(ch);
}

int drv_if_t::output_sine(int ch, const bswv_output_sine_t* r)
{
    // The pointer is tested inside the lambda because output() uses it for the trace before it
    // refuses a null record.
    auto args = [&]() -> std::string {
        return r ? args_t()("f", r->frequency)("amp", r->amplitude)("offset", r->offset)("phase", r->phase)(
                       "load", r->load)("harmonic", r->harmonic_switch)("reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_sine", ch, r, args, &drv_wave_manage_t::output_sine);
}

int drv_if_t::output_square(int ch, const bswv_output_square_t* r)
{
    auto args = [&]() -> std::string {
        return r ? args_t()("f", r->frequency)("amp", r->amplitude)("offset", r->offset)("phase", r->phase)(
                       "duty", r->duty)("load", r->load)("reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_square", ch, r, args, &drv_wave_manage_t::output_square);
}

int drv_if_t::output_ramp(int ch, const bswv_output_ramp_t* r)
{
    auto args = [&]() -> std::string {
        return r ? args_t()("f", r->frequency)("amp", r->amplitude)("offset", r->offset)("phase", r->phase)(
                       "symmetry", r->symmetry)("load", r->load)("reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_ramp", ch, r, args, &drv_wave_manage_t::output_ramp);
}

int drv_if_t::output_pulse(int ch, const bswv_output_pulse_t* r)
{
    auto args = [&]() -> std::string {
        return r ? args_t()("f", r->frequency)("amp", r->amplitude)("offset", r->offset)("phase", r->phase)(
                       "width", r->width)("rise", r->rise)("fall", r->fall)("load", r->load)(
                       "reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_pulse", ch, r, args, &drv_wave_manage_t::output_pulse);
}

int drv_if_t::output_noise(int ch, const bswv_output_noise_t* r)
{
    // The noise record is traced without frequency or phase; its band switch and bandwidth are
    // shown instead.
    auto args = [&]() -> std::string {
        return r ? args_t()("amp", r->amplitude)("offset", r->offset)("band_switch", r->bandwidth_switch)(
                       "bandwidth", r->bandwidth)("load", r->load)("reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_noise", ch, r, args, &drv_wave_manage_t::output_noise);
}

int drv_if_t::output_dc(int ch, const bswv_output_dc_t* r)
{
    auto args = [&]() -> std::string {
        return r ? args_t()("offset", r->offset)("load", r->load)("amp", r->amplitude)("reload", int(r->reload)).str()
          : "null";
    };
    return output("output_dc", ch, r, args, &drv_wave_manage_t::output_dc);
}

int drv_if_t::output_arb(int ch, const bswv_output_arb_t* r)
{
    auto args = [&]() -> std::string {
        return r ? args_t()("f", r->frequency)("amp", r->amplitude)("offset", r->offset)("phase", r->phase)(
                       "load", r->load)("srate", r->sample_rate)("mode", r->arb_mode)("reload", int(r->reload))
                       .str()
                 : "null";
    };
    return output("output_arb", ch, r, args, &drv_wave_manage_t::output_arb);
}

// Neither id nor out is checked here; both go straight to the wave data, whose result is returned.
int drv_if_t::get_wave_data(int id, std::vector<int16_t>* out, float symmetry)
{
    return drv_get_wave_data()->get_wave_data(id, out, symmetry);
}

// Fills a vector that belongs to the caller, so later changes of the channel's wave do not alter
// what was returned. On a refused channel or a null pointer nothing is written.
int drv_if_t::get_arb_wave_data(int ch, std::vector<int16_t>* out)
{
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::get_arb_wave_data", ch);
    }
    if (!out) {
        return err_lib_pointer_error("drv_if_t::get_arb_wave_data");
    }
    *out = drv_get_wave_data()->arb_samples(ch).to_vector();
    return RESULT_OK;
}

// The return value carries either the point count or, for a wrong channel, RESULT_INVALID_PARAM,
// so the channel should be valid before the answer is used as a count.
int drv_if_t::get_arb_wave_points(int ch)
{
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::get_arb_wave_points", ch);
    }
    return static_cast<int>(drv_get_wave_data()->arb_samples(ch).size());
}

int drv_if_t::get_arb_max_points()
{
    return drv_get_wave_data()->get_max_points();
}

std::string drv_if_t::get_build_in_wave_name(int index)
{
    return drv_get_wave_data()->get_build_in_wave_name(index);
}

int drv_if_t::find_build_in_wave_id(const std::string& name, int& id)
{
    return drv_get_wave_data()->find_build_in_wave_id(name, id);
}

// One period is the whole wave, so the frequency is the sample rate over the number of points:
// 1000000 samples per second with 1000 points give 1000 Hz.
double drv_if_t::arb_srate_to_frequency(int ch, double sample_rate)
{
    if (!valid_ch(ch)) {
        refuse_channel("drv_if_t::arb_srate_to_frequency", ch);
        // The return value is a frequency and has no room for an error code, so the refusal is
        // reported and 0 handed back.
        return 0.0;
    }
    size_t points = drv_get_wave_data()->arb_samples(ch).size();
    // A channel without samples gives 0 instead of dividing by zero.
    return points ? sample_rate / static_cast<double>(points) : 0.0;
}

// The inverse of arb_srate_to_frequency: 1000 Hz with 1000 points give 1000000 samples per second.
// With no points, or for a wrong channel, the result is 0. Both directions use the present wave's
// length, so a converted value is out of date once a wave of another length is chosen.
double drv_if_t::arb_frequency_to_srate(int ch, double frequency)
{
    if (!valid_ch(ch)) {
        refuse_channel("drv_if_t::arb_frequency_to_srate", ch);
        return 0.0;
    }
    return frequency * static_cast<double>(drv_get_wave_data()->arb_samples(ch).size());
}

double drv_if_t::get_output_impedance()
{
    return drv_get_wave_manage()->get_output_impedance();
}

double drv_if_t::get_noise_stdev_ratio()
{
    return drv_get_wave_manage()->get_noise_stdev_ratio();
}

// The fall time comes before the rise time here and in the wave manager's call. Both are doubles,
// so swapped arguments would compile unnoticed.
void drv_if_t::set_pulse_edge_minimums(double min_fall, double min_rise)
{
    op_scope_t scope("set_pulse_edge_minimums", -1, [&] { return args_t()("fall", min_fall)("rise", min_rise).str(); });
    drv_get_wave_manage()->set_pulse_edge_minimums(min_fall, min_rise);
}

// Writes just the phase word and sends no reset pulse, unlike set_frequency with DDS reset
// enabled. A caller that needs the reset has to ask for it separately, for example with
// take_effect_with_dds_reset.
int drv_if_t::set_phase(int ch, double degrees)
{
    op_scope_t scope("set_phase", ch, [&] { return args_t()("phase", degrees).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_phase", ch);
    }
    if (!std::isfinite(degrees)) {
        LOG(WARNING) << "drv_if_t::set_phase: phase not a number";
        return RESULT_INVALID_PARAM;
    }
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(degrees));
    return RESULT_OK;
}

// This and the following support queries hand back the wave manager's answer unchanged, so a
// difference in features between instruments is decided there and not in the facade.
int drv_if_t::is_arb_srate_mode_support()
{
    return drv_get_wave_manage()->is_arb_srate_mode_support();
}

int drv_if_t::is_noise_bandset_support()
{
    return drv_get_wave_manage()->is_noise_bandset_support();
}

int drv_if_t::is_timebase_calib_support()
{
    return drv_get_wave_manage()->is_timebase_calib_support();
}

int drv_if_t::is_square_wave_combine_support()
{
    return drv_get_wave_manage()->is_square_wave_combine_support();
}

int drv_if_t::is_square_frq_limit_support()
{
    return drv_get_wave_manage()->is_square_frq_limit_support();
}

int drv_if_t::set_output_state(int ch, int on)
{
    op_scope_t scope("set_output_state", ch, [&] { return args_t()("on", on).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_output_state", ch);
    }
    if (on != 0 && on != 1) {
        return refuse_value("drv_if_t::set_output_state", on);
    }
    // Goes through the shared function that remembers the state and sets the gate and the switch,
    // and not through the FPGA's separate gate and switch calls.
    drv_set_ch_output_state(drv_get_fpga(), ch, on);
    return RESULT_OK;
}

// Moves the gate alone by the direct FPGA call. The output state remembered by set_output_state is
// not updated from here.
int drv_if_t::set_output_gate(int ch, int open)
{
    op_scope_t scope("set_output_gate", ch, [&] { return args_t()("open", open).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_output_gate", ch);
    }
    if (open != 0 && open != 1) {
        return refuse_value("drv_if_t::set_output_gate", open);
    }
    drv_get_fpga()->fpga_set_output_gate(ch, open);
    return RESULT_OK;
}

int drv_if_t::set_polarity(int ch, int polarity)
{
    op_scope_t scope("set_polarity", ch, [&] { return args_t()("polarity", polarity).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_polarity", ch);
    }
    if (polarity != 0 && polarity != 1) {
        return refuse_value("drv_if_t::set_polarity", polarity);
    }
    // The facade's value and the register's bit run opposite ways: polarity 0 sets the inversion
    // bit and polarity 1 clears it.
    drv_get_fpga()->fpga_set_polarity_bit(ch, polarity == 0);
    return RESULT_OK;
}

double drv_if_t::get_noise_band_max_amp(double bandwidth, double amplitude)
{
    return drv_get_wave_manage()->get_noise_band_max_amp(bandwidth, amplitude);
}

void drv_if_t::narrow_square_duty_range(double* min_duty, double* max_duty, double frequency)
{
    drv_get_wave_manage()->narrow_square_duty_range(min_duty, max_duty, frequency);
}

void drv_if_t::publish_series_name()
{
    drv_get_version()->publish_series_name();
}

int drv_if_t::get_fpga_version_low()
{
    // The version word is split into three fields, the low one being its bottom 8 bits; 0x2315
    // gives low 0x15 (21), mid 3 and high 2.
    return drv_get_fpga()->fpga_get_version() & 0xFF;
}

int drv_if_t::get_fpga_version_mid()
{
    // Bits 8 to 11, a value from 0 to 15.
    return (drv_get_fpga()->fpga_get_version() >> 8) & 0xF;
}

int drv_if_t::get_fpga_version_high()
{
    // Bits 12 to 15; the mask drops anything above them.
    return (drv_get_fpga()->fpga_get_version() >> 12) & 0xF;
}

// Changes the choice in the wave data without sending the wave to the hardware and without an
// undo. To choose and output in one step, use set_arb_wave_by_id.
int drv_select_arb_wave(int ch, int index)
{
    op_scope_t scope("drv_select_arb_wave", ch, [&] { return args_t()("index", index).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_select_arb_wave", ch);
    }
    return drv_get_wave_data()->select_arb_wave(ch, index);
}

// Returns the one table that callers share, as a plain pointer to two entries. There is no lock
// and no index check here, so the caller must keep the channel to 0 or 1. init_hardware resets the
// entries in place, so a pointer kept from before stays valid.
drv_ch_wave_state_t* drv_get_ch_wave_state()
{
    static drv_ch_wave_state_t table[2] = {{CFG_WAVE_SWITCH_NONE, 0.0, 0.0}, {CFG_WAVE_SWITCH_NONE, 0.0, 0.0}};
    return table;
}

// Changes the run mode of one entry and leaves its other two fields as they are. The pointers are
// checked first, then the channel, then the mode, and a refused call leaves the table unchanged.
int drv_ch_wave_state_set_run_mode(drv_ch_wave_state_t* table, int ch, const cfg_wave_switch_t* mode)
{
    if (!table || !mode) {
        return err_lib_pointer_error("drv_ch_wave_state_set_run_mode");
    }
    if (!valid_ch(ch)) {
        return refuse_channel("drv_ch_wave_state_set_run_mode", ch);
    }
    // The range test relies on CFG_WAVE_SWITCH_MOD being the lowest accepted mode and
    // CFG_WAVE_SWITCH_NONE the highest; a mode added outside these two would be refused.
    if (*mode < CFG_WAVE_SWITCH_MOD || *mode > CFG_WAVE_SWITCH_NONE) {
        return refuse_value("drv_ch_wave_state_set_run_mode", *mode);
    }
    table[ch].run_mode = *mode;
    return RESULT_OK;
}

// --- sync output and wave combine ---------------------------------------------

int drv_if_t::set_sync_output(int ch, int state)
{
    op_scope_t scope("set_sync_output", ch, [&] { return args_t()("state", state).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_sync_output", ch);
    }
    // The state is not checked here, just the channel; it goes on to the sync writer as given,
    // whose result is returned.
    return drv_write_sync_output(ch, state);
}

int drv_if_t::set_wave_combine(int ch, int on)
{
    op_scope_t scope("set_wave_combine", ch, [&] { return args_t()("on", on).str(); });
    // Neither the channel nor the value is checked in the facade for this call; both go to the
    // combine writer as they came.
    return drv_write_wave_combine(ch, on);
}

int drv_if_t::set_wave_combine_ratio(int ch, double scale)
{
    op_scope_t scope("set_wave_combine_ratio", ch, [&] { return args_t()("scale", scale).str(); });
    // The channel appears in the trace but is not passed on, so the ratio written is the same
    // whichever channel the caller names.
    return drv_write_wave_combine_ratio(scale);
}

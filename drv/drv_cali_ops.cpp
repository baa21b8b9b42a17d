// The calibration's operations, each forwarded to the driver object of the
// chosen series.
#include "drv/drv_cali_ops.h"

#include "drv/amp/drv_amp_path.h"
#include "drv/amp/drv_cali_paths.h"
#include "drv/amp/drv_dc_wave.h"
#include "drv/amp/drv_hc595.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/wave/drv_wave_manage.h"

// The object is built on the first call, and the language makes that happen once even with several
// threads. It holds no data of its own, so the state behind these operations is that of the driver
// objects.
drv_cali_ops_t& drv_cali_ops_t::get_instance()
{
    static drv_cali_ops_t instance;
    return instance;
}

bool drv_cali_ops_t::is_tovan() const { return drv_get_series() == DRV_SERIES_TOVAN; }

// Uses the same function as the facade's set_output_state, so the remembered state stays common to
// both. The channel and value checks of the facade are not made here; the caller must pass 0 or 1.
void drv_cali_ops_t::set_ch_output_state(int ch, int on) { drv_set_ch_output_state(drv_get_fpga(), ch, on); }
void drv_cali_ops_t::set_output_gate(int ch, int open) { drv_get_fpga()->fpga_set_output_gate(ch, open); }
void drv_cali_ops_t::set_output_switch(int ch, int on) { drv_get_fpga()->fpga_set_output_switch(ch, on); }
// Takes the inversion itself: 1 here makes the same driver call as polarity 0 in
// drv_if_t::set_polarity.
void drv_cali_ops_t::set_polarity_bit(int ch, int inverted) { drv_get_fpga()->fpga_set_polarity_bit(ch, inverted); }
void drv_cali_ops_t::set_pulse_mode(int ch, int on) { drv_get_fpga()->fpga_set_pulse_mode(ch, on); }
void drv_cali_ops_t::set_noise_bit(int ch, int on) { drv_get_fpga()->fpga_set_noise_bit(ch, on); }
void drv_cali_ops_t::set_wave_ram_flag(int ch) { drv_get_fpga()->fpga_set_wave_ram_flag(ch); }
void drv_cali_ops_t::clear_wave_ram_flag(int ch) { drv_get_fpga()->fpga_clear_wave_ram_flag(ch); }

void drv_cali_ops_t::set_dac_delta(int ch, int delta) { drv_set_ch_dac_delta(drv_get_fpga(), ch, delta); }
void drv_cali_ops_t::set_adder_dac(int ch, uint16_t code) { drv_get_fpga()->fpga_set_adder_dac(ch, code); }
// A static conversion that needs no driver object, so a code can be worked out without writing
// anything.
uint16_t drv_cali_ops_t::ctl_volt_to_code(double volt) { return drv_fpga_t::ctl_volt_to_code(volt); }
int drv_cali_ops_t::set_ctl_dac_volt(int ch, double volt) { return drv_get_fpga()->set_ctl_dac_volt(ch, volt); }
int drv_cali_ops_t::set_ctl_dac_code(int ch, uint16_t code) { return drv_get_fpga()->set_ctl_dac_code(ch, code); }
int drv_cali_ops_t::set_multiplier_ctrl_volt(int ch, double volt)
{
    return drv_get_fpga()->set_multiplier_ctrl_volt(ch, volt);
}
void drv_cali_ops_t::set_square_duty_level(int ch, double level) { drv_get_fpga()->set_square_duty_level(ch, level); }
// Gives back a level and leaves the comparator alone; the caller passes the level on to
// set_square_duty_level.
double drv_cali_ops_t::square_duty_correction(double duty)
{
    return drv_get_wave_manage()->square_duty_correction(duty);
}
int drv_cali_ops_t::set_dac_fsc(int ch, int code) { return drv_get_amp()->set_dac_fsc(ch, code); }
void drv_cali_ops_t::set_time_base_dac(int code) { drv_get_fpga()->set_time_base_dac(code); }

int drv_cali_ops_t::read_fb_adc() { return drv_get_fpga()->read_fb_adc(); }
// The multiplexer sits in front of the feedback ADC, so the input has to be selected before
// read_fb_adc. No settling delay is added here.
void drv_cali_ops_t::select_fb_input(int n) { drv_get_hc4051()->select_input(n); }

void drv_cali_ops_t::set_sine_path(int ch, int on) { drv_get_hc595()->set_sine_path(ch, on); }
void drv_cali_ops_t::set_square_path(int ch, int on) { drv_get_hc595()->set_square_path(ch, on); }
int drv_cali_ops_t::get_square_path(int ch)
{
    // The driver answers through a reference. Starting from 0 makes the path read as out when the
    // driver leaves the variable alone.
    int on = 0;
    drv_get_hc595()->get_square_path(ch, on);
    return on;
}
// Coarse stages go through the amplitude object, unlike the sine and square relays above, which go
// straight to the relay driver.
void drv_cali_ops_t::set_coarse_stage(int ch, int stage, int on) { drv_get_amp()->set_coarse_stage(ch, stage, on); }
void drv_cali_ops_t::set_all_coarse_in(int ch) { drv_get_amp()->set_all_coarse_in(ch); }
void drv_cali_ops_t::set_all_coarse_out(int ch) { drv_get_amp()->set_all_coarse_out(ch); }

int drv_cali_ops_t::set_dc_output(int ch, double volts) { return drv_get_amp()->set_dc_output(drv_get_fpga(), ch, volts); }
int drv_cali_ops_t::set_dc_zero(int ch) { return drv_get_amp()->set_dc_zero(drv_get_fpga(), ch); }
// A default-built setting is what stands for 0 dB, so a change to the defaults of
// drv_amp_setting_t changes this operation too.
void drv_cali_ops_t::set_no_extra_atten(int ch) { drv_get_amp()->set_offset_word(ch, drv_amp_setting_t()); }
// The two offsets are separate so that the adder can move while the relays stay. In the smaller
// series' bands 5 V peak-to-peak takes word 12 below 3 V of offset and 28 from 3 V on, so
// route_offset 0 with offset 4 keeps the route of word 12.
int drv_cali_ops_t::apply_level(int ch, double amplitude, double route_offset, double offset, double comp_db)
{
    return drv_get_amp()->apply_level(ch, amplitude, route_offset, offset, comp_db);
}

int drv_cali_ops_t::reload_freq_resp_table(int ch)
{
    return drv_get_amp()->reload_freq_resp_table(ch);
}

// The result can be negative, so a caller should test for 1 or for a value below 0, not for
// non-zero.
int drv_cali_ops_t::load_const_wave(int ch, int16_t sample, bool rescale)
{
    return drv_get_dc_wave()->load_const_wave(ch, sample, rescale);
}
int drv_cali_ops_t::load_zero_wave(int ch) { return drv_get_dc_wave()->load_zero_wave(ch); }
int drv_cali_ops_t::reset_ch_wave(int ch) { return drv_get_dc_wave()->reset_ch_wave(ch); }

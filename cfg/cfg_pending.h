// STAND-INS for the parts of the configuration that are not built yet.
//
// Everything in this file (and in cfg_pending.cpp) is a neutral placeholder
// with the name and signature its real part will have: members of the
// configuration root whose save, load and apply do nothing, a coupling
// that never couples, modes that are off, message registrars that register
// nothing, and the few services of other layers the Config task calls.
// Each block says what replaces it; remove the block (here and in
// cfg_pending.cpp) when its part lands, and include the real header in
// cfg_main.h or cfg_task.cpp instead.
#pragma once

#include <string>

#include "cfg/channel/arb/cfg_bin_info.h"
#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "core/message.h"
#include "core/unit_value.h"

// ---------------------------------------------------------------------------
// The channel's mode models (subsystem 6) and the channel wave object.
// Replaced by the channel modes and the channel wave object. The modes are
// off and follow nothing; the PWM width deviation is only held.

class cfg_mod_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    int get_type() const { return 1; }  // AM
    void update() {}
    int get_pwm_deviation_width(unit_value_t* out) const;
    int set_pwm_deviation_width(unit_value_t width);
    // Plain stores: the interlock hooks are not called.
    int get_source() const { return source; }
    int set_source(int s) { source = s; return 1; }

private:
    int channel = 0;
    int state = 0;
    int source = 0;
    unit_value_t pwm_deviation_width{0.0, UNIT_CODE_BASE};
};

class cfg_sweep_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int update() { return 1; }
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    // Plain stores: the interlock hooks are not called.
    int get_source() const { return source; }
    int set_source(int s) { source = s; return 1; }
    int get_trig_out() const { return trig_out; }
    int set_trig_out(int on) { trig_out = on; return 1; }

private:
    int channel = 0;
    int state = 0;
    int source = 0;
    int trig_out = 0;
};

class cfg_burst_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int update() { return 1; }
    // Burst is never on here: refused, as the real model does then.
    int set_start_phase(unit_value_t) { return -12; }
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    // Plain stores: the interlock hooks are not called. Trigger output 2 is off.
    int get_source() const { return source; }
    int set_source(int s) { source = s; return 1; }
    int get_trig_out() const { return trig_out; }
    int set_trig_out(int t) { trig_out = t; return 1; }

private:
    int channel = 0;
    int state = 0;
    int source = 0;
    int trig_out = 2;
};

// Combining is off: the checks pass and nothing is updated.
class cfg_wave_combine_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int get_switch() const { return 0; }
    int check_amp() { return 1; }
    int check_offset() { return 1; }
    void update() {}
    int other_ch() const { return channel == 0 ? 1 : 0; }

private:
    int channel = 0;
};
int cfg_wave_combine_any_on();
double cfg_wave_combine_sum_amp();
double cfg_wave_combine_sum_offset();

class cfg_wv_main_t;

// ---------------------------------------------------------------------------
// Channel modes: sync output and coupling. Replaced by subsystem 6. The
// coupling keeps its switches (all off at start) but couples nothing.

class cfg_sync_main_t {
public:
    void init() {}
    void recheck() {}
    void refresh() {}
    void on_wave_change(int, int) {}
    // Plain stores: the interlock hook is not called.
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    int get_channel() const { return channel; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}

private:
    int state = 0;
    int channel = 0;
};

class cfg_coupling_main_t {
public:
    int set_switch(int type, int on);
    int get_switch(int type) const { return (type >= 0 && type < 3) ? switches[type] : 0; }
    int set_track(int on);
    int get_track() const { return track; }
    int any_switch_on() const { return (switches[0] || switches[1] || switches[2]) ? 1 : 0; }
    int is_track_master(int) const { return 0; }
    int get_basic_ch() const { return 0; }
    // The channel objects of the other channel, for the tracking replay.
    cfg_bswv_main_t* get_other_bswv(int ch);
    cfg_wv_main_t* get_other_wv_main(int ch);
    int couple_phase_if_master(int, unit_value_t*) { return 0; }
    int take_effect();
    // No coupling applies to a change: 0, the value untouched.
    int couple_frq(int, unit_value_t*) { return 0; }
    int couple_amp(int, unit_value_t*) { return 0; }
    int couple_phase(int, unit_value_t*) { return 0; }
    void change_begin() {}
    void change_end() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}

private:
    int switches[3] = {0, 0, 0};
    int track = 0;
};

// ---------------------------------------------------------------------------
// Instrument settings and measurement (subsystem 7) members of the root.

class cfg_frq_counter_main_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

class cfg_clock_source_main_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

class cfg_outside_file_instance_t {};   // CSV and DAT converters
class cfg_touch_adjust_t {};
class cfg_voltage_overload_t {};
class cfg_board_test_t {};

class cfg_scrnsvr_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
};

class cfg_beeper_format_t {
public:
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

class cfg_led_t {
public:
    void update_mode_leds() {}
    void update_wave_leds() {}
};

// Replaced by calibration (subsystem 8).
class cfg_time_base_cali_main_t {
public:
    void init() {}
};

// Start-up steps of subsystem 7 run by the root's init.
void cfg_board_test_init();
void cfg_voltage_overload_init();

// Upgrade runners and the progress hook (subsystem 7). The runners report
// 0 (nothing was run) until they are built.
int cfg_run_upgrade_script();
int cfg_run_upgrade_cfg_script();
void* cfg_call_update_ui(float fraction, int state);

// Polls of the Config assistant (subsystem 7): the reference-clock check
// and one frequency-counter step. They do nothing yet.
void cfg_if_poll_clock_source_state();
void cfg_if_poll_frq_counter();

// ---------------------------------------------------------------------------
// Message groups of the Config task not built yet: each registers nothing.

void cfg_mod_register_messages(message_receive_t& receiver);
void cfg_sweep_register_messages(message_receive_t& receiver);
void cfg_burst_register_messages(message_receive_t& receiver);
void cfg_wave_combine_register_messages(message_receive_t& receiver);
void cfg_sync_register_messages(message_receive_t& receiver);
void cfg_outside_register_messages(message_receive_t& receiver);
void cfg_voltage_overload_register_messages(message_receive_t& receiver);
void cfg_clock_source_register_messages(message_receive_t& receiver);
void cfg_scrnsvr_register_messages(message_receive_t& receiver);
void cfg_touch_adjust_register_messages(message_receive_t& receiver);
void cfg_beeper_format_register_messages(message_receive_t& receiver);
void cfg_led_register_messages(message_receive_t& receiver);
void cfg_board_test_register_messages(message_receive_t& receiver);
void cfg_update_ui_register_messages(message_receive_t& receiver);
void cfg_frq_counter_register_messages(message_receive_t& receiver);
void cfg_coupling_register_messages(message_receive_t& receiver);
void cfg_time_base_cali_register_messages(message_receive_t& receiver);
void cfg_freq_counter_update_register_messages(message_receive_t& receiver);
void cfg_flash_service_register_messages(message_receive_t& receiver);
void cfg_bin_info_register_messages(message_receive_t& receiver);

// The calibration interface (subsystem 8): its two registrars.
class cali_if_t {
public:
    static cali_if_t& get_instance();
    void register_progress_messages(message_receive_t* receiver);
    void register_messages(message_receive_t* receiver);
};

// ---------------------------------------------------------------------------
// The SCPI commands of subsystems 3, 6, 7, 8 and 12, registered with the
// SCPI task in their fixed order (defined in scpi_register_all.cpp).
void scpi_register_all_commands();

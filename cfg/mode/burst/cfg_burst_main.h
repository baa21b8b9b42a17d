// The burst of one channel: period, start phase, N-cycle or gated
// operation, trigger source and output, delay, cycle count and its infinite
// mode, gate polarity and external trigger edge. Several limits follow the
// channel's carrier (its basic wave), which the object reads whenever it
// needs it. It decides which settings apply in the present configuration
// and programs the burst hardware. Only the Config task uses it.
#pragma once

#include <string>

#include "cfg/mode/burst/cfg_burst_xml.h"
#include "cfg/mode/mode_applied.h"
#include "cfg/types/cfg_mode_types.h"
#include "core/message.h"
#include "core/unit_value.h"

// The trigger source: a plain store.
class cfg_burst_source_holder_t {
public:
    void set(int v) { value = v; }
    int get() const { return value; }

private:
    int value = CFG_BURST_SOURCE_INT;
};

// The trigger output. Assignment copies nothing: a channel copied onto the
// other keeps the destination's trigger output.
class cfg_burst_trig_out_holder_t {
public:
    cfg_burst_trig_out_holder_t() = default;
    cfg_burst_trig_out_holder_t(const cfg_burst_trig_out_holder_t&) = default;
    cfg_burst_trig_out_holder_t& operator=(const cfg_burst_trig_out_holder_t&) { return *this; }
    void set(int v) { value = v; }
    int get() const { return value; }

private:
    int value = CFG_BURST_TRIG_OUT_OFF;
};

class cfg_burst_main_t {
public:
    // Loads the series constants; an unknown series leaves them 0 (logged once).
    cfg_burst_main_t();
    // Assignment copies everything but the trigger output and the keys; the
    // copier gives the channel back with set_channel.

    // The channel, the defaults and the channel's keys; state and cycles
    // mode keep their values.
    void init(int ch);
    void set_channel(int ch);
    // A load stores each value in its domain and reaches no hardware.
    void save(const std::string& path);
    void load(const std::string& path);

    // 1 on, 0 off.
    void set_state(int on);
    int get_state() const { return state; }
    // Re-validates and programs again after a carrier change.
    void update();

    // Results: 1 done, -10/-11 clamped and done, -12 refused in the present
    // state, -13 a value outside its list (nothing changed). set_period
    // answers 0 when the period does not apply.
    int set_period(unit_value_t v);
    int set_carrier_phase(unit_value_t* v);
    int set_start_phase(unit_value_t v);
    int set_ncycles_gated(int v);
    int set_source(int v);
    int set_trig_out(int v);
    int set_delay(unit_value_t* v);
    int update_delay();
    int set_cycles_mode(int v);
    int set_cycles(int v);
    int set_polarity(int v);
    int set_edge(int v);
    void manual_trigger();
    void manual_trigger_both();

    unit_value_t get_period() const { return period; }
    unit_value_t get_delay() const { return delay; }
    unit_value_t get_start_phase();
    int get_ncycles_gated() const { return ncycles_gated; }
    int get_source() const { return source.get(); }
    int get_trig_out() const { return trig_out.get(); }
    int get_cycles_mode() const { return cycles_mode; }
    int get_cycles() const { return cycles; }
    int get_polarity() const { return polarity; }
    int get_edge() const { return edge; }

    // Limits.
    double get_min_period();
    double get_max_period() const { return 1000.0; }
    double get_min_start_phase() const { return -360.0; }
    double get_max_start_phase() const { return 360.0; }
    double get_min_delay();
    double get_max_delay();
    int get_min_cycles() const { return 1; }
    int get_max_cycles() const { return 1000000; }

    // Availability in the present configuration.
    bool can_set_period();
    bool can_set_start_phase();
    bool can_set_ncycles_gated();
    bool can_set_trig_out() const;
    bool can_set_delay();
    bool can_set_cycles();
    bool can_set_polarity();
    bool can_set_edge() const;
    bool is_source_allowed(int v) const;

    // Programs every setting into the hardware (no take effect).
    void apply();

private:
    void load_series_constants();
    int carrier_wave();
    double carrier_frq();
    void program_trig_out();
    // What the update applies the burst from: the carrier's values and the
    // period and delay it clamps to them.
    mode_applied_t::inputs_t update_inputs();

    int state = 0;
    unit_value_t period{0.01, UNIT_CODE_BASE};
    unit_value_t start_phase{0.0, UNIT_CODE_BASE};
    int ncycles_gated = 0;
    cfg_burst_source_holder_t source;
    cfg_burst_trig_out_holder_t trig_out;
    unit_value_t delay{5.2103515625e-07, UNIT_CODE_BASE};
    int cycles_mode = 0;
    int cycles = 1;
    int polarity = 0;
    int edge = 2;
    int channel = 0;
    cfg_burst_xml_t xml;
    // The fields of the keys, in the order of cfg_burst_xml_t::key_t.
    cfg_burst_xml_t::fields_t key_fields();
    double delay_offset[4] = {0, 0, 0, 0};
    double dds_clock = 0;
    double clock_step = 0;
    double clock_tick = 0;
    int resolution_bits = 0;
    mode_applied_t applied;
};

// Registers the burst's eleven messages with the Config task's receiver, in
// their fixed order (cfg/mode/burst/cfg_burst_msg.cpp).
void cfg_burst_register_messages(message_receive_t& receiver);

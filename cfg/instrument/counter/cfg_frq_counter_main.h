// The frequency counter: its settings (switch, reference frequency, trigger
// level, input coupling, HFR), the measuring state machine that the Config
// task steps every 500 ms while the counter is on, the values derived from
// each reading and their statistics. Lives in the Config task only.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"
#include "core/message.h"
#include "core/unit_value.h"

class cfg_frq_counter_main_t {
public:
    // The statistics accumulators, in their order.
    enum stats_t : int {
        STATS_PWIDTH = 0,
        STATS_NWIDTH,
        STATS_FREQUENCY,
        STATS_PERIOD,
        STATS_DUTY,
        STATS_FREQ_DEVIATION,
        STATS_COUNT,
    };

    cfg_frq_counter_main_t();

    // Limits read, settings at their defaults, values 0, hardware programmed.
    void init();
    // One step of the state machine (choose the method, or read by the
    // method chosen): 1.
    int measure_step();
    // A new measurement: the hardware restarted and the method chosen anew.
    void restart();

    // Setters answer 1 (the hardware step's 0 when a stored relay value is
    // not 0 or 1); the reference and the trigger level the clamp result
    // (-10 above, -11 below, -13 for a value that is no finite number,
    // which is not stored). Switch, coupling and HFR take 0 or 1 only (-13).
    int set_switch(int on);
    int get_switch() const { return switch_; }
    int set_refer_freq(unit_value_t v);
    unit_value_t get_refer_freq() const { return refer_freq_; }
    int set_trig_level(unit_value_t v);
    unit_value_t get_trig_level() const { return trig_level_; }
    int set_mode(int coupling);
    int get_mode() const { return coupling_; }
    int set_hfr(int on);
    int get_hfr() const { return hfr_; }
    // HFR off and AC coupling; values and statistics cleared when that
    // changed anything.
    void set_default();
    void clear_statistics();

    unit_value_t get_frequency() const { return frequency_; }
    unit_value_t get_period() const;
    unit_value_t get_pwidth() const { return pwidth_; }
    unit_value_t get_nwidth() const { return nwidth_; }
    unit_value_t get_duty() const { return duty_; }
    unit_value_t get_freq_deviation() const { return freq_deviation_; }
    void get_statistics(stats_t which, measure_stats_result_t& out) const;
    int get_method_state() const { return method_state_; }

    // The "frq_counter:" keys. A load keeps the value in force for a key
    // that is missing or holds a value outside its domain (switch, coupling
    // and HFR 0 or 1, a finite trigger level, a finite reference above 0);
    // apply programs the relays and the trigger level.
    void save(const std::string& path);
    void load(const std::string& path);
    void apply() { apply_hardware(); }
    int apply_hardware();

private:
    void load_limits();
    // The fields of the settings keys, in the order of their rows.
    std::array<cfg_key_field_t, 5> key_fields();
    void clear_values();
    int gate_reading(double* f);
    int period_reading(double* f);
    void process_frequency(double f);

    int method_state_ = 0;  // 0 choose, 1 gate method, 2 reciprocal method
    measure_stats_t stats_[STATS_COUNT];
    unit_value_t frequency_{0.0, UNIT_CODE_BASE};
    unit_value_t pwidth_{0.0, UNIT_CODE_BASE};
    unit_value_t nwidth_{0.0, UNIT_CODE_BASE};
    unit_value_t duty_{0.0, UNIT_CODE_BASE};
    unit_value_t freq_deviation_{0.0, UNIT_CODE_BASE};
    unit_value_t refer_freq_{10.0e6, UNIT_CODE_BASE};
    unit_value_t trig_level_{0.0, UNIT_CODE_BASE};
    int hfr_ = 0;
    int switch_ = 0;
    int coupling_ = 0;  // 0 AC, 1 DC
    double dc_min_ = 0.1, dc_max_ = 200.0e6;
    double ac_min_ = 10.0, ac_max_ = 200.0e6;
};

// The periodic step: while the counter is on, restarts it on the first
// step after it was switched on, runs one measuring step and tells the UI
// (notice kind 3).
void cfg_frq_counter_update();

// One counter step of the Config assistant: posts the update message to the
// Config task without waiting; 1 when posted, 0 without a message id.
void cfg_if_poll_frq_counter();

// Register the counter's messages, and its update message, with the
// Config task's receiver.
void cfg_frq_counter_register_messages(message_receive_t& receiver);
void cfg_freq_counter_update_register_messages(message_receive_t& receiver);

// The sweep of one channel: sweep time, start, stop and span, with the
// carrier (the channel's basic-wave frequency) as its centre. Start and stop
// stay within the carrier's frequency limits and move the carrier to their
// midpoint; a carrier change while sweeping moves start and stop with it.
// The trigger source, edge and output, the mode and the direction complete
// it. Changes of state, source, mode and direction run inside the
// coupling's DDS-reset bracket. Only the Config task uses it.
#pragma once

#include <string>

#include "cfg/mode/sweep/cfg_sweep_xml.h"
#include "cfg/mode/mode_source.h"
#include "cfg/types/cfg_mode_types.h"
#include "core/message.h"
#include "core/unit_value.h"

// The sweep's trigger output: 0 off, 1 on. Copying an owner copies nothing
// of it, so a channel copy keeps the destination's trigger output.
struct sweep_trig_out_t {
    int value = 0;
    sweep_trig_out_t() = default;
    sweep_trig_out_t(const sweep_trig_out_t&) = default;
    sweep_trig_out_t& operator=(const sweep_trig_out_t&) { return *this; }
};

inline void sweep_trig_out_set(sweep_trig_out_t* holder, int on) { holder->value = on; }
inline int sweep_trig_out_get(const sweep_trig_out_t* holder) { return holder->value; }

class cfg_sweep_main_t {
public:
    // Channel, defaults (1 s, 500 Hz to 1500 Hz, INT, RISE, trigger output
    // off, LINE, UP), the time limits of the limit file (500 s and 1 ms
    // without them) and the keys; the state is left as it is.
    void init(int ch);
    // The channel of the object and its keys; no key is rebuilt.
    void set_channel(int ch);
    int get_channel() const { return channel; }
    void save(const std::string& path);
    void load(const std::string& path);

    // Off (0) or on (1), applied and committed; another value is refused
    // with -13.
    int set_state(int on);
    int get_state() const { return state; }
    // Start and stop follow the carrier while sweeping.
    void update();
    // Pushes the sweep to the hardware (no take effect).
    void apply();

    // Clamped in place and stored, then applied: 1, -10 or -11; -13 for a
    // value that is not a number (nothing stored).
    int set_time(unit_value_t* value);
    int set_start_frq(unit_value_t* value);
    int set_stop_frq(unit_value_t* value);
    int set_span_frq(unit_value_t* value);
    // The carrier's frequency set: its result.
    int set_center_frq(unit_value_t value);
    unit_value_t get_time() const { return time; }
    unit_value_t get_start_frq() const { return start_frq; }
    unit_value_t get_stop_frq() const { return stop_frq; }
    unit_value_t get_span_frq() const { return span_frq; }
    void get_center_frq(unit_value_t* out) const;

    // The enumerations answer 1, or -13 for a value outside their list
    // (nothing stored, nothing sent).
    int set_source(int source);
    int set_extern_trig_edge(int edge);
    int set_trig_out(int on);
    int set_sweep_mode(int mode);
    int set_direction(int direction);
    int get_source() const { return mode_source_get(&source); }
    int get_extern_trig_edge() const { return extern_trig_edge; }
    int get_trig_out() const { return sweep_trig_out_get(&trig_out); }
    int get_sweep_mode() const { return sweep_mode; }
    int get_direction() const { return direction; }

    void manual_trigger();
    // One trigger for both channels at once.
    void manual_trigger_both();

    double get_max_time() const { return max_time; }
    double get_min_time() const { return min_time; }
    // The largest span around the present carrier.
    double get_max_span() const;

private:
    // Span and carrier from start and stop, then the sweep applied.
    void derive_and_apply();
    // The bracket of a change of source, mode or direction.
    template <typename change_t>
    void bracketed(bool changed, change_t change);

    int channel = 0;
    int state = 0;
    unit_value_t time{1, UNIT_CODE_BASE};
    unit_value_t start_frq{500, UNIT_CODE_BASE};
    unit_value_t stop_frq{1500, UNIT_CODE_BASE};
    unit_value_t span_frq{1000, UNIT_CODE_BASE};
    mode_source_t source;
    int extern_trig_edge = 0;
    sweep_trig_out_t trig_out;
    int sweep_mode = CFG_SWEEP_MODE_LINE;
    int direction = CFG_SWEEP_DIRECTION_UP;
    cfg_sweep_xml_t keys;
    // The fields of the keys, in the order of cfg_sweep_xml_t::key_t.
    cfg_sweep_xml_t::fields_t key_fields();
    double max_time = 500;
    double min_time = 0.001;
    // Applies made, so that a step can tell whether a nested one applied.
    unsigned long applies = 0;
};

// Registers the sweep's eleven messages with the Config task's receiver, in
// their fixed order (cfg/mode/sweep/cfg_sweep_msg.cpp).
void cfg_sweep_register_messages(message_receive_t& receiver);

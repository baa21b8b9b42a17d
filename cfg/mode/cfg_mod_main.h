// Stand-in: the modulation model of a channel; modulation is off and follows nothing.
#pragma once

#include <string>

#include "core/message.h"
#include "core/unit_value.h"

// The PWM width deviation is only held.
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

// Registers nothing with the Config task's receiver.
void cfg_mod_register_messages(message_receive_t& receiver);

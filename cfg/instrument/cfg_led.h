// Stand-in: the front-panel LEDs; nothing is shown.
#pragma once

#include "core/message.h"

class cfg_led_t {
public:
    void update_mode_leds() {}
    void update_wave_leds() {}
};

// Registers nothing with the Config task's receiver.
void cfg_led_register_messages(message_receive_t& receiver);

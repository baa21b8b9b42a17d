// The front-panel LEDs as the configuration drives them: the run-mode LEDs
// follow the current channel's run mode, the output LEDs the output
// switches; any task can switch one LED, save all states and restore them
// through the Config task. Holds no data.
#pragma once

#include "core/message.h"

class cfg_led_t {
public:
    // The current channel's run mode on the modulation, sweep and burst LEDs.
    void update_mode_leds();
    // The current channel's basic wave type on the wave LEDs (neither
    // series has them, so nothing changes on the present hardware).
    void update_wave_leds();
    // Channel 1's and channel 2's output switch on their LEDs.
    void update_output_leds();
};

// One LED request: the id (16 all LEDs) and its state.
struct cfg_led_record_t {
    int led;
    int state;
};

// Registers the three LED message classes with the Config task's receiver.
void cfg_led_register_messages(message_receive_t& receiver);

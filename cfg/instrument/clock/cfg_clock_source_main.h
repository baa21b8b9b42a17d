// The reference clock source: INT or EXT, switched through the drivers with
// a fall-back to INT when EXT does not lock, the lock watch every 500 ms,
// the UI notice of both (kind 1), the waves rebuilt after a switch, and its
// settings key "clock:source:". Lives in the Config task only.
#pragma once

#include <string>

#include "core/message.h"

class cfg_clock_source_main_t {
public:
    cfg_clock_source_main_t() = default;

    // At the root's initialisation: a switch to the source held (INT).
    void init() { set_source(source_); }
    // After a settings load, before the channels: register 4 bit 8 made equal
    // to the source, then the switch to it.
    void apply();
    // Switches to source 0 INT or 1 EXT inside the DDS-reset bracket (when it
    // changes). 1; the driver's negative answer when EXT did not lock and
    // the source fell back to INT; -13 for another value (nothing changes).
    // Bit 8 of register 4 follows the source after every switch.
    int set_source(int n);
    int get_source() const { return source_; }
    // Bit 8 of register 4 set for EXT, cleared for INT, written on a change.
    void sync_register();
    // The drivers' switch; on failure back to INT.
    int switch_hw();
    // The lock watch: without a lock, the notice and the switch to INT.
    void poll_state();

    // "clock:source:". A load keeps the source for a missing key or a value
    // other than 0 or 1.
    void save(const std::string& path);
    void load(const std::string& path);

private:
    int source_ = 0;
};

// The drivers' callback after a switch: a failure tells the UI, a lock
// rebuilds both channels' waves on the new clock.
void cfg_clock_source_switch_done_cb(int result);

// The Config assistant's lock watch: sends the watch and waits; 0.
int cfg_if_poll_clock_source_state();

// Registers the three clock-source messages with the Config task's receiver.
void cfg_clock_source_register_messages(message_receive_t& receiver);

// The beeper and the number format: whether the buzzer sounds at all, and
// how the screen shows numbers (decimal point, digit-group separator). The
// same object sounds the key click and the alert tone on request.
// Device-wide; used only in the Config task.
#pragma once

#include <string>

#include "core/message.h"

class cfg_beeper_format_t {
public:
    cfg_beeper_format_t();

    // Beeper 1 on, 0 off: stored, and the buzzer enabled or silenced.
    void set_beeper(int on);
    int get_beeper() const { return beeper; }
    // Point 1 dot, 0 comma; separator 0 off, 1 on, 2 space. Any value is
    // stored as it is.
    void set_point(int v) { point = v; }
    int get_point() const { return point; }
    void set_separator(int v) { separator = v; }
    int get_separator() const { return separator; }

    // Kind 0 the key click, any other kind the alert tone; nothing while
    // the beeper is off.
    void beep(int kind);

    // The three keys in field order; a load takes a value only when its
    // read answered 1 or more, and leaves the buzzer as it is.
    void save(const std::string& path);
    void load(const std::string& path);
    // The buzzer enabled or silenced as the beeper field says.
    void apply();

private:
    int beeper = 1;
    int point = 1;
    int separator = 2;
};

// Registers the five message classes with the Config task's receiver.
void cfg_beeper_format_register_messages(message_receive_t& receiver);

// The screen saver: the LCD backlight goes off after a delay without
// front-panel input and comes back at the next input. The countdown runs
// in the Timer task, whose callback blanks the screen; everything else
// runs in the Config task. The delay (seconds, 0 off) is kept in the
// settings file under "scrnsvr:time:".
#pragma once

#include <atomic>
#include <string>

#include "core/message.h"

class cfg_scrnsvr_t {
public:
    cfg_scrnsvr_t();

    // Once, before the settings are loaded: the Timer entry, delay 0, the
    // backlight on and the countdown idle.
    void init();
    // Backlight on, not blanked, countdown restarted with the seconds.
    void restart(int seconds);
    // Delay := seconds (no range check), then a restart with it.
    void set_time(int seconds);
    int get_time() const { return delay; }
    // A restart with the current delay (the wake-up of an input event).
    void reset();
    // The active flag: 1 while the saver has blanked the screen.
    void set_flag(int active) { active_flag.store(active); }
    int get_flag() const { return active_flag.load(); }
    // The Timer callback's step: blanked, backlight off.
    void blank();

    // The delay at "scrnsvr:time:"; a load takes a value read with a
    // result of 1 or more and leaves the countdown as it is.
    void save(const std::string& path);
    void load(const std::string& path);

private:
    int delay = 0;
    int timer_index = -1;
    std::atomic<int> active_flag{0};  // written by the Timer thread
};

// The Timer callback: blanks the screen (runs in the Timer thread).
struct timer_entry_t;
int cfg_scrnsvr_timeout_cb(timer_entry_t* entry);

// Registers the three message classes with the Config task's receiver.
void cfg_scrnsvr_register_messages(message_receive_t& receiver);

// Stand-in: the front-panel drivers (LEDs, buzzer, LCD backlight) until the
// front-panel drivers are built. They keep the owner's names and
// operations, drive the LEDs, the buzzer and the backlight through the
// panel seam (platform/panel_io.h), and record every call, in process and
// in the seam's trace, so tests of the whole process read what the panel
// would show. While the panel keeps no trace (panel_io_t::traces()) they
// format and record nothing.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

// LED ids: 6 modulation, 8 sweep, 10 burst, 13 channel 1 output, 12
// channel 2 output, 7, 9, 14, 15 menu keys; 16 addresses every LED.
constexpr int DRV_LED_ALL = 16;

class drv_led_t {
public:
    // Switches one LED (an id of the LED map) or, with 16, all of them;
    // other ids change nothing.
    void set_led(int id, int state);
    // Copies the LED states into the saved set; restore sets every LED of
    // the saved set back (id 16 is not replayed).
    void save_state();
    void restore_state();
    // 0 lights the modulation LED, 1 sweep, 2 burst, each with the other
    // two off; 3 switches all three off.
    void show_run_mode(int mode);
    // Channel 0 sets LED 13, channel 1 LED 12.
    void show_output(int ch, int state);
    // LEDs 0 to 5 show the wave type; neither series has them.
    void show_wave_type(int type);

    // For tests: the state of an LED (-1 for an id the map lacks).
    int get_led(int id);
    static bool has_led(int id);

private:
    // Records the text the function gives, called only while the panel
    // keeps a trace.
    template <typename text_fn_t>
    void record(const text_fn_t& text);
    std::mutex lock_;
    std::map<int, int> states_;
    std::map<int, int> saved_;
};

drv_led_t* drv_get_led();

class drv_beeper_t {
public:
    // 0 silences the buzzer, any other value enables it.
    void set_enable(int on);
    // The key click and the alert tone; silent while disabled.
    void beep();
    void tone();

    // For tests.
    int enabled();
    int clicks();  // clicks sounded since the start
    int tones();   // alert tones sounded since the start

private:
    template <typename text_fn_t>
    void record(const text_fn_t& text);
    std::mutex lock_;
    int enabled_ = 1;
    int clicks_ = 0;
    int tones_ = 0;
};

drv_beeper_t* drv_beeper_get_instance();

// The LCD backlight: 1 on, 0 off; other values are ignored.
void drv_backlight_set(int on);
// For tests: 1 on, 0 off.
int drv_backlight_get();

// For tests: the newest 1000 recorded calls, oldest first (none while the
// panel keeps no trace).
std::vector<std::string> drv_panel_journal();

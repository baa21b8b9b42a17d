// The front panel's output drivers: the key LEDs, one 32-bit word shifted
// into a chain on the key/LED port and latched on GPIO 15; the buzzer, a
// PWM channel timed by a thread of its own; the LCD backlight, GPIO 115.
// The LED driver also owns the front-panel bus lock that every LED word,
// key scan and touch conversion holds. All of them reach the panel only
// through the panel seam (platform/panel_io.h).
#pragma once

#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>

// LED ids: 6 modulation, 8 sweep, 10 burst, 13 channel 1 output, 12
// channel 2 output, 7, 9, 14, 15 menu keys; 16 addresses every LED.
constexpr int DRV_LED_ALL = 16;

class drv_led_t {
public:
    drv_led_t() = default;
    virtual ~drv_led_t() = default;
    drv_led_t(const drv_led_t&) = delete;
    drv_led_t& operator=(const drv_led_t&) = delete;

    // Slot 0: the enable and latch lines, the SPI device, then slot 6.
    virtual void init_hardware() = 0;
    // 0 (modulation) lights LED 6, 1 (sweep) LED 8, 2 (burst) LED 10, each
    // with the other two off; 3 switches all three off; others nothing.
    virtual void show_run_mode(int mode);
    // Channel 0 sets LED 13, channel 1 LED 12; others nothing.
    virtual void show_output(int ch, int state);
    // The wave-type LEDs 0 to 5, which neither series' map holds.
    virtual void show_wave_type(int type);
    // The latch line around a word's transfer.
    virtual void latch_low() {}
    virtual void latch_high() {}
    // Slot 6: the LED map, then every LED off.
    virtual void build_led_map() = 0;

    // Switches a mapped LED (state 1 on, anything else off) and outputs the
    // whole word; an unmapped id does nothing.
    void set_led(int id, int state);
    // Copies the LED states; restore sets every saved LED back in id order,
    // each with its own word, all but the all-LEDs entry 16.
    void save_state();
    void restore_state();
    // The front-panel bus lock (LEDs, keys, touch): one for the bus,
    // whichever series' object is asked.
    void bus_lock();
    void bus_unlock();

    // For tests: the state last set of an LED (-1 for an id the map lacks).
    int get_led(int id);

protected:
    void output_led_value();

    std::map<int, int> state_map_;
    std::map<int, uint32_t> bit_map_;
    int latch_fd_ = -1;
    int spi_fd_ = -1;
    uint32_t led_word_ = 0;
    std::map<int, int> saved_map_;
};

// The LED driver of the chosen series.
drv_led_t* drv_get_led();

// The buzzer: a key click (650 Hz for 30 ms) or the second, longer tone
// (2160 Hz for 180 ms) requested by the configuration and sounded by the
// buzzer thread, which looks for a request every 100 ms and sounds one at a
// time.
class drv_beeper_t {
public:
    // 0 stops the sound and disables the buzzer; other values enable it.
    void set_enable(int on);
    // The key click, while enabled and no request waits.
    void beep();
    // The second tone, while enabled, replacing a waiting request.
    void tone();
    // A continuous sound, while enabled or with force 1.
    void alarm_permanent(int force);
    void turn_off();

    // For tests: 1 while enabled.
    int enabled() const { return enabled_.load(); }

private:
    friend drv_beeper_t* drv_beeper_get_instance();
    drv_beeper_t();
    void run();

    std::atomic<int> enabled_{0};
    const char* const run_text_ = "1";
    const char* const stop_text_ = "0";
    int period_fd_ = -1;
    int run_fd_ = -1;
    std::atomic<int> request_{0};
    std::atomic<int> duration_us_{30000};
};

// The buzzer, built with its thread on first use.
drv_beeper_t* drv_beeper_get_instance();

// The sleeps of the buzzer thread; null puts the operating system's back.
// For tests that step the thread.
using drv_beeper_sleeper_t = void (*)(unsigned microseconds);
void drv_beeper_set_sleeper(drv_beeper_sleeper_t sleeper);

// The LCD backlight: 1 on, 0 off; other values change nothing. The line is
// set up and switched on at the first call.
void drv_backlight_set(int state);

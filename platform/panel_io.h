// The panel seam: everything the front-panel drivers do to the panel's
// lines passes through one object of this interface. On the instrument it
// drives the key/LED port, the buzzer and the LCD backlight; on a PC the
// simulated panel (platform/sim/sim_panel.h) stands behind it and shows
// what the panel would show. The frame buffer, the key matrix and the touch
// converter join this seam when their drivers do.
#pragma once

#include <stddef.h>

#include <string>

// The LEDs of the key/LED port, by id: 6 modulation, 8 sweep, 10 burst, 13
// channel 1 output, 12 channel 2 output, 7, 9, 14, 15 menu keys.
constexpr int PANEL_LED_IDS[] = {6, 7, 8, 9, 10, 12, 13, 14, 15};

class panel_io_t {
public:
    virtual ~panel_io_t() = default;

    // Key/LED port: gives LED id (one of PANEL_LED_IDS) the state.
    virtual void led_write(int id, int state) = 0;

    // Buzzer: the enable line (0 keeps it silent, 1 lets it sound), the
    // key click and the alert tone.
    virtual void buzzer_enable(int on) = 0;
    virtual void buzzer_click() = 0;
    virtual void buzzer_tone() = 0;

    // LCD backlight line: 1 on, 0 off.
    virtual void backlight_write(int on) = 0;

    // Each raw key code the key input path takes, in order.
    virtual void raw_key_taken(int raw_code) { (void)raw_code; }

    // Frame buffer of the LCD ("/dev/fb0"); its pixels are XRGB8888 words.
    // Opens it: a descriptor above 0, or -1 when the device is missing.
    virtual int fb_open() { return -1; }
    // Its visible resolution and depth: 0, or -1 when it cannot be read.
    struct fb_info_t {
        int xres = 0, yres = 0, bits_per_pixel = 0;
    };
    virtual int fb_screen_info(int fd, fb_info_t* info) { (void)fd; (void)info; return -1; }
    // Maps length bytes of it for reading and writing, shared; null on failure.
    virtual void* fb_map(int fd, size_t length) { (void)fd; (void)length; return nullptr; }
    // After every copy of a whole picture into the mapping.
    virtual void fb_flushed() {}
    // Undoes fb_map and fb_open.
    virtual void fb_unmap(void* screen, size_t length) { (void)screen; (void)length; }
    virtual void fb_close(int fd) { (void)fd; }

    // Trace of the panel drivers' calls, one line a call in call order, each
    // after what the call did to the lines. The instrument's panel keeps none.
    // The drivers format and pass their calls only while traces() answers
    // true.
    virtual bool traces() const { return true; }
    virtual void op(const std::string& call) { (void)call; }
};

// The panel of this process: the one installed, else the platform's default.
panel_io_t& panel_io();
// Installs another panel (nullptr goes back to the default).
void panel_io_install(panel_io_t* io);

// The platform's default panel. Defined by the panel's own code: on a PC the
// simulation's (platform/sim/sim_panel.h), on the instrument the driver of
// its port and lines.
panel_io_t& panel_io_default();

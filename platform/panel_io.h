// The panel seam: everything the front-panel drivers do to the panel passes
// through one object of this interface. On the instrument it is the
// operating system's SPI user-space devices, sysfs files and frame buffer;
// on a PC the simulated panel (platform/sim/sim_panel.h) stands behind it
// and shows what the panel would show.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The panel's devices and lines, as the instrument names them.
constexpr const char* PANEL_KEY_LED_SPI = "/dev/spidev1.1";  // key word in, LED chain out
constexpr const char* PANEL_TOUCH_SPI = "/dev/spidev1.0";    // the touch converter
constexpr const char* PANEL_GPIO_DIR = "/sys/class/gpio/";
constexpr int PANEL_GPIO_PEN = 14;        // touch pen line, both edges
constexpr int PANEL_GPIO_LED_LATCH = 15;  // rising edge moves the shifted word to the LEDs
constexpr int PANEL_GPIO_LED_ENABLE = 113;
constexpr int PANEL_GPIO_BACKLIGHT = 115;
constexpr const char* PANEL_BUZZER_PWM_DIR = "/sys/devices/platform/omap/ehrpwm.1/pwm/ehrpwm.1:0/";

// The LED chain behind the key/LED port: the bit of each LED in the 32-bit
// word latched on GPIO 15 (1 lights it). Ids 6 modulation, 8 sweep, 10
// burst, 13 channel 1 output, 12 channel 2 output, 7, 9, 14, 15 menu keys.
struct panel_led_bit_t {
    int id;
    uint32_t mask;
};
constexpr panel_led_bit_t PANEL_LED_BITS[] = {
    {6, 0x10}, {8, 0x08}, {10, 0x04}, {13, 0x02}, {12, 0x01}, {7, 0x80}, {9, 0x40}, {14, 0x100}, {15, 0x20},
};

// The key matrix behind the key/LED port: the bit of each key in the
// 64-bit key word (0 while the key is held) and the raw key code the
// scanner gives it. The knob's encoder lines are bits 63 and 62; raw codes
// 13 and 14 are its turns.
struct panel_key_bit_t {
    int bit;
    int raw_code;
};
constexpr panel_key_bit_t PANEL_KEY_BITS[] = {
    {37, 1},  {35, 2},  {36, 3},  {45, 4},  {44, 5},  {43, 6},  {53, 7},  {52, 8},
    {51, 9},  {61, 10}, {60, 11}, {59, 12}, {57, 15}, {19, 39}, {11, 40}, {3, 42},
    {42, 16}, {34, 17}, {26, 18}, {18, 19}, {10, 20}, {2, 21},  {29, 28}, {28, 29},
    {4, 30},  {21, 31}, {20, 32}, {12, 33}, {13, 34}, {5, 35},  {27, 41},
};

// The touch converter's commands (one 32-bit word each) and its answer:
// the 12-bit reading (0 to PANEL_TOUCH_RAW_MAX) sits in bits 3 to 14 of the
// word received.
constexpr uint32_t PANEL_TOUCH_CONVERT_X = 0x00D00000;
constexpr uint32_t PANEL_TOUCH_CONVERT_Y = 0x00900000;
constexpr int PANEL_TOUCH_SHIFT = 3;
constexpr int PANEL_TOUCH_RAW_MAX = 0xFFF;
// The touch panel's default points: the raw readings at screen coordinate
// 0 and at the screen's size (width for X, height for Y) of each axis.
constexpr int PANEL_TOUCH_DEFAULT_X0 = 3945, PANEL_TOUCH_DEFAULT_X_SIZE = 155;
constexpr int PANEL_TOUCH_DEFAULT_Y0 = 220, PANEL_TOUCH_DEFAULT_Y_SIZE = 3720;

class panel_io_t {
public:
    virtual ~panel_io_t() = default;

    // SPI user-space devices. Open: a descriptor of 0 or above, or -1.
    virtual int spi_open(const std::string& device) { (void)device; return -1; }
    // The device's mode, bits per word and maximum speed, each written and
    // read back: 0, or -1 when a setting did not take.
    struct spi_settings_t {
        int mode = 0;
        int bits_per_word = 8;
        unsigned max_speed_hz = 0;
    };
    virtual int spi_configure(int fd, const spi_settings_t& settings) { (void)fd; (void)settings; return -1; }
    // One full-duplex transfer of length bytes: tx is sent (null sends
    // zeros), rx receives (may be null). Speed and bits per word 0 take the
    // device's own; the delay follows the transfer. With 32 bits per word
    // the buffers hold native 32-bit words, each sent most significant bit
    // first; with 8, bytes in order. The bytes moved, or 0 or less when
    // nothing was.
    struct spi_transfer_t {
        const void* tx = nullptr;
        void* rx = nullptr;
        size_t length = 0;
        unsigned speed_hz = 0;
        unsigned delay_us = 0;
        int bits_per_word = 0;
    };
    virtual int spi_transfer(int fd, const spi_transfer_t& transfer) { (void)fd; (void)transfer; return -1; }
    virtual void spi_close(int fd) { (void)fd; }

    // Sysfs files (GPIO lines, the buzzer's PWM channel), by their absolute
    // names. A whole write of a fixed set-up value ("export", "direction",
    // "edge", "request", ...): 0, or -1.
    virtual int sysfs_set(const std::string& path, const std::string& value) { (void)path; (void)value; return -1; }
    // An open file for repeated writes and edge waits: a descriptor or -1.
    virtual int sysfs_open(const std::string& path) { (void)path; return -1; }
    // Writes the value at the file's start: the bytes written, or -1.
    virtual int sysfs_write(int fd, const std::string& value) { (void)fd; (void)value; return -1; }
    // Waits for the line's priority event (an edge): timeout 0 only looks,
    // below 0 waits without limit. 1 for an event, 0 for none, -1 error.
    virtual int sysfs_poll_edge(int fd, int timeout_ms) { (void)fd; (void)timeout_ms; return -1; }
    // Reads up to size bytes from the file's start, which also takes the
    // event seen by the poll: the bytes read, or -1.
    virtual int sysfs_read(int fd, void* into, size_t size) { (void)fd; (void)into; (void)size; return -1; }
    virtual void sysfs_close(int fd) { (void)fd; }

    // Until the UI task exists, the messages it would be sent are recorded
    // here, one line each ("key 20", "long 41", "touch 3945 220").
    virtual void ui_message_sent(const std::string& line) { (void)line; }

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
};

// The panel of this process: the one installed, else the platform's default.
panel_io_t& panel_io();
// Installs another panel (nullptr goes back to the default).
void panel_io_install(panel_io_t* io);

// The platform's default panel. Defined by the panel's own code: on a PC the
// simulation's (platform/sim/sim_panel.h), on the instrument the driver of
// its port and lines.
panel_io_t& panel_io_default();

// The value file of a GPIO line and another file of its folder.
std::string panel_gpio_file(int gpio, const char* name = "value");

// The touch converter, the pen line and the touch task.
#include "drv/panel/drv_touch.h"

#include <stdint.h>

#include <atomic>
#include <string>

#include "core/console_line.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "drv/drv_if.h"
#include "drv/panel/drv_panel.h"
#include "drv/panel/drv_panel_hooks.h"
#include "platform/panel_io.h"
#include "platform/ui_hooks.h"

namespace {

// Atomic, since the settings calls change it while the touch task reads it.
std::atomic<int> g_settle_ms{80};

// The converter and the pen line, opened on first use.
struct touch_device_t {
    int spi_fd = -1;
    int pen_fd = -1;
    touch_device_t()
    {
        panel_io_t& io = panel_io();
        // A failed open is reported and the set-up goes on; later conversions then go through
        // convert's own error path.
        spi_fd = io.spi_open(PANEL_TOUCH_SPI);
        if (spi_fd < 0) {
            console_line("%s open err!touch screan mode\n", PANEL_TOUCH_SPI);
        }
        panel_io_t::spi_settings_t settings;
        settings.bits_per_word = 32;
        settings.mode = 0;
        settings.max_speed_hz = 100000;
        io.spi_configure(spi_fd, settings);
        io.sysfs_set(std::string(PANEL_GPIO_DIR) + "export", std::to_string(PANEL_GPIO_PEN));
        // Without an edge setting the value file never wakes a poll; both makes pen-down and
        // pen-up each wake the task.
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_PEN, "edge"), "both");
        pen_fd = io.sysfs_open(panel_gpio_file(PANEL_GPIO_PEN));
    }
};

touch_device_t& device()
{
    static touch_device_t* d = new touch_device_t;  // kept until the process ends
    return *d;
}

// One conversion: the command word out, the reading in bits 3 to 14 of
// the word back.
int convert(uint32_t command, int* value)
{
    uint32_t tx = command;
    // Starts at 0, so a transfer that fails without writing it gives a reading of 0. With the
    // reading in bits 3 to 14, a word of 0x4000 reads as 2048.
    uint32_t rx = 0;
    const panel_io_t::spi_transfer_t t{&tx, &rx, sizeof tx, 100000, 10000, 32};
    drv_led_t* bus = drv_get_led();
    // The LEDs and keys share this port. The lock covers one conversion only, so an LED word may
    // go out between the X and the Y conversion.
    bus->bus_lock();
    const int r = panel_io().spi_transfer(device().spi_fd, t);
    bus->bus_unlock();
    if (r <= 0) {
        console_line("can't read spi message\n");
    }
    *value = static_cast<int>((rx >> PANEL_TOUCH_SHIFT) & 0xFFF);
    return r > 0 ? 1 : 0;
}

// Waits for the pen line's next edge: an event already pending is taken
// first, so only a change after this call wakes it.
void wait_pen_edge()
{
    panel_io_t& io = panel_io();
    const int fd = device().pen_fd;
    char value[4];
    // A timeout of 0 returns at once, and the read clears an edge left from earlier. The second
    // poll, with -1, waits without limit, and the read after it clears the edge that woke it. The
    // values read are not used.
    io.sysfs_poll_edge(fd, 0);
    io.sysfs_read(fd, value, sizeof value);
    io.sysfs_poll_edge(fd, -1);
    io.sysfs_read(fd, value, sizeof value);
}

}  // namespace

int touch_read_raw(int* x, int* y)
{
    int rx = 0, ry = 0;
    // Both axes are converted even when the first fails, so each output gets its own reading;
    // either pointer may be null.
    const int ok_x = convert(PANEL_TOUCH_CONVERT_X, &rx);
    const int ok_y = convert(PANEL_TOUCH_CONVERT_Y, &ry);
    if (x) *x = rx;
    if (y) *y = ry;
    return ok_x && ok_y ? 1 : 0;
}

int touch_wait_reading(int* x, int* y)
{
    wait_pen_edge();
    // Loaded after the edge, so a delay changed during the wait already counts. 80 becomes 80000
    // us, and zero or a negative value means no delay.
    const int ms = g_settle_ms.load();
    gos_usleep(ms > 0 ? static_cast<unsigned>(ms) * 1000 : 0);
    return touch_read_raw(x, y);
}

void touch_set_settle_delay(int ms) { g_settle_ms.store(ms); }

int touch_get_settle_delay() { return g_settle_ms.load(); }

void* touch_task(void*)
{
    // The hooks are copied once, so they must be installed before the task starts.
    const drv_panel_hooks_t hooks = drv_panel_hooks();
    if (hooks.add_source_module) {
        hooks.add_source_module(MOD_ID_TOUCH);
    }
    if (hooks.touch_unsupported && hooks.touch_unsupported() != 0) {
        console_line("No Touch!\n");
        return nullptr;
    }
    // Opens the converter and sets up the pen line now rather than at the first wait.
    device();
    for (;;) {
        int x = 0, y = 0;
        touch_wait_reading(&x, &y);
        // The sender is looked up for every reading, and a reading taken while there is none is
        // dropped.
        if (auto post = ui_hooks().touch) {
            post(x, y);
        }
    }
    return nullptr;
}

void drv_if_t::set_touch_settle_delay(int ms) { touch_set_settle_delay(ms); }

int drv_if_t::get_touch_settle_delay() { return touch_get_settle_delay(); }

int drv_if_t::get_touch_raw(int& x, int& y)
{
    // Turns the reader's 1 or 0 into the driver interface's result codes.
    return touch_read_raw(&x, &y) == 1 ? RESULT_OK : RESULT_FAIL;
}

// The key and knob scanner of the "key" task.
#include "drv/panel/drv_key.h"

#include <inttypes.h>

#include <atomic>

#include "core/console_line.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "drv/panel/drv_panel.h"
#include "drv/panel/drv_panel_hooks.h"
#include "platform/panel_io.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"

namespace {

constexpr uint64_t kKnobLines = 3ULL << 62;

std::atomic<int> g_key_fd{-1};

// The scan state of the process (the key task's alone).
struct scan_state_t {
    uint64_t now_ms = 0;
    uint64_t hold_start_ms = 0;  // 0: no hold timed
    uint64_t last_word = 0;
    int long_sent = 0;
};
scan_state_t g_scan;

uint64_t monotonic_ms()
{
    gos_monotonic_time_t t{};
    gos_get_monotonic_time(&t);
    return static_cast<uint64_t>(t.seconds) * 1000 + static_cast<uint64_t>(t.microseconds) / 1000;
}

// One 8-byte transfer of zeros at the device's speed; the word, and the
// transfer's result in *result.
uint64_t transfer_key_word(int* result)
{
    uint8_t tx[8] = {0};
    uint8_t rx[8] = {0};
    const panel_io_t::spi_transfer_t t{tx, rx, sizeof rx, 0, 0, 8};
    *result = panel_io().spi_transfer(g_key_fd.load(), t);
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
        word |= static_cast<uint64_t>(rx[i]) << (8 * i);
    }
    return word;
}

// knob_decode's step, with the driver's tables lock held.
int knob_decode_locked(drv_key_t* driver, uint64_t word)
{
    driver->knob_history = ((driver->knob_history << 4) & 0xFF0) | static_cast<int>(word >> 60);
    for (int i = 0; i < 3; ++i) {
        if (driver->knob_history == driver->knob_patterns[i]) {
            driver->knob_history = 0;
            return 14;
        }
        if (driver->knob_history == driver->knob_patterns[i + 3]) {
            driver->knob_history = 0;
            return 13;
        }
    }
    return 0;
}

}  // namespace

drv_key_zev_t::drv_key_zev_t() { build_tables(); }

void drv_key_zev_t::build_tables()
{
    std::lock_guard<std::mutex> hold(tables_lock);
    word_table.clear();
    for (const panel_key_bit_t& e : PANEL_KEY_BITS) {
        word_table[DRV_KEY_NONE & ~(1ULL << e.bit)] = e.raw_code;
    }
    knob_history = 0;
    const int patterns[6] = {0xB37, 0x37B, 0x7B3, 0x73B, 0xB73, 0x3B7};
    for (int i = 0; i < 6; ++i) {
        knob_patterns[i] = patterns[i];
    }
}

drv_key_t* drv_get_key()
{
    static drv_key_t* key = new drv_key_zev_t;  // kept until the process ends: the key task scans until then
    return key;
}

int key_spi_open()
{
    panel_io_t& io = panel_io();
    const int fd = io.spi_open(PANEL_KEY_LED_SPI);
    panel_io_t::spi_settings_t settings;
    settings.bits_per_word = 32;
    settings.mode = 2;
    settings.max_speed_hz = 300000;
    io.spi_configure(fd, settings);
    g_key_fd.store(fd);
    return fd;
}

uint64_t read_raw_key_value(drv_key_t*)
{
    drv_led_t* bus = drv_get_led();
    int result = 0;
    bus->bus_lock();
    const uint64_t word = transfer_key_word(&result);
    bus->bus_unlock();
    if (result == 0) {
        console_line("read_raw_key_value::can't send spi message\n");
    }
    return word;
}

uint64_t key_debounce_classify(drv_key_t* driver, int* kind)
{
    *kind = 0;
    const uint64_t word = read_raw_key_value(driver);
    if (word == 0) {
        return 0;  // no data
    }
    g_scan.now_ms = monotonic_ms();
    if (g_scan.hold_start_ms == 0) {
        g_scan.hold_start_ms = g_scan.now_ms;
    }
    const uint64_t elapsed = g_scan.now_ms - g_scan.hold_start_ms;
    if (word != DRV_KEY_NONE && word == g_scan.last_word) {
        if (g_scan.long_sent) {
            return 0;
        }
        if (elapsed > 999) {
            g_scan.long_sent = 1;
            g_scan.hold_start_ms = 0;
            *kind = DRV_KEY_LONG;
            return word;
        }
        return 0;
    }
    // Changed: a released or changed word ends a short press, which needs
    // only one scan of the pressed word; the release after a long press
    // gives nothing, and a new word is only remembered.
    if (!g_scan.long_sent && g_scan.last_word != 0 && g_scan.last_word != DRV_KEY_NONE) {
        g_scan.hold_start_ms = 0;
        *kind = DRV_KEY_SHORT;
        const uint64_t pressed = g_scan.last_word;
        g_scan.last_word = DRV_KEY_NONE;
        return pressed;
    }
    g_scan.long_sent = 0;
    g_scan.hold_start_ms = 0;
    g_scan.last_word = word;
    return 0;
}

int drv_key_scan(drv_key_t* driver, int* kind)
{
    const uint64_t word = key_debounce_classify(driver, kind);
    if (word == 0) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(driver->tables_lock);
    auto hit = driver->word_table.find(word | kKnobLines);  // the knob's lines do not disturb a key
    if (hit != driver->word_table.end()) {
        return hit->second;
    }
    return knob_decode_locked(driver, word);
}

int knob_decode(drv_key_t* driver, uint64_t word)
{
    std::lock_guard<std::mutex> hold(driver->tables_lock);
    return knob_decode_locked(driver, word);
}

int key_task_init(int)
{
    if (auto add = drv_panel_hooks().add_source_module) {
        add(MOD_ID_KEY);
    }
    if (auto defaults = ui_hooks().register_key_map) {
        defaults();
    }
    drv_get_key();
    key_spi_open();
    int result = 0;
    const uint64_t word = transfer_key_word(&result);  // before any other task uses the bus
    console_line("press_func_key1_value: %" PRIu64 "\n", DRV_KEY_RECOVERY);
    console_line("key_value: %" PRIu64 "\n", word);
    if (result == 0) {
        console_line("read_raw_key_value::can't send spi message\n");
    }
    if (word == DRV_KEY_RECOVERY) {
        // Soft key 1 held: the data file system from its upgrade image, then a restart.
        plat_command({"/usr/lib/valdoralib.sh", "format", "datafs", "/usr/bin/valdora/upgrade/datafs.img"});
        plat_command({"reboot"});
    }
    return 0;
}

void* key_task(void*)
{
    drv_key_t* driver = drv_get_key();
    for (;;) {
        int kind = 0;
        const int code = drv_key_scan(driver, &kind);
        if (code != 0 && kind == DRV_KEY_SHORT) {
            if (auto send = ui_hooks().send_key_by_raw_code) {
                send(code);
            }
        } else if (code != 0 && kind == DRV_KEY_LONG) {
            if (auto send = ui_hooks().send_long_key_by_raw_code) {
                send(code);
            }
        }
        gos_usleep(1000);
    }
    return nullptr;
}

void drv_key_reset_scan_state()
{
    g_scan = scan_state_t{};
    drv_key_t* key = drv_get_key();
    std::lock_guard<std::mutex> hold(key->tables_lock);
    key->knob_history = 0;
}

// The key LEDs, the buzzer and the backlight over the panel seam.
#include "drv/panel/drv_panel.h"

#include <string>
#include <thread>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/vek_os.h"
#include "drv/fpga/drv_fpga_ops.h"
#include "platform/panel_io.h"

namespace {

// One bus, one lock, whichever series' driver is asked; kept until the
// process ends, since the key and touch tasks may hold it then.
std::mutex& bus()
{
    // Built by the first caller and shared by both series' LED objects, because the chain, the
    // keys and the touch converter are wired to the same port.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Both series drive the same chain the same way.
template <int series>
class drv_led_series_t final : public drv_led_t {
public:
    void init_hardware() override
    {
        // The order matters: a GPIO's sysfs files exist only after its number is written to
        // export, and its value can be driven only once the direction is out. build_led_map runs
        // last because it already shifts a word out through the descriptors opened here.
        panel_io_t& io = panel_io();
        const std::string enable = std::to_string(PANEL_GPIO_LED_ENABLE);
        io.sysfs_set(std::string(PANEL_GPIO_DIR) + "export", enable);
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_LED_ENABLE, "direction"), "out");
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_LED_ENABLE), "1");
        io.sysfs_set(std::string(PANEL_GPIO_DIR) + "export", std::to_string(PANEL_GPIO_LED_LATCH));
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_LED_LATCH, "direction"), "out");
        // A bring-up run again replaces the descriptors of the one before.
        if (latch_fd_ >= 0) {
            io.sysfs_close(latch_fd_);
        }
        if (spi_fd_ >= 0) {
            io.spi_close(spi_fd_);
        }
        latch_fd_ = io.sysfs_open(panel_gpio_file(PANEL_GPIO_LED_LATCH));
        spi_fd_ = io.spi_open(PANEL_KEY_LED_SPI);
        panel_io_t::spi_settings_t settings;
        settings.mode = 0;
        settings.bits_per_word = 32;
        settings.max_speed_hz = 300000;
        io.spi_configure(spi_fd_, settings);
        build_led_map();
    }
    void show_wave_type(int) override {}
    // Writes through the descriptor kept open since init_hardware, so a word's transfer needs no
    // open and close for each edge.
    void latch_low() override { panel_io().sysfs_write(latch_fd_, "0"); }
    void latch_high() override { panel_io().sysfs_write(latch_fd_, "1"); }
    void build_led_map() override
    {
        for (const panel_led_bit_t& led : PANEL_LED_BITS) {
            bit_map_[led.id] = led.mask;
            state_map_[led.id] = 0;
        }
        // The all-LEDs entry is an ordinary map entry whose mask covers the nine low bits, so
        // set_led needs no special case for id 16.
        bit_map_[DRV_LED_ALL] = 0x1FF;
        state_map_[DRV_LED_ALL] = 0;
        // Clears the nine bits and sends the word, which puts the lamps in step with the state map
        // even when a bring-up is run again.
        set_led(DRV_LED_ALL, 0);
    }
};

using drv_led_mirel_t = drv_led_series_t<DRV_SERIES_MIREL>;
using drv_led_tovan_t = drv_led_series_t<DRV_SERIES_TOVAN>;

void real_sleep(unsigned microseconds) { gos_usleep(microseconds); }
// Atomic because the buzzer thread loads it before each sleep while another thread may be
// replacing it.
std::atomic<drv_beeper_sleeper_t> g_beeper_sleep{real_sleep};

}  // namespace

// ---- LEDs ----------------------------------------------------------------------

void drv_led_t::show_run_mode(int mode)
{
    // Each set_led sends a word of its own, so the two other LEDs go off before the chosen one
    // comes on and two modes are never lit together.
    switch (mode) {
    case 0:
        set_led(8, 0);
        set_led(10, 0);
        set_led(6, 1);
        break;
    case 1:
        set_led(10, 0);
        set_led(6, 0);
        set_led(8, 1);
        break;
    case 2:
        set_led(6, 0);
        set_led(8, 0);
        set_led(10, 1);
        break;
    case 3:
        set_led(6, 0);
        set_led(8, 0);
        set_led(10, 0);
        break;
    default:
        break;
    }
}

void drv_led_t::show_output(int ch, int state)
{
    if (ch == 0) {
        set_led(13, state);
    } else if (ch == 1) {
        set_led(12, state);
    }
}

void drv_led_t::show_wave_type(int type)
{
    // Ids the map lacks are ignored by set_led, so these calls have an effect only for a series
    // that maps them. Types 0 to 4 light the LED of the same number, type 6 lights LED 5, and type
    // 5 leaves all six off.
    for (int id : {5, 0, 1, 2, 3, 4}) {
        set_led(id, 0);
    }
    if (type >= 0 && type <= 4) {
        set_led(type, 1);
    } else if (type == 6) {
        set_led(5, 1);
    }
}

void drv_led_t::set_led(int id, int state)
{
    auto bit = bit_map_.find(id);
    if (bit == bit_map_.end()) {
        return;
    }
    // Only the LED's own mask changes: with a word of 0x003 and a mask of 0x004, state 1 gives
    // 0x007 and any other state gives 0x003 again. The word is sent even when it did not change.
    led_word_ = state == 1 ? led_word_ | bit->second : led_word_ & ~bit->second;
    output_led_value();
    // Looked up with find so that no entry is added. The state is recorded as passed, while
    // get_led answers from the word.
    auto recorded = state_map_.find(id);
    if (recorded != state_map_.end()) {
        recorded->second = state;
    }
}

// The rising latch edge moves the shifted word to the LEDs.
void drv_led_t::output_led_value()
{
    // The transfer takes pointers, so the word is copied to a local, and what the chain shifts
    // back lands in dummy and is dropped. The speed and the word size repeat those set in
    // init_hardware.
    uint32_t word = led_word_;
    uint32_t dummy = 0;
    const panel_io_t::spi_transfer_t t{&word, &dummy, sizeof word, 300000, 0, 32};
    // The lock spans both latch edges, so no key scan or touch conversion can clock the port
    // between the shift and the latch.
    bus_lock();
    latch_low();
    const int r = panel_io().spi_transfer(spi_fd_, t);
    latch_high();
    bus_unlock();
    if (r == 0) {
        console_line("output_led_value::can't send spi message\n");
    }
}

// There is one level of saving: a second save replaces the first.
void drv_led_t::save_state() { saved_map_ = state_map_; }

void drv_led_t::restore_state()
{
    for (const auto& entry : saved_map_) {
        // Entry 16 sorts after the LED ids below it. Replayed last, its recorded state would
        // overwrite every LED just restored, for example switching all of them off with the 0 from
        // build_led_map.
        if (entry.first != DRV_LED_ALL) {
            set_led(entry.first, entry.second);
        }
    }
}

// The mutex is not recursive: a thread that holds it must not call set_led or touch_read_raw,
// which take it themselves and would wait for ever.
void drv_led_t::bus_lock() { bus().lock(); }
void drv_led_t::bus_unlock() { bus().unlock(); }

int drv_led_t::get_led(int id)
{
    auto bit = bit_map_.find(id);
    if (bit == bit_map_.end()) {
        return -1;
    }
    // An LED counts as lit when all bits of its mask are set, so id 16 answers 1 only while all
    // nine are on.
    return (led_word_ & bit->second) == bit->second ? 1 : 0;
}

drv_led_t* drv_get_led()
{
    // Kept until the process ends: tasks may still use them then.
    static drv_led_t* mirel = new drv_led_mirel_t;
    // Both objects are built at the first call, which touches no hardware. Each has its own
    // descriptors, maps and word, so init_hardware must run on the object of the series in use.
    static drv_led_t* tovan = new drv_led_tovan_t;
    return drv_get_series() == DRV_SERIES_TOVAN ? tovan : mirel;
}

// ---- buzzer --------------------------------------------------------------------

drv_beeper_t::drv_beeper_t()
{
    panel_io_t& io = panel_io();
    const std::string dir = PANEL_BUZZER_PWM_DIR;
    // The channel is requested before its attributes are set. The frequency and run files then
    // stay open, since they are written for every sound.
    io.sysfs_set(dir + "request", "1");
    io.sysfs_set(dir + "period_freq", "650");
    io.sysfs_set(dir + "duty_percent", "50");
    period_fd_ = io.sysfs_open(dir + "period_freq");
    run_fd_ = io.sysfs_open(dir + "run");
    if (run_fd_ < 0) {
        err_lib_print_error("file_handle_trg_input < 0");
    }
    // The members have their initial values before the constructor's body runs, so the thread may
    // use them at once. It keeps this, which the instance function never deletes.
    std::thread([this] { run(); }).detach();
}

void drv_beeper_t::set_enable(int on)
{
    // A sound in progress is cut off before the flag changes.
    if (on == 0) {
        turn_off();
    }
    enabled_.store(on);
}

void drv_beeper_t::beep()
{
    if (enabled_.load() == 0 || request_.load() == 1) {
        return;
    }
    // The duration (30000 us is 30 ms) and the frequency are set before the request, so the thread
    // that takes the request finds both in place.
    duration_us_.store(30000);
    panel_io().sysfs_write(period_fd_, "650");
    request_.store(1);
}

void drv_beeper_t::tone()
{
    if (enabled_.load() == 0) {
        return;
    }
    // With no test for a waiting request, a click not yet sounded becomes this tone of 180 ms.
    duration_us_.store(180000);
    panel_io().sysfs_write(period_fd_, "2160");
    request_.store(1);
}

void drv_beeper_t::alarm_permanent(int force)
{
    if (enabled_.load() == 0 && force != 1) {
        return;
    }
    // Starts the PWM without a duration; it sounds until stop_text_ is next written, by turn_off
    // or by run at the end of a timed sound.
    const int r = panel_io().sysfs_write(run_fd_, run_text_);
    if (r < 0) {
        gos_perror("alarm_permanent");
        console_line("alarm_permanent::return_v = %d\n", r);
    }
}

void drv_beeper_t::turn_off()
{
    if (panel_io().sysfs_write(run_fd_, stop_text_) < 0) {
        gos_perror("turn_off");
    }
}

// At most one sound at a time: a request made while one sounds sets the
// flag again and sounds once after it.
void drv_beeper_t::run()
{
    for (;;) {
        // The exchange takes and clears the request in one step, before the sound starts, so a
        // request made during the sound is kept for the next round.
        if (request_.exchange(0) == 1) {
            panel_io().sysfs_write(run_fd_, run_text_);
            g_beeper_sleep.load()(static_cast<unsigned>(duration_us_.load()));
            panel_io().sysfs_write(run_fd_, stop_text_);
        }
        // Also follows a sound, so two sounds in a row have a gap of at least 100 ms.
        g_beeper_sleep.load()(100000);
    }
}

drv_beeper_t* drv_beeper_get_instance()
{
    // Kept until the process ends: its thread is never joined.
    static drv_beeper_t* beeper = new drv_beeper_t;
    return beeper;
}

void drv_beeper_set_sleeper(drv_beeper_sleeper_t sleeper) { g_beeper_sleep.store(sleeper ? sleeper : real_sleep); }

// ---- backlight -----------------------------------------------------------------

void drv_backlight_set(int state)
{
    // The static initialiser runs once, even with several callers, and the descriptor stays open.
    // A first call with 0 therefore drives the line to 1 and then to 0.
    static const int fd = [] {
        panel_io_t& io = panel_io();
        io.sysfs_set(std::string(PANEL_GPIO_DIR) + "export", std::to_string(PANEL_GPIO_BACKLIGHT));
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_BACKLIGHT, "direction"), "out");
        io.sysfs_set(panel_gpio_file(PANEL_GPIO_BACKLIGHT), "1");
        return io.sysfs_open(panel_gpio_file(PANEL_GPIO_BACKLIGHT));
    }();
    if (state == 1) {
        panel_io().sysfs_write(fd, "1");
    } else if (state == 0) {
        panel_io().sysfs_write(fd, "0");
    }
}

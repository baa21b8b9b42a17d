// Stand-in: the front-panel drivers; every call is recorded (drv_panel.h).
#include "drv/panel/drv_panel.h"

#include <deque>
#include <sstream>

#include "platform/panel_io.h"

namespace {

const size_t kJournalSize = 1000;  // the newest calls kept

struct panel_t {
    std::mutex lock;
    std::deque<std::string> journal;  // the newest kJournalSize calls
    int backlight = 1;
};

panel_t& panel()
{
    static panel_t* p = new panel_t;  // kept until the process ends
    return *p;
}

std::string join(const std::map<int, int>& m)
{
    std::ostringstream out;
    bool first = true;
    for (const auto& kv : m) {
        out << (first ? "" : " ") << kv.first << ':' << kv.second;
        first = false;
    }
    return out.str();
}

// While the panel keeps a trace, every call goes into the journal and,
// after what it did to the lines, into the panel's trace; the text is made
// only then.
template <typename text_fn_t>
void record_call(const char* prefix, const text_fn_t& text)
{
    panel_io_t& io = panel_io();
    if (!io.traces()) {
        return;
    }
    std::string call = prefix + text();
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    p.journal.push_back(call);
    if (p.journal.size() > kJournalSize) {
        p.journal.pop_front();
    }
    io.op(call);
}

std::string two(const char* name, int a, int b) { return std::string(name) + " " + std::to_string(a) + " " + std::to_string(b); }
std::string one(const char* name, int a) { return std::string(name) + " " + std::to_string(a); }

}  // namespace

template <typename text_fn_t>
void drv_led_t::record(const text_fn_t& text)
{
    record_call("led ", text);
}

template <typename text_fn_t>
void drv_beeper_t::record(const text_fn_t& text)
{
    record_call("beeper ", text);
}

bool drv_led_t::has_led(int id)
{
    for (int known : PANEL_LED_IDS) {
        if (known == id) {
            return true;
        }
    }
    return false;
}

void drv_led_t::set_led(int id, int state)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (id == DRV_LED_ALL) {
            for (int known : PANEL_LED_IDS) {
                states_[known] = state;
                panel_io().led_write(known, state);
            }
        } else if (has_led(id)) {
            states_[id] = state;
            panel_io().led_write(id, state);
        }
    }
    record([&] { return two("set_led", id, state); });
}

void drv_led_t::save_state()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        saved_ = states_;
    }
    record([] { return std::string("save_state"); });
}

void drv_led_t::restore_state()
{
    std::map<int, int> saved;
    {
        std::lock_guard<std::mutex> guard(lock_);
        saved = saved_;
    }
    record([&] { return "restore_state " + join(saved); });
    for (const auto& kv : saved) {
        if (kv.first != DRV_LED_ALL) {
            set_led(kv.first, kv.second);
        }
    }
}

void drv_led_t::show_run_mode(int mode)
{
    record([&] { return one("show_run_mode", mode); });
    const int leds[3] = {6, 8, 10};
    if (mode < 0 || mode > 3) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        set_led(leds[i], i == mode ? 1 : 0);
    }
}

void drv_led_t::show_output(int ch, int state)
{
    record([&] { return two("show_output", ch, state); });
    if (ch == 0) {
        set_led(13, state);
    } else if (ch == 1) {
        set_led(12, state);
    }
}

void drv_led_t::show_wave_type(int type)
{
    record([&] { return one("show_wave_type", type); });
    for (int id = 0; id <= 5; ++id) {
        set_led(id, 0);  // not in the map: nothing changes
    }
    if (type >= 0 && type <= 4) {
        set_led(type, 1);
    } else if (type == 6) {
        set_led(5, 1);
    }
}

int drv_led_t::get_led(int id)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!has_led(id)) {
        return -1;
    }
    auto it = states_.find(id);
    return it == states_.end() ? 0 : it->second;
}

drv_led_t* drv_get_led()
{
    static drv_led_t led;
    return &led;
}

void drv_beeper_t::set_enable(int on)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        enabled_ = on != 0 ? 1 : 0;
        panel_io().buzzer_enable(enabled_);
    }
    record([&] { return one("set_enable", on); });
}

void drv_beeper_t::beep()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        clicks_ += enabled_;
        panel_io().buzzer_click();
    }
    record([] { return std::string("beep"); });
}

void drv_beeper_t::tone()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        tones_ += enabled_;
        panel_io().buzzer_tone();
    }
    record([] { return std::string("tone"); });
}

int drv_beeper_t::enabled()
{
    std::lock_guard<std::mutex> guard(lock_);
    return enabled_;
}

int drv_beeper_t::clicks()
{
    std::lock_guard<std::mutex> guard(lock_);
    return clicks_;
}

int drv_beeper_t::tones()
{
    std::lock_guard<std::mutex> guard(lock_);
    return tones_;
}

drv_beeper_t* drv_beeper_get_instance()
{
    static drv_beeper_t beeper;
    return &beeper;
}

void drv_backlight_set(int on)
{
    if (on != 0 && on != 1) {
        return;
    }
    {
        panel_t& p = panel();
        std::lock_guard<std::mutex> guard(p.lock);
        p.backlight = on;
        panel_io().backlight_write(on);
    }
    record_call("backlight ", [&] { return std::to_string(on); });
}

int drv_backlight_get()
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.backlight;
}

std::vector<std::string> drv_panel_journal()
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    return std::vector<std::string>(p.journal.begin(), p.journal.end());
}

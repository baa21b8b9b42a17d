// Stand-in: the front-panel drivers; every call is recorded (drv_panel.h).
#include "drv/panel/drv_panel.h"

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include "core/atomic_file.h"
#include "platform/board_io.h"
#include "platform/plat.h"

namespace {

const int kLedIds[] = {6, 7, 8, 9, 10, 12, 13, 14, 15};
const size_t kJournalSize = 1000;  // the newest calls kept

struct panel_t {
    std::mutex lock;
    std::vector<std::string> journal;
    int backlight = 1;
    int backlight_switches = 0;
    std::string written_state;  // the folder, a line end and the text its state.txt holds
    std::string journal_dir;    // the folder whose journal.log holds the ring and appended_lines more
    size_t appended_lines = 0;
};

// The panel's files are read by whoever watches the running process; they
// need no flush to disk, and most calls leave the state as it was.
atomic_file_options_t unflushed()
{
    atomic_file_options_t options;
    options.sync_file = false;
    return options;
}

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

// The state file and the journal, written under the panel's lock.
void dump(const std::string& call)
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    p.journal.push_back(call);
    if (p.journal.size() > kJournalSize) {
        p.journal.erase(p.journal.begin(), p.journal.begin() + (p.journal.size() - kJournalSize));
    }
    // The files are a trace for whoever watches the process; a board that
    // keeps no trace (the instrument's) gets none.
    if (!board_io().traces()) {
        return;
    }
    std::string dir = plat_sim_root() + "panel/";
    if (!plat_make_dirs(dir)) {
        return;
    }
    drv_led_t* led = drv_get_led();
    std::ostringstream state;
    for (int id : kLedIds) {
        state << "led" << id << '=' << led->get_led(id) << '\n';
    }
    drv_beeper_t* beeper = drv_beeper_get_instance();
    state << "beeper.enabled=" << beeper->enabled() << '\n'
          << "beeper.clicks=" << beeper->clicks() << '\n'
          << "beeper.tones=" << beeper->tones() << '\n'
          << "backlight=" << p.backlight << '\n'
          << "backlight.switches=" << p.backlight_switches << '\n';
    std::string text = state.str();
    std::string written = dir + '\n' + text;
    if (written != p.written_state && atomic_file_write(dir + "state.txt", text.data(), text.size(), unflushed())) {
        p.written_state = written;
    }
    // One line is appended per call; once the file holds a ring's worth
    // beyond the ring, it is rewritten with the ring alone, so it stays
    // bounded without being rewritten on every call.
    if (p.journal_dir == dir && p.appended_lines < kJournalSize) {
        std::string line = call + "\n";
        int fd = ::open((dir + "journal.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            bool ok = plat_write_all(fd, line.data(), line.size());
            ::close(fd);
            if (ok) {
                ++p.appended_lines;
                return;
            }
        }
    }
    std::string journal;
    for (const std::string& j : p.journal) {
        journal += j + "\n";
    }
    if (atomic_file_write(dir + "journal.log", journal.data(), journal.size(), unflushed())) {
        p.journal_dir = dir;
        p.appended_lines = 0;
    }
}

}  // namespace

bool drv_led_t::has_led(int id)
{
    for (int known : kLedIds) {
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
            for (int known : kLedIds) {
                states_[known] = state;
            }
        } else if (has_led(id)) {
            states_[id] = state;
        }
    }
    record("set_led " + std::to_string(id) + " " + std::to_string(state));
}

void drv_led_t::save_state()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        saved_ = states_;
    }
    record("save_state");
}

void drv_led_t::restore_state()
{
    std::map<int, int> saved;
    {
        std::lock_guard<std::mutex> guard(lock_);
        saved = saved_;
    }
    record("restore_state " + join(saved));
    for (const auto& kv : saved) {
        if (kv.first != DRV_LED_ALL) {
            set_led(kv.first, kv.second);
        }
    }
}

void drv_led_t::show_run_mode(int mode)
{
    record("show_run_mode " + std::to_string(mode));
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
    record("show_output " + std::to_string(ch) + " " + std::to_string(state));
    if (ch == 0) {
        set_led(13, state);
    } else if (ch == 1) {
        set_led(12, state);
    }
}

void drv_led_t::show_wave_type(int type)
{
    record("show_wave_type " + std::to_string(type));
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

void drv_led_t::record(const std::string& call) { dump("led " + call); }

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
    }
    record("set_enable " + std::to_string(on));
}

void drv_beeper_t::beep()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        clicks_ += enabled_;
    }
    record("beep");
}

void drv_beeper_t::tone()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        tones_ += enabled_;
    }
    record("tone");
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

void drv_beeper_t::record(const std::string& call) { dump("beeper " + call); }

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
        ++p.backlight_switches;
    }
    dump("backlight " + std::to_string(on));
}

int drv_backlight_get()
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.backlight;
}

int drv_backlight_switches()
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.backlight_switches;
}

std::vector<std::string> drv_panel_journal()
{
    panel_t& p = panel();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.journal;
}

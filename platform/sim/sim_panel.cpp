#include "platform/sim/sim_panel.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/board_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

namespace {

// Writes text as path through a temporary file of a unique name beside it,
// renamed over the target; flushed first when sync is set. On a failure the
// temporary file goes and the target stays as it was.
bool replace_file(const std::string& path, const std::string& text, bool sync)
{
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 && plat_write_all(fd, text.data(), text.size()) &&
              (!sync || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (!ok || plat_rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

template <typename T>
void keep_newest(std::vector<T>& ring)
{
    if (ring.size() > SIM_PANEL_JOURNAL_SIZE) {
        ring.erase(ring.begin(), ring.begin() + static_cast<long>(ring.size() - SIM_PANEL_JOURNAL_SIZE));
    }
}

}  // namespace

void sim_panel_t::led_write(int id, int state)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (int known : PANEL_LED_IDS) {
        if (known == id) {
            leds_[id] = state;
        }
    }
}

void sim_panel_t::buzzer_enable(int on)
{
    std::lock_guard<std::mutex> guard(lock_);
    buzzer_enabled_ = on != 0 ? 1 : 0;
}

void sim_panel_t::buzzer_click()
{
    std::lock_guard<std::mutex> guard(lock_);
    clicks_ += buzzer_enabled_;
}

void sim_panel_t::buzzer_tone()
{
    std::lock_guard<std::mutex> guard(lock_);
    tones_ += buzzer_enabled_;
}

void sim_panel_t::backlight_write(int on)
{
    std::lock_guard<std::mutex> guard(lock_);
    backlight_ = on;
    ++backlight_switches_;
}

void sim_panel_t::raw_key_taken(int raw_code)
{
    std::lock_guard<std::mutex> guard(lock_);
    keys_.push_back(raw_code);
    keep_newest(keys_);
    std::string dir = plat_sim_root() + "panel/";
    if (!plat_make_dirs(dir)) {
        return;
    }
    std::string text;
    for (int code : keys_) {
        text += std::to_string(code) + "\n";
    }
    replace_file(dir + "keys.log", text, true);
}

// The files are a trace for whoever watches the process; a board that keeps
// no trace (the instrument's) gets none, and the drivers then pass no calls.
bool sim_panel_t::traces() const { return board_io().traces(); }

void sim_panel_t::op(const std::string& call)
{
    std::lock_guard<std::mutex> guard(lock_);
    journal_.push_back(call);
    if (journal_.size() > SIM_PANEL_JOURNAL_SIZE) {
        journal_.pop_front();
    }
    if (board_io().traces()) {
        dump_locked();
    }
}

// The panel's files are read by whoever watches the running process; they
// need no flush to disk, and most calls leave the state as it was.
void sim_panel_t::dump_locked()
{
    std::string dir = plat_sim_root() + "panel/";
    if (!plat_make_dirs(dir)) {
        return;
    }
    std::ostringstream state;
    for (int id : PANEL_LED_IDS) {
        auto it = leds_.find(id);
        state << "led" << id << '=' << (it == leds_.end() ? 0 : it->second) << '\n';
    }
    state << "beeper.enabled=" << buzzer_enabled_ << '\n'
          << "beeper.clicks=" << clicks_ << '\n'
          << "beeper.tones=" << tones_ << '\n'
          << "backlight=" << backlight_ << '\n'
          << "backlight.switches=" << backlight_switches_ << '\n';
    std::string text = state.str();
    std::string written = dir + '\n' + text;
    if (written != written_state_ && replace_file(dir + "state.txt", text, false)) {
        written_state_ = written;
    }
    // One line is appended per call; once the file holds a ring's worth
    // beyond the ring, it is rewritten with the ring alone, so it stays
    // bounded without being rewritten on every call.
    if (journal_dir_ == dir && appended_lines_ < SIM_PANEL_JOURNAL_SIZE) {
        std::string line = journal_.back() + "\n";
        int fd = ::open((dir + "journal.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            bool ok = plat_write_all(fd, line.data(), line.size());
            ::close(fd);
            if (ok) {
                ++appended_lines_;
                return;
            }
        }
    }
    std::string journal;
    for (const std::string& j : journal_) {
        journal += j + "\n";
    }
    if (replace_file(dir + "journal.log", journal, false)) {
        journal_dir_ = dir;
        appended_lines_ = 0;
    }
}

namespace {

std::string fb_dir()
{
    return plat_sim_root() + "dev/";
}

// The simulation's setting for the frame buffer: "" (the default), a word
// ("missing", "info_fails", "map_fails") or "xres yres bits_per_pixel".
std::string fb_setting()
{
    std::ifstream in(fb_dir() + "fb0.info");
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

int sim_panel_t::fb_open()
{
    if (fb_setting() == "missing" || !plat_make_dirs(fb_dir())) {
        return -1;
    }
    return ::open((fb_dir() + "fb0").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int sim_panel_t::fb_screen_info(int fd, fb_info_t* info)
{
    const std::string setting = fb_setting();
    if (setting == "info_fails" || fd < 0 || !info) {
        return -1;
    }
    fb_info_t got{480, 272, 32};
    std::istringstream in(setting);
    fb_info_t read;
    if (in >> read.xres >> read.yres >> read.bits_per_pixel && read.xres > 0 && read.yres > 0 &&
        read.bits_per_pixel > 0) {
        got = read;
    }
    // The device holds the whole visible picture.
    const off_t size = static_cast<off_t>(got.xres) * got.yres * ((got.bits_per_pixel + 7) / 8);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size != size && ::ftruncate(fd, size) != 0)) {
        return -1;
    }
    *info = got;
    return 0;
}

void* sim_panel_t::fb_map(int fd, size_t length)
{
    if (fb_setting() == "map_fails") {
        return nullptr;
    }
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void sim_panel_t::fb_flushed()
{
    std::lock_guard<std::mutex> hold(lock_);
    ++fb_flushes_;
    replace_file(fb_dir() + "fb0.flushes", std::to_string(fb_flushes_) + "\n", false);
}

void sim_panel_t::fb_unmap(void* screen, size_t length)
{
    if (screen) {
        ::munmap(screen, length);
    }
}

void sim_panel_t::fb_close(int fd)
{
    if (fd >= 0) {
        ::close(fd);
    }
}

panel_io_t& panel_io_default()
{
    static sim_panel_t* panel = new sim_panel_t;  // kept until the process ends
    return *panel;
}

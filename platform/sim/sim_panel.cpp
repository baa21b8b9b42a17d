/*
 * Simulates a panel's SPI ports, sysfs lines and frame buffer, using memory and files under the
 * simulation root. Commands come in through input() or as datagrams on a socket served by a
 * thread, and become queued key words and pen changes. The reader of the panel moves these queues
 * on: an 8-byte key transfer may bring in the next key word, and waiting on the pen line may bring
 * in the next pen change. LED bits go the other way, shifted in over SPI and shown when the latch
 * line rises. One mutex guards the queues, lines and logs, and a condition variable wakes the pen
 * waiter.
 */
#include "platform/sim/sim_panel.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/board_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"
#include "platform/sim/sim_plat.h"

namespace {

// The two encoder lines are the top two bits of the 64-bit key word; the other 62 bits belong to
// keys.
constexpr uint64_t kKnobBits = 3ULL << 62;
constexpr int kKnobRest = 0xF;  // the top nibble at rest (both encoder lines and keys 7, 8 up)
// The encoder states of one detent, as the word's top nibble.
constexpr int kDetentUp[] = {0x7, 0x3, 0xB};    // towards raw code 13, UI key 19
constexpr int kDetentDown[] = {0xB, 0x3, 0x7};  // towards raw code 14, UI key 20
// Every word is held for two scans: the scan that leaves a word reports
// it, and only the next one takes the new word in.
constexpr int kScansPerWord = 2;

// Keeps the newest SIM_PANEL_JOURNAL_SIZE entries.
template <typename T>
void push_ring(std::deque<T>& ring, T entry)
{
    ring.push_back(std::move(entry));
    if (ring.size() > SIM_PANEL_JOURNAL_SIZE) {
        ring.pop_front();
    }
}

// The entries of a ring that were added since `count` was mark, as many of
// them as it still keeps.
template <typename T>
std::vector<T> newest_since(const std::deque<T>& ring, size_t count, size_t mark)
{
    // The ring may have dropped entries since the mark, so the difference is cut to what it still
    // holds: count 12 and mark 9 ask for 3 entries, but a ring of 2 gives 2. A mark at or beyond
    // count gives none.
    size_t n = count > mark ? count - mark : 0;
    n = n < ring.size() ? n : ring.size();
    return std::vector<T>(ring.end() - static_cast<long>(n), ring.end());
}

// A whole decimal number within lo..hi.
bool parse_int(const std::string& text, long lo, long hi, int* value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    const long v = strtol(text.c_str(), &end, 10);
    // Any character left after the digits refuses the text, so "12x" is no number.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// The bit of the key the command names next, "<name>" or "raw <code>";
// -1 with the refusal in *why for none.
int read_key(std::istream& in, std::string* why)
{
    std::string name;
    in >> name;
    int bit = -1;
    if (name == "raw") {
        std::string code;
        in >> code;
        int raw_code = 0;
        // A code that does not parse ends up as -1, the same as one without a key, so both are
        // refused below as an unknown key.
        bit = parse_int(code, INT_MIN, INT_MAX, &raw_code) ? sim_panel_key_bit_of_code(raw_code) : -1;
        name += " " + code;
    } else {
        bit = sim_panel_key_bit(name);
    }
    if (bit < 0) {
        *why = "error unknown key " + name;
    }
    return bit;
}

// Sends an answer to a sender's address (the bytes of its sockaddr_un);
// a sender that no longer listens misses it.
void send_answer(int sock, const std::string& to, const std::string& text)
{
    (void)::sendto(sock, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to.data()),
                   static_cast<socklen_t>(to.size()));
}

// Writes text as path through a temporary file of a unique name beside it,
// renamed over the target. On a failure the temporary file goes and the
// target stays as it was.
bool replace_file(const std::string& path, const std::string& text)
{
    // mkostemp replaces the six X's in place, and they must end the name. Staying in the target's
    // directory keeps the rename within one file system, where it swaps the file in one step and a
    // reader never sees half a text.
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp creates the file readable by its owner alone; the mode is widened before the rename
    // so that other users can read the result.
    bool ok = ::fchmod(fd, 0644) == 0 && plat_write_all(fd, text.data(), text.size());
    // close stands left of the && so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || plat_rename(tmp.c_str(), path.c_str()) != 0) {
        // unlink may overwrite errno, and the caller should see why the replacement failed.
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

std::string panel_dir()
{
    return plat_sim_root() + "panel/";
}

long long monotonic_us()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The screen's size as the frame buffer's setting gives it.
void screen_size(int* width, int* height);

// The raw reading of the pixel at coordinate c of an axis of size pixels
// whose edge readings are raw_first (at 0) and raw_edge (at size): the
// reading runs linearly from raw_first at the first pixel to the reading at
// the last, and each pixel reads the value nearest raw_first of those that
// the line through the first and the last pixel maps back into it.
int pen_raw(int c, int size, int raw_first, int raw_edge)
{
    // An axis of one pixel has no line to follow, and size - 1 would divide by zero below.
    if (size < 2) {
        return raw_first;
    }
    c = c < 0 ? 0 : (c >= size ? size - 1 : c);
    // With size 480, raw_first 100 and raw_edge 4000, the last pixel reads 100 + 479 * 3900 / 480
    // = 3991, so span is 3891. Pixel 1 lies at 3891 / 479 = 8.1 and is rounded up to 9, reading
    // 109. Mapped back, 9 * 479 / 3891 gives 1, while a step of 8 would fall back to pixel 0.
    const long long last = raw_first + static_cast<long long>(size - 1) * (raw_edge - raw_first) / size;
    const long long span = last >= raw_first ? last - raw_first : raw_first - last;
    const long long step = (static_cast<long long>(c) * span + (size - 2)) / (size - 1);  // rounded up
    // span is a plain distance, so an axis whose readings fall along the screen subtracts the step
    // instead.
    return static_cast<int>(last >= raw_first ? raw_first + step : raw_first - step);
}

std::string file_name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Both kinds of waiter are woken first: stopping_ ends a wait in sysfs_poll_edge, and a byte in
// the pipe ends the poll in serve_input. The thread is joined before the descriptors it polls are
// closed, and without the lock, which it may need to finish its last command.
sim_panel_t::~sim_panel_t()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (input_thread_.joinable()) {
        const char stop = 1;
        (void)!::write(stop_pipe_[1], &stop, 1);
        input_thread_.join();
    }
    for (int fd : {stop_pipe_[0], stop_pipe_[1], sock_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!socket_path_.empty()) {
        ::unlink(socket_path_.c_str());
    }
}

// Adds a line to the ring and to its file, which holds at most two rings' worth of lines. A folder
// other than the last one written takes the rewrite path, so the file there starts with the whole
// ring.
void sim_panel_t::bounded_log_t::add(const std::string& folder, const std::string& name, const std::string& line)
{
    push_ring(ring, line);
    if (!plat_make_dirs(folder)) {
        return;
    }
    // One line is appended per call; once the file holds a ring's worth
    // beyond the ring, it is rewritten with the ring alone, so it stays
    // bounded without being rewritten on every call.
    if (dir == folder && appended < SIM_PANEL_JOURNAL_SIZE) {
        std::string text = line + "\n";
        int fd = ::open((folder + name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            bool ok = plat_write_all(fd, text.data(), text.size());
            ::close(fd);
            // A failed or partial append falls through to the rewrite, which restores the file
            // from the ring; the ring already has this line.
            if (ok) {
                ++appended;
                return;
            }
        }
    }
    std::string all;
    for (const std::string& l : ring) {
        all += l + "\n";
    }
    // Only a successful rewrite restarts the count. After a failure at the limit, the next call
    // tries the rewrite again.
    if (replace_file(folder + name, all)) {
        dir = folder;
        appended = 0;
    }
}

// ---- descriptors ----------------------------------------------------------

int sim_panel_t::open_locked(const std::string& path)
{
    // These descriptors are keys of files_, not kernel descriptors. The number only grows, so a
    // closed one is not handed out again and a late call with it finds nothing.
    const int fd = next_fd_++;
    files_[fd].path = path;
    return fd;
}

int sim_panel_t::spi_open(const std::string& device)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (device != PANEL_KEY_LED_SPI && device != PANEL_TOUCH_SPI) {
        errno = ENOENT;
        return -1;
    }
    // The input socket comes up with the first port opened; later opens find it started.
    start_input_locked();
    return open_locked(device);
}

int sim_panel_t::spi_configure(int fd, const spi_settings_t& settings)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = files_.find(fd);
    // The settings are stored only if all of them pass, so a refused call keeps the previous ones.
    if (it == files_.end() || settings.bits_per_word <= 0 || settings.max_speed_hz == 0 || settings.mode < 0 ||
        settings.mode > 3) {
        return -1;
    }
    it->second.spi = settings;
    return 0;
}

void sim_panel_t::spi_close(int fd)
{
    std::lock_guard<std::mutex> guard(lock_);
    files_.erase(fd);
}

// Works in three steps: look up the file and enter the bus under the lock, sleep for the wire time
// without it, then take the lock again to exchange the data. Returns the length, or -1 for an
// unknown descriptor, an empty transfer or touch data that is not in 32-bit words.
int sim_panel_t::spi_transfer(int fd, const spi_transfer_t& t)
{
    file_t file;
    const long long began_us = monotonic_us();
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = files_.find(fd);
        if (it == files_.end() || t.length == 0) {
            return -1;
        }
        // A copy, because another thread may close the descriptor and erase its entry during the
        // sleep.
        file = it->second;
        if (file.path == PANEL_KEY_LED_SPI && ++bus_transfers_ > 1) {
            bus_clash_ = true;  // two transfers on the wire at once
        }
    }
    // The bits take their time on the wire, and the delay follows.
    const unsigned speed = t.speed_hz != 0 ? t.speed_hz : file.spi.max_speed_hz;
    // 8 bytes at 1,000,000 Hz take 8 * 8 * 1000000 / 1000000 = 64 microseconds, plus the delay. A
    // speed of 0 in both the transfer and the settings leaves only the delay.
    const long long us = (speed != 0 ? static_cast<long long>(t.length) * 8 * 1000000 / speed : 0) + t.delay_us;
    // The lock must be free here: otherwise a second transfer could not start in the meantime, and
    // no overlap would ever be noticed.
    std::this_thread::sleep_for(std::chrono::microseconds(us));

    std::lock_guard<std::mutex> guard(lock_);
    const int bits = t.bits_per_word != 0 ? t.bits_per_word : file.spi.bits_per_word;
    const uint8_t* tx = static_cast<const uint8_t*>(t.tx);
    uint8_t* rx = static_cast<uint8_t*>(t.rx);
    // Touch transfers return from this branch without lowering bus_transfers_, as they did not
    // raise it.
    if (file.path == PANEL_TOUCH_SPI) {
        // One command word a conversion.
        if (bits != 32 || t.length % 4 != 0) {
            return -1;
        }
        for (size_t i = 0; i < t.length; i += 4) {
            uint32_t command = 0;
            // Without a transmit buffer the command is 0; memcpy spares the buffers any alignment
            // rule.
            if (tx) {
                memcpy(&command, tx + i, 4);
            }
            const uint32_t answer = convert_locked(command);
            if (rx) {
                memcpy(rx + i, &answer, 4);
            }
        }
        dump_locked();
        return static_cast<int>(t.length);
    }
    // The key/LED port: the key word comes out as the bytes are clocked,
    // and the last 32 bits clocked in stay in the LED chain. Transfers that
    // overlapped garble both: the key word reads as nothing, and the chain
    // holds every bit set.
    const bool clashed = bus_clash_;
    // The clash mark stays until the bus is empty. Of two overlapping transfers, the first to
    // finish lowers the count to 1 and leaves the mark, so the second sees it too.
    if (--bus_transfers_ == 0) {
        bus_clash_ = false;
    }
    // A garbled transfer does not count as a scan, so a queued key word is not used up by a read
    // that returned nothing.
    if (t.length == 8 && !clashed) {
        const uint64_t word = scan_locked(began_us);
        if (rx) {
            for (size_t i = 0; i < 8; ++i) {
                // The lowest byte goes first, so the encoder lines arrive in the top bits of
                // rx[7].
                rx[i] = static_cast<uint8_t>(word >> (8 * i));
            }
        }
    } else if (rx) {
        memset(rx, 0, t.length);
    }
    // A transfer shorter than 4 bytes leaves the LED chain as it was.
    if (t.length >= 4) {
        uint32_t last = 0;
        if (tx && bits == 32 && t.length % 4 == 0) {
            memcpy(&last, tx + t.length - 4, 4);
        } else if (tx) {
            // With other word sizes the bytes count in wire order, first byte highest: 12 34 56 78
            // in hex becomes 0x12345678.
            const uint8_t* b = tx + t.length - 4;
            last = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                   static_cast<uint32_t>(b[2]) << 8 | b[3];
        }
        // The word only waits in the chain here; line_written_locked copies it to latched_ when
        // the latch line rises.
        shifted_ = clashed ? ~0u : last;
    }
    return static_cast<int>(t.length);
}

// ---- keys and knob ----------------------------------------------------------

uint64_t sim_panel_t::compose_word(uint64_t held, int knob) const
{
    // Keys are active low, so a held key is a 0 bit. Only the upper two bits of the knob nibble
    // are used, since the lower two are keys and come from held. With bit 0 held and knob 0x7 the
    // result is 0x7FFFFFFFFFFFFFFE: bit 63 and bit 0 are clear.
    return (~held & ~kKnobBits) | (static_cast<uint64_t>(knob >> 2) << 62);
}

void sim_panel_t::queue_word_locked(uint64_t word, long long hold_us)
{
    keys_.changes.push_back(change_t{word, kScansPerWord, hold_us, {}});
}

// Answers everyone in the list and takes them off the count of waiting senders. Each must have
// been counted in *waiting before, and clearing the list keeps a sender from being answered twice.
void sim_panel_t::answer_locked(replies_t* replies, size_t* waiting, const std::string& text)
{
    for (const std::string& to : *replies) {
        send_answer(sock_, to, text);
    }
    *waiting -= replies->size();
    replies->clear();
}

// Runs once, from whichever comes first of a scan, a command or key_word(). The keys named in the
// file go straight into word_, not through the queue, so the very first scan already sees them
// held. Names without a key are skipped.
void sim_panel_t::read_held_at_start_locked()
{
    if (started_) {
        return;
    }
    started_ = true;
    std::ifstream in(panel_dir() + "held_at_start.txt");
    std::string name;
    while (in >> name) {
        const int bit = sim_panel_key_bit(name);
        if (bit >= 0) {
            held_ |= 1ULL << bit;
        }
    }
    word_ = compose_word(held_, kKnobRest);
}

// Returns the word in force and then decides whether the next scan gets a new one. For a tap on an
// idle panel, scan 1 returns the rest word and installs the press, scans 2 and 3 return the press,
// and scan 3 installs the release. Scan 4 reads the release and so answers the sender.
uint64_t sim_panel_t::scan_locked(long long began_us)
{
    read_held_at_start_locked();
    const uint64_t word = word_;
    ++scans_seen_;
    if (scans_seen_ == 1) {
        answer_locked(&word_replies_, &keys_.replies, "ok");
    }
    // A held word's time runs from the start of its third scan: the
    // scanner times a hold from its second scan, which had ended by then.
    if (scans_seen_ == 3) {
        // For a hold of 500 ms, the release is installed by the first scan that begins more than
        // 500000 microseconds after this one, and is read by the scan after that. Even a hold of 0
        // ms lasts four scans, as the third has a difference of 0.
        hold_from_us_ = began_us;
    }
    // Strictly above: both times are cut to whole microseconds, so an equal
    // difference may be up to one microsecond short of the hold.
    const bool held_long_enough = hold_us_ < 0 || (scans_seen_ >= 3 && began_us - hold_from_us_ > hold_us_);
    // With nothing queued the current word stays in force for as long as it takes.
    if (scans_seen_ >= scans_needed_ && held_long_enough && !keys_.changes.empty()) {
        change_t& next = keys_.changes.front();
        word_ = next.word;
        scans_needed_ = next.scans;
        hold_us_ = next.hold_us;
        word_replies_ = std::move(next.replies);
        // Restarting the count makes the next scan the one that answers this word's senders, and
        // sets its hold time afresh.
        scans_seen_ = 0;
        keys_.changes.pop_front();
    }
    return word;
}

// ---- touch -----------------------------------------------------------------

uint32_t sim_panel_t::convert_locked(uint32_t command)
{
    // These sizes stand when the frame buffer's setting names none.
    int width = 480, height = 272;
    screen_size(&width, &height);
    int raw = 0;  // no pen: the plate reads nothing
    if (command == PANEL_TOUCH_CONVERT_X) {
        // A pen placed in raw readings is passed on unchanged, while one placed in pixels is
        // turned into the reading of that pixel.
        raw = !pen_.down ? 0 : (pen_.raw ? pen_.x : pen_raw(pen_.x, width, PANEL_TOUCH_DEFAULT_X0, PANEL_TOUCH_DEFAULT_X_SIZE));
        axes_read_ |= 1;
    } else if (command == PANEL_TOUCH_CONVERT_Y) {
        raw = !pen_.down ? 0 : (pen_.raw ? pen_.y : pen_raw(pen_.y, height, PANEL_TOUCH_DEFAULT_Y0, PANEL_TOUCH_DEFAULT_Y_SIZE));
        axes_read_ |= 2;
    } else {
        return 0;
    }
    ++conversions_;
    // X sets bit 1 and Y bit 2, so 3 means both axes were read since the last edge. Only then may
    // the pen change again, which keeps a quick press and release from passing before the press
    // was measured.
    if (axes_read_ == 3) {
        pen_seen_ = true;
    }
    return static_cast<uint32_t>(raw & 0xFFF) << PANEL_TOUCH_SHIFT;
}

bool sim_panel_t::pen_change_ready_locked() const
{
    return pen_seen_ && !pens_.changes.empty();
}

// ---- sysfs -------------------------------------------------------------------

void sim_panel_t::write_sysfs_locked(const std::string& path, const std::string& value)
{
    // The map is what sysfs_read and the state dump use. The file written below is a copy for
    // outside readers, and failing to write it does not fail the call.
    sysfs_[path] = value;
    const std::string file = plat_product_path(path);
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && plat_make_dirs(file.substr(0, slash + 1))) {
        replace_file(file, value);
    }
    line_written_locked(path, value);
}

// Plays out what a written line causes: latching the LEDs, starting or ending a sound, or
// exporting a GPIO. The value must already be in sysfs_, as the dump at the end reads it from
// there.
void sim_panel_t::line_written_locked(const std::string& path, const std::string& value)
{
    const std::string name = file_name_of(path);
    if (path == panel_gpio_file(PANEL_GPIO_LED_LATCH)) {
        const int level = value.compare(0, 1, "1") == 0 ? 1 : 0;
        // Only a rise from 0 to 1 latches. Writing 0, 1, 1, 0, 1 latches twice, because the second
        // 1 in a row is no edge.
        if (level == 1 && latch_level_ == 0) {
            latched_ = shifted_;
            push_ring(latched_words_, latched_);
            ++latched_count_;
        }
        latch_level_ = level;
    } else if (path.compare(0, strlen(PANEL_BUZZER_PWM_DIR), PANEL_BUZZER_PWM_DIR) == 0) {
        if (name == "run") {
            const bool on = value.compare(0, 1, "1") == 0;
            // The newest sound with no end time is still running, so a repeated start adds no
            // second entry.
            const bool sounding = !sounds_.empty() && sounds_.back().end_us == 0;
            if (on && !sounding) {
                auto freq = sysfs_.find(std::string(PANEL_BUZZER_PWM_DIR) + "period_freq");
                // The frequency is taken at the start of the sound, so period_freq has to be
                // written before run; a later change does not alter this entry. With none written
                // it is 0.
                push_ring(sounds_, sound_t{freq == sysfs_.end() ? 0 : atoi(freq->second.c_str()), monotonic_us(), 0});
                ++sounds_count_;
            } else if (!on && sounding) {
                sounds_.back().end_us = monotonic_us();
            }
        }
        if (board_io().traces()) {
            buzzer_log_.add(panel_dir(), "buzzer.log", std::to_string(monotonic_us()) + " " + name + " " + value);
        }
    } else if (path == std::string(PANEL_GPIO_DIR) + "export") {
        // The line's folder appears, an input reading 0.
        const int gpio = atoi(value.c_str());
        for (const char* file : {"direction", "edge", "value"}) {
            const std::string p = panel_gpio_file(gpio, file);
            // Lines already known keep their values when a GPIO is exported again. The write calls
            // back into this function, which ends there because none of the three names is the
            // export file.
            if (sysfs_.find(p) == sysfs_.end()) {
                write_sysfs_locked(p, std::string(file) == "direction" ? "in" : (std::string(file) == "edge" ? "none" : "0"));
            }
        }
    }
    dump_locked();
}

int sim_panel_t::sysfs_set(const std::string& path, const std::string& value)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (path.compare(0, 5, "/sys/") != 0) {
        errno = ENOENT;
        return -1;
    }
    write_sysfs_locked(path, value);
    return 0;
}

int sim_panel_t::sysfs_open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (path.compare(0, 5, "/sys/") != 0) {
        errno = ENOENT;
        return -1;
    }
    if (path == panel_gpio_file(PANEL_GPIO_PEN)) {
        pen_events_ = 1;  // a value file reports once right after it is opened
    }
    return open_locked(path);
}

int sim_panel_t::sysfs_write(int fd, const std::string& value)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = files_.find(fd);
    if (it == files_.end()) {
        errno = EBADF;
        return -1;
    }
    write_sysfs_locked(it->second.path, value);
    return static_cast<int>(value.size());
}

// Waits for a pen edge and returns 1 for an edge, 0 for a timeout and -1 for an unknown descriptor
// or at shutdown. A timeout of 0 only looks, a negative one waits without limit. The edge is not
// used up here: polls keep returning 1 until sysfs_read reads the pen line.
int sim_panel_t::sysfs_poll_edge(int fd, int timeout_ms)
{
    std::unique_lock<std::mutex> guard(lock_);
    auto it = files_.find(fd);
    if (it == files_.end()) {
        return -1;
    }
    const bool pen_line = it->second.path == panel_gpio_file(PANEL_GPIO_PEN);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        if (stopping_) {
            return -1;
        }
        if (pen_line && pen_events_ > 0) {
            return 1;
        }
        // The reader waits for the line again: the next pen change happens now.
        if (pen_line && timeout_ms != 0 && pen_change_ready_locked()) {
            // Moved out before the pop, since its senders are answered only after the new pen
            // state is in force.
            pen_change_t next = std::move(pens_.changes.front());
            pens_.changes.pop_front();
            // Only going down or up is an edge. It also demands a fresh reading of both axes
            // before the following change is taken.
            if (next.pen.down != pen_.down) {
                ++pen_events_;
                pen_seen_ = false;
                axes_read_ = 0;
            }
            pen_ = next.pen;
            dump_locked();
            answer_locked(&next.replies, &pens_.replies, "ok");
            continue;
        }
        if (timeout_ms == 0) {
            return 0;
        }
        if (timeout_ms < 0) {
            // Waiting releases the lock, which lets commands queue a change and the touch port be
            // read meanwhile.
            changed_.wait(guard);
        } else if (changed_.wait_until(guard, until) == std::cv_status::timeout) {
            return pen_line && pen_events_ > 0 ? 1 : 0;
        }
    }
}

int sim_panel_t::sysfs_read(int fd, void* into, size_t size)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = files_.find(fd);
    if (it == files_.end() || into == nullptr) {
        return -1;
    }
    std::string value;
    if (it->second.path == panel_gpio_file(PANEL_GPIO_PEN)) {
        // Reading the value acknowledges the edges seen so far, so the next poll waits for a new
        // one.
        pen_events_ = 0;
        value = pen_.down ? "0\n" : "1\n";  // the pen line is low while pressed
    } else {
        auto v = sysfs_.find(it->second.path);
        value = v == sysfs_.end() ? "" : v->second;
    }
    // No position is kept: every read starts at the beginning of the value. What does not fit is
    // cut, and no terminating zero is added.
    const size_t n = value.size() < size ? value.size() : size;
    memcpy(into, value.data(), n);
    return static_cast<int>(n);
}

void sim_panel_t::sysfs_close(int fd)
{
    std::lock_guard<std::mutex> guard(lock_);
    files_.erase(fd);
}

// ---- inputs -------------------------------------------------------------------

std::string sim_panel_t::input(const std::string& command)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The empty address means nobody is sent an answer; a refusal goes back to the caller, and an
    // accepted command returns "" before it has taken effect.
    const std::string refused = apply_input_locked(command, "");
    changed_.notify_all();
    return refused;
}

std::string sim_panel_t::apply_input_locked(const std::string& command, const std::string& reply_to)
{
    // Commands build on held_, so the keys held from the start must be in it first.
    read_held_at_start_locked();
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    if (verb == "down" || verb == "up" || verb == "tap" || verb == "hold" || verb == "knob") {
        return apply_key_input_locked(verb, in, reply_to);
    }
    if (verb == "touch" || verb == "untouch") {
        return apply_pen_input_locked(verb, in, reply_to);
    }
    return "error unknown command " + verb;
}

std::string sim_panel_t::apply_key_input_locked(const std::string& verb, std::istream& in, const std::string& reply_to)
{
    // Checked before anything is queued, so a refused command leaves no part of itself behind.
    if (keys_.full()) {
        return "error busy";
    }
    if (verb == "knob") {
        std::string text;
        in >> text;
        int n = 0;
        if (!parse_int(text, -SIM_PANEL_KNOB_MAX, SIM_PANEL_KNOB_MAX, &n) || n == 0) {
            return "error knob takes 1 to " + std::to_string(SIM_PANEL_KNOB_MAX) + " detents either way";
        }
        const int* states = n > 0 ? kDetentUp : kDetentDown;
        // Each detent queues four words, three turning states and the rest state. Two detents make
        // 8 words and, at two scans a word, keep the scanner busy for 16 scans.
        for (int d = 0; d < (n > 0 ? n : -n); ++d) {
            for (int i = 0; i < 3; ++i) {
                queue_word_locked(compose_word(held_, states[i]));
            }
            queue_word_locked(compose_word(held_, kKnobRest));
        }
    } else {
        std::string why;
        const int bit = read_key(in, &why);
        if (bit < 0) {
            return why;
        }
        const uint64_t key = 1ULL << bit;
        if (verb == "down" || verb == "up") {
            const uint64_t held = verb == "down" ? held_ | key : held_ & ~key;
            // held_ is the state after everything queued, not what the scanner sees now, which is
            // word_. Pressing a key that is already down queues nothing but still succeeds.
            if (held != held_) {
                held_ = held;
                queue_word_locked(compose_word(held_, kKnobRest));
            }
        } else {
            // -1 marks a tap, which has no hold time beyond the usual two scans.
            int ms = -1;
            if (verb == "hold") {
                std::string text;
                in >> text;
                if (!parse_int(text, 0, SIM_PANEL_HOLD_MAX_MS, &ms)) {
                    return "error hold takes 0 to " + std::to_string(SIM_PANEL_HOLD_MAX_MS) + " ms";
                }
            }
            // The release queued below is composed from held_ without this key, so a tap on a held
            // key would let it go while held_ still had it down.
            if ((held_ & key) != 0) {
                return "error the key is held";
            }
            // Pressed and released at once: the press is seen whatever
            // comes between the two.
            queue_word_locked(compose_word(held_ | key, kKnobRest), ms < 0 ? -1 : ms * 1000LL);
            queue_word_locked(compose_word(held_, kKnobRest));
        }
    }
    // Answered once a scan read the last change queued now.
    if (!reply_to.empty()) {
        ++keys_.replies;
        // Three cases: with changes queued, the sender waits on the last one; with none queued but
        // the current word not yet scanned, it waits on that word; otherwise all has been read and
        // it is answered at once.
        if (!keys_.changes.empty()) {
            keys_.changes.back().replies.push_back(reply_to);
        } else if (scans_seen_ == 0) {
            word_replies_.push_back(reply_to);
        } else {
            replies_t now{reply_to};
            answer_locked(&now, &keys_.replies, "ok");
        }
    }
    return "";
}

std::string sim_panel_t::apply_pen_input_locked(const std::string& verb, std::istream& in, const std::string& reply_to)
{
    if (pens_.full()) {
        return "error busy";
    }
    if (verb == "touch") {
        std::string first, second, third;
        in >> first >> second;
        const bool raw = first == "raw";
        if (raw) {
            in >> third;
        }
        // Raw readings must fit the converter's range, while a pixel may be any int, because
        // pen_raw moves it to the nearest edge of the screen.
        const long lo = raw ? 0 : INT_MIN;
        const long hi = raw ? PANEL_TOUCH_RAW_MAX : INT_MAX;
        pen_t pen{true, raw, 0, 0};
        if (!parse_int(raw ? second : first, lo, hi, &pen.x) || !parse_int(raw ? third : second, lo, hi, &pen.y)) {
            return raw ? "error touch raw takes two readings 0 to " + std::to_string(PANEL_TOUCH_RAW_MAX)
                       : "error touch takes a pixel x y";
        }
        // "touch 10 10" followed by "touch 20 20" before the reader took the first gives a single
        // press at 20 20.
        if (pen_queued_down_ && !pens_.changes.empty()) {
            pens_.changes.back().pen = pen;  // still waiting to go down: down here instead
        } else if (pen_queued_down_) {
            pen_ = pen;  // the pen moves while down: no edge
        } else {
            pens_.changes.push_back(pen_change_t{pen, {}});
        }
        pen_queued_down_ = true;
    } else {
        // Lifting a pen that is already up, or queued to go up, adds no change.
        if (pen_queued_down_) {
            pens_.changes.push_back(pen_change_t{pen_t{false, false, 0, 0}, {}});
        }
        pen_queued_down_ = false;
    }
    // Answered once the last change queued is in force.
    if (!reply_to.empty()) {
        ++pens_.replies;
        // With nothing queued, the move or the repeated lift is already in force and the answer
        // goes out now.
        if (!pens_.changes.empty()) {
            pens_.changes.back().replies.push_back(reply_to);
        } else {
            replies_t now{reply_to};
            answer_locked(&now, &pens_.replies, "ok");
        }
    }
    return "";
}

void sim_panel_t::start_input_locked()
{
    if (input_started_) {
        return;
    }
    // Set before anything can fail, so there is a single attempt; without the socket, input()
    // still takes commands.
    input_started_ = true;
    if (!plat_make_dirs(panel_dir())) {
        return;
    }
    const std::string path = sim_panel_input_socket(plat_sim_root());
    sockaddr_un addr;
    socklen_t length;
    int dir_fd = -1;
    if (!sim_panel_socket_address(path, &addr, &length, &dir_fd)) {
        std::fprintf(stderr, "sim panel: no address for %s: %s\n", path.c_str(), strerror(errno));
        return;
    }
    const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());  // a socket a previous run left
    const bool bound = sock >= 0 && ::bind(sock, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
    const int saved = errno;
    if (dir_fd >= 0) {
        ::close(dir_fd);
    }
    if (!bound || ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "sim panel: input socket %s not bound: %s\n", path.c_str(), strerror(saved));
        if (sock >= 0) {
            ::close(sock);
        }
        return;
    }
    // Stored only now that the socket is bound, so the destructor removes no path this object
    // failed to bind.
    socket_path_ = path;
    sock_ = sock;
    // Started last: serve_input reads sock_ without the lock, so it must be set before the thread
    // exists.
    input_thread_ = std::thread(&sim_panel_t::serve_input, this, stop_pipe_[0]);
}

// Takes one command from each datagram until the stop pipe becomes readable. A datagram longer
// than the buffer is cut to 512 bytes.
void sim_panel_t::serve_input(int stop)
{
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{sock_, POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            // A signal interrupting the wait is no reason to end the thread.
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents != 0) {
            break;
        }
        sockaddr_un from{};
        socklen_t from_length = sizeof from;
        const ssize_t n = ::recvfrom(sock_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
        if (n <= 0) {
            continue;
        }
        // A sender without an address of its own gets no answer.
        const std::string reply_to = from_length > sizeof(sa_family_t) && from_length <= sizeof from
                                         ? std::string(reinterpret_cast<const char*>(&from), from_length)
                                         : std::string();
        std::lock_guard<std::mutex> guard(lock_);
        const std::string refused = apply_input_locked(std::string(buffer, static_cast<size_t>(n)), reply_to);
        // Only refusals are answered here. An accepted command is answered with "ok" by
        // answer_locked once it takes effect, so a sender gets one answer for each command.
        if (!refused.empty() && !reply_to.empty()) {
            send_answer(sock_, reply_to, refused);
        }
        changed_.notify_all();
    }
}

// ---- state ---------------------------------------------------------------------

void sim_panel_t::ui_message_sent(const std::string& line)
{
    std::lock_guard<std::mutex> guard(lock_);
    push_ring(ui_messages_, line);
    if (!plat_make_dirs(panel_dir())) {
        return;
    }
    std::string text;
    // The file is rewritten from the ring with each message, so it never holds more lines than the
    // ring.
    for (const std::string& l : ui_messages_) {
        text += l + "\n";
    }
    replace_file(panel_dir() + "ui_messages.log", text);
}

// The panel's files are read by whoever watches the running process; they
// need no flush to disk, and most calls leave the state as it was. A board
// that keeps no trace (the instrument's) gets none.
void sim_panel_t::dump_locked()
{
    if (!board_io().traces()) {
        return;
    }
    const std::string dir = panel_dir();
    if (!plat_make_dirs(dir)) {
        return;
    }
    auto value = [&](const std::string& path) {
        auto it = sysfs_.find(path);
        // A line nobody has written yet is shown as 0.
        return it == sysfs_.end() ? std::string("0") : it->second;
    };
    std::ostringstream state;
    char word[32];
    std::snprintf(word, sizeof word, "0x%08x", latched_);
    state << "led.word=" << word << '\n';
    for (const panel_led_bit_t& led : PANEL_LED_BITS) {
        state << "led" << led.id << '=' << ((latched_ & led.mask) != 0 ? 1 : 0) << '\n';
    }
    state << "buzzer.run=" << value(std::string(PANEL_BUZZER_PWM_DIR) + "run") << '\n'
          << "buzzer.period_freq=" << value(std::string(PANEL_BUZZER_PWM_DIR) + "period_freq") << '\n'
          << "buzzer.sounds=" << sounds_count_ << '\n'
          << "backlight=" << value(panel_gpio_file(PANEL_GPIO_BACKLIGHT)) << '\n'
          << "touch.pen=" << (pen_.down ? 1 : 0) << '\n'
          << "touch.conversions=" << conversions_ << '\n';
    const std::string text = state.str();
    // The folder is part of the comparison, so a changed simulation root gets its file even if the
    // state is the same. It is remembered only after a successful write, which makes the next dump
    // retry a failed one.
    const std::string written = dir + '\n' + text;
    if (written != written_state_ && replace_file(dir + "state.txt", text)) {
        written_state_ = written;
    }
}

uint64_t sim_panel_t::key_word()
{
    std::lock_guard<std::mutex> guard(lock_);
    read_held_at_start_locked();
    // This is the word the next scan will return; changes still queued do not show in it.
    return word_;
}

size_t sim_panel_t::key_changes_pending()
{
    std::lock_guard<std::mutex> guard(lock_);
    // The word in force is not counted, so 0 does not mean that a scan has read the last change.
    return keys_.changes.size();
}

std::vector<uint32_t> sim_panel_t::latched_words()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::vector<uint32_t>(latched_words_.begin(), latched_words_.end());
}

size_t sim_panel_t::latched_count()
{
    std::lock_guard<std::mutex> guard(lock_);
    return latched_count_;
}

std::vector<uint32_t> sim_panel_t::latched_since(size_t mark)
{
    std::lock_guard<std::mutex> guard(lock_);
    // mark is an earlier latched_count(). That count includes words the ring has dropped, so it
    // keeps its meaning once the ring is full.
    return newest_since(latched_words_, latched_count_, mark);
}

uint32_t sim_panel_t::led_word()
{
    std::lock_guard<std::mutex> guard(lock_);
    return latched_;
}

std::vector<sim_panel_t::sound_t> sim_panel_t::sounds()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::vector<sound_t>(sounds_.begin(), sounds_.end());
}

size_t sim_panel_t::sounds_count()
{
    std::lock_guard<std::mutex> guard(lock_);
    return sounds_count_;
}

std::vector<sim_panel_t::sound_t> sim_panel_t::sounds_since(size_t mark)
{
    std::lock_guard<std::mutex> guard(lock_);
    return newest_since(sounds_, sounds_count_, mark);
}

size_t sim_panel_t::open_files()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Counts the SPI and sysfs descriptors still open; the frame buffer's are real kernel
    // descriptors and are not in this table.
    return files_.size();
}

std::string sim_panel_t::sysfs_value(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = sysfs_.find(path);
    return it == sysfs_.end() ? "" : it->second;
}

int sim_panel_t::touch_conversions()
{
    std::lock_guard<std::mutex> guard(lock_);
    return conversions_;
}

void sim_panel_t::pen_at_raw(int x, int y)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Takes effect at once, with no edge raised and no waiter woken. Marking the pen as down makes
    // a later touch a move and lets a later untouch queue the lift.
    pen_ = pen_t{true, true, x, y};
    pen_queued_down_ = true;
}

std::vector<std::string> sim_panel_t::ui_messages()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::vector<std::string>(ui_messages_.begin(), ui_messages_.end());
}

// ---- frame buffer ------------------------------------------------------------

namespace {

std::string fb_dir()
{
    return plat_sim_root() + "dev/";
}

// The simulation's setting for the frame buffer: "" (the default), a word
// ("missing", "info_fails", "map_fails") or "xres yres bits_per_pixel".
std::string fb_setting()
{
    // The file is read anew at every call, so a changed setting counts from the next use. If it
    // cannot be opened, the line stays empty.
    std::ifstream in(fb_dir() + "fb0.info");
    std::string line;
    std::getline(in, line);
    return line;
}

void screen_size(int* width, int* height)
{
    std::istringstream in(fb_setting());
    int w = 0, h = 0;
    // Both sizes must parse and be positive, or the caller's values stay; a word such as
    // "info_fails" therefore leaves the defaults.
    if (in >> w >> h && w > 0 && h > 0) {
        *width = w;
        *height = h;
    }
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
    // Used whenever the setting is not three positive numbers.
    fb_info_t got{480, 272, 32};
    std::istringstream in(setting);
    fb_info_t read;
    if (in >> read.xres >> read.yres >> read.bits_per_pixel && read.xres > 0 && read.yres > 0 &&
        read.bits_per_pixel > 0) {
        got = read;
    }
    // The device holds the whole visible picture.
    const off_t size = static_cast<off_t>(got.xres) * got.yres * ((got.bits_per_pixel + 7) / 8);
    // The default picture takes 480 * 272 * 4 = 522240 bytes; bits are rounded up to whole bytes,
    // so 15 bits take 2. The file is resized only if its length differs.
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
    // Shared, so that what is drawn reaches the file and whoever watches it. The file needs its
    // full length first, which fb_screen_info gives it: touching a page wholly beyond a file's end
    // raises SIGBUS.
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void sim_panel_t::fb_flushed()
{
    std::lock_guard<std::mutex> hold(lock_);
    ++fb_flushes_;
    // The growing number tells a watcher of the file that a new picture was flushed.
    replace_file(fb_dir() + "fb0.flushes", std::to_string(fb_flushes_) + "\n");
}

void sim_panel_t::fb_unmap(void* screen, size_t length)
{
    if (screen) {
        ::munmap(screen, length);
    }
}

void sim_panel_t::fb_close(int fd)
{
    // A failed fb_open returns -1, which may be passed here without harm.
    if (fd >= 0) {
        ::close(fd);
    }
}

panel_io_t& panel_io_default()
{
    return sim_panel();
}

sim_panel_t& sim_panel()
{
    // Created on the first call, and only once even if threads race for it. As it is not destroyed
    // at exit, its socket file stays behind, and start_input_locked of the next run removes it.
    static sim_panel_t* panel = new sim_panel_t;  // kept until the process ends
    return *panel;
}

// The simulated front panel of a PC, behind the panel seam
// (platform/panel_io.h). It answers the panel drivers as the hardware would
// and keeps its own reading of what they did:
// - SPI transfers take the time their bits need at the transfer's (or the
//   device's) speed, and their delay;
// - the key/LED port ("/dev/spidev1.1"): an 8-byte transfer reads the
//   64-bit key word (first byte bits 0 to 7; a held key's bit reads 0, the
//   knob's encoder on bits 63 and 62); every transfer shifts its last 32
//   bits into the LED chain, and a rising edge of GPIO 15 latches the
//   chain's word onto the LEDs (PANEL_LED_BITS); two transfers on the port
//   at once garble both (the key word reads 0, the chain all ones);
// - the touch converter ("/dev/spidev1.0"): each 32-bit command word
//   answers the pen's raw reading of that axis in bits 3 to 14 (0 while the
//   pen is up); the pen line, GPIO 14, reports an edge at every pen-down
//   and pen-up;
// - sysfs: every file written is kept under "<sim root>sys/" (the absolute
//   name mapped as plat_product_path maps it); exporting a GPIO line makes
//   its folder; the backlight is GPIO 115; the buzzer sounds while the PWM
//   channel's "run" holds 1, at the frequency of its "period_freq".
// Inputs come from the socket and the power-up file of
// platform/sim/sim_panel_input.h (or from input() in process); each change
// of the key word or the pen is held until the drivers have seen it: each
// key word (a key's change, each of a knob detent's three encoder states
// and its rest) for two scans, as the scanner reports a word at the scan
// that leaves it and takes the new one in at the next (a held key's word
// also for its time); a pen change until a reading of both axes was taken
// and the reader waits for the pen line again. The socket's senders get
// their answers as the protocol says.
// Files under "<sim root>panel/":
// - "state.txt": "led.word=0x%08x", then "led<id>=<0|1>" for each LED,
//   "buzzer.run", "buzzer.period_freq", "buzzer.sounds" (times the run line
//   went to 1), "backlight", "touch.pen" and "touch.conversions", one
//   "key=value" a line; rewritten when it changed, only while the board
//   keeps a trace (board_io_t::traces()).
// - "buzzer.log": the buzzer's timeline, "<monotonic microseconds> <file>
//   <value>" for each write to its PWM files, only while the board keeps a
//   trace. A line is appended per write; once the file holds
//   SIM_PANEL_JOURNAL_SIZE lines beyond the newest SIM_PANEL_JOURNAL_SIZE,
//   it is written anew with those alone.
// - "ui_messages.log": the newest SIM_PANEL_JOURNAL_SIZE messages the UI
//   task would have been sent (panel_io_t::ui_message_sent), oldest first;
//   written at every message.
// - "input.sock": the input socket, bound when a panel device is first
//   opened.
// - "../dev/fb0" (under "<sim root>dev/"): the LCD's frame buffer, a file of
//   xres x yres x 4 bytes shared-mapped by the instrument and the tools;
//   "dev/fb0.info" may hold "xres yres bits_per_pixel" (480 272 32 without
//   it) or one of "missing", "info_fails", "map_fails"; "dev/fb0.flushes"
//   holds the number of pictures copied in.
// Files are replaced through plat_rename, never left half written.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <istream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/panel_io.h"
#include "platform/sim/sim_panel_input.h"

constexpr size_t SIM_PANEL_JOURNAL_SIZE = 1000;

class sim_panel_t final : public panel_io_t {
public:
    sim_panel_t() = default;
    ~sim_panel_t() override;
    sim_panel_t(const sim_panel_t&) = delete;
    sim_panel_t& operator=(const sim_panel_t&) = delete;

    int spi_open(const std::string& device) override;
    int spi_configure(int fd, const spi_settings_t& settings) override;
    int spi_transfer(int fd, const spi_transfer_t& transfer) override;
    void spi_close(int fd) override;
    int sysfs_set(const std::string& path, const std::string& value) override;
    int sysfs_open(const std::string& path) override;
    int sysfs_write(int fd, const std::string& value) override;
    int sysfs_poll_edge(int fd, int timeout_ms) override;
    int sysfs_read(int fd, void* into, size_t size) override;
    void sysfs_close(int fd) override;
    void ui_message_sent(const std::string& line) override;
    int fb_open() override;
    int fb_screen_info(int fd, fb_info_t* info) override;
    void* fb_map(int fd, size_t length) override;
    void fb_flushed() override;
    void fb_unmap(void* screen, size_t length) override;
    void fb_close(int fd) override;

    // For tests in process.
    // One command of the input protocol, as the socket takes it: "" when
    // taken, else the refusal ("error <why>").
    std::string input(const std::string& command);
    // The key word the next scan reads, and the changes still held back.
    uint64_t key_word();
    size_t key_changes_pending();
    // The newest SIM_PANEL_JOURNAL_SIZE LED words latched, oldest first;
    // how many were latched in all; those latched since that count was
    // mark (as many of them as are still kept); the word on the LEDs now.
    std::vector<uint32_t> latched_words();
    size_t latched_count();
    std::vector<uint32_t> latched_since(size_t mark);
    uint32_t led_word();
    // The newest SIM_PANEL_JOURNAL_SIZE sounds of the buzzer: each one's
    // frequency and the monotonic microseconds it began and ended (end 0
    // while it sounds); how many began in all; those since that was mark.
    struct sound_t {
        int frequency;
        long long begin_us;
        long long end_us;
    };
    std::vector<sound_t> sounds();
    size_t sounds_count();
    std::vector<sound_t> sounds_since(size_t mark);
    // The descriptors of its devices and files open now.
    size_t open_files();
    // The value last written to a sysfs file (its absolute name), "" none.
    std::string sysfs_value(const std::string& path);
    int touch_conversions();
    // Puts the pen down at once, where it reads these raw values (no edge).
    void pen_at_raw(int x, int y);
    std::vector<std::string> ui_messages();

private:
    struct file_t {
        std::string path;  // the instrument's absolute name
        spi_settings_t spi;
    };
    // The addresses of senders waiting for an answer.
    using replies_t = std::vector<std::string>;
    struct change_t {
        uint64_t word;
        int scans;           // scans that must read it before the next change
        long long hold_us;   // and the time it is held for, -1 for none
        replies_t replies;   // answered at the first scan that reads it
    };
    struct pen_t {
        bool down;
        bool raw;  // x and y are the readings themselves
        int x, y;
    };
    struct pen_change_t {
        pen_t pen;
        replies_t replies;  // answered when it is in force
    };
    // A queue of changes that is answered at their end.
    template <typename change>
    struct input_queue_t {
        std::deque<change> changes;
        size_t replies = 0;  // answers waiting on them
        bool full() const { return changes.size() + replies >= SIM_PANEL_INPUT_QUEUE; }
    };
    // A log file under "panel/" that grows by appended lines and is written
    // anew with the newest lines once it holds as many again.
    struct bounded_log_t {
        std::deque<std::string> ring;
        std::string dir;  // the folder whose file holds the ring and `appended` more
        size_t appended = 0;
        void add(const std::string& dir, const std::string& name, const std::string& line);
    };

    int open_locked(const std::string& path);
    void start_input_locked();
    void serve_input(int stop);
    std::string apply_input_locked(const std::string& command, const std::string& reply_to);
    std::string apply_key_input_locked(const std::string& verb, std::istream& in, const std::string& reply_to);
    std::string apply_pen_input_locked(const std::string& verb, std::istream& in, const std::string& reply_to);
    void answer_locked(replies_t* replies, size_t* waiting, const std::string& text);
    void read_held_at_start_locked();
    uint64_t compose_word(uint64_t held, int knob) const;
    void queue_word_locked(uint64_t word, long long hold_us = -1);
    uint64_t scan_locked(long long began_us);
    uint32_t convert_locked(uint32_t command);
    bool pen_change_ready_locked() const;
    void write_sysfs_locked(const std::string& path, const std::string& value);
    void line_written_locked(const std::string& path, const std::string& value);
    void dump_locked();

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, file_t> files_;
    int next_fd_ = 100;
    std::map<std::string, std::string> sysfs_;  // absolute name -> value last written

    // Keys and knob.
    bool started_ = false;         // the power-up file was read
    uint64_t word_ = ~0ULL;        // the word scans read now
    int scans_seen_ = 0;           // scans that read it
    int scans_needed_ = 1;
    long long hold_us_ = -1;       // its time held from the scan after its second, -1 none
    long long hold_from_us_ = 0;   // when that scan began
    replies_t word_replies_;       // answered at its first scan
    input_queue_t<change_t> keys_;
    uint64_t held_ = 0;            // keys held once the queued changes are through (bit set = held)

    // The key/LED port's wire: transfers on it now, and whether two overlapped.
    int bus_transfers_ = 0;
    bool bus_clash_ = false;

    // LED chain.
    uint32_t shifted_ = 0;
    uint32_t latched_ = 0;
    int latch_level_ = 0;
    std::deque<uint32_t> latched_words_;
    size_t latched_count_ = 0;

    // Touch.
    pen_t pen_{false, false, 0, 0};
    bool pen_seen_ = true;         // both axes were read since the last change
    int axes_read_ = 0;            // bit 0 X, bit 1 Y since the last change
    input_queue_t<pen_change_t> pens_;
    bool pen_queued_down_ = false;
    int pen_events_ = 0;
    int conversions_ = 0;

    // Buzzer and backlight.
    std::deque<sound_t> sounds_;
    size_t sounds_count_ = 0;
    bounded_log_t buzzer_log_;

    std::deque<std::string> ui_messages_;
    std::string written_state_;    // the folder, a line end and the text its state.txt holds
    long long fb_flushes_ = 0;

    // The input socket.
    bool input_started_ = false;
    bool stopping_ = false;
    std::string socket_path_;
    int sock_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::thread input_thread_;
};

// The simulated panel of this process (the platform's default one).
sim_panel_t& sim_panel();

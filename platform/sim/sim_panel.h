// The simulated front panel of a PC, behind the panel seam
// (platform/panel_io.h). It keeps its own reading of the lines and shows it
// under "<sim root>panel/":
// - "state.txt": "led<id>=<state>" for every LED of PANEL_LED_IDS, then
//   "beeper.enabled", "beeper.clicks", "beeper.tones" (the clicks and tones
//   sounded while enabled), "backlight" and "backlight.switches", one
//   "key=value" a line. Written when it changed, only while the board keeps
//   a trace (board_io_t::traces()).
// - "journal.log": the drivers' calls, one a line, only while the board
//   keeps a trace. A line is appended per call; once the file holds
//   SIM_PANEL_JOURNAL_SIZE lines beyond the newest SIM_PANEL_JOURNAL_SIZE
//   calls, it is written anew with those alone.
// - "keys.log": the newest SIM_PANEL_JOURNAL_SIZE raw key codes taken, one
//   a line, oldest first; written at every code.
// - "../dev/fb0" (under "<sim root>dev/"): the LCD's frame buffer, a file of
//   xres x yres x 4 bytes shared-mapped by the instrument and the tools;
//   "dev/fb0.info" may hold "xres yres bits_per_pixel" (480 272 32 without
//   it) or one of "missing", "info_fails", "map_fails"; "dev/fb0.flushes"
//   holds the number of pictures copied in.
// Files are replaced through plat_rename, never left half written.
#pragma once

#include <stddef.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/panel_io.h"

constexpr size_t SIM_PANEL_JOURNAL_SIZE = 1000;

class sim_panel_t final : public panel_io_t {
public:
    void led_write(int id, int state) override;
    void buzzer_enable(int on) override;
    void buzzer_click() override;
    void buzzer_tone() override;
    void backlight_write(int on) override;
    void raw_key_taken(int raw_code) override;
    // Only while the board keeps a trace (board_io_t::traces()).
    bool traces() const override;
    void op(const std::string& call) override;
    int fb_open() override;
    int fb_screen_info(int fd, fb_info_t* info) override;
    void* fb_map(int fd, size_t length) override;
    void fb_flushed() override;
    void fb_unmap(void* screen, size_t length) override;
    void fb_close(int fd) override;

private:
    void dump_locked();

    std::mutex lock_;
    std::map<int, int> leds_;
    int buzzer_enabled_ = 1;
    int clicks_ = 0;
    int tones_ = 0;
    int backlight_ = 1;
    int backlight_switches_ = 0;
    std::deque<std::string> journal_;   // the newest calls
    std::vector<int> keys_;             // the newest raw key codes
    std::string written_state_;         // the folder, a line end and the text its state.txt holds
    std::string journal_dir_;           // the folder whose journal.log holds the ring and appended_lines_ more
    size_t appended_lines_ = 0;
    long long fb_flushes_ = 0;
};

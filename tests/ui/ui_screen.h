// The UI tests' view of the simulated LCD: the kit started as the UI task
// starts it, the frame buffer brought up in the application directory in
// force, and the picture read back upright from "sim/dev/fb0" in the kit's
// colours. A failed comparison keeps a PNG of the screen beside the test
// logs. Also the kit's text trace, collected per window.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI_Trace.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"
#include "ui/ui_if/ui_if_wm.h"

namespace ui_test {

constexpr int kWidth = 480, kHeight = 272;

// One picture of the frame buffer, upright, in kit colours (0xBBGGRR).
class shot_t {
public:
    shot_t()
    {
        std::ifstream in(plat_app_dir() + "sim/dev/fb0", std::ios::binary);
        const std::vector<char> fb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        px_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        if (fb.size() < px_.size() * 4) {
            return;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t w;
                std::memcpy(&w, fb.data() + (static_cast<size_t>(kHeight - 1 - y) * kWidth + (kWidth - 1 - x)) * 4,
                            4);
                px_[static_cast<size_t>(y) * kWidth + x] = (w & 0xFF) << 16 | (w & 0xFF00) | (w >> 16 & 0xFF);
            }
        }
    }
    GUI_COLOR at(int x, int y) const { return px_[static_cast<size_t>(y) * kWidth + x]; }
    // Every pixel of the inclusive rectangle has the colour.
    bool all(int x0, int y0, int x1, int y1, GUI_COLOR c) const { return count(x0, y0, x1, y1, c) == (x1 - x0 + 1) * (y1 - y0 + 1); }
    int count(int x0, int y0, int x1, int y1, GUI_COLOR c) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                n += at(x, y) == c;
            }
        }
        return n;
    }
    // The w x h area at (x, y) shows what the one at (rx, ry) shows.
    bool same(int x, int y, int w, int h, int rx, int ry) const
    {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                if (at(x + i, y + j) != at(rx + i, ry + j)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    std::vector<GUI_COLOR> px_;
};

// Keeps a PNG of the frame buffer as it is now beside the test logs, named
// after the running test, and says where.
inline std::string keep_png()
{
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string png = std::string(VEK_BINARY_DIR) + "/Testing/Temporary/" + (t ? t->test_suite_name() : "ui") +
                            "." + (t ? t->name() : "screen") + ".png";
    const std::string cmd =
        std::string(VEK_BINARY_DIR) + "/tools/fb_png " + plat_app_dir() + "sim/dev/fb0 " + png + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0 ? "the screen is kept in " + png : "no PNG could be written";
}

// A temporary application directory in force while it exists (none of the
// shipped files in it).
class app_dir_t {
public:
    app_dir_t() : dir_(false) { plat_set_app_dir(dir_.path()); }
    const std::string& path() const { return dir_.path(); }

private:
    vek_test::temp_app_dir dir_;
};

// Starts the kit as the UI task does and brings up the frame buffer in the
// application directory in force; releases it at the end.
class screen_t {
public:
    screen_t()
    {
        ui_if_gui_init();
        ui_if_gui_set_aa_factor(6);
        drv_init_lcd_driver();
    }
    ~screen_t() { lcd_release(); }
    // Paints what is invalid and copies it out, then reads the picture.
    shot_t show()
    {
        ui_if_wm_exec();
        return shot_t();
    }
};

// The kit's text trace while it exists: every line drawn, in order.
class text_trace_t {
public:
    text_trace_t() { GUI_SetTextObserver(&observe, this); }
    ~text_trace_t() { GUI_SetTextObserver(nullptr, nullptr); }
    const std::vector<GUI_TEXT_SEEN>& lines() const { return lines_; }
    // The texts drawn in the window, in order.
    std::vector<std::string> texts(WM_HWIN h) const
    {
        std::vector<std::string> out;
        for (const GUI_TEXT_SEEN& s : lines_) {
            if (s.hWin == h) {
                out.push_back(s.text);
            }
        }
        return out;
    }
    // The last text drawn in the window; empty when it drew none.
    std::string last(WM_HWIN h) const
    {
        const std::vector<std::string> drawn = texts(h);
        return drawn.empty() ? std::string() : drawn.back();
    }
    void clear() { lines_.clear(); }

private:
    static void observe(const GUI_TEXT_SEEN& seen, void* self) { static_cast<text_trace_t*>(self)->lines_.push_back(seen); }
    std::vector<GUI_TEXT_SEEN> lines_;
};

// The number of times the text occurs in the output.
inline int occurrences(const std::string& out, const std::string& text)
{
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
        ++n;
    }
    return n;
}

// The UI error line of the function with its detail, as it is printed (the
// source line left out).
inline bool has_error_line(const std::string& out, const std::string& func, const std::string& detail)
{
    const std::string head = "func:\33[0m" + func + "\33[31m line:\33[0m";
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
        const size_t tail = out.find("\33[31m]:: \33[0m ", at);
        if (tail != std::string::npos && tail < out.find('\n', at) &&
            out.compare(tail + 14, detail.size(), detail) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace ui_test

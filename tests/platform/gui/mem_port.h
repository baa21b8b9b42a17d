// An in-memory screen behind the graphics kit's port, for reading back
// what the kit drew. One at a time: the hooks reach it through a global.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"

class mem_port_t {
public:
    explicit mem_port_t(int w = 480, int h = 272, GUI_COLOR start = 0x123456)
        : w_(w), h_(h), px_(static_cast<size_t>(w * h), start) {
        current() = this;
        port_ = GUI_PORT{&set, &get, &fill, &flush, w, h, &bitmap};
    }
    ~mem_port_t() {
        GUI_SetPort(nullptr);
        current() = nullptr;
    }
    const GUI_PORT* port() const { return &port_; }

    GUI_COLOR at(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
    void poke(int x, int y, GUI_COLOR c) { px_[static_cast<size_t>(y * w_ + x)] = c; }
    // True when every pixel of the inclusive rectangle has colour c.
    bool all(int x0, int y0, int x1, int y1, GUI_COLOR c) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) != c) return false;
        return true;
    }
    int count(int x0, int y0, int x1, int y1, GUI_COLOR c) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
        return n;
    }
    int flushes = 0;
    int writes_outside = 0;  // hook calls with coordinates off the screen

private:
    static mem_port_t*& current() {
        static mem_port_t* p = nullptr;
        return p;
    }
    static bool inside(int x, int y) {
        mem_port_t* p = current();
        if (x >= 0 && y >= 0 && x < p->w_ && y < p->h_) return true;
        ++p->writes_outside;
        return false;
    }
    static void set(int x, int y, GUI_COLOR c) {
        if (inside(x, y)) current()->poke(x, y, c);
    }
    static GUI_COLOR get(int x, int y) { return inside(x, y) ? current()->at(x, y) : 0; }
    static void fill(int x0, int y0, int x1, int y1, GUI_COLOR c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    static void flush() { ++current()->flushes; }
    // Pictures of 16 bits and of a 32-bit word a pixel, each value the
    // colour (or its index in the table); other depths draw nothing.
    static void bitmap(int x0, int y0, int xsize, int ysize, int bpp, int bytes_per_line, const U8* data, int,
                       const GUI_COLOR* table, int) {
        if (bpp != 16 && bpp != 24) return;
        const int bytes = bpp == 16 ? 2 : 4;
        for (int row = 0; row < ysize; ++row, data += bytes_per_line) {
            for (int i = 0; i < xsize; ++i) {
                uint32_t v = 0;
                std::memcpy(&v, data + static_cast<size_t>(i) * bytes, static_cast<size_t>(bytes));
                set(x0 + i, y0 + row, table ? table[v] : v);
            }
        }
    }

    int w_, h_;
    std::vector<GUI_COLOR> px_;
    GUI_PORT port_;
};

// Runs f as the paint of a window at (x, y) of w x h for one execution
// step, after filling the window with `back` and with `ink` as the colour;
// the window is deleted afterwards.
inline void paint_once(int x, int y, int w, int h, GUI_COLOR back, GUI_COLOR ink,
                       std::function<void()> f) {
    struct job_t {
        GUI_COLOR back, ink;
        std::function<void()> f;
    };
    static job_t* job = nullptr;
    job_t mine{back, ink, std::move(f)};
    job = &mine;
    const WM_HWIN hw = WM_CreateWindow(x, y, w, h, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(job->back);
        GUI_FillRect(0, 0, WM_GetWindowSizeX(m->hWin) - 1, WM_GetWindowSizeY(m->hWin) - 1);
        GUI_SetColor(job->ink);
        job->f();
    }, 0);
    WM_Exec();
    WM_DeleteWindow(hw);
    job = nullptr;
}

// The kit's shared state: the port, the drawing context of the selected
// window and the window table. Internal to platform/gui.
#pragma once

#include <initializer_list>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Trace.h"
#include "platform/gui/WM.h"

namespace gui {

struct context_t {
    const GUI_PORT* port = nullptr;
    GUI_COLOR color = 0xFFFFFF;
    GUI_COLOR bk_color = 0;
    int aa_factor = 3;
    WM_HWIN selected = 0;
    int org_x = 0, org_y = 0;  // the selected window's screen origin
    GUI_RECT clip{0, 0, -1, -1};  // screen rectangle the drawing may touch
    const GUI_FONT* font = nullptr;
    int text_mode = GUI_TM_NORMAL;
    int text_align = 0;
    int disp_x = 0, disp_y = 0;  // text position, window coordinates
    int touch_cal[2][2] = {{3945, 155}, {220, 3720}};  // raw at 0 and size - 1, x and y
    int pen_size = 1;
    GUI_TEXT_OBSERVER* text_observer = nullptr;
    void* text_observer_user = nullptr;
    GUI_DRAW_OBSERVER* draw_observer = nullptr;
    void* draw_observer_user = nullptr;
    bool in_traced_call = false;  // a call from outside is being drawn
};

context_t& ctx();

// The draw trace. Each drawing call from outside holds a traced_t while it
// draws; on() tells whether it is to be reported (an observer is installed
// and no traced call runs around it), so the calls the kit makes itself
// are not seen. Without an observer it costs one pointer test.
class traced_t {
public:
    traced_t() : on_(ctx().draw_observer != nullptr && !ctx().in_traced_call) {
        if (on_) ctx().in_traced_call = true;
    }
    ~traced_t() {
        if (on_) ctx().in_traced_call = false;
    }
    traced_t(const traced_t&) = delete;
    traced_t& operator=(const traced_t&) = delete;
    bool on() const { return on_; }

private:
    bool on_;
};
// A record of the call with the selected window, colour, pen and font, its
// points given in the selected window's coordinates.
GUI_DRAW_SEEN seen_call(const char* call, std::initializer_list<GUI_DRAW_POINT> points);
GUI_DRAW_SEEN seen_call(const char* call, const GUI_POINT* points, int n, int dx, int dy);
void report(const GUI_DRAW_SEEN& seen);
// Reports a round shape: its centre in window coordinates, radii and angles.
void report_round(const char* call, int x0, int y0, int rx, int ry, int a0 = 0, int a1 = 0);

inline bool rect_empty(const GUI_RECT& r) { return r.x1 < r.x0 || r.y1 < r.y0; }
GUI_RECT rect_and(const GUI_RECT& a, const GUI_RECT& b);

// Screen-coordinate primitives, clipped to ctx().clip.
void put_pixel(int x, int y, GUI_COLOR c);
GUI_COLOR get_pixel(int x, int y);
void fill(int x0, int y0, int x1, int y1, GUI_COLOR c);

// A thin line between screen points, both ends drawn, in colour c.
void thin_line(int x0, int y0, int x1, int y1, GUI_COLOR c);

// Text of the current font in the window rectangle r (window
// coordinates), placed by the alignment flags. With a call name each line
// is reported to the draw trace under it.
void disp_string_in_rect(const char* s, const GUI_RECT& r, int align, const char* traced_call = nullptr);

// A warning line through the port's hook (nothing without one).
void warn(const char* text);

// The screen size the desktop covers.
int screen_x_size();
int screen_y_size();

// Window manager hooks for the drawing side.
void wm_reset();         // deletes every window and makes the desktop again
void wm_invalidate_all();
GUI_RECT wm_visible_rect(WM_HWIN h);  // empty when the window does not show

}  // namespace gui

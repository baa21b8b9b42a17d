// The kit's shared state: the port, the drawing context of the selected
// window and the window table. Internal to platform/gui.
#pragma once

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
    GUI_TEXT_OBSERVER* text_observer = nullptr;
    void* text_observer_user = nullptr;
};

context_t& ctx();

inline bool rect_empty(const GUI_RECT& r) { return r.x1 < r.x0 || r.y1 < r.y0; }
GUI_RECT rect_and(const GUI_RECT& a, const GUI_RECT& b);

// Screen-coordinate primitives, clipped to ctx().clip.
void put_pixel(int x, int y, GUI_COLOR c);
GUI_COLOR get_pixel(int x, int y);
void fill(int x0, int y0, int x1, int y1, GUI_COLOR c);

// Text of the current font in the window rectangle r (window
// coordinates), placed by the alignment flags.
void disp_string_in_rect(const char* s, const GUI_RECT& r, int align);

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

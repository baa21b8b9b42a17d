// The window layer over the graphics kit: window wrappers that refuse the
// null handle with the UI error line, drawing wrappers that set the colour
// and draw in one call, and the registry of the screens' initialisers.
// Everything runs in the UI task, the one task that uses the kit.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"

// A kit window handle; 0 is no window and every operation refuses it.
typedef WM_HWIN ui_hwnd_t;

// A window's place: x, y (relative to the parent for a child), width,
// height.
struct ui_if_wm_rect_t {
    int x, y, xsize, ysize;
};

// A key as the windows get it: the UI key code (its type in the top byte)
// and the pressed count.
struct ui_if_key_info_t {
    int key;
    int pressed_cnt;
};

// The UI error line on standard output: the calling task's name, the
// function's name, the source line and the detail (printf-style). The macro
// fills in the function and the line.
void ui_if_error_line(const char* func, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define UI_IF_ERROR(...) ui_if_error_line(__func__, __LINE__, __VA_ARGS__)

// Window wrappers. A handle of 0 prints "hwin is 0" and the call returns
// its refusal value (0, null, an all-zero rectangle) without reaching the
// kit.
ui_hwnd_t ui_if_creat_wm(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb, int extra_bytes);
// x, y relative to the parent; a width or height of 0 takes the parent's.
ui_hwnd_t ui_if_creat_child_wm(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                               int extra_bytes);
void ui_if_set_focus_wm(ui_hwnd_t hwnd);
ui_hwnd_t ui_if_get_focus_wm();
void ui_if_select_wm(ui_hwnd_t hwnd);
// Focuses the window, then sends it the key (so it keeps the focus).
void ui_if_send_key_msg_to_focus_wm(ui_hwnd_t hwnd, ui_if_key_info_t key);
// Repainted at the next execution step.
void ui_if_display_wm(ui_hwnd_t hwnd);
void ui_if_bring_under_wm_to_top(ui_hwnd_t hwnd);
void ui_if_move_wm(ui_hwnd_t hwnd, int dx, int dy);
// Every message but a paint, which is dropped with a log record: windows
// are painted only by the execution step.
void ui_if_send_message_to_wm(ui_hwnd_t hwnd, WM_MESSAGE* msg);
// One execution step: every invalid window painted, then the copy to the
// frame buffer; 1 when the kit did any work.
int ui_if_wm_exec();
WM_Obj* ui_if_get_wm_data_from_hwin(ui_hwnd_t hwnd);
void ui_if_show_wm(ui_hwnd_t hwnd);
void ui_if_hide_wm(ui_hwnd_t hwnd);
ui_hwnd_t ui_if_get_curr_wm_parent_hwin(ui_hwnd_t hwnd);
// The screen rectangle, x1 and y1 inclusive.
void ui_if_get_wm_rect(GUI_RECT* rect, ui_hwnd_t hwnd);
int ui_if_get_wm_width(ui_hwnd_t hwnd);
int ui_if_get_wm_high(ui_hwnd_t hwnd);
void ui_if_resize_wm(ui_hwnd_t hwnd, int dx, int dy);

// The record a UI layer keeps in a window's extra bytes, right after the
// kit's window object; null for handle 0 or a window with fewer extra bytes
// than the record.
template <typename T>
T* ui_if_wm_record(ui_hwnd_t hwnd)
{
    WM_Obj* w = GUI_ALLOC_h2p(hwnd);
    if (w == nullptr || w->NumExtraBytes < static_cast<int>(sizeof(T))) {
        return nullptr;
    }
    return reinterpret_cast<T*>(w + 1);
}

// What a window's record owns beyond plain data (maps, strings), kept here
// under the window's handle: the kit frees a window's memory without asking
// its record, so nothing owned may live there. A new owner under the same
// handle (a handle the kit gave out again) replaces the old one.
template <typename T>
class ui_if_owned_store_t {
public:
    T* make(ui_hwnd_t hwnd)
    {
        std::unique_ptr<T>& p = items_[hwnd];
        p.reset(new T());
        return p.get();
    }
    T* find(ui_hwnd_t hwnd) const
    {
        auto it = items_.find(hwnd);
        return it != items_.end() ? it->second.get() : nullptr;
    }
    void drop(ui_hwnd_t hwnd) { items_.erase(hwnd); }

private:
    std::map<ui_hwnd_t, std::unique_ptr<T>> items_;
};

// Drawing wrappers, in the selected window (inside a paint callback: the
// window being painted). Those with a colour set it first; it stays set.
// Starts the kit with a black screen; the calling thread is the UI's from
// then on.
void ui_if_gui_init();
// Whether the caller is the UI's thread: the one that started the kit, or
// any thread before the kit is started.
bool ui_if_in_ui_thread();
void ui_if_gui_set_color(GUI_COLOR color);
void ui_if_gui_set_aa_factor(int factor);
void ui_if_gui_draw_point(int x, int y);
void ui_if_gui_draw_line(int x0, int y0, int x1, int y1);
void ui_if_gui_aa_draw_line(int x0, int y0, int x1, int y1);
void ui_if_gui_draw_hline(int y, int x0, int x1);
void ui_if_gui_draw_vline(int x, int y0, int y1);
void ui_if_gui_draw_rect(int x0, int y0, int x1, int y1, GUI_COLOR color);
void ui_if_gui_fill_rect(int x0, int y0, int x1, int y1, GUI_COLOR color);
void ui_if_gui_fill_ellipse(int x, int y, int rx, int ry, GUI_COLOR color);
void ui_if_gui_aa_fill_circle(int x, int y, int r, GUI_COLOR color);
void ui_if_gui_aa_draw_arc(int x, int y, int rx, int ry, int a0, int a1, GUI_COLOR color);
void ui_if_gui_fill_polygon(const GUI_POINT* points, int count, int x, int y, GUI_COLOR color);
// The one text painter: colour, font, transparent text, the alignment for
// this text (x, y is its reference point), and left and top alignment
// again afterwards.
void ui_if_gui_draw_string(const char* text, int x, int y, GUI_COLOR color, const GUI_FONT* font, int align);
void ui_if_gui_draw_bitmap(const GUI_BITMAP* bitmap, int x, int y);
// A top-level window without extra bytes.
ui_hwnd_t ui_if_gui_creat_wm(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb);

// The screens' initialisers by id; each registered function is called once
// with its own id, in ascending id order. A second registration of an id
// replaces the first.
typedef int (*ui_widget_init_fn)(int id);
void ui_if_register_widget_init(int id, ui_widget_init_fn init);
void ui_if_run_widget_inits();

/*
 * Forwards window and drawing calls to the graphics kit, with a thin layer of checks in front.
 * Calls that act on a window pass REFUSE_NULL_HWND first, which prints through ui_if_error_line
 * and returns a neutral value. Drawing calls go straight to the kit and rely on state it keeps
 * between calls, such as colour, font and selected window. Two pieces of state live here: the id
 * of the thread that started the kit and the map of screen initialisers. ui_if_gui_init has to run
 * before windows are made or drawn, and initialisers must be registered before
 * ui_if_run_widget_inits walks the map.
 */
#include "ui/ui_if/ui_if_wm.h"

#include <glog/logging.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "drv/panel/drv_lcd.h"

// Formats into 256 bytes first and a second time only when the text did not fit. The first
// vsnprintf uses up args, so the second pass needs the copy made beforehand.
void ui_if_error_line(const char* func, int line, const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    std::string detail(256, '\0');
    const int n = std::vsnprintf(&detail[0], detail.size(), format, args);
    // n excludes the terminator, so 255 characters still fit and 256 do not. A text of 300 gets a
    // buffer of 301 here and is cut back to 300 below.
    if (n >= static_cast<int>(detail.size())) {
        detail.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&detail[0], detail.size(), format, again);
    }
    // Drops the terminator and the unused tail; a negative n, a formatting failure, leaves an
    // empty detail.
    detail.resize(n > 0 ? static_cast<size_t>(n) : 0);
    va_end(again);
    va_end(args);
    // The detail is passed as an argument, not as the format, so a percent sign in it prints as it
    // stands.
    console_line(CONSOLE_ERROR " %s\n", err_lib_current_module_name(), func, line, detail.c_str());
}

// A refusal of handle 0 in the wrapper that called it.
#define REFUSE_NULL_HWND(hwnd, ...)       \
    if ((hwnd) == 0) {                    \
        UI_IF_ERROR("hwin is 0");         \
        return __VA_ARGS__;               \
    }

ui_hwnd_t ui_if_creat_wm(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb, int extra_bytes)
{
    // Only the low eight bits of flags reach the kit.
    return WM_CreateWindow(x, y, xsize, ysize, static_cast<U8>(flags), cb, extra_bytes);
}

ui_hwnd_t ui_if_creat_child_wm(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                               int extra_bytes)
{
    return WM_CreateWindowAsChild(x, y, xsize, ysize, parent, static_cast<U8>(flags), cb, extra_bytes);
}

void ui_if_set_focus_wm(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_SetFocus(hwnd);
}

ui_hwnd_t ui_if_get_focus_wm() { return WM_GetFocussedWindow(); }

void ui_if_select_wm(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_SelectWindow(hwnd);
}

void ui_if_send_key_msg_to_focus_wm(ui_hwnd_t hwnd, ui_if_key_info_t key)
{
    REFUSE_NULL_HWND(hwnd);
    WM_SetFocus(hwnd);
    GUI_SendKeyMsg(key.key, key.pressed_cnt);
}

void ui_if_display_wm(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_InvalidateWindow(hwnd);
}

void ui_if_bring_under_wm_to_top(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_BringToTop(hwnd);
}

void ui_if_move_wm(ui_hwnd_t hwnd, int dx, int dy)
{
    REFUSE_NULL_HWND(hwnd);
    WM_MoveWindow(hwnd, dx, dy);
}

void ui_if_send_message_to_wm(ui_hwnd_t hwnd, WM_MESSAGE* msg)
{
    REFUSE_NULL_HWND(hwnd);
    if (msg == nullptr) {
        return;
    }
    if (msg->MsgId == WM_PAINT) {
        LOG(ERROR) << "it's error usage, the wm didn't send paint msg";
        return;
    }
    WM_SendMessage(hwnd, msg);
}

int ui_if_wm_exec() { return ui_exec_with_flush(); }

WM_Obj* ui_if_get_wm_data_from_hwin(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd, nullptr);
    return GUI_ALLOC_h2p(hwnd);
}

void ui_if_show_wm(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_ShowWindow(hwnd);
}

void ui_if_hide_wm(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd);
    WM_HideWindow(hwnd);
}

ui_hwnd_t ui_if_get_curr_wm_parent_hwin(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd, 0);
    return WM_GetParent(hwnd);
}

void ui_if_get_wm_rect(GUI_RECT* rect, ui_hwnd_t hwnd)
{
    if (rect == nullptr) {
        return;
    }
    *rect = GUI_RECT{0, 0, 0, 0};
    // The rectangle is zeroed before this test, so a refusal leaves zeros and not the caller's old
    // values.
    REFUSE_NULL_HWND(hwnd);
    if (const WM_Obj* w = GUI_ALLOC_h2p(hwnd)) {
        *rect = w->Rect;
    }
}

int ui_if_get_wm_width(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd, 0);
    return WM_GetWindowSizeX(hwnd);
}

int ui_if_get_wm_high(ui_hwnd_t hwnd)
{
    REFUSE_NULL_HWND(hwnd, 0);
    return WM_GetWindowSizeY(hwnd);
}

void ui_if_resize_wm(ui_hwnd_t hwnd, int dx, int dy)
{
    REFUSE_NULL_HWND(hwnd);
    WM_ResizeWindow(hwnd, dx, dy);
}

namespace {

// The thread that started the kit; the default id (no thread) until then.
std::atomic<std::thread::id>& ui_thread()
{
    static std::atomic<std::thread::id> id{};
    return id;
}

}  // namespace

void ui_if_gui_init()
{
    // Stored before GUI_Init, so another thread asking during the start is already told it is not
    // the UI's.
    ui_thread() = std::this_thread::get_id();
    GUI_Init();
    // GUI_Clear fills with the background colour, so the colour has to be set first.
    GUI_SetBkColor(0);
    GUI_Clear();
}

bool ui_if_in_ui_thread()
{
    // Loaded once, so both comparisons see the same owner even if the kit is started in between.
    const std::thread::id owner = ui_thread();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void ui_if_gui_set_color(GUI_COLOR color) { GUI_SetColor(color); }
void ui_if_gui_set_aa_factor(int factor) { GUI_AA_SetFactor(factor); }
void ui_if_gui_draw_point(int x, int y) { GUI_DrawPoint(x, y); }
void ui_if_gui_draw_line(int x0, int y0, int x1, int y1) { GUI_DrawLine(x0, y0, x1, y1); }
void ui_if_gui_aa_draw_line(int x0, int y0, int x1, int y1) { GUI_AA_DrawLine(x0, y0, x1, y1); }
void ui_if_gui_draw_hline(int y, int x0, int x1) { GUI_DrawHLine(y, x0, x1); }
void ui_if_gui_draw_vline(int x, int y0, int y1) { GUI_DrawVLine(x, y0, y1); }

void ui_if_gui_draw_rect(int x0, int y0, int x1, int y1, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_DrawRect(x0, y0, x1, y1);
}

void ui_if_gui_fill_rect(int x0, int y0, int x1, int y1, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_FillRect(x0, y0, x1, y1);
}

void ui_if_gui_fill_ellipse(int x, int y, int rx, int ry, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_FillEllipse(x, y, rx, ry);
}

void ui_if_gui_aa_fill_circle(int x, int y, int r, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_AA_FillCircle(x, y, r);
}

void ui_if_gui_aa_draw_arc(int x, int y, int rx, int ry, int a0, int a1, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_AA_DrawArc(x, y, rx, ry, a0, a1);
}

void ui_if_gui_fill_polygon(const GUI_POINT* points, int count, int x, int y, GUI_COLOR color)
{
    GUI_SetColor(color);
    GUI_FillPolygon(points, count, x, y);
}

void ui_if_gui_draw_string(const char* text, int x, int y, GUI_COLOR color, const GUI_FONT* font, int align)
{
    GUI_SetColor(color);
    GUI_SetFont(font);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetTextAlign(align);
    GUI_DispStringAt(text, x, y);
    // Only the alignment is put back; colour, font and transparent mode stay as this text set
    // them.
    GUI_SetTextAlign(0);
}

void ui_if_gui_draw_bitmap(const GUI_BITMAP* bitmap, int x, int y) { GUI_DrawBitmap(bitmap, x, y); }

ui_hwnd_t ui_if_gui_creat_wm(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb)
{
    return ui_if_creat_wm(x, y, xsize, ysize, flags, cb, 0);
}

namespace {

// The map is made on the first call, so a registration from a static initialiser in another source
// file works in whatever order those run.
std::map<int, ui_widget_init_fn>& widget_inits()
{
    // Read by the UI task until the process ends: never destroyed.
    static std::map<int, ui_widget_init_fn>& inits = *new std::map<int, ui_widget_init_fn>;
    return inits;
}

}  // namespace

void ui_if_register_widget_init(int id, ui_widget_init_fn init) { widget_inits()[id] = init; }

void ui_if_run_widget_inits()
{
    // An initialiser may register more ids meanwhile: insertion keeps map iterators valid, and a
    // new id above the running one is still reached in this pass. Return values are ignored, so a
    // failing initialiser does not stop the rest.
    for (const auto& entry : widget_inits()) {
        if (entry.second != nullptr) {
            entry.second(entry.first);
        }
    }
}

// The window registry of the screens: function windows (whole screens and
// their fixed parts, ids 0 to 42; slot 43 is set only by its setter) and
// child windows (texts, cells, keys and rows inside them, ids 0 to 333),
// addressed by id instead of handle. Also the handle operations the screens
// use, the texts of child windows, the standard paints, the routing of a UI
// key to the windows, the post-initialisation hook and a log line. Every
// registered window is drawn through a memory device. UI task only.
#pragma once

#include <stdint.h>

#include "ui/ui_if/ui_if_wm.h"

constexpr unsigned PUI_FUNC_WM_MAX_ID = 42;   // function windows 0 to 42
constexpr unsigned PUI_POST_INIT_HOOK_ID = 43;  // the hook's id; its slot holds no window of its own
constexpr unsigned PUI_CHILD_WM_MAX_ID = 333;   // child windows 0 to 333

typedef ui_if_wm_rect_t pui_rect_t;

// Creation; each adds WM_CF_MEMDEV to the flags and enters a window made
// in its slot. A top-level function window (no extra bytes): an id above 42
// is refused with the UI error line; 0 when nothing was made.
ui_hwnd_t pui_if_creat_func_wm(unsigned wn_id, pui_rect_t rect, int flags, WM_CALLBACK* cb);
// A function window as a child; an id above 42 gives 0 silently.
ui_hwnd_t pui_if_creat_func_window_child_wm(unsigned wn_id, pui_rect_t rect, ui_hwnd_t parent, int flags,
                                            WM_CALLBACK* cb, int extra_bytes);
// A child window; an id above 333 gives 0 silently.
ui_hwnd_t pui_if_creat_child_wm(unsigned child_id, pui_rect_t rect, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                                int extra_bytes);
// Lookup: 0 for an id out of range or a window never made.
ui_hwnd_t pui_get_func_wm_hwnd(unsigned wn_id);
ui_hwnd_t pui_get_child_wm_hwnd(unsigned child_id);
// The lowest child id whose slot holds the handle: 1, or 0 for handle 0, a
// null out or no such slot.
int pui_get_child_wm_id(ui_hwnd_t hwnd, unsigned* child_id);
// The same for a message's target window.
int pui_get_child_wm_id_from_msg(const WM_MESSAGE* msg, unsigned* child_id);
int pui_get_msg_hwin(const WM_MESSAGE* msg, ui_hwnd_t* hwnd);
int pui_get_msg_hwin_src(const WM_MESSAGE* msg, ui_hwnd_t* hwnd);
int pui_copy_u32(const uint32_t* source, uint32_t* target);
// Slots 0 to 43, a nonzero handle: 1; else 0.
int pui_set_func_wm_hwnd(unsigned slot, ui_hwnd_t hwnd);
int pui_check_ptr_valid(const void* p);

// Handle operations: 1, or 0 without a message for handle 0.
int pui_display_wm(ui_hwnd_t hwnd);
int pui_show_wm(ui_hwnd_t hwnd);
int pui_hide_wm(ui_hwnd_t hwnd);
int pui_bring_wm_to_top(ui_hwnd_t hwnd);
// Moves the window so that its left edge lands at screen x.
int pui_move_wm_to_x(ui_hwnd_t hwnd, int x);
void pui_set_focus_wm(ui_hwnd_t hwnd);  // 0 is ignored
ui_hwnd_t pui_get_focus_wm();
// One window-manager step at once.
int pui_wm_exec();

// Texts of child windows (text holders).
void pui_set_child_wm_text(unsigned child_id, int slot, const char* text);
// Slot 0: 1, or 0 for a null text.
int pui_set_child_wm_str(unsigned child_id, const char* text);
// Slot 0's colour: 1, or 0 when the child has no window.
int pui_set_child_wm_text_color(unsigned child_id, GUI_COLOR color);

// Paints, for a paint callback (the window is the selected one): the whole
// client area in a colour, or black.
void pui_paint_wm_bk(ui_hwnd_t hwnd, GUI_COLOR color);
void pui_clear_wm_bk(ui_hwnd_t hwnd);
// A paint paints the target's background and gives 1; any other message
// goes to the kit's default procedure and gives 0.
int pui_default_paint_cb(WM_MESSAGE* msg, GUI_COLOR color);

// Hands a UI key to the windows: once to the current menu's window when it
// has the focus; otherwise first to the focused window, then to the menu's
// window (which takes the focus), each missing one reported.
void pui_if_send_key_msg_to_wm(ui_if_key_info_t key);

// The post-initialisation hook, registered under id 43 so it runs after
// every screen exists: the UI's first synchronisation once (for id 43),
// the board-test check at every call.
int pui_post_init_hook(int id);

// "<task> module [INFO]<text>" on standard output.
void pui_print_info(const char* text);

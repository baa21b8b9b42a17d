/*
 * Keeps one table from small ids to window handles and builds the screens' window operations on
 * it. Creation writes a handle into the table, lookups read it back, and the handle operations
 * take the result. Handle 0 stands for no window throughout, so work on a screen that was not
 * created mostly falls through without effect. A slot keeps its last nonzero handle until another
 * one is entered.
 */
#include "ui/pui_if/pui_if_wm.h"

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/menus/selftest/board_test_ui.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"

namespace {

// Slots 0 to 43: function windows; 44 on: child windows.
constexpr unsigned kChildBase = PUI_POST_INIT_HOOK_ID + 1;
// The base is 44 and child ids run to 333, which gives 44 + 333 + 1 = 378 slots; child 333 takes
// the last one, 377.
constexpr unsigned kSlots = kChildBase + PUI_CHILD_WM_MAX_ID + 1;

// Returns a reference to the array itself; the static storage starts as zeros, which the lookups
// report as a window never made.
ui_hwnd_t (&registry())[kSlots]
{
    static ui_hwnd_t slots[kSlots] = {};
    return slots;
}

// Enters a window that was made; 0 is never written.
ui_hwnd_t enter(unsigned slot, ui_hwnd_t hwnd)
{
    // A failed attempt to create a window again leaves the earlier handle in the slot, while the
    // caller still gets 0.
    if (hwnd != 0) {
        registry()[slot] = hwnd;
    }
    return hwnd;
}

// A child window of the registry in its slot; a failure is reported.
ui_hwnd_t child_wm(unsigned slot, const pui_rect_t& r, ui_hwnd_t parent, int flags, WM_CALLBACK* cb, int extra_bytes,
                   const char* failure)
{
    const ui_hwnd_t h = ui_if_creat_child_wm(r.x, r.y, r.xsize, r.ysize, parent, flags | WM_CF_MEMDEV, cb, extra_bytes);
    if (h == 0) {
        err_lib_print_error(failure);
    }
    return enter(slot, h);
}

}  // namespace

ui_hwnd_t pui_if_creat_func_wm(unsigned wn_id, pui_rect_t rect, int flags, WM_CALLBACK* cb)
{
    // Tested before creation, so a refused id cannot leave behind a window that no slot refers to.
    if (wn_id > PUI_FUNC_WM_MAX_ID) {
        UI_IF_ERROR("[ERROR][PUI]wn_id = %u; max_id = %u;\n", wn_id, PUI_POST_INIT_HOOK_ID);
        return 0;
    }
    const ui_hwnd_t h = ui_if_gui_creat_wm(rect.x, rect.y, rect.xsize, rect.ysize, flags | WM_CF_MEMDEV, cb);
    if (h == 0) {
        UI_IF_ERROR("[ERROR][PUI]hwnd = %d; max_id = %u;\n", h, PUI_POST_INIT_HOOK_ID);
    }
    return enter(wn_id, h);
}

ui_hwnd_t pui_if_creat_func_window_child_wm(unsigned wn_id, pui_rect_t rect, ui_hwnd_t parent, int flags,
                                            WM_CALLBACK* cb, int extra_bytes)
{
    if (wn_id > PUI_FUNC_WM_MAX_ID) {
        return 0;
    }
    return child_wm(wn_id, rect, parent, flags, cb, extra_bytes, "[PUI]pui_if_creat_func_window_child_wm():fail!");
}

ui_hwnd_t pui_if_creat_child_wm(unsigned child_id, pui_rect_t rect, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                                int extra_bytes)
{
    if (child_id > PUI_CHILD_WM_MAX_ID) {
        return 0;
    }
    // Child 145 goes to slot 44 + 145 = 189, so a child and a function window may have the same id
    // without sharing a slot.
    return child_wm(kChildBase + child_id, rect, parent, flags, cb, extra_bytes, "[PUI]ui_if_creat_child_wm() fail!");
}

ui_hwnd_t pui_get_func_wm_hwnd(unsigned wn_id) { return wn_id <= PUI_FUNC_WM_MAX_ID ? registry()[wn_id] : 0; }

ui_hwnd_t pui_get_child_wm_hwnd(unsigned child_id)
{
    return child_id <= PUI_CHILD_WM_MAX_ID ? registry()[kChildBase + child_id] : 0;
}

int pui_get_child_wm_id(ui_hwnd_t hwnd, unsigned* child_id)
{
    if (hwnd == 0 || child_id == nullptr) {
        return 0;
    }
    // Only the child slots are searched, so a handle entered only as a function window gives 0.
    // The output is written on a match and otherwise left as it was.
    for (unsigned id = 0; id <= PUI_CHILD_WM_MAX_ID; ++id) {
        if (registry()[kChildBase + id] == hwnd) {
            *child_id = id;
            return 1;
        }
    }
    return 0;
}

int pui_get_child_wm_id_from_msg(const WM_MESSAGE* msg, unsigned* child_id)
{
    ui_hwnd_t target = 0;
    return pui_get_msg_hwin(msg, &target) ? pui_get_child_wm_id(target, child_id) : 0;
}

int pui_get_msg_hwin(const WM_MESSAGE* msg, ui_hwnd_t* hwnd)
{
    if (msg == nullptr || hwnd == nullptr) {
        return 0;
    }
    *hwnd = msg->hWin;
    return 1;
}

int pui_get_msg_hwin_src(const WM_MESSAGE* msg, ui_hwnd_t* hwnd)
{
    if (msg == nullptr || hwnd == nullptr) {
        return 0;
    }
    *hwnd = msg->hWinSrc;
    return 1;
}

int pui_copy_u32(const uint32_t* source, uint32_t* target)
{
    if (source == nullptr || target == nullptr) {
        return 0;
    }
    *target = *source;
    return 1;
}

int pui_set_func_wm_hwnd(unsigned slot, ui_hwnd_t hwnd)
{
    // The limit here is 43, one more than the creation calls and pui_get_func_wm_hwnd accept, so a
    // handle put in slot 43 is not returned by that lookup.
    if (slot > PUI_POST_INIT_HOOK_ID || hwnd == 0) {
        return 0;
    }
    registry()[slot] = hwnd;
    return 1;
}

int pui_check_ptr_valid(const void* p) { return p != nullptr ? 1 : 0; }

namespace {

// A handle operation: the window layer's call for a window, quietly
// nothing for handle 0.
int on_window(ui_hwnd_t hwnd, void (*op)(ui_hwnd_t))
{
    if (hwnd == 0) {
        return 0;
    }
    op(hwnd);
    return 1;
}

}  // namespace

int pui_display_wm(ui_hwnd_t hwnd) { return on_window(hwnd, ui_if_display_wm); }
int pui_show_wm(ui_hwnd_t hwnd) { return on_window(hwnd, ui_if_show_wm); }
int pui_hide_wm(ui_hwnd_t hwnd) { return on_window(hwnd, ui_if_hide_wm); }
int pui_bring_wm_to_top(ui_hwnd_t hwnd) { return on_window(hwnd, ui_if_bring_under_wm_to_top); }

int pui_move_wm_to_x(ui_hwnd_t hwnd, int x)
{
    if (hwnd == 0) {
        return 0;
    }
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, hwnd);
    // The window layer moves by a distance, so the wanted position is turned into one: with the
    // left edge at 100 and x = 30 the window moves by -70. The 0 keeps its height on the screen.
    ui_if_move_wm(hwnd, x - r.x0, 0);
    return 1;
}

void pui_set_focus_wm(ui_hwnd_t hwnd)
{
    if (hwnd != 0) {
        ui_if_set_focus_wm(hwnd);
    }
}

ui_hwnd_t pui_get_focus_wm() { return ui_if_get_focus_wm(); }

int pui_wm_exec() { return ui_if_wm_exec(); }

void pui_set_child_wm_text(unsigned child_id, int slot, const char* text)
{
    if (child_id > PUI_CHILD_WM_MAX_ID) {
        console_line("%s(wn_id=%u, u32 num=%d, char* s=%s)\n", __func__, child_id, slot, text ? text : "(null)");
        return;
    }
    // A valid id without a window is passed over silently, unlike an id out of range.
    if (ui_hwnd_t child = pui_get_child_wm_hwnd(child_id)) {
        ui_if_text_set_info(child, slot, text);
    }
}

int pui_set_child_wm_str(unsigned child_id, const char* text)
{
    if (text == nullptr) {
        err_lib_invalid_parameter("pstr == NULL");
        return 0;
    }
    pui_set_child_wm_text(child_id, 0, text);
    // The 1 says only that the text was not null; the setter reports nothing back about the
    // child's window.
    return 1;
}

int pui_set_child_wm_text_color(unsigned child_id, GUI_COLOR color)
{
    const ui_hwnd_t child = pui_get_child_wm_hwnd(child_id);
    if (child == 0) {
        return 0;
    }
    ui_if_text_set_color(child, 0, color);
    return 1;
}

void pui_paint_wm_bk(ui_hwnd_t hwnd, GUI_COLOR color)
{
    // The corners are inclusive, so a window 480 wide is filled from column 0 to 479.
    ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(hwnd) - 1, ui_if_get_wm_high(hwnd) - 1, color);
}

void pui_clear_wm_bk(ui_hwnd_t hwnd) { pui_paint_wm_bk(hwnd, 0); }

int pui_default_paint_cb(WM_MESSAGE* msg, GUI_COLOR color)
{
    if (msg == nullptr) {
        return 0;
    }
    if (msg->MsgId == WM_PAINT) {
        pui_paint_wm_bk(msg->hWin, color);
        return 1;
    }
    WM_DefaultProc(msg);
    return 0;
}

void pui_if_send_key_msg_to_wm(ui_if_key_info_t key)
{
    const ui_hwnd_t focus = ui_if_get_focus_wm();
    uint16_t menu_id = 0;
    const ui_hwnd_t menu = ui_lib_if_get_curr_menu_id(&menu_id) ? pui_get_menu_hwnd_by_id(menu_id) : 0;
    // Without this early return a focused menu would get the same key twice, once from each branch
    // below. Two zero handles do not count as a match, so that both missing windows are reported.
    if (focus == menu && focus != 0) {
        ui_if_send_key_msg_to_focus_wm(menu, key);
        return;
    }
    if (focus != 0) {
        ui_if_send_key_msg_to_focus_wm(focus, key);
    } else {
        UI_IF_ERROR("the focus_wm is 0;\n");
    }
    // The menu handle was read before the first send, so a menu switch made while the focused
    // window handles the key does not redirect this second send.
    if (menu != 0) {
        ui_if_send_key_msg_to_focus_wm(menu, key);
    } else {
        UI_IF_ERROR("the menu_hwnd is 0;\n");
    }
}

int pui_post_init_hook(int id)
{
    static bool synchronised = false;
    // With any other id the flag stays untouched and only the board test check below runs, so
    // early calls do not use up the one synchronisation.
    if (id == static_cast<int>(PUI_POST_INIT_HOOK_ID) && !synchronised) {
        ui_lib_sync_ui_from_cfg();
        ui_lib_update_input_windows();
        synchronised = true;
    }
    board_test_ui_init_check();
    return 1;
}

void pui_print_info(const char* text)
{
    console_line("%s module [INFO]%s\n", err_lib_current_module_name(), text ? text : "(null)");
}

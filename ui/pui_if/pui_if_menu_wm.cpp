#include "ui/pui_if/pui_if_menu_wm.h"

#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_menu_wm.h"

namespace {

ui_hwnd_t (&menu_table())[PUI_MENU_ID_COUNT]
{
    static ui_hwnd_t table[PUI_MENU_ID_COUNT] = {};
    return table;
}

std::vector<pui_menu_key_seen_t>& keys_seen()
{
    static std::vector<pui_menu_key_seen_t> seen;
    return seen;
}

// Every menu window's procedure: a black bar behind the buttons, keys to
// the menu's key routing, and the focus taken when it is given.
void menu_wm_cb(WM_MESSAGE* msg)
{
    switch (msg->MsgId) {
    case WM_PAINT:
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(msg->hWin), ui_if_get_wm_high(msg->hWin), 0);
        return;
    case WM_KEY: {
        const auto* info = static_cast<const WM_KEY_INFO*>(msg->Data.p);
        if (info != nullptr) {
            pui_menu_deal_key(msg->hWin, info->Key, info->PressedCnt);
        }
        return;
    }
    case WM_TOUCH:
    case WM_SET_FOCUS:
        // A touch carries a pointer here, so a touch on the bar does nothing.
        if (msg->Data.v == 1) {
            pui_set_focus_wm(msg->hWin);
        }
        return;
    default:
        WM_DefaultProc(msg);
    }
}

}  // namespace

void pui_init_menu_layout()
{
    ui_if_menu_layout_t l;
    l.menu_rect = ui_if_wm_rect_t{0, 232, 480, 40};
    l.menu_flags = WM_CF_SHOW | WM_CF_MEMDEV;
    for (int i = 0; i < 6; ++i) {
        l.button_rects[i] = ui_if_wm_rect_t{pui_get_menu_button_x0() + pui_get_menu_button_pitch() * i,
                                            pui_get_menu_button_y0(), pui_get_menu_button_width() + (i == 5 ? 2 : 0),
                                            pui_get_menu_button_height()};
    }
    l.button_flags = WM_CF_SHOW | WM_CF_MEMDEV;
    ui_if_set_menu_layout(l);
}

void pui_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word)
{
    if (menu_id >= PUI_MENU_ID_COUNT) {
        UI_IF_ERROR("[ERROR][PUI]menu_id=%u;fail!", menu_id);
        return;
    }
    const ui_hwnd_t h = ui_if_creat_menu(title, menu_wm_cb, key_word, pitch_on_button, 0);
    if (h == 0) {
        UI_IF_ERROR("[ERROR][PUI]hwnd=%d;fail!", h);
        return;
    }
    ui_if_get_menu_data(h)->menu_id = static_cast<int>(menu_id);
    menu_table()[menu_id] = h;
    if (menu_id == 0) {
        pui_set_focus_wm(h);
    }
}

ui_hwnd_t pui_get_menu_hwnd_by_id(unsigned menu_id)
{
    return menu_id < PUI_MENU_ID_COUNT ? menu_table()[menu_id] : 0;
}

// Stand-in: the key routing by key type until the key dispatch is built.
void pui_menu_deal_key(ui_hwnd_t menu, int key, int pressed_cnt)
{
    if (menu != 0) {
        keys_seen().push_back({menu, key, pressed_cnt});
    }
}

const std::vector<pui_menu_key_seen_t>& pui_menu_keys_seen() { return keys_seen(); }

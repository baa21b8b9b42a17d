// Stand-in: the key dispatch's handlers (ui_lib_key_dispatch.h).
#include "ui/ui_lib/ui_lib_key_dispatch.h"

#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_menu_wm.h"

namespace {

std::vector<ui_lib_parse_seen_t>& seen()
{
    static std::vector<ui_lib_parse_seen_t> calls;
    return calls;
}

int note(const char* handler, int key, int pressed_cnt, ui_hwnd_t menu = 0)
{
    seen().push_back({handler, key, pressed_cnt, menu});
    return 0;
}

}  // namespace

int ui_lib_parse_function_key(int key, int pressed_cnt) { return note("function", key, pressed_cnt); }

int ui_lib_parse_child_key(int key, int pressed_cnt, ui_hwnd_t menu)
{
    note("child", key, pressed_cnt, menu);
    uint16_t button_id = 0;
    if (pui_key_to_button_id(key & 0xFF, &button_id)) {
        const ui_hwnd_t button = ui_if_get_button_hwnd(menu)[button_id];
        if (button != 0) {
            pui_deal_button_press(button, key, pressed_cnt);
        }
    }
    return 0;
}

int ui_lib_parse_numeric_key(int key, int pressed_cnt) { return note("numeric", key, pressed_cnt); }
int ui_lib_parse_arrow_key(int key, int pressed_cnt) { return note("arrow", key, pressed_cnt); }
int ui_lib_parse_knob_key(int key, int pressed_cnt) { return note("knob", key, pressed_cnt); }

void ui_lib_waveforms_key_cb() { pui_if_set_curr_menu(0); }

const std::vector<ui_lib_parse_seen_t>& ui_lib_parse_seen() { return seen(); }

// The key dispatch (ui_lib_key_dispatch.h).
#include "ui/ui_lib/ui_lib_key_dispatch.h"

#include <cstdio>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "ui/menus/channel/channel_menus.h"
#include "ui/menus/coupling/coupling_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"

namespace {

std::vector<ui_lib_parse_seen_t>& seen()
{
    // Read by the UI task until the process ends: never destroyed.
    static std::vector<ui_lib_parse_seen_t>& calls = *new std::vector<ui_lib_parse_seen_t>;
    return calls;
}

// The two output keys, whose long press toggles their channel's load.
constexpr int kChannel1OutputKey = 41;
constexpr int kChannel2OutputKey = 42;

// Keeps the newest notes only: the running instrument notes every key.
constexpr size_t kNotesKept = 1000;

int note(const char* handler, int key, int pressed_cnt, ui_hwnd_t menu = 0)
{
    std::vector<ui_lib_parse_seen_t>& calls = seen();
    if (calls.size() >= 2 * kNotesKept) {
        calls.erase(calls.begin(), calls.end() - kNotesKept);
    }
    calls.push_back({handler, key, pressed_cnt, menu});
    return 0;
}

}  // namespace

int ui_lib_check_key_type(int key_id)
{
    if (key_id >= 1 && key_id <= 6) {
        return 2;
    }
    if (key_id >= 7 && key_id <= 18) {
        return 3;
    }
    if (key_id >= 19 && key_id <= 21) {
        return 5;
    }
    if (key_id == 22 || key_id == 23 || key_id == 39 || key_id == 40) {
        return 4;
    }
    if (key_id >= 0 && key_id <= 45) {
        return 1;
    }
    std::printf("[ERROR][UI]%s(key_id=%d)fail!\n", "ui_lib_check_key_type", key_id);
    return 0;
}

void ui_lib_deal_key_msg(int kind, int value)
{
    if (kind == 14) {
        const int type = ui_lib_check_key_type(value);
        const int code = static_cast<int>((static_cast<unsigned>(value) & 0xFFu) | static_cast<unsigned>(type) << 24);
        pui_if_send_key_msg_to_wm(ui_if_key_info_t{code, 0});
    } else if (kind == 15) {
        ui_if_select_wm(static_cast<ui_hwnd_t>(value));
        ui_if_set_focus_wm(static_cast<ui_hwnd_t>(value));
    } else if (kind == 1024) {
        uint16_t menu_id = 0;
        ui_lib_if_get_curr_menu_id(&menu_id);
        const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(menu_id);
        ui_if_select_wm(menu);
        ui_if_set_focus_wm(menu);
    }
}

void ui_lib_deal_long_key_msg(int kind, int value)
{
    if (kind != 14 || (value != kChannel1OutputKey && value != kChannel2OutputKey)) {
        return;
    }
    const int ch = value == kChannel1OutputKey ? 0 : 1;
    const int current = cfg_if_get_current_ch();
    if (track_ui_check_track_is_on() == 1) {
        // Tracking: only the current channel that the other one follows.
        if (ch == current && ch == cfg_if_get_coupling_basic_ch()) {
            load_ui_toggle_ch_load(ch, 0);
        }
        return;
    }
    if (ch == current) {
        load_ui_toggle_ch_load(ch, 0);
    } else {
        cfg_if_set_current_ch(ch);
        load_ui_toggle_ch_load(ch, 1);
    }
}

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

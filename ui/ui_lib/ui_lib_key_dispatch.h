// The key dispatch of the UI task: a key message's kind and value reach
// the windows as a UI key code (the key's type in the top byte). Stand-in
// still: the handlers that the menu window's key routing calls by key type
// only note what they were given, which tests read; the soft-key handler
// also hands the press to the menu's button of that key, as the dispatch
// does.
#pragma once

#include <vector>

#include "ui/ui_if/ui_if_wm.h"

// The type of a UI key id: 2 soft key (1 to 6), 3 numeric (7 to 18), 5 knob
// (19 to 21), 4 arrow (22, 23, 39, 40), 1 function key (0, 24 to 38, 41 to
// 45); 0 and an error line for any other id.
int ui_lib_check_key_type(int key_id);
// Kind 14: the key code (id | type << 24) to the focused window and the
// current menu's window; kind 15: the window given becomes the current
// and focused one; kind 1024: the current menu's window does.
void ui_lib_deal_key_msg(int kind, int value);
// A long press (kind 14) of an output key (41 channel 1, 42 channel 2)
// toggles that channel's load: with tracking on only when the channel is
// the current one and the one the other follows; with tracking off the
// channel becomes the current one first when it is not. Any other long
// press does nothing.
void ui_lib_deal_long_key_msg(int kind, int value);

// Each returns 0 (consumed or refused).
int ui_lib_parse_function_key(int key, int pressed_cnt);
int ui_lib_parse_child_key(int key, int pressed_cnt, ui_hwnd_t menu);
int ui_lib_parse_numeric_key(int key, int pressed_cnt);
int ui_lib_parse_arrow_key(int key, int pressed_cnt);
int ui_lib_parse_knob_key(int key, int pressed_cnt);

// The action of the Waveforms key: menu 0 becomes the current menu.
void ui_lib_waveforms_key_cb();

// For tests: the handlers' calls, oldest first.
struct ui_lib_parse_seen_t {
    const char* handler;  // "function", "child", "numeric", "arrow", "knob"
    int key, pressed_cnt;
    ui_hwnd_t menu;  // the soft-key handler's menu window, else 0
};
const std::vector<ui_lib_parse_seen_t>& ui_lib_parse_seen();

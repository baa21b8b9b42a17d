// Stand-in: the key dispatch of the UI task until it is built. The
// handlers that the menu window's key routing calls by key type only note
// what they were given, which tests read; the soft-key handler also hands
// the press to the menu's button of that key, as the dispatch does.
#pragma once

#include <vector>

#include "ui/ui_if/ui_if_wm.h"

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

// The key dispatch of the UI task: a key message's kind and value reach
// the windows as a UI key code (the key's type in the top byte), and the
// menu window's key routing calls the handler of the key's type, which
// offers the key to the special screens' hooks before it acts. Each
// handler also notes what it was given, which tests read.
#pragma once

#include <stdint.h>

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

// The checks a key id passes before its handler acts, in order; the first
// that takes or refuses the key stops it (0); 1 lets it on. Soft keys: the
// key test, the LED test, the board test's exit, the message dialog, the
// touch adjustment. Numeric keys: the on-screen keyboard, the service
// entry, the LAN and GPIB address editors, the store/recall menus, the
// screen, key and LED tests, the board test's exit, the touch adjustment,
// the message dialog, then whether the focused value may be edited. Arrow
// keys: the message dialog, the on-screen keyboard, the LAN and GPIB
// editors, the touch adjustment, the key test, the focused value.
int ui_lib_soft_key_pre_handlers(int key_id);
int ui_lib_num_key_pre_handlers(int key_id);
int ui_lib_arrow_key_pre_handlers(int key_id);

// Called by key type with the key code; each returns 0 when the key was
// taken or refused. A function key goes to its action. A soft key goes to
// its button of the menu window and then refreshes the key LEDs, the panel
// and the input windows while the panel may follow the configuration
// (else a warning line). A numeric key opens the focused parameter's unit
// menu and goes into the number entry (an answer of the unit menu other
// than 1 is returned). An arrow moves the built-in list's selection and
// the cursor. The knob acts only with no number entry and where the menu
// or the focused value takes it: a turn goes to the menu's on_knob_turn,
// else steps the focused value and sends it to the configuration (nothing
// is sent without a stepped value); a press goes to the menu's
// on_knob_press, else to the help topic list.
int ui_lib_parse_function_key(int key, int pressed_cnt);
int ui_lib_parse_child_key(int key, int pressed_cnt, ui_hwnd_t menu);
int ui_lib_parse_numeric_key(int key, int pressed_cnt);
int ui_lib_parse_arrow_key(int key, int pressed_cnt);
int ui_lib_parse_knob_key(int key, int pressed_cnt);
// The knob turn's step of the focused parameter, key 19 up or 20 down: the
// cursor's decade kept, the step, the value set on the current channel and
// read back into the record. 1 with the value sent (base units); 0 without
// a stepped value (nothing sent).
int ui_lib_step_focus_para(int key, double* value);

// The action of the Waveforms key: menu 0 becomes the current menu.
void ui_lib_waveforms_key_cb();

// The menu bound to each UI key id 0 to 45 (0 at the start): a key id of 46
// or more or an invalid menu id is refused (0) with the invalid-parameter
// report and a UI error line; reading wants a key id below 46 and an
// output.
int ui_lib_register_key_menu(uint16_t key_id, uint16_t menu_id);
int ui_lib_get_key_menu(uint16_t key_id, uint16_t* menu_id);

// Sets the key LEDs for the current menu.
void ui_lib_if_update_key_leds();

// For tests: the handlers' calls, oldest first.
struct ui_lib_parse_seen_t {
    const char* handler;  // "function", "child", "numeric", "arrow", "knob"
    int key, pressed_cnt;
    ui_hwnd_t menu;  // the soft-key handler's menu window, else 0
};
const std::vector<ui_lib_parse_seen_t>& ui_lib_parse_seen();

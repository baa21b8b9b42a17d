// The UI task's key, long-key and touch messages: their classes with the
// id holders the UI fills at start-up, the senders that run in the sending
// task (key task, touch task, SCPI task) and the registration the UI's
// start-up runs. Each handler first writes what it got through the panel
// seam (panel_io_t::ui_message_sent: "key <id>", "long <id>", "touch <x>
// <y>"), so tests of the whole process read what reached the UI.
#pragma once

#include "core/message.h"

// The key message {kind, value}: kind 14 a UI key id, 15 a window to
// select and focus, 1024 the current menu's window.
struct ui_key_payload_t {
    int kind;
    int value;
};
enum {
    UI_KEY_KIND_KEY = 14,
    UI_KEY_KIND_SELECT_WM = 15,
    UI_KEY_KIND_SELECT_DESKTOP = 1024,
};

// The key message {14, id} and the long-key message {14, id}, sent
// synchronously: the send's result once the UI has handled it.
int ui_key_message_send(int ui_key_id);
int ui_long_key_message_send(int ui_key_id);
// The window selections, posted.
int ui_send_select_wm_msg(int hwnd);
int ui_send_select_desktop_msg();
// The touch message: raw x in bits 0 to 15, raw y in bits 16 to 31, posted.
void ui_touch_message_post(int x, int y);
int ui_touch_message_send(int x, int y);

// Registers the three classes with the UI's receiver in this order: key,
// long key, touch.
void ui_lib_register_input_messages(message_receive_t& receiver);

// Stand-in: the senders of the UI task's key, long-key and touch messages
// until the UI task is built. Each records the message it would send
// through the panel seam (panel_io_t::ui_message_sent: "key <id>", "long
// <id>", "touch <x> <y>"), so tests of the whole process read what would
// reach the UI, and answers as a send to a receiver that has not
// registered the message does (-14); main.cpp installs the touch sender in
// the hook table (platform/ui_hooks.h).
#pragma once

// The key message {14, id} and the long-key message {14, id}.
int ui_key_message_send(int ui_key_id);
int ui_long_key_message_send(int ui_key_id);
// The touch message: raw x in bits 0 to 15, raw y in bits 16 to 31.
void ui_touch_message_post(int x, int y);

// The UI task's receiver and its start-up list: the callbacks run once by
// the task as it starts (each registers its messages with the receiver),
// the source modules the receiver accepts, the message that hands a key to
// the focused window, the screenshot description for the device services,
// the counted copy of a text, and two key-sequence matchers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/message.h"

// The UI task's receiver (own module 9 once the task has started).
message_receive_t& ui_if_task_receiver();

// A start-up callback: run by the task with its receiver, in the order the
// callbacks were added.
using ui_if_task_init_cb_t = void (*)(message_receive_t& receiver);
void ui_if_task_add_init_cb(ui_if_task_init_cb_t cb);
// Runs every callback added so far, in order, with the receiver (the task,
// once, after it has appended the key-to-focus registration).
void ui_if_task_run_init_cbs();
// Accepts messages from the module; safe while other tasks send to the UI.
void ui_if_task_add_source_module(int module_id);
// The start-up callback that registers the key-to-focus message.
void ui_key_to_focus_msg_register(message_receive_t& receiver);

// Hands a key press (state 1) or release to the focused window through
// the UI task and waits until the UI has handled it: 0 then. The send is
// tried a few times while the UI refuses it; -1 when it never took it.
int ui_virtual_key_to_focus(int key, int state);

// Builds the screenshot description (screen size, 24 bits a pixel in 4
// bytes, the frame buffer's and the back buffer's addresses, the picture's
// size in bits) from the frame buffer in force and hands it to the device
// services.
void ui_screen_bmp_config();

// A copy of the text, NUL included, from the counted allocator; the caller
// frees it. Null for a null text or no memory.
char* ui_if_strdup(const char* text);

// Key-sequence matchers: two patterns of 6 bytes and a history of 7, the
// newest byte first. push shifts the history one place and stores the byte
// at its start; match compares each pattern with the first 6 history bytes
// (a 0 in the history matches anything) and on the first that matches
// clears those bytes and answers its index, else 2.
void ui_key_sequence_set(int slot, const uint8_t pattern[6]);
void ui_key_sequence_push(uint8_t byte);
int ui_key_sequence_match();

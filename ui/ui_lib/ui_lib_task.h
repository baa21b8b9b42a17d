// The UI task: its init and run functions, the UI's start-up callback and
// the UI's initialisation. The task is the one that draws, and the one
// that touches windows, menus and the UI data; other tasks reach it by its
// messages.
#pragma once

#include "core/message.h"

// The init function of the UI module: adds the UI's start-up callback to
// the task's start-up list. Returns 1.
int ui_task_init(int module_id);
// The run function of the UI module: starts the kit, accepts its sources,
// runs the start-up list, brings up the UI and the frame buffer, then
// paints and handles one message at a time for ever.
void* ui_if_task_main(void* arg);

// The UI's start-up callback: the sources it accepts, its message classes,
// the hooks it gives the other libraries and the menus' registration.
void ui_lib_ui_init_cb(message_receive_t& receiver);
// The UI's initialisation: the panel bitmaps, the stored language, the
// menu windows, the screens and the texts of every text window.
void ui_if_task_ui_init();

// For tests: whether "button.bmp" and "title.bmp" were read at start-up.
bool ui_panel_bitmap_loaded(int which);

// The start-up registration of the soft-key menus and the screens: the
// languages, the bar's layout, the menus' text loader, the builder of every
// menu under its id and the initialiser of every screen under its window
// id, and the function-key hook; also the message dialog's menu and the
// one-second refresh timer of the LAN settings page. Nothing is created
// here: the menus and the screens are built later in the UI task's start.
#pragma once

#include "core/timer_main.h"

// The registration step, once, in the UI task before its loop.
void pui_if_init();
// Every menu's builder under its id (ids 0 to 97 but 65).
void ui_lib_register_menus();
// Every screen's initialiser under its window id, the post-initialisation
// hook (43) last.
void pui_if_register_widgets();
// After each menu is built: its texts of every language from the menu and
// help files; after menu 0's first build also the run mode's UI (every menu
// exists by then).
void pui_menu_text_loader(int menu_id);
// The menu shown while a message dialog is up: six keys that do nothing,
// and knob turns taken while it is current.
void message_dialog_menu(unsigned menu_id);

// The LAN page's refresh timer: registered with the Timer task, armed for
// the given seconds (0 leaves it unarmed); on expiry it posts the refresh
// message to the UI task, only once that message has its id.
void ui_lib_eth_update_timer_register();
void ui_lib_eth_update_timer_start(int seconds);
int ui_lib_eth_update_timer_cb(timer_entry_t* entry);

// Stand-in: the store/recall menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

#include <string>

#include "core/message.h"

void store_recall_menu(unsigned menu_id);
void store_recall_delete_state_menu(unsigned menu_id);
void store_recall_copy_menu(unsigned menu_id);

// The file browser's USB stick: whether one is present, the drive rows, the
// reset to the local store. Each noted (ui/ui_lib/ui_lib_stand_in.h).
void file_browser_set_usb_present(int present);
void file_browser_update_drives();
void file_browser_init();
// The browser's current folder: the local store's root, until the browser
// is built; 1, 0 for a null output. Its file type (0 Data, 1 State), its
// mode and a fresh listing from the entry: each noted.
int file_browser_get_curr_real_dir(std::string* path);
void file_browser_set_file_type(int type);
void file_browser_set_mode(int mode);
void file_browser_list(const char* entry);
// Where an arbitrary wave chosen in the browser goes: 0 the carrier (always,
// until the browser is built), 1 the modulating wave. 1; 0 for a null out.
int file_browser_get_arb_target(int* target);
// The progress-load decision for the configuration channel and a file
// path ("" when the channel is switched into Sampex mode), and the flag
// itself. Both noted: "store_recall_check_progress_load <ch> <path>",
// "store_recall_set_progress_load <flag>".
void store_recall_check_progress_load(int ch, const char* path);
void store_recall_set_progress_load(int flag);
// Register the conversion's and the wave download's progress-bar messages
// with the UI's receiver, in this order; each noted when handled.
void outfile2bin_ui_progress_bar_register(message_receive_t& receiver);
void bin2fpga_ui_progress_bar_register(message_receive_t& receiver);
// The configuration's progress callbacks of the two: each posts its fraction
// and value to the UI, whose handler notes "outfile2bin_progress 50 1"
// (percent, value). The conversion's answers the post's result.
int outfile2bin_ui_progress_bar_send(float fraction, int value);
void bin2fpga_ui_progress_bar_send(float fraction, int state);

// Sets where an arbitrary wave chosen in the browser goes (0 the carrier,
// 1 the modulating wave); noted.
void file_browser_set_arb_target(int target);

// The message dialog and progress bar screens: plain windows that paint
// nothing, with the dialog's sixteen translated lines (two per message
// group, each starting on its group's empty entry) and the progress bar's
// translated title; the dialog's show, hide and close operations.
#pragma once

#include <string>
#include <vector>

int pui_if_widget_progress_bar_initialize(int id);
int pui_if_widget_message_dialog_initialize(int id);

// The dialog of a message group, by the child of its first line (129, 131,
// ... 143): sounds the second beeper tone; hides a dialog already up (menu
// 95 current), else remembers the current menu; shows screen 22 on top with
// the group's two lines on text types text1 and text2; menu 95 becomes
// current.
void pui_show_group_message_dialog(unsigned line1_child, int text1, int text2);
void pui_show_bswv_message_dialog(int text1, int text2);
void pui_show_burst_message_dialog(int text1, int text2);
void pui_show_sweep_message_dialog(int text1, int text2);
void pui_show_mod_message_dialog(int text1, int text2);
void pui_show_utility_message_dialog(int text1, int text2);
void pui_show_store_recall_message_dialog(int text1, int text2);
void pui_show_frq_counter_message_dialog(int text1, int text2);
void pui_show_other_message_dialog(int text1, int text2);

// The store/recall group's lines on screen 22 on top with the beep; the
// current menu stays.
void pui_show_store_recall_prompt(int text1, int text2);

// The texts the dialog's two lines show, line 1 first; none while it is
// hidden. Safe to call from any task.
std::vector<std::string> pui_message_dialog_lines();

// Hides screen 22 and its lines.
void pui_hide_message_dialog();
// Hides the dialog, wakes the screen saver and makes the remembered menu
// current again.
void pui_close_message_dialog();

// The progress bar (screen 21): its stored percent (above 100 kept as 100);
// shown on top with its title child 128 on a text type; shown and raised;
// hidden; invalidated and painted at once; its title set to a text (a null
// text is ignored).
void pui_set_progress_bar_value(unsigned percent);
unsigned pui_get_progress_bar_value();
void pui_show_progress_bar(int title_type);
void pui_show_progress_bar_window();
void pui_hide_progress_bar();
void pui_paint_progress_bar();
void pui_set_progress_bar_title(const char* text);

// What the progress bar shows; safe to call from any task.
struct pui_progress_bar_view_t {
    bool shown;
    unsigned percent;
    std::string title;
};
pui_progress_bar_view_t pui_progress_bar_view();

// The message boxes: the eight message groups of the message dialog (a
// value message appends the parameter's value, re-read from the
// configuration, to its lines), the store/recall prompt, the auto-close
// timer with the message-box flag, the screen-saver wake and the dispatcher
// of the configuration's notices.
#pragma once

struct cfg_info_record_t;

// A dialog line holds at most this many characters, value included.
constexpr int UI_LIB_DIALOG_LINE_MAX = 41;

// 1 while a message box is up; the auto-close message clears it.
int ui_lib_get_message_box_flag();
void ui_lib_set_message_box_flag(int flag);

// Restarts the screen-saver time (and wakes the screen) unless a message
// box is up.
void ui_lib_wake_screen_saver();
// 1 while the screen saver has blanked the screen.
int ui_lib_get_screen_saver_flag();

// The plain messages, by their two text types: the dialog shown with the
// flag set and the auto-close timer started with 3 seconds.
void ui_lib_show_utility_message(int text1, int text2);
void ui_lib_show_store_recall_message(int text1, int text2);
void ui_lib_show_other_message(int text1, int text2);
// The value messages of the parameter groups (basic wave, modulation,
// sweep, burst, frequency counter): the parameter whose value is appended
// to line 1 and to a non-empty line 2, the lines' text types. A line that
// would not hold its text and the value shows the value alone on line 2.
void ui_lib_show_basic_wave_value_message(int para_id, int text1, int text2);
void ui_lib_show_mod_value_message(int para_id, int text1, int text2);
void ui_lib_show_sweep_value_message(int para_id, int text1, int text2);
void ui_lib_show_burst_value_message(int para_id, int text1, int text2);
void ui_lib_show_frq_counter_value_message(int para_id, int text1, int text2);
// The store/recall group's lines as a question: the dialog on top with its
// beep, no flag, no timer, the current menu kept.
void ui_lib_show_store_recall_prompt(int text1, int text2);
// A notice of the configuration (kinds 0 to 10); other kinds show nothing.
void ui_lib_deal_cfg_dialog_msg(const cfg_info_record_t& record);

// Registers the dialog's auto-close timer with the Timer task, whose
// callback posts the auto-close message (4 bytes of 0) to the UI, and the
// progress bar's (ui_lib_message.h).
void ui_lib_message_dialog_timer_register();

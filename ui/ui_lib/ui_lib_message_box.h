// Stand-in: the message boxes until they are built. No box is shown: the
// messages asked for are noted (ui_lib_stand_in.h) and leave the flag as it
// is, and the configuration's dialog requests are noted too. The flag, the
// screen-saver wake and the dialog's auto-close timer do what they say.
#pragma once

struct cfg_info_record_t;

// 1 while a message box is up; the auto-close message clears it.
int ui_lib_get_message_box_flag();
void ui_lib_set_message_box_flag(int flag);

// Restarts the screen-saver time (and wakes the screen) unless a message
// box is up.
void ui_lib_wake_screen_saver();
// 1 while the screen saver has blanked the screen.
int ui_lib_get_screen_saver_flag();

// The utility and store/recall messages, by their two text types.
void ui_lib_show_utility_message(int text1, int text2);
void ui_lib_show_store_recall_message(int text1, int text2);
// The value messages of the parameter groups (basic wave, modulation,
// sweep, burst, frequency counter): the parameter whose value the box
// appends, the first line's and the second line's text types. Noted as
// "show_<group>_value_message <para> <text1> <text2>".
void ui_lib_show_basic_wave_value_message(int para_id, int text1, int text2);
void ui_lib_show_mod_value_message(int para_id, int text1, int text2);
void ui_lib_show_sweep_value_message(int para_id, int text1, int text2);
void ui_lib_show_burst_value_message(int para_id, int text1, int text2);
void ui_lib_show_frq_counter_value_message(int para_id, int text1, int text2);
// A dialog request of the configuration.
void ui_lib_deal_cfg_dialog_msg(const cfg_info_record_t& record);

// Registers the dialog's auto-close timer with the Timer task; its callback
// posts the auto-close message (4 bytes of 0) to the UI.
void ui_lib_message_dialog_timer_register();

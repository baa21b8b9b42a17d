// Stand-in: the message boxes and panel texts (ui_lib_message.h).
#include "ui/ui_lib/ui_lib_message.h"

#include <atomic>
#include <string>

#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

std::atomic<int> g_progress_checks{0};
std::atomic<int> g_panel_rewrites{0};

}  // namespace

void ui_lib_check_progress_bar_done() { ++g_progress_checks; }
void ui_lib_update_para_panel() { ++g_panel_rewrites; }

void ui_lib_show_progress_bar(int title_type) { ui_lib_stand_in_note("show_progress_bar " + std::to_string(title_type)); }

void ui_lib_set_progress_bar_percent(unsigned percent)
{
    ui_lib_stand_in_note("progress_bar_percent " + std::to_string(percent > 100 ? 100u : percent));
}

void ui_lib_set_progress_bar_title(const char* text)
{
    ui_lib_stand_in_note(std::string("progress_bar_title ") + (text != nullptr ? text : "(null)"));
}

void ui_lib_redraw_wave_windows() { ui_lib_stand_in_note("redraw_wave_windows"); }
void ui_lib_update_all_windows() { ui_lib_stand_in_note("update_all_windows"); }
void ui_lib_update_menu_buttons() { ui_lib_stand_in_note("update_menu_buttons"); }
void ui_lib_update_ch_bar() { ui_lib_stand_in_note("update_ch_bar"); }
void ui_lib_redraw_para_edit_window() { pui_display_wm(pui_get_func_wm_hwnd(4)); }
void ui_lib_redraw_input_window() { pui_display_wm(pui_get_func_wm_hwnd(38)); }
void ui_lib_show_center_panel() { pui_show_wm(pui_get_func_wm_hwnd(37)); }
void ui_lib_hide_center_panel() { pui_hide_wm(pui_get_func_wm_hwnd(37)); }
void ui_lib_update_counter_para_rows() { ui_lib_stand_in_note("update_counter_para_rows"); }
void ui_lib_update_center_para_rows() { ui_lib_stand_in_note("update_center_para_rows"); }

int ui_lib_check_progress_bar_done_runs() { return g_progress_checks; }
int ui_lib_update_para_panel_runs() { return g_panel_rewrites; }

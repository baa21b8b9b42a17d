// The progress bar and the panel texts (ui_lib_message.h).
#include "ui/ui_lib/ui_lib_message.h"

#include <atomic>
#include <string>

#include "core/timer_main.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

constexpr int kProgressCloseSeconds = 3;
// The auto-close message's payload that ends the bar's countdown.
constexpr int32_t kProgressBarDone = 1;

std::atomic<int> g_progress_checks{0};
std::atomic<int> g_panel_rewrites{0};
std::atomic<int> g_bar_timer{-1};
// The countdown runs (UI task only).
bool g_bar_closing = false;

int bar_timer_cb(timer_entry_t*)
{
    ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(kProgressBarDone);
    return 1;
}

}  // namespace

void ui_lib_check_progress_bar_done()
{
    ++g_progress_checks;
    if (pui_get_progress_bar_value() >= 100 && !g_bar_closing) {
        g_bar_closing = true;
        timer_start(g_bar_timer, kProgressCloseSeconds);
    }
}

void ui_lib_progress_bar_timer_done()
{
    g_bar_closing = false;
    if (pui_get_progress_bar_value() >= 100) {
        ui_lib_close_progress_bar();
    }
}

void ui_lib_close_progress_bar()
{
    pui_set_progress_bar_value(0);
    pui_hide_progress_bar();
}

void ui_lib_progress_bar_timer_register() { g_bar_timer = timer_register(bar_timer_cb); }

void ui_lib_update_para_panel() { ++g_panel_rewrites; }

void ui_lib_show_progress_bar(int title_type) { pui_show_progress_bar(title_type); }

void ui_lib_set_progress_bar_percent(unsigned percent)
{
    pui_set_progress_bar_value(percent);
    pui_show_progress_bar_window();
    pui_paint_progress_bar();
    ui_lib_check_progress_bar_done();
}

void ui_lib_set_progress_bar_title(const char* text) { pui_set_progress_bar_title(text); }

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

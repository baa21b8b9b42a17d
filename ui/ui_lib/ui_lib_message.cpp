// The progress bar and the panel texts (ui_lib_message.h).
#include "ui/ui_lib/ui_lib_message.h"

#include <atomic>
#include <string>

#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/console_line.h"
#include "core/timer_main.h"
#include "dev/dev_if.h"
#include "ui/menus/clock/time_base_cali_menu.h"
#include "ui/menus/coupling/coupling_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/pui_if/pui_if_widget_built_in.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_widget_wave.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

// Writes the texts of the channel bar, the parameter panel and the side windows, and runs the
// progress bar's delayed closing. Data flows from the configuration into the UI data, from there
// into strings, and then through the pui calls into the widgets, so the functions reload first,
// set texts next and redraw last. Several windows share the panel's row numbers, which is why the
// counter and centred-panel updates first check that their screen is active. The progress bar's
// state is its percent together with g_bar_closing; the timer callback only posts a message, and
// the closing itself follows in ui_lib_progress_bar_timer_done.
constexpr int kProgressCloseSeconds = 3;
constexpr uint16_t kFirstUnitMenu = 18, kLastUnitMenu = 30, kShortcutMenu = 15, kCounterMenu = 58,
                   kCounterSetupMenu = 59, kWaveCombineMenu = 66, kModeMenu = 67, kSystemMenu = 46;
// The system menu's language key.
constexpr unsigned kLanguageKey = 1;
constexpr unsigned kOutputWindow = 6, kCounterWindow = 18;
// The panel's rows, the main panel's, and a row's name and value texts.
constexpr uint16_t kPanelRows = 47, kMainRows = 23;
constexpr unsigned kNameText = 5, kValueText = 28;
// The counter screen's bottom row and the centred panel's rows; the
// time-base calibration's measured frequency and DAC code.
constexpr uint16_t kCounterBottomRow = 15, kFirstCentreRow = 16, kLastCentreRow = 22;
constexpr ui_lib_para_id_t kCaliFrequency = 108, kCaliDacCode = 107;
constexpr GUI_COLOR kBlack = 0, kTrackFollowerText = 0x2F3235;
// A channel's texts are cut to this many characters.
constexpr size_t kChTextMax = 10;
// The auto-close message's payload that ends the bar's countdown.
constexpr int32_t kProgressBarDone = 1;

std::atomic<int> g_progress_checks{0};
std::atomic<int> g_panel_rewrites{0}, g_counter_row_rewrites{0}, g_center_row_rewrites{0};
std::atomic<int> g_wave_redraws{0};
std::atomic<int> g_button_refreshes{0};
// Stays -1 until ui_lib_progress_bar_timer_register has stored the timer's id, so the registration
// belongs before the first percent that reaches 100.
std::atomic<int> g_bar_timer{-1};
// The countdown runs (UI task only).
bool g_bar_closing = false;

ui_hwnd_t screen(unsigned id) { return pui_get_func_wm_hwnd(id); }

int bar_timer_cb(timer_entry_t*)
{
    // The message dialog's own timer posts the same message type with 0, so the payload tells the
    // receiver which of the two countdowns ended. Posting also keeps the timer callback away from
    // g_bar_closing and the widgets, which have no lock.
    ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(kProgressBarDone);
    return 1;
}

}  // namespace

// Repeated calls at 100 do not restart a running countdown, so the bar closes 3 seconds after it
// first got there, however many keys follow. The sequence 100, 40, 100 starts a countdown, drops
// it and starts a fresh one.
void ui_lib_check_progress_bar_done()
{
    ++g_progress_checks;
    if (pui_get_progress_bar_value() < 100) {
        if (g_bar_closing) {
            // A new operation: its own 100 counts its own 3 seconds.
            timer_start(g_bar_timer, 0);
            g_bar_closing = false;
        }
        return;
    }
    if (!g_bar_closing) {
        // A countdown that cannot start would leave the bar up for good.
        g_bar_closing = timer_start(g_bar_timer, kProgressCloseSeconds) == 1;
        if (!g_bar_closing) {
            ui_lib_close_progress_bar();
        }
    }
}

void ui_lib_progress_bar_timer_done()
{
    g_bar_closing = false;
    // The message may already have been queued when a new operation set a lower percent; this test
    // keeps that operation's bar open. The flag is cleared either way, so the next 100 can start a
    // countdown.
    if (pui_get_progress_bar_value() >= 100) {
        ui_lib_close_progress_bar();
    }
}

void ui_lib_close_progress_bar()
{
    // A hidden bar left at 100 would make the next check, which also follows routed keys, start
    // another countdown.
    pui_set_progress_bar_value(0);
    pui_hide_progress_bar();
}

void ui_lib_progress_bar_timer_register() { g_bar_timer = timer_register(bar_timer_cb); }

void ui_lib_update_para_row(uint16_t row)
{
    if (row >= kPanelRows) {
        return;
    }
    // Names and values are numbered separately: row 7 has name text 12 and value text 35.
    pui_if_set_parameter_name_text(row + kNameText, ui_lib_if_get_show_para_name(row));
    pui_if_set_parameter_value_text(row + kValueText, ui_lib_if_get_show_value_str(row));
}

void ui_lib_update_para_rows()
{
    for (uint16_t row = 0; row < kMainRows; ++row) {
        ui_lib_update_para_row(row);
    }
}

void ui_lib_update_para_panel()
{
    ++g_panel_rewrites;
    ui_lib_update_para_rows();
}

void ui_lib_update_para_extra_rows()
{
    // Rows 11 to 15 get only their names here and rows 23 to 46 only their values. The value of
    // row 15 is written by ui_lib_update_counter_para_rows.
    for (uint16_t row = 11; row <= 15; ++row) {
        pui_if_set_parameter_name_text(row + kNameText, ui_lib_if_get_show_para_name(row));
    }
    for (uint16_t row = kMainRows; row < kPanelRows; ++row) {
        pui_if_set_parameter_value_text(row + kValueText, ui_lib_if_get_show_value_str(row));
    }
}

void ui_lib_redraw_para_panel() { pui_redraw_para_panel(); }

void ui_lib_show_progress_bar(int title_type) { pui_show_progress_bar(title_type); }

void ui_lib_set_progress_bar_percent(unsigned percent)
{
    // The value goes in before the painting, so the bar appears with the new percent, and the
    // check comes last because it reads the value back.
    pui_set_progress_bar_value(percent);
    pui_show_progress_bar_window();
    pui_paint_progress_bar();
    ui_lib_check_progress_bar_done();
}

void ui_lib_set_progress_bar_title(const char* text) { pui_set_progress_bar_title(text); }

void ui_lib_redraw_wave_windows()
{
    ++g_wave_redraws;
    pui_display_wave_window();
    pui_redraw_harmonic_spectra();
}

void ui_lib_update_all_windows()
{
    // The menu and the parameters assigned to the rows are settled first; the panel update further
    // down reads each row's name and value from that assignment.
    ui_lib_change_menu_by_wave();
    ui_lib_update_mode_para_show();
    ui_lib_update_ch_bar();
    ui_lib_update_para_panel();
    ui_lib_redraw_wave_windows();
    ui_lib_built_in_redraw_list();
    ui_lib_reset_wave_window_color();
    ui_lib_update_input_windows();
    ui_lib_built_in_hide_list();
}

void ui_lib_update_menu_buttons()
{
    ++g_button_refreshes;
    uint16_t menu = 0;
    if (ui_lib_if_get_curr_menu_id(&menu) != 1) {
        return;
    }
    if (menu == kSystemMenu) {
        // Only Chinese has texts of its own; any other language shows
        // English. The stored value stays as it is (it is taken, not
        // written back), and a failed read keeps the language shown.
        int stored = 0;
        if (dev_if_get_language(&stored) == 1) {
            const int language = stored == 1 ? 1 : 0;
            ui_if_take_stored_language(static_cast<ui_lang_id>(language));
            // Language and key option are both set before the loop below, so the buttons are
            // redrawn with the new ones.
            pui_if_set_button_curr_option(kSystemMenu, kLanguageKey, language);
        }
    }
    for (unsigned button = 0; button < PUI_BUTTON_COUNT; ++button) {
        pui_if_redraw_menu_button(menu, button);
    }
}

std::string ui_lib_get_ch_info_text(uint16_t ch)
{
    if (ch > 1) {
        return "";
    }
    uint16_t curr = 0;
    ui_lib_if_get_curr_ch(&curr);
    // A null text counts as empty. The cut counts bytes, and the sign behind "50" takes two of
    // them, so both load texts compared below survive it whole.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : "").substr(0, kChTextMax); };
    std::string load = text(ui_lib_if_get_ch_load_str(ch));
    // A numeric load and a missing text both end up as "Var".
    if (load != "50\xA6\xB8" && load != "HiZ") {
        load = "Var";
    }
    // With the name CH1, the wave Sine, the output ON and the load HiZ, the current channel reads
    // "*CH1:Sine.ON.HiZ". The parentheses around the choice are needed: without them the rest of
    // the text would be joined only to the empty alternative.
    return (ch == curr ? "*" : "") + text(ui_lib_if_get_ch_name_str(ch)) + ":" + text(ui_lib_if_get_ch_wave_str(ch)) +
           "." + text(ui_lib_if_get_ch_output_str(ch)) + "." + load;
}

void ui_lib_update_ch_bar_middle_text()
{
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    const uint16_t focus = ui_lib_data_instance()->para.focus_id;
    // In a unit menu the menu id alone does not tell whose value is being entered; focus 59 or 60
    // shows that it is the counter's, and the counter text then stays up.
    const bool counter_focus = focus == 59 || focus == 60;
    std::string text;
    if (time_base_cali_ui_check_is_active()) {
        text = "Time Base Calibration";
    } else if (ui_lib_check_counter_active() || (counter_focus && menu >= kFirstUnitMenu && menu <= kLastUnitMenu)) {
        text = cfg_if_get_frq_counter_switch() == 1 ? "Counter:ON" : "Counter:OFF";
    } else if (coupling_ui_check_is_active()) {
        text = "Coupling";
    } else if (menu == kWaveCombineMenu) {
        text = "Wave Combine";
    } else if (menu == kModeMenu) {
        const int mode = cfg_if_get_channel_mode();
        // A mode other than 0 or 1 gives an empty text, which is still set and shown rather than
        // hidden.
        text = mode == 1 ? "Mode: PHASE-LOCKED" : mode == 0 ? "Mode: INDEPENDENT" : "";
    } else {
        pui_ch_hide_middle_text();
        return;
    }
    pui_ch_set_middle_text(text.c_str());
    pui_ch_show_middle_text();
}

void ui_lib_update_ch_bar()
{
    // The texts of the channel that follows the tracking base channel are
    // grey; all others are black.
    const bool tracking = track_ui_check_track_is_on() == 1;
    const int base = cfg_if_get_coupling_basic_ch();
    // Each channel has two text children, ch and ch + 2. With tracking on and base channel 0,
    // children 1 and 3 turn grey and 0 and 2 black. Black is written explicitly, so the grey
    // disappears once tracking ends.
    for (uint16_t ch = 0; ch < 2; ++ch) {
        const GUI_COLOR color = tracking && ch != base ? kTrackFollowerText : kBlack;
        pui_set_child_wm_text_color(ch, color);
        pui_set_child_wm_text_color(ch + 2u, color);
    }
    // The current channel and both channels' states are reloaded before any text is built, as
    // ui_lib_get_ch_info_text takes its parts from what was loaded.
    ui_lib_update_curr_ch_from_cfg();
    for (uint16_t ch = 0; ch < 2; ++ch) {
        ui_lib_update_ch_wave_from_cfg(ch);
        ui_lib_update_ch_output_from_cfg(ch);
        ui_lib_update_ch_function_mode_from_cfg(ch);
        ui_lib_update_ch_load_from_cfg(ch);
    }
    ui_lib_update_ch_bar_middle_text();
    int (*const info_setters[])(const char*) = {pui_ch_set_ch1_info_text, pui_ch_set_ch2_info_text};
    int (*const mode_setters[])(const char*) = {pui_ch_set_ch1_mode_text, pui_ch_set_ch2_mode_text};
    for (uint16_t ch = 0; ch < 2; ++ch) {
        // The string lives only until this call ends, so the setter cannot keep the pointer. A
        // failure is logged and the remaining texts are still set.
        if (info_setters[ch](ui_lib_get_ch_info_text(ch).c_str()) != 1) {
            console_line("[ERROR][UI]can't set ch%d name info text!\n", ch + 1);
        }
        const char* mode = ui_lib_if_get_ch_mode_str(ch);
        // A null mode text leaves the text already on the bar.
        if (mode != nullptr && mode_setters[ch](mode) != 1) {
            console_line("[ERROR][UI]can't set ch%d mode info text!\n", ch + 1);
        }
    }
    pui_ch_redraw();
    pui_display_lock_logo();
}

void ui_lib_deal_ch_info_touch(uint16_t ch)
{
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    // An ignored touch returns before the last two calls, so it also leaves an active number entry
    // running.
    if (menu == kCounterMenu || menu == kCounterSetupMenu || ch > 1) {
        return;
    }
    uint16_t curr = 0;
    ui_lib_if_get_curr_ch(&curr);
    if (ch == curr) {
        ui_lib_if_switch_menu(kShortcutMenu);
    } else {
        // The open screens are left while the old channel is still current. The change itself
        // takes no channel number: ch is at most 1 and not the current one, so the other channel
        // is the one touched.
        ui_lib_exit_all_screens();
        ui_lib_do_change_ch();
    }
    ui_lib_update_key_leds();
    ui_lib_if_clear_num_input();
}

void ui_lib_redraw_para_edit_window() { pui_redraw_input_frame(); }
void ui_lib_show_para_edit_window() { pui_show_input_frame(); }
void ui_lib_hide_para_edit_window() { pui_hide_input_frame(); }
void ui_lib_move_para_edit_window(int x, int y) { pui_move_input_frame(x, y); }

void ui_lib_show_input_window() { pui_show_input_field(); }
void ui_lib_hide_input_window() { pui_hide_input_field(); }
void ui_lib_bring_input_window_to_top() { pui_raise_input_field(); }
void ui_lib_redraw_input_window() { pui_redraw_input_field(); }
void ui_lib_move_input_window(int x, int y) { pui_move_input_field(x, y); }

int ui_lib_update_input_window_by_focus()
{
    const uint16_t f = ui_lib_data_instance()->para.focus_id;
    const bool shown = f == 59 || f == 60 || (f >= 99 && f <= 104) || f == 107;
    if (shown) {
        ui_lib_show_input_window();
    } else {
        ui_lib_hide_input_window();
    }
    return shown ? 1 : 0;
}

void ui_lib_show_counter_window() { pui_show_wm(screen(kCounterWindow)); }
void ui_lib_hide_counter_window() { pui_hide_wm(screen(kCounterWindow)); }
void ui_lib_redraw_counter_window() { pui_display_wm(screen(kCounterWindow)); }
void ui_lib_show_and_redraw_counter_window()
{
    ui_lib_show_counter_window();
    ui_lib_redraw_counter_window();
    // The input field is redrawn after the counter window but not shown here; its visibility
    // follows the focus in ui_lib_update_input_window_by_focus.
    ui_lib_redraw_input_window();
}

void ui_lib_show_center_panel() { pui_show_centered_panel(); }
void ui_lib_hide_center_panel() { pui_hide_centered_panel(); }
void ui_lib_bring_center_panel_to_top() { pui_raise_centered_panel(); }
void ui_lib_redraw_center_panel() { pui_redraw_centered_panel(); }

void ui_lib_update_counter_para_rows()
{
    // Counted before the check, so the run count includes calls that wrote nothing.
    ++g_counter_row_rewrites;
    if (ui_lib_check_counter_active() != 1) {
        return;
    }
    // The counter screen's texts: column titles and bottom row (names of
    // rows 11 to 15), the bottom row's value and the 24 statistics cells.
    ui_lib_update_para_extra_rows();
    // The call above writes values only from row 23 on, so the bottom row's value needs its own
    // line: row 15 goes into value text 43.
    pui_if_set_parameter_value_text(kCounterBottomRow + kValueText, ui_lib_if_get_show_value_str(kCounterBottomRow));
}

void ui_lib_update_center_para_rows()
{
    ++g_center_row_rewrites;
    // The calibration wins if coupling is active as well, and only it assigns parameters to rows
    // first. With neither active nothing may be written, because rows 16 to 22 are also the last
    // seven rows of the main panel.
    if (time_base_cali_ui_check_is_active() == 1) {
        ui_lib_if_set_para_show(kCaliFrequency);
        ui_lib_if_set_para_show(kCaliDacCode);
    } else if (coupling_ui_check_is_active() != 1) {
        return;
    }
    for (uint16_t row = kFirstCentreRow; row <= kLastCentreRow; ++row) {
        ui_lib_update_para_row(row);
    }
}

void ui_lib_show_output_window()
{
    console_line(CONSOLE_INFO "\n", "ui_lib_show_output_window", __LINE__);
    pui_show_wm(screen(kOutputWindow));
}

void ui_lib_hide_output_window()
{
    console_line(CONSOLE_INFO "\n", "ui_lib_hide_output_window", __LINE__);
    pui_hide_wm(screen(kOutputWindow));
}

void ui_lib_update_output_window() { pui_update_output_window(); }

int ui_lib_check_progress_bar_done_runs() { return g_progress_checks; }
int ui_lib_update_para_panel_runs() { return g_panel_rewrites; }
int ui_lib_update_counter_para_rows_runs() { return g_counter_row_rewrites; }
int ui_lib_update_center_para_rows_runs() { return g_center_row_rewrites; }
int ui_lib_redraw_wave_windows_runs() { return g_wave_redraws; }
int ui_lib_update_menu_buttons_runs() { return g_button_refreshes; }

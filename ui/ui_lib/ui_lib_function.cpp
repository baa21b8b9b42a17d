// The UI function library (ui_lib_function.h).
#include "ui/ui_lib/ui_lib_function.h"

#include <atomic>
#include <initializer_list>
#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/console_line.h"
#include "platform/gui/GUI.h"
#include "ui/menus/bswv/bswv_ui.h"
#include "ui/menus/burst/burst_ui.h"
#include "ui/menus/channel/load_ui.h"
#include "ui/menus/clock/time_base_cali_menu.h"
#include "ui/menus/combine/wave_combine_menu.h"
#include "ui/menus/counter/counter_menus.h"
#include "ui/menus/coupling/coupling_menus.h"
#include "ui/menus/interface/interface_menus.h"
#include "ui/menus/mod/mod_ui.h"
#include "ui/menus/mode/mode_menu.h"
#include "ui/menus/selftest/selftest_menus.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/menus/store_recall/store_recall_ui.h"
#include "ui/menus/sweep/sweep_ui.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_built_in.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_edit_info.h"
#include "ui/pui_if/pui_if_widget_eth.h"
#include "ui/pui_if/pui_if_widget_help.h"
#include "ui/pui_if/pui_if_widget_screen_test.h"
#include "ui/pui_if/pui_if_widget_soft_keyboard.h"
#include "ui/pui_if/pui_if_widget_store_recall.h"
#include "ui/pui_if/pui_if_widget_test.h"
#include "ui/pui_if/pui_if_widget_wave.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_unit_menus.h"

namespace {

// Carries out what function keys, touches and menu switches ask of the UI. A function key passes
// the test screens' handlers, then the chain that closes open screens, and then changes run mode,
// menu, channel or output; a shared tail brings the panel and input windows up to date. Most
// decisions rest on the current menu, the focused parameter and the run mode, which is read again
// from the configuration before it is used to pick a menu. Setters write the UI data first and the
// configuration second, so redraws have to follow them.
std::atomic<int> g_runs{0};
// Counts the passes through ui_lib_update_function_mode_ui, as g_runs does for
// ui_lib_update_input_windows. The getters at the end report both; being atomic, they can be read
// from another thread.
std::atomic<int> g_mode_refreshes{0};

// Screens the library shows, hides and moves.
constexpr unsigned kEditScreen = 4;
constexpr unsigned kCombineScreen = 19;
constexpr unsigned kModeScreen = 20;
constexpr unsigned kLanLogo = 35;
constexpr unsigned kLockLogo = 36;

constexpr GUI_COLOR kWhite = 0xFFFFFF;
constexpr GUI_COLOR kGrey = 0x748187;  // a parameter that does not apply

constexpr uint16_t kMessageDialog = 95;
constexpr ui_lib_para_id_t kPhase = 9;
constexpr ui_lib_para_id_t kLength = 22;
constexpr ui_lib_para_id_t kHarmonicPhase = 27;
constexpr ui_lib_para_id_t kBurstPolarity = 54;
constexpr ui_lib_para_id_t kLoad = 105;
constexpr ui_lib_para_id_t kOutput = 106;
// Rows a row colour reaches.
constexpr uint16_t kColouredRows = 6;
constexpr int kRunModeBurst = 2;

bool in(int v, std::initializer_list<int> set)
{
    for (int s : set) {
        if (v == s) {
            return true;
        }
    }
    return false;
}

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

uint16_t focus()
{
    // Starting from PARA_NOTHING makes a focus that cannot be read look like no focus, so the
    // range tests built on it simply fail.
    ui_lib_para_id_t id = PARA_NOTHING;
    ui_lib_if_get_focus_para(&id);
    return id;
}

// The current menu: 1 with it; 0 when it cannot be read.
int curr_menu(uint16_t* menu_id) { return ui_lib_if_get_curr_menu_id(menu_id); }

// The current menu for a permission test: 1 with it; 0 and an INFO line
// naming the test when it cannot be read.
int curr_menu_for(uint16_t* menu_id, const char* func, int line)
{
    const int ret = curr_menu(menu_id);
    if (ret != 1) {
        console_line(CONSOLE_INFO "Can't get current menu_id=%d;ret=%d;\n", func, line, *menu_id, ret);
    }
    return ret;
}

uint16_t curr_menu_or(uint16_t fallback)
{
    uint16_t m = fallback;
    // The result decides, not the content of m, so a failed read yields the caller's fallback.
    // Callers pick a value that leads to their harmless branch, such as 0 for the unit menu test.
    return curr_menu(&m) == 1 ? m : fallback;
}

ui_lib_menu_ops_t ops_of(uint16_t menu_id)
{
    ui_lib_menu_ops_t ops;
    ui_lib_if_get_menu_ops(menu_id, &ops);
    return ops;
}

ui_hwnd_t screen(unsigned id) { return pui_get_func_wm_hwnd(id); }

void show_screen(unsigned id, bool shown)
{
    if (shown) {
        ui_lib_show_window(screen(id));
    } else {
        ui_lib_hide_window(screen(id));
    }
}

// The first panel row (0 to 5) that shows the parameter: 1; 0 when none.
int coloured_row_of(ui_lib_para_id_t id, uint16_t* row)
{
    // The search goes upward and the lowest matching row wins. Rows from 6 on are not looked at,
    // because ui_lib_set_para_row_color refuses them; *row stays as it was when nothing matches.
    for (uint16_t r = 0; r < kColouredRows; ++r) {
        if (ui_lib_if_get_show_para_id(r) == id) {
            *row = r;
            return 1;
        }
    }
    return 0;
}

int set_para_row(ui_lib_para_id_t id, GUI_COLOR color)
{
    uint16_t row = 0;
    return coloured_row_of(id, &row) == 1 ? ui_lib_set_para_row_color(row, color) : 0;
}

// The touch state a window's touch message carries, null when it has none.
const GUI_PID_STATE* touch_state(const WM_MESSAGE* msg) { return static_cast<const GUI_PID_STATE*>(msg->Data.p); }

int check_touch(const WM_MESSAGE* msg, const uint8_t* state, const char* func, int line, bool child)
{
    if (msg == nullptr) {
        console_line("[ERROR]%s(p_msg == NULL)\n", func);
        return 0;
    }
    if (state == nullptr) {
        console_line("[ERROR][UI_LIB]%s():line=%d;p_state=NULL;\n", func, line);
        return 0;
    }
    // A child's touch arrives wrapped: the outer message's Data.p points to the child's own
    // message, and that one's Data.p to the touch state. A null at either level counts as no
    // match, without an error line.
    const WM_MESSAGE* touch = child ? static_cast<const WM_MESSAGE*>(msg->Data.p) : msg;
    const GUI_PID_STATE* pid = touch != nullptr ? touch_state(touch) : nullptr;
    return pid != nullptr && pid->Pressed == *state ? 1 : 0;
}

int clicked(int yes)
{
    if (yes == 1) {
        // The beeper call is made for a match alone, and the answer is passed through unchanged,
        // so the touch checks can wrap their result in this call.
        cfg_if_set_beeping(0);
    }
    return yes;
}

}  // namespace

int ui_lib_run_menu_on_enter(uint16_t menu_id)
{
    const ui_lib_menu_ops_t ops = ops_of(menu_id);
    // A menu need not have callbacks, so the pointer is tested before the call. 1 says that a
    // callback ran, not that it succeeded.
    if (ops.on_enter == nullptr) {
        return 0;
    }
    ops.on_enter(menu_id);
    return 1;
}

int ui_lib_run_menu_on_refresh(uint16_t menu_id)
{
    const ui_lib_menu_ops_t ops = ops_of(menu_id);
    if (ops.on_refresh == nullptr) {
        return 0;
    }
    ops.on_refresh();
    return 1;
}

int ui_lib_run_menu_on_knob_turn(uint16_t menu_id, int key)
{
    const ui_lib_menu_ops_t ops = ops_of(menu_id);
    // Unlike enter and refresh, the knob callbacks have a result of their own, which is handed
    // back; 0 may therefore mean either that the callback returned it or that there is none.
    return ops.on_knob_turn != nullptr ? ops.on_knob_turn(menu_id, key) : 0;
}

int ui_lib_run_menu_on_knob_press(uint16_t menu_id, int key)
{
    const ui_lib_menu_ops_t ops = ops_of(menu_id);
    return ops.on_knob_press != nullptr ? ops.on_knob_press(menu_id, key) : 0;
}

int ui_lib_run_menu_arrow_hook(uint16_t, int) { return 0; }

void ui_lib_refresh_curr_menu()
{
    uint16_t m = 0;
    if (curr_menu(&m) == 1) {
        ui_lib_run_menu_on_refresh(m);
    }
}

int ui_lib_get_menu_focus_button(uint16_t menu_id, uint16_t* button_id)
{
    if (button_id == nullptr) {
        UI_IF_ERROR("[ERROR]button_id==NULL\n\n");
        return 0;
    }
    if (menu_id >= PUI_MENU_ID_COUNT) {
        UI_IF_ERROR("[ERROR]invalid menu_id:menu_id=%d;\n\n", menu_id);
        return 0;
    }
    // Buttons are asked in ascending order, so the lowest one that is on is reported. *button_id
    // is written for a hit alone.
    for (uint16_t b = 0; b < PUI_BUTTON_COUNT; ++b) {
        if (pui_if_get_button_pitch_on_state(menu_id, b) == 1) {
            *button_id = b;
            return 1;
        }
    }
    return 0;
}

int ui_lib_if_get_button_id_by_para_id(ui_lib_para_id_t id, uint16_t* button_id)
{
    // The row index is the button and the row lists the parameters placed on it in the various
    // menus. No id stands in two rows, so the answer does not depend on the search order: 23 is
    // found in the second row and gives button 1. An id without a button, such as 22, ends in the
    // warning.
    static const std::initializer_list<int> keys[PUI_BUTTON_COUNT] = {
        {1, 2, 21, 24, 44, 53},
        {3, 4, 5, 6, 17, 23, 45, 48, 51, 52, 99, 102},
        {7, 8, 18, 20, 25, 26, 28, 30, 32, 35, 36, 42, 43, 46, 47, 49},
        {9, 12, 13, 19, 27, 34, 100, 103},
        {10, 11, 14, 15, 29, 31, 33, 40, 41},
        {16, 101, 104},
    };
    for (uint16_t b = 0; b < PUI_BUTTON_COUNT; ++b) {
        if (in(id, keys[b])) {
            if (button_id != nullptr) {
                *button_id = b;
            }
            return button_id != nullptr ? 1 : 0;
        }
    }
    console_line(CONSOLE_WARN "para id invalid!\n", __func__, __LINE__);
    return 0;
}

void ui_lib_select_focus_button()
{
    const uint16_t f = focus();
    uint16_t m = 0;
    // The menu that owns the focused parameter is preferred; the current menu serves when none
    // claims it. If neither can be found, no button is touched.
    if (ui_lib_get_menu_of_focus(&m) != 1 && curr_menu(&m) != 1) {
        return;
    }
    // Pairs menu ranges with the parameters that have a button there, since the button table alone
    // does not know the menu. Focus 9 in menu 2 passes and selects button 3; focus 9 in menu 68
    // does not pass. A parameter given a new menu has to be added here as well as in the button
    // table.
    const bool applies = (between(m, 2, 9) && between(f, 1, 21)) || (m == 16 && in(f, {23, 25, 26, 27})) ||
                         (between(m, 68, 81) && between(f, 28, 43)) || ((m == 82 || m == 83) && between(f, 44, 48)) ||
                         (between(m, 86, 94) && between(f, 49, 54)) || (m == 63 && between(f, 99, 104));
    uint16_t button = 0;
    if (applies && ui_lib_if_get_button_id_by_para_id(f, &button) == 1) {
        ui_lib_if_set_menu_select_button(m, button);
    }
}

int ui_lib_get_menu_of_focus(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    int (*const askers[])(uint16_t*) = {bswv_ui_get_para_menu_id,        mod_ui_get_menu_id_by_para,
                                        sweep_ui_get_menu_id_by_para,    burst_ui_get_menu_by_focus_para,
                                        coupling_ui_get_menu_by_focus_para, load_ui_get_para_menu_id};
    // The askers are tried in table order and the first that answers 1 ends the search, so a
    // parameter claimed by two of them goes to the earlier one.
    for (auto ask : askers) {
        if (ask(menu_id) == 1) {
            return 1;
        }
    }
    return 0;
}

int ui_lib_change_focus_para(ui_lib_para_id_t id)
{
    // The focus has to be accepted first: after a refusal neither the shown value nor the cursor
    // is touched, and the previous parameter stays editable.
    if (ui_lib_if_set_focus_para(id) != 1) {
        console_line(CONSOLE_WARN "Can't get focus para_id = %d!\n", __func__, __LINE__, id);
        return 0;
    }
    ui_lib_if_set_para_show(id);
    ui_lib_if_reset_cursor();
    return 1;
}

int ui_lib_clear_focus_para()
{
    if (ui_lib_if_set_focus_para(PARA_NOTHING) != 1) {
        console_line(CONSOLE_WARN "(para_id = PARA_NOTHING = %d)\n", __func__, __LINE__, PARA_NOTHING);
        return 0;
    }
    return 1;
}

void ui_lib_change_focus_para_and_update(ui_lib_para_id_t id)
{
    // The result is not looked at: the input windows are brought up to date even when the focus
    // was refused.
    ui_lib_change_focus_para(id);
    ui_lib_update_input_windows();
}

void ui_lib_deal_para_touch(ui_lib_para_id_t id)
{
    // Output and burst polarity have no number to edit, so the focus test refuses them and a touch
    // switches them instead. This also holds in menus that show no focus, because the same refusal
    // leads here.
    if (ui_lib_check_para_enable_get_focus(id) != 1) {
        if (id == kOutput) {
            uint16_t ch = 0;
            ui_lib_if_get_curr_ch(&ch);
            ui_lib_toggle_ch_output(ch);
            ui_lib_update_ch_bar();
        } else if (id == kBurstPolarity) {
            burst_ui_switch_polarity();
        }
        return;
    }
    if (ui_lib_if_set_focus_para(id) != 1) {
        return;
    }
    ui_lib_if_set_para_show(id);
    ui_lib_if_reset_cursor();
    ui_lib_update_input_windows();
    uint16_t menu = 0;
    const bool found = ui_lib_get_menu_of_focus(&menu) == 1;
    // A current menu that cannot be read is taken as the wanted one, so no switch is made on a
    // guess.
    const bool to_switch = found && menu != curr_menu_or(menu);
    // The button is selected before the switch; it is set in the menu that owns the parameter,
    // which need not be the current one yet.
    ui_lib_select_focus_button();
    if (to_switch) {
        ui_lib_if_switch_menu(menu);
    }
    ui_lib_update_logo_windows(found ? menu : 0);
}

int ui_lib_check_para_touch_focusable(uint16_t row, ui_lib_para_id_t* id)
{
    // The id is handed out before the verdict, so a caller gets it even with the answer 0.
    const ui_lib_para_id_t p = ui_lib_if_get_show_para_id(row);
    if (id != nullptr) {
        *id = p;
    }
    if (p == PARA_NOTHING || p == kLength) {
        return 0;
    }
    // The same two conditions turn the phase row grey in ui_lib_update_phase_row_color. Keep them
    // in step, or a grey row would take the focus or a white one refuse it.
    if (p == kPhase && (ui_lib_check_curr_mode_is_burst() == 1 || cfg_if_get_channel_mode() == 0)) {
        return 0;
    }
    return 1;
}

int ui_lib_check_menu_enable_show_focus(uint16_t menu_id) { return in(menu_id, {44, 52, 53, 54, 59, 96}) ? 0 : 1; }

// 0 is no parameter, while 54 and 106 are switched by a touch rather than typed. An id added here
// also loses its place in the focus and hides the edit screen while it is focused.
int ui_lib_check_para_enable_change_value(ui_lib_para_id_t id) { return in(id, {0, 39, 52, 54, 106}) ? 0 : 1; }

int ui_lib_check_para_enable_get_focus(ui_lib_para_id_t id)
{
    uint16_t m = 0;
    int ret = curr_menu(&m);
    if (ret != 1) {
        console_line(CONSOLE_INFO "ret=%d\n", __func__, __LINE__, ret);
        return 0;
    }
    // The menu is tested before the parameter, so in a menu without focus the log names the menu
    // even when the parameter would be refused too.
    ret = ui_lib_check_menu_enable_show_focus(m);
    if (ret != 1) {
        console_line(CONSOLE_INFO "The current menu_id(=%d) can't show focus! ret=%d.\n", __func__, __LINE__, m, ret);
        return 0;
    }
    ret = ui_lib_check_para_enable_change_value(id);
    if (ret != 1) {
        console_line(CONSOLE_INFO "Can not change parameter value.para_id=%d, ret=%d\n", __func__, __LINE__, id, ret);
        return 0;
    }
    return 1;
}

int ui_lib_check_menu_enable_deal_knob()
{
    uint16_t m = 0;
    if (curr_menu_for(&m, __func__, __LINE__) != 1) {
        return 0;
    }
    // Lists the menus where the knob is refused; a new menu accepts it unless it is added here.
    // When the current menu cannot be read the answer is 0 as well.
    const bool refused = between(m, 31, 34) || m == 38 || between(m, 40, 42) || between(m, 44, 54) ||
                         in(m, {56, 57, 59, 61, 95});
    return refused ? 0 : 1;
}

int ui_lib_check_enable_change_focus_para_value()
{
    uint16_t m = 0;
    if (curr_menu_for(&m, __func__, __LINE__) != 1) {
        return 0;
    }
    return ui_lib_check_menu_enable_show_focus(m) == 1 && ui_lib_check_para_enable_change_value(focus()) == 1 ? 1
                                                                                                              : 0;
}

int ui_lib_check_focus_is_basic_wave_para() { return between(focus(), 1, 21) ? 1 : 0; }
int ui_lib_check_focus_is_harmonic_para() { return between(focus(), 23, 27) ? 1 : 0; }

// At high impedance the load has no number to edit, so the cursor is hidden for that one
// combination and shown for other parameters and loads.
int ui_lib_check_edit_cursor_shown() { return focus() == kLoad && ui_lib_check_curr_load_is_hiz() == 1 ? 0 : 1; }

int ui_lib_check_enable_update_para_from_cfg()
{
    // An unreadable menu counts as 0, which is not among the blocking ones, so updating then
    // depends on the recall progress alone. Menu 51 blocks just while the board test flag is 1.
    const uint16_t m = curr_menu_or(0);
    if (m == 43 || m == 45 || (m == 51 && board_test_ui_get_flag() == 1)) {
        return 0;
    }
    return store_recall_get_progress_load() == 1 ? 0 : 1;
}

int ui_lib_check_focus_para_is(ui_lib_para_id_t id) { return focus() == id ? 1 : 0; }

int ui_lib_check_focus_para_in_unit_menu(ui_lib_para_id_t id)
{
    return ui_lib_check_focus_para_is(id) == 1 && ui_lib_check_unit_menu_open() == 1 ? 1 : 0;
}

int ui_lib_check_curr_mode_is(int mode)
{
    uint16_t ui_mode = 0;
    // The mode comes from the configuration, not from the UI data, so the answer holds even before
    // the UI data has been brought up to date.
    return ui_lib_get_curr_function_mode_from_cfg(&ui_mode) == 1 && ui_mode == mode ? 1 : 0;
}

int ui_lib_check_curr_mode_is_burst() { return ui_lib_check_curr_mode_is(kRunModeBurst); }

int ui_lib_check_curr_wave_is(uint16_t wave)
{
    uint16_t w = 0;
    // In contrast to the run mode test, this reads the wave kept in the UI data; after a change in
    // the configuration alone it still answers for the old wave.
    return ui_lib_if_get_curr_ch_wave(&w) == 1 && w == wave ? 1 : 0;
}

int ui_lib_check_curr_wave_is_noise() { return ui_lib_check_curr_wave_is(4); }
int ui_lib_check_curr_wave_is_pulse() { return ui_lib_check_curr_wave_is(3); }
int ui_lib_check_curr_wave_is_dc() { return ui_lib_check_curr_wave_is(5); }
int ui_lib_check_curr_wave_is_square() { return ui_lib_check_curr_wave_is(1); }

int ui_lib_check_curr_load_is_hiz()
{
    load_ui_load_t load{};
    return load_ui_get_curr_ch_load(&load) == 1 && load.type == 1 ? 1 : 0;
}

int ui_lib_check_null(const void* p) { return p == nullptr ? 1 : 0; }
int ui_lib_check_track_off() { return track_ui_check_track_is_on() == 1 ? 0 : 1; }
int ui_lib_check_not_message_dialog(uint16_t menu_id) { return menu_id == kMessageDialog ? 0 : 1; }

int ui_lib_check_counter_active()
{
    const uint16_t m = curr_menu_or(0);
    const uint16_t f = focus();
    // The message dialog counts as part of the counter while parameter 59 or 60 has the focus, so
    // a message does not end the counter's active state.
    return m == 58 || m == 59 || ((f == 59 || f == 60) && m == kMessageDialog) ? 1 : 0;
}

int ui_lib_check_unit_menu_open() { return between(curr_menu_or(0), 18, 30) ? 1 : 0; }

void ui_lib_update_input_windows()
{
    ++g_runs;
    // The edit screen is shown or hidden before the position is asked for. If the focused
    // parameter has no input position, both windows stay where they were; otherwise they move
    // together to the same point.
    show_screen(kEditScreen, ui_lib_check_enable_change_focus_para_value() == 1);
    ui_lib_update_input_window_by_focus();
    int x = 0, y = 0;
    if (ui_lib_if_get_focus_input_pos(&x, &y) == 1) {
        ui_lib_move_para_edit_window(x, y);
        ui_lib_move_input_window(x, y);
    }
}

// Chooses by the current menu whether the center panel is visible and who fills it. Menu 62 shows
// it while coupling is active but updates its content either way; 63 and 97 show it without a
// condition, and other menus hide it. Callers that hide the panel beforehand rely on this call to
// bring it back.
void ui_lib_update_center_panel_by_menu()
{
    switch (curr_menu_or(0)) {
    case 62:
        if (coupling_ui_check_is_active() == 1) {
            ui_lib_show_center_panel();
        } else {
            ui_lib_hide_center_panel();
        }
        coupling_ui_update_panel();
        break;
    case 63:
        ui_lib_show_center_panel();
        coupling_ui_update_para_show();
        break;
    case 97:
        ui_lib_show_center_panel();
        time_base_cali_ui_update_para_show();
        break;
    default:
        ui_lib_hide_center_panel();
        break;
    }
}

void ui_lib_update_logo_windows(uint16_t menu_id)
{
    bool shown = true;
    // This test comes first, so the listed menus and the unsupported state hide the logos whatever
    // the harmonic display says.
    if (eth_ui_get_vxi11_unsupported() == 1 || in(menu_id, {11, 12, 13, 36, 37, 39, 40, 43, 44, 45, 66, 67, 96})) {
        shown = false;
    } else if (menu_id == 16 || menu_id == 17) {
        // The logos give way just when the harmonic spectra are on and the harmonic phase has the
        // focus; either condition alone leaves them visible.
        shown = !(bswv_ui_get_harmonic_spectra_state() == 1 && focus() == kHarmonicPhase);
    } else if (menu_id == 24) {
        if (focus() != kHarmonicPhase) {
            return;  // left as they are
        }
        shown = false;
    }
    show_screen(kLanLogo, shown);
    show_screen(kLockLogo, shown);
}

void ui_lib_menu_switch_hook(uint16_t menu_id)
{
    // The unit menu test looks at the current menu and the list at the id passed in, so the
    // spectra survive a unit menu opened over a harmonic menu.
    const bool allowed = ui_lib_check_unit_menu_open() == 1 || in(menu_id, {0, 1, 2, 15, 16, 17, 31, 32});
    if (!allowed) {
        pui_hide_harmonic_spectra();
    } else if (pui_get_harmonic_spectra_state() == 1) {
        // Showing is repeated for spectra that are already on; spectra that are off are not
        // switched on by a menu change.
        pui_show_harmonic_spectra();
    }
    ui_lib_update_mode_windows();
    ui_lib_update_logo_windows(menu_id);
}

void ui_lib_update_mode_windows()
{
    // The mode's parameters come first, then the counter and center rows. The combine and mode
    // screens are shown last, after these updates, when their menu is current.
    ui_lib_update_mode_para_show();
    ui_lib_update_counter_para_rows();
    ui_lib_update_center_para_rows();
    const uint16_t m = curr_menu_or(0);
    if (m == 66) {
        ui_lib_show_window(screen(kCombineScreen));
    }
    if (m == 67) {
        ui_lib_show_window(screen(kModeScreen));
    }
}

void ui_lib_update_phase_row_color()
{
    // Load and output texts are left alone while the harmonic spectra are on.
    if (bswv_ui_get_harmonic_spectra_state() != 1) {
        ui_lib_if_set_para_show(kLoad);
        ui_lib_if_set_para_show(kOutput);
    }
    const bool not_applying = ui_lib_check_curr_mode_is_burst() == 1 || cfg_if_get_channel_mode() == 0;
    // Row 3 is tested because it can hold another parameter than the phase. The white branch then
    // finds the phase in a different row or, if it is not shown in the first six, changes nothing.
    if (ui_lib_if_get_show_para_id(3) == kPhase && not_applying) {
        ui_lib_set_para_row_grey(kPhase);
    } else {
        ui_lib_set_para_row_white(kPhase);
    }
}

int ui_lib_update_wave_sketch_map_pattern(uint16_t sketch_id)
{
    // The id is stored before the redraw, which would otherwise still paint the earlier preview; a
    // refused id causes no redraw.
    const int ret = ui_lib_if_set_wave_sketch_map_id(sketch_id);
    if (ret != 1) {
        UI_IF_ERROR("ret = %d.", ret);
        return 0;
    }
    ui_lib_redraw_wave_windows();
    return 1;
}

int ui_lib_set_para_row_color(uint16_t row, GUI_COLOR color)
{
    if (row >= kColouredRows) {
        return 0;
    }
    // A panel row consists of two child windows whose ids are 23 apart: row 2 colours 7 and 30.
    // Both have to get the same colour.
    pui_set_child_wm_text_color(row + 5u, color);
    pui_set_child_wm_text_color(row + 28u, color);
    return 1;
}

void ui_lib_set_para_row4_white() { ui_lib_set_para_row_color(4, kWhite); }
int ui_lib_set_para_row_grey(ui_lib_para_id_t id) { return set_para_row(id, kGrey); }
int ui_lib_set_para_row_white(ui_lib_para_id_t id) { return set_para_row(id, kWhite); }

ui_hwnd_t ui_lib_get_curr_menu_hwnd()
{
    uint16_t m = 0;
    return curr_menu(&m) == 1 ? pui_get_menu_hwnd_by_id(m) : 0;
}

void ui_lib_redraw_window(ui_hwnd_t hwnd) { pui_display_wm(hwnd); }
void ui_lib_show_window(ui_hwnd_t hwnd) { pui_show_wm(hwnd); }
void ui_lib_hide_window(ui_hwnd_t hwnd) { pui_hide_wm(hwnd); }

void ui_lib_update_sampex_menu_focus()
{
    if (curr_menu_or(0) == 9) {
        bswv_ui_arb_sampex_mode_menu_update_focus_para();
    }
}

int ui_lib_check_touch_msg(const WM_MESSAGE* msg, const uint8_t* state)
{
    // Passing this function's name and line makes the shared check report the public function that
    // was called, not the helper.
    return check_touch(msg, state, __func__, __LINE__, false);
}

int ui_lib_check_child_touch_msg(const WM_MESSAGE* msg, const uint8_t* state)
{
    return check_touch(msg, state, __func__, __LINE__, true);
}

int ui_lib_check_touch_pressed_msg(const WM_MESSAGE* msg)
{
    const uint8_t pressed = 1;
    // Pressed and released checks differ in the state they compare with. This one and the two
    // child checks go through clicked; ui_lib_check_touch_released_msg writes a console line
    // instead.
    return clicked(ui_lib_check_touch_msg(msg, &pressed));
}

int ui_lib_check_child_touch_pressed_msg(const WM_MESSAGE* msg)
{
    const uint8_t pressed = 1;
    return clicked(ui_lib_check_child_touch_msg(msg, &pressed));
}

int ui_lib_check_child_touch_released_msg(const WM_MESSAGE* msg)
{
    const uint8_t released = 0;
    return clicked(ui_lib_check_child_touch_msg(msg, &released));
}

int ui_lib_check_touch_released_msg(const WM_MESSAGE* msg)
{
    const uint8_t released = 0;
    const int yes = ui_lib_check_touch_msg(msg, &released);
    if (yes == 1) {
        console_line("<<touch_release>>\n");
    }
    return yes;
}

namespace {

// Holds 0 or 1, as the setter refuses anything else; the Waveforms key puts it back to 0.
int g_arb_mode_flag = 0;

// The function keys, the UI run modes and the waves named here.
constexpr int kModKey = 31, kBurstKey = 33, kParameterKey = 34, kUtilityKey = 35, kStoreRecallKey = 36,
              kWaveformsKey = 37, kChannelKey = 38, kOutput1Key = 41, kOutput2Key = 42;
constexpr uint16_t kModeNone = 0, kModeMod = 1, kModeSweep = 3;
constexpr uint16_t kWaveSine = 0, kWaveArb = 6;

// Key LEDs.
constexpr int kModLed = 6, kStoreRecallLed = 7, kSweepLed = 8, kUtilityLed = 9, kBurstLed = 10, kWaveformsLed = 14,
              kParameterLed = 15;

constexpr uint16_t kCancelUnit = 18;
// The panel row read again after an output key, where the other keys refresh the whole panel.
constexpr uint16_t kOutputRow = 7;
constexpr unsigned kParaPanel = 1;

uint16_t curr_ch()
{
    // A failed read leaves 0, the first channel.
    uint16_t ch = 0;
    ui_lib_if_get_curr_ch(&ch);
    return ch;
}

int curr_cfg_ch()
{
    int ch = 0;
    ui_lib_if_get_curr_cfg_ch(&ch);
    return ch;
}

// The current channel's run mode, re-read from the configuration into the
// UI data; none when it cannot be read.
uint16_t reread_mode()
{
    // The UI copy is refreshed first, so callers decide on the mode the configuration holds now
    // and not on one left from before.
    ui_lib_update_curr_ch_function_mode_from_cfg();
    uint16_t mode = kModeNone;
    return ui_lib_if_get_curr_ch_mode(&mode) == 1 ? mode : kModeNone;
}

bool curr_arb_is_sampex()
{
    int sampex = 0;
    // The conditions are ordered so that the arb mode is asked of the configuration just when the
    // wave is Arb.
    return ui_lib_check_curr_wave_is(kWaveArb) == 1 && ui_lib_get_arb_mode_from_cfg(&sampex) == 1 && sampex == 1;
}

// The run mode of Mod, Sweep and Burst and the menus that belong to it.
struct run_mode_key_t {
    uint16_t mode;
    uint16_t first_menu, last_menu;
};
// The order has to be that of the keys Mod, Sweep, Burst, because a key indexes the table by its
// distance from kModKey: key 32 gives entry 1, run mode 3 with menus 82 to 85.
const run_mode_key_t kRunModeKeys[] = {{kModeMod, 68, 81}, {kModeSweep, 82, 85}, {kRunModeBurst, 86, 94}};

// 1 (refused, with its message) when the current wave cannot run the mode
// of the key (Mod, Sweep, Burst in that column order); else 0.
int refuse_run_mode(int key)
{
    struct refusal_t {
        int text1[3], text2[3];  // by key; -1 allowed
    };
    // The two numbers taken from one column are the message's text ids. For a pulse, key 32 is
    // column 1 and shows texts 3 and 4, while key 31 is column 0, where -1 lets the mode start.
    static const refusal_t kHarmonics = {{47, 48, 49}, {56, 56, 56}};
    static const refusal_t kPulse = {{-1, 3, -1}, {-1, 4, -1}};
    static const refusal_t kNoise = {{1, 5, -1}, {2, 6, -1}};
    static const refusal_t kDc = {{0, 7, 10}, {56, 56, 56}};
    static const refusal_t kSampex = {{26, 28, 30}, {27, 29, 31}};
    const refusal_t* table = nullptr;
    // The first matching wave picks the table. A sine is limited while its harmonics are on, an
    // Arb while it is in the sampex mode; other waves leave the table null and allow the three
    // modes.
    if (ui_lib_check_curr_wave_is(kWaveSine) == 1 && bswv_ui_check_harmonic_is_on(curr_cfg_ch()) == 1) {
        table = &kHarmonics;
    } else if (ui_lib_check_curr_wave_is_pulse() == 1) {
        table = &kPulse;
    } else if (ui_lib_check_curr_wave_is_noise() == 1) {
        table = &kNoise;
    } else if (ui_lib_check_curr_wave_is_dc() == 1) {
        table = &kDc;
    } else if (curr_arb_is_sampex()) {
        table = &kSampex;
    }
    const int column = key - kModKey;
    if (table == nullptr || table->text1[column] < 0) {
        return 0;
    }
    // The combine and mode windows are updated before the message is shown, so the message comes
    // after them.
    wave_combine_ui_update_combine_window();
    mode_ui_update_mode_window();
    ui_lib_show_other_message(table->text1[column], table->text2[column]);
    return 1;
}

// Mod, Sweep or Burst: on when the channel is not in the mode, off when it
// is and one of the mode's menus is shown.
void toggle_run_mode(const run_mode_key_t& k)
{
    const uint16_t mode = reread_mode();
    // A mode that is on but whose menus are not shown stays on; the refresh below then returns to
    // its menu. With Burst on and menu 31 shown, the first press brings the burst menu back and a
    // second one switches Burst off.
    if (mode != k.mode) {
        ui_lib_update_function_mode_switch_to_cfg(k.mode);
    } else if (between(curr_menu_or(0), k.first_menu, k.last_menu)) {
        ui_lib_update_function_mode_switch_to_cfg(kModeNone);
    }
    // Read back after the write, so the refresh works with the mode the configuration really took.
    reread_mode();
    ui_lib_refresh_function_mode_ui();
    ui_lib_update_key_leds();
}

void redraw_para_panel()
{
    ui_lib_redraw_window(screen(kParaPanel));
    ui_lib_redraw_window(screen(kEditScreen));
}

void hide_center_panel_unless_time_base()
{
    if (time_base_cali_ui_check_is_active() != 1) {
        ui_lib_hide_center_panel();
    }
}

// What every function key that acted ends with.
void function_key_tail()
{
    // The order matters: the typed number is dropped before the input windows are updated, and the
    // center panel is hidden before ui_lib_update_center_panel_by_menu shows it again for the
    // menus that need it. Swapping those two would leave the panel hidden.
    ui_lib_built_in_hide_list();
    ui_lib_if_clear_num_input();
    ui_lib_update_para_panel();
    hide_center_panel_unless_time_base();
    ui_lib_update_input_windows();
    ui_lib_update_center_panel_by_menu();
}

void toggle_output_key(uint16_t ch)
{
    // An open unit menu is closed by applying Cancel, so a number still waiting for its unit is
    // given up before the output changes.
    if (ui_lib_check_unit_menu_is_open() == 1) {
        ui_lib_apply_num_input_unit(kCancelUnit);
    }
    ui_lib_toggle_ch_output(ch);
    pui_update_output_window();
    ui_lib_update_ch_bar();
    ui_lib_update_key_leds();
    ui_lib_built_in_hide_list();
    ui_lib_if_clear_num_input();
    ui_lib_if_update_show_para_from_cfg(kOutputRow);
    hide_center_panel_unless_time_base();
    ui_lib_update_input_windows();
    ui_lib_update_center_panel_by_menu();
}

void set_leds(std::initializer_list<int> off, std::initializer_list<int> on)
{
    // Off comes before on, so a LED in both lists would end lit. LEDs in neither list keep their
    // state.
    for (int led : off) {
        cfg_if_set_led(led, 0);
    }
    for (int led : on) {
        cfg_if_set_led(led, 1);
    }
}

}  // namespace

int ui_lib_get_curr_ch_id(uint16_t* ch)
{
    uint16_t id = 0;
    // A null ch is caught before the read. The id goes through a local, so *ch changes just when
    // the channel is valid, 0 or 1.
    if (ch == nullptr || ui_lib_if_get_curr_ch(&id) != 1) {
        UI_IF_ERROR("Can't get ch ID!\n");
        return 0;
    }
    if (id > 1) {
        UI_IF_ERROR("invalid ch ID!(ui_ch_id = %d)\n", id);
        return 0;
    }
    *ch = id;
    return 1;
}

// Sets the UI data first, as the configuration update takes the channel from there. 0 can come
// from either step; in the second case the UI data has already changed. The wave and output
// setters below follow the same pattern.
int ui_lib_set_curr_ch(uint16_t ch)
{
    if (ui_lib_if_set_curr_ch(ch) != 1) {
        return 0;
    }
    return ui_lib_update_curr_ch_to_cfg() < 0 ? 0 : 1;
}

int ui_lib_set_curr_ch_wave(uint16_t wave)
{
    if (ui_lib_if_set_curr_ch_wave(wave) != 1) {
        return 0;
    }
    return ui_lib_update_ch_wave_to_cfg(curr_ch()) < 0 ? 0 : 1;
}

int ui_lib_set_ch_output(uint16_t ch, uint16_t state)
{
    if (ui_lib_if_set_ch_output(ch, state) != 1) {
        return 0;
    }
    return ui_lib_update_ch_output_to_cfg(ch) < 0 ? 0 : 1;
}

void ui_lib_toggle_ch_output(uint16_t ch)
{
    uint16_t state = 0;
    if (ui_lib_if_get_ch_output(ch, &state) == 1) {
        ui_lib_set_ch_output(ch, state == 0 ? 1 : 0);
    }
    // Runs even when the state could not be read or set, so the UI data ends with what the
    // configuration holds.
    ui_lib_update_chs_output_from_cfg();
}

int ui_lib_set_arb_mode_flag(int flag)
{
    if (flag != 0 && flag != 1) {
        return 0;
    }
    g_arb_mode_flag = flag;
    return 1;
}

void ui_lib_reset_arb_mode_flag() { g_arb_mode_flag = 0; }

int ui_lib_check_is_set_arb_mode()
{
    if (g_arb_mode_flag == 0 || g_arb_mode_flag == 1) {
        // The answer is the reverse of the flag: 0 gives 1 and 1 gives 0. Callers have to compare
        // with 1, since the error answer -1 also counts as true.
        return g_arb_mode_flag == 0 ? 1 : 0;
    }
    UI_IF_ERROR("arb_mode = %d.\n", g_arb_mode_flag);
    return -1;
}

int ui_lib_check_sampex_support() { return cfg_if_get_sampex_support(curr_cfg_ch()) == 1 ? 1 : 0; }

int ui_lib_change_menu_by_wave()
{
    uint16_t wave = 0;
    if (ui_lib_if_get_curr_ch_wave(&wave) != 1 || wave > kWaveArb) {
        console_line("[ERROR][BSWV_UI]%s():wave_id=%d is invalid!\n", __func__, wave);
        return 0;
    }
    // Waves 0 to 5 have their menus in the same order from 2 on, so noise, wave 4, opens menu 6.
    // Arb has two menus, 9 in the sampex mode and 8 otherwise.
    uint16_t menu = static_cast<uint16_t>(2 + wave);
    if (wave == kWaveArb) {
        menu = curr_arb_is_sampex() ? 9 : 8;
    }
    return ui_lib_if_switch_menu(menu);
}

namespace {

// The mode logic of a run mode other than none.
struct mode_logic_t {
    // The five steps in which Mod, Sweep and Burst differ. Callers reach them through one pointer,
    // where null means no run mode and leads to the basic wave's functions, so each entry has to
    // be filled.
    int (*init_attr)();
    int (*change_menu)();
    void (*update_para_show)();
    void (*update_focus_para)();
    void (*update_sketch)();
};

// The run mode's logic; null for none.
const mode_logic_t* curr_mode_logic(uint16_t mode)
{
    static const mode_logic_t kMod = {mod_ui_init_attr, mod_ui_change_menu_by_mod_type, mod_ui_update_para_show,
                                      mod_ui_update_focus_para, mod_ui_update_wave_sketch_map_id};
    static const mode_logic_t kSweep = {sweep_ui_init_attr,
                                        [] {
                                            // The lambda gives the call the int result the table's
                                            // type wants; its 1 does not say whether a menu was
                                            // changed.
                                            sweep_ui_change_menu_by_source();
                                            return 1;
                                        },
                                        sweep_ui_update_para_show, sweep_ui_update_focus_para,
                                        sweep_ui_update_wave_sketch_map_id};
    static const mode_logic_t kBurst = {burst_ui_init_attr,
                                        [] {
                                            burst_ui_change_menu_by_wave();
                                            return 1;
                                        },
                                        burst_ui_update_para_show, burst_ui_update_focus_para,
                                        burst_ui_update_wave_sketch_map_id};
    switch (mode) {
    case kModeMod:
        return &kMod;
    case kModeSweep:
        return &kSweep;
    case kRunModeBurst:
        return &kBurst;
    default:
        return nullptr;
    }
}

// The logic of the current channel's run mode, re-read from the
// configuration; a mode that cannot be read counts as none.
const mode_logic_t* curr_mode_logic() { return curr_mode_logic(reread_mode()); }

}  // namespace

int ui_lib_change_menu_by_function_mode()
{
    // The mode is read anew on this call, so the menu fits a mode that was changed in the
    // configuration just before.
    const mode_logic_t* logic = curr_mode_logic();
    return logic != nullptr ? logic->change_menu() : ui_lib_change_menu_by_wave();
}

void ui_lib_init_attr_by_function_mode()
{
    const mode_logic_t* logic = curr_mode_logic();
    if (logic != nullptr) {
        logic->init_attr();
        return;
    }
    // Without a run mode the basic wave supplies both the menu and the parameters, which is why
    // this path switches the menu itself.
    ui_lib_change_menu_by_wave();
    bswv_ui_update_para_show();
}

void ui_lib_update_sketch_id_by_function_mode()
{
    const mode_logic_t* logic = curr_mode_logic();
    if (logic != nullptr) {
        logic->update_sketch();
    } else {
        bswv_ui_update_wave_sketch_map_id();
    }
}

void ui_lib_update_function_mode_ui()
{
    // Attributes are set up before the menu is chosen, and the channel bar follows once both are
    // done. Without a run mode the wave's menu is requested in both steps.
    ++g_mode_refreshes;
    ui_lib_init_attr_by_function_mode();
    ui_lib_change_menu_by_function_mode();
    ui_lib_update_ch_bar();
}

void ui_lib_refresh_function_mode_ui()
{
    ui_lib_update_function_mode_ui();
    ui_lib_redraw_wave_windows();
    pui_update_output_window();
}

void ui_lib_update_mode_para_show()
{
    // The basic wave's parameters, focus and preview are set first and the run mode's afterwards,
    // so where both set the same thing the mode has the last word. The phase colour follows at the
    // end because it depends on what row 3 now shows.
    bswv_ui_update_para_show();
    bswv_ui_update_focus_para_by_menu();
    bswv_ui_update_wave_sketch_map_id();
    const mode_logic_t* logic = curr_mode_logic();
    if (logic != nullptr) {
        logic->update_para_show();
        logic->update_focus_para();
        logic->update_sketch();
    }
    ui_lib_update_phase_row_color();
}

void ui_lib_do_change_ch()
{
    // With tracking on the channel change is refused and nothing is redrawn.
    if (track_ui_check_track_is_on() == 1) {
        console_line(CONSOLE_INFO "Can't change ch!\n", __func__, __LINE__);
        return;
    }
    // The channel changes before anything else, because the updates that follow work on the
    // current channel. The run mode refresh at the end picks the menu for the new channel's mode.
    ui_lib_if_toggle_curr_ch();
    pui_update_output_window();
    ui_lib_update_all_windows();
    function_key_tail();
    ui_lib_update_function_mode_ui();
}

void ui_lib_switch_curr_ch_to_arb()
{
    // The wave has to be set first: the preview id, the channel bar and the redraw that follow are
    // derived from it.
    ui_lib_set_curr_ch_wave(kWaveArb);
    ui_lib_update_sketch_id_by_function_mode();
    ui_lib_update_ch_bar();
    ui_lib_redraw_wave_windows();
    ui_lib_update_input_windows();
}

void ui_lib_update_key_leds()
{
    uint16_t m = 0;
    if (curr_menu(&m) != 1) {
        return;
    }
    // Menus in none of these branches, such as 16 or 68, leave the LEDs as they are, so the key
    // that led there stays lit.
    if (in(m, {0, 1, 15})) {
        set_leds({kParameterLed, kUtilityLed, kStoreRecallLed}, {kWaveformsLed});
    } else if (between(m, 2, 10)) {
        set_leds({kWaveformsLed, kUtilityLed, kStoreRecallLed}, {kParameterLed});
    } else if (m == 31) {
        set_leds({kWaveformsLed, kParameterLed, kStoreRecallLed}, {kUtilityLed});
    } else if (in(m, {43, 44, 45, 96})) {
        set_leds({kWaveformsLed, kParameterLed, kUtilityLed}, {kStoreRecallLed});
    } else if (m == 51 || m == 53) {
        // Here LEDs are just added: Utility and, with a run mode active, that mode's LED. Without
        // one, led is -1 and no second LED is set.
        cfg_if_set_led(kUtilityLed, 1);
        uint16_t mode = kModeNone;
        ui_lib_if_get_curr_ch_mode(&mode);
        const int led = mode == kModeMod ? kModLed : mode == kRunModeBurst ? kBurstLed : mode == kModeSweep ? kSweepLed : -1;
        if (led >= 0) {
            cfg_if_set_led(led, 1);
        }
    } else if (between(m, 73, 77) || m == 79) {
        set_leds({kWaveformsLed, kParameterLed, kUtilityLed, kStoreRecallLed}, {kModLed});
    } else if (m == 82 || m == 83) {
        set_leds({kWaveformsLed, kParameterLed, kUtilityLed, kStoreRecallLed}, {kSweepLed});
    } else if (between(m, 86, 90)) {
        set_leds({kWaveformsLed, kParameterLed, kUtilityLed, kStoreRecallLed}, {kBurstLed});
    }
}

int ui_lib_function_key_pre_handlers(int key)
{
    const uint16_t m = curr_menu_or(0);
    // The tests run left to right and stop at the first refusal, so a handler that answers 0 keeps
    // the key from the ones after it. The message dialog blocks function keys before a handler is
    // asked.
    return ui_lib_check_not_message_dialog(m) == 1 && scrtest_ui_block_function_key(key) != 0 &&
                   ledtest_ui_block_function_key(key) != 0 && keytest_ui_deal_function_key(key) != 0 &&
                   touch_adjust_ui_deal_function_key(key) != 0
               ? 1
               : 0;
}

int ui_lib_function_key_close_screens()
{
    int (*const go_on_after[])() = {pui_soft_keyboard_exit, pui_store_recall_exit,  pui_eth_setting_exit,
                                    pui_help_top_exit,      pui_help_index_list_exit, pui_help_sys_info_exit,
                                    pui_gpib_setting_exit,  pui_counter_exit};
    // An exit that answers 0 ends the chain, and the key still takes effect. Later screens,
    // including those in the second group, are then not asked, so the order of the table matters.
    for (auto exit : go_on_after) {
        if (exit() == 0) {
            return 1;
        }
    }
    int (*const stop_after[])() = {pui_edit_info_exit, pui_board_test_exit, pui_store_recall_delete_block};
    // In this group an exit that answers 0 uses up the key: the caller does not carry out its
    // action.
    for (auto exit : stop_after) {
        if (exit() == 0) {
            return 0;
        }
    }
    // The mode window is closed just when the combine window's exit answers 1. The key goes on in
    // both cases.
    if (wave_combine_ui_exit_combine_window() == 1) {
        mode_ui_exit_mode_window();
    }
    return 1;
}

void ui_lib_exit_all_screens()
{
    pui_counter_exit();
    hide_center_panel_unless_time_base();
    int (*const exits[])() = {pui_edit_info_exit,   pui_store_recall_exit, pui_soft_keyboard_exit,
                              pui_gpib_setting_exit, pui_eth_setting_exit,  pui_scrtest_exit,
                              pui_keytest_exit,      pui_ledtest_exit,      pui_board_test_exit,
                              pui_touch_adjust_exit, pui_help_top_exit,     pui_help_index_list_exit,
                              pui_help_sys_info_exit, wave_combine_ui_exit_combine_window, mode_ui_exit_mode_window};
    // Results are ignored here, so the whole list runs, whereas the function key chain stops at
    // the first exit that answers 0.
    for (auto exit : exits) {
        exit();
    }
}

namespace {

// Parameter, Utility, Store/Recall, Waveforms and Channel once the exit
// chain let the key on.
void act_on_menu_key(int key)
{
    switch (key) {
    case kParameterKey:
        ui_lib_update_ch_bar();
        redraw_para_panel();
        ui_lib_redraw_wave_windows();
        ui_lib_change_menu_by_wave();
        ui_lib_update_input_windows();
        ui_lib_update_ch_bar_middle_text();
        break;
    case kUtilityKey:
        ui_lib_if_switch_menu(31);
        break;
    case kStoreRecallKey:
        // The arb target is put back to 0 and the wave's menu is chosen before the browser opens,
        // so the browser comes last.
        file_browser_set_arb_target(0);
        ui_lib_change_menu_by_wave();
        store_recall_ui_open_browser();
        break;
    case kWaveformsKey:
        ui_lib_update_ch_bar();
        ui_lib_redraw_wave_windows();
        // Coming from another menu, the run mode refresh switches to that mode's menu; the switch
        // to menu 0 has to follow it, or the waveform menu would not stay.
        if (curr_menu_or(0) != 0) {
            ui_lib_update_function_mode_ui();
        }
        ui_lib_reset_arb_mode_flag();
        ui_lib_if_switch_menu(0);
        break;
    default:  // Channel
        ui_lib_do_change_ch();
        break;
    }
    // Comes after the action because the LEDs are chosen from the menu that is current now.
    ui_lib_update_key_leds();
}

}  // namespace

void ui_lib_deal_function_key(int key, int from_shortcut_menu)
{
    // A call from the shortcut menu skips the handlers here and the common tail at the end, so
    // that caller has to update the windows itself.
    if (from_shortcut_menu == 0 && ui_lib_function_key_pre_handlers(key) != 1) {
        return;
    }
    if (key >= kModKey && key <= kBurstKey) {
        // The screens are closed first, and the wave is tested just when the key may go on. Either
        // refusal updates the counter and input windows and returns without the tail.
        if (ui_lib_function_key_close_screens() == 0 || refuse_run_mode(key) == 1) {
            counter_ui_update_counter_window();
            ui_lib_update_input_windows();
            return;
        }
        toggle_run_mode(kRunModeKeys[key - kModKey]);
    } else if (key >= kParameterKey && key <= kChannelKey) {
        if (ui_lib_function_key_close_screens() == 1) {
            act_on_menu_key(key);
        }
        // Channel has no further work here: ui_lib_do_change_ch runs the tail itself after a
        // change, and a second pass would repeat it.
        if (key == kChannelKey) {
            return;
        }
    } else if (key == kOutput1Key || key == kOutput2Key) {
        // Output keys skip the exit chain, so open screens stay, and they switch their own channel
        // whether or not it is current. toggle_output_key does its own closing updates, hence the
        // return.
        toggle_output_key(key == kOutput1Key ? 0 : 1);
        return;
    }
    // Reached by Mod, Sweep and Burst after the toggle, by the menu keys even when the exit chain
    // used up the key, and by a key that matches no branch, such as 39.
    if (from_shortcut_menu == 0) {
        function_key_tail();
    }
}

// Runs counted since the process started; nothing sets the count back, so a caller has to compare
// two readings to see whether an update took place.
int ui_lib_update_input_windows_runs() { return g_runs; }
int ui_lib_update_function_mode_ui_runs() { return g_mode_refreshes; }

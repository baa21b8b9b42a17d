// The key dispatch (ui_lib_key_dispatch.h).
#include "ui/ui_lib/ui_lib_key_dispatch.h"

#include <cstdio>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/menus/channel/channel_menus.h"
#include "ui/menus/channel/load_ui.h"
#include "ui/menus/coupling/coupling_menus.h"
#include "ui/menus/help/help_menus.h"
#include "ui/menus/interface/interface_menus.h"
#include "ui/menus/selftest/selftest_menus.h"
#include "ui/menus/service/edit_info_menu.h"
#include "ui/menus/store_recall/store_recall_ui.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_built_in.h"
#include "ui/pui_if/pui_if_widget_screen_test.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_soft_keyboard.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_unit_menus.h"

namespace {

// The one list that note fills and ui_lib_parse_seen hands out.
std::vector<ui_lib_parse_seen_t>& seen()
{
    // Read by the UI task until the process ends: never destroyed.
    static std::vector<ui_lib_parse_seen_t>& calls = *new std::vector<ui_lib_parse_seen_t>;
    return calls;
}

// The two output keys, whose long press toggles their channel's load.
constexpr int kChannel1OutputKey = 41;
constexpr int kChannel2OutputKey = 42;

// Keeps the newest notes only: the running instrument notes every key.
constexpr size_t kNotesKept = 1000;

// Trims in blocks so that the erase does not run on every key: at 2000 notes the oldest 1000 go,
// and the new one makes 1001. The handler pointer is stored without copying its text, so callers
// pass string literals.
int note(const char* handler, int key, int pressed_cnt, ui_hwnd_t menu = 0)
{
    std::vector<ui_lib_parse_seen_t>& calls = seen();
    if (calls.size() >= 2 * kNotesKept) {
        calls.erase(calls.begin(), calls.end() - kNotesKept);
    }
    calls.push_back({handler, key, pressed_cnt, menu});
    return 0;
}

}  // namespace

// The special groups are tested before the 0 to 45 range, which takes whatever they leave. Moving
// that range up would turn soft, numeric, knob and arrow keys into function keys.
int ui_lib_check_key_type(int key_id)
{
    if (key_id >= 1 && key_id <= 6) {
        return 2;
    }
    if (key_id >= 7 && key_id <= 18) {
        return 3;
    }
    if (key_id >= 19 && key_id <= 21) {
        return 5;
    }
    if (key_id == 22 || key_id == 23 || key_id == 39 || key_id == 40) {
        return 4;
    }
    if (key_id >= 0 && key_id <= 45) {
        return 1;
    }
    std::printf("[ERROR][UI]%s(key_id=%d)fail!\n", "ui_lib_check_key_type", key_id);
    return 0;
}

void ui_lib_deal_key_msg(int kind, int value)
{
    if (kind == 14) {
        const int type = ui_lib_check_key_type(value);
        // Only the low byte of the id is kept, which is why the parse handlers recover it with key
        // & 0xFF. Key 19 has type 5 and becomes 0x05000013.
        const int code = static_cast<int>((static_cast<unsigned>(value) & 0xFFu) | static_cast<unsigned>(type) << 24);
        pui_if_send_key_msg_to_wm(ui_if_key_info_t{code, 0});
    } else if (kind == 15) {
        // For this kind the value is a window handle, not a key id.
        ui_if_select_wm(static_cast<ui_hwnd_t>(value));
        ui_if_set_focus_wm(static_cast<ui_hwnd_t>(value));
    } else if (kind == 1024) {
        // The value is unused for this kind; the window is looked up from the menu that is current
        // when the message is handled.
        uint16_t menu_id = 0;
        ui_lib_if_get_curr_menu_id(&menu_id);
        const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(menu_id);
        ui_if_select_wm(menu);
        ui_if_set_focus_wm(menu);
    }
}

void ui_lib_deal_long_key_msg(int kind, int value)
{
    if (kind != 14 || (value != kChannel1OutputKey && value != kChannel2OutputKey)) {
        return;
    }
    const int ch = value == kChannel1OutputKey ? 0 : 1;
    const int current = cfg_if_get_current_ch();
    // Both conditions must hold while tracking. With channel 0 current and basic, key 41 toggles
    // its load and key 42 does nothing; the current channel is never switched on this path.
    if (track_ui_check_track_is_on() == 1) {
        // Tracking: only the current channel that the other one follows.
        if (ch == current && ch == cfg_if_get_coupling_basic_ch()) {
            load_ui_toggle_ch_load(ch, 0);
        }
        return;
    }
    if (ch == current) {
        load_ui_toggle_ch_load(ch, 0);
    } else {
        // The channel is made current before its load is toggled, and the second argument is 1
        // only when this switch took place.
        cfg_if_set_current_ch(ch);
        load_ui_toggle_ch_load(ch, 1);
    }
}

namespace {

// Refuses the key (0) while the message dialog's menu is current.
int not_in_message_dialog()
{
    // A key is refused only when the menu id was read and the check answers 0. If the id cannot be
    // read, the key is let through.
    uint16_t menu_id = 0;
    return ui_lib_if_get_curr_menu_id(&menu_id) == 1 && ui_lib_check_not_message_dialog(menu_id) == 0 ? 0 : 1;
}

// Whether the focused parameter shapes the wave previews.
bool focus_shapes_wave()
{
    // Tells the numeric and knob handlers whether a changed value also needs the wave windows
    // redrawn. The ranges are parameter ids, so renumbering ui_lib_para_id_t means revising them.
    ui_lib_para_id_t f = PARA_NOTHING;
    ui_lib_if_get_focus_para(&f);
    return (f >= 3 && f <= 8) || (f >= 10 && f <= 13) || f == 20 || (f >= 24 && f <= 27) || (f >= 44 && f <= 54);
}

uint16_t curr_menu()
{
    uint16_t menu_id = 0;
    ui_lib_if_get_curr_menu_id(&menu_id);
    return menu_id;
}

// The menu bound to each UI key id 0 to 45.
constexpr uint16_t kKeyIds = 46;
uint8_t g_key_menu[kKeyIds] = {};

// The line the key-to-menu table's refusal names.
constexpr int kRegisterKeyMenuLine = 125;
// The line the soft key's warning names.
constexpr int kChildKeyWarningLine = 621;

constexpr int kKnobUp = 19;
constexpr int kKnobDown = 20;
constexpr int kKnobPress = 21;

}  // namespace

// In the three pre-handler chains && stops at the first 0, so later hooks never see a key that an
// earlier one took. Hooks may act on the key as they are asked, so reordering them changes
// behaviour, not just speed.
int ui_lib_soft_key_pre_handlers(int key_id)
{
    return keytest_ui_deal_soft_key(key_id) != 0 && ledtest_ui_block_soft_key(key_id) != 0 &&
                   pui_board_test_exit() != 0 && not_in_message_dialog() != 0 &&
                   touch_adjust_ui_deal_soft_key(key_id) != 0
               ? 1
               : 0;
}

// The dialog check comes near the end here but first for arrow keys, so the on-screen keyboard and
// the editors are offered a digit before an open message dialog can refuse it.
int ui_lib_num_key_pre_handlers(int key_id)
{
    return ui_lib_soft_keyboard_deal_num_key(key_id) != 0 && service_key_ui_deal_num_key(key_id) != 0 &&
                   eth_ui_deal_num_key(key_id) != 0 && gpib_ui_deal_num_key(key_id) != 0 &&
                   store_recall_ui_check_keys_allowed(key_id) != 0 && scrtest_ui_deal_num_key(key_id) != 0 &&
                   keytest_ui_deal_num_key(key_id) != 0 && ledtest_ui_deal_num_key(key_id) != 0 &&
                   pui_board_test_exit() != 0 && touch_adjust_ui_deal_num_key(key_id) != 0 &&
                   not_in_message_dialog() != 0 && ui_lib_check_enable_change_focus_para_value() != 0
               ? 1
               : 0;
}

int ui_lib_arrow_key_pre_handlers(int key_id)
{
    return not_in_message_dialog() != 0 && ui_lib_soft_keyboard_deal_arrow_key(key_id) != 0 &&
                   eth_ui_deal_arrow_key(key_id) != 0 && gpib_ui_move_cursor(key_id) != 0 &&
                   touch_adjust_ui_deal_arrow_key(key_id) != 0 && keytest_ui_deal_arrow_key(key_id) != 0 &&
                   ui_lib_check_enable_change_focus_para_value() != 0
               ? 1
               : 0;
}

int ui_lib_parse_function_key(int key, int pressed_cnt)
{
    // Function keys pass no pre-handler chain; the key goes straight to its action. As in the
    // other handlers, the note comes first, so keys that are refused later are recorded too.
    note("function", key, pressed_cnt);
    ui_lib_deal_function_key(key & 0xFF);
    return 0;
}

int ui_lib_parse_child_key(int key, int pressed_cnt, ui_hwnd_t menu)
{
    note("child", key, pressed_cnt, menu);
    const int key_id = key & 0xFF;
    if (ui_lib_soft_key_pre_handlers(key_id) == 0) {
        return 0;
    }
    uint16_t button_id = 0;
    // The button id indexes the handle array of the menu window passed in. A handle of 0 means
    // there is no button at that place: nothing is pressed, but the refresh below still runs.
    if (pui_key_to_button_id(key_id, &button_id)) {
        const ui_hwnd_t button = ui_if_get_button_hwnd(menu)[button_id];
        if (button != 0) {
            // The button gets the whole key code with its type byte, not the bare id used for the
            // lookup.
            pui_deal_button_press(button, key, pressed_cnt);
        }
    }
    // Done after the press, since the button's action may have changed the values, LEDs or input
    // windows shown.
    if (ui_lib_check_enable_update_para_from_cfg() == 1) {
        ui_lib_update_key_leds();
        ui_lib_update_para_panel();
        ui_lib_update_input_windows();
    } else {
        console_line(CONSOLE_WARN "Can't update parameter from cfg!!!!!!\n", "ui_lib_parse_child_key",
                     kChildKeyWarningLine);
    }
    return 0;
}

int ui_lib_parse_numeric_key(int key, int pressed_cnt)
{
    note("numeric", key, pressed_cnt);
    const int key_id = key & 0xFF;
    if (ui_lib_num_key_pre_handlers(key_id) == 0) {
        return 0;
    }
    // The unit menu must be up before the digit is entered; with an answer other than 1 the digit
    // is dropped and nothing is redrawn.
    const int shown = ui_lib_if_show_unit_menu();
    if (shown != 1) {
        return shown;
    }
    // The entry changes first, so the panel and the edit window are drawn with the new digit in
    // place.
    ui_lib_if_add_num_input_key(key_id);
    ui_lib_update_para_panel();
    ui_lib_redraw_para_edit_window();
    if (focus_shapes_wave()) {
        ui_lib_redraw_wave_windows();
    }
    return 0;
}

int ui_lib_parse_arrow_key(int key, int pressed_cnt)
{
    note("arrow", key, pressed_cnt);
    const int key_id = key & 0xFF;
    if (ui_lib_arrow_key_pre_handlers(key_id) == 0) {
        return 0;
    }
    // Both calls get every arrow key that passed the checks; neither result decides whether the
    // other runs.
    ui_lib_built_in_deal_arrow_key(key_id);
    ui_lib_if_deal_cursor_key(key_id);
    ui_lib_redraw_para_edit_window();
    ui_lib_redraw_input_window();
    return 0;
}

int ui_lib_step_focus_para(int key, double* value)
{
    // The cursor's decade is saved before the value moves, and the knob handler puts the cursor
    // back with ui_lib_if_restore_cursor once the step is done.
    ui_lib_if_save_cursor_exp();
    ui_lib_para_data_t* focused = ui_lib_if_get_focus_para_data();
    // Has to be read before ui_lib_if_get_knob_value, which overwrites the record's value with the
    // stepped one. The 0.0 for a missing record is never written back.
    const double before = focused != nullptr ? focused->value : 0.0;
    // Without a stepped value nothing is sent.
    if (ui_lib_if_get_knob_value(key, value) != 1) {
        return 0;
    }
    ui_lib_para_id_t id = PARA_NOTHING;
    ui_lib_if_get_focus_para(&id);
    ui_lib_if_set_para_value(id, *value, UI_UNIT_BASE);
    // If the record held 1000, the step gave 1100 and the re-read fails, the record returns to
    // 1000. The caller still receives 1100 and the result 1, because the value was sent.
    if (ui_lib_if_update_focus_para_from_cfg() != 1 && focused != nullptr) {
        // The step stored its value in the record; a failed re-read keeps the
        // record's texts, so its value goes back with them.
        focused->value = before;
    }
    return 1;
}

int ui_lib_parse_knob_key(int key, int pressed_cnt)
{
    note("knob", key, pressed_cnt);
    // An open number entry blocks turns and presses alike. Otherwise one permission is enough, so
    // a menu that takes the knob gets it even when the focused value may not be edited.
    if (ui_lib_if_check_num_input_active() == 1 ||
        (ui_lib_check_menu_enable_deal_knob() != 1 && ui_lib_check_enable_change_focus_para_value() != 1)) {
        return 0;
    }
    const int key_id = key & 0xFF;
    const uint16_t menu_id = curr_menu();
    if (key_id == kKnobPress) {
        if (ui_lib_run_menu_on_knob_press(menu_id, key_id) != 1) {
            help_ui_knob_press();
        }
        return 0;
    }
    // The menu is asked only for keys 19 and 20, because || skips the call for other ids. An
    // answer of 1 means the menu used the turn, and the focused value stays as it is.
    if ((key_id != kKnobUp && key_id != kKnobDown) || ui_lib_run_menu_on_knob_turn(menu_id, key_id) == 1) {
        return 0;
    }
    double value = 0;
    if (ui_lib_step_focus_para(key_id, &value) != 1) {
        return 0;
    }
    ui_lib_update_para_panel();
    // The cursor is placed from the stepped value after the panel update and before the edit
    // window is redrawn, so that the redraw shows it in its new position.
    ui_lib_if_restore_cursor(value);
    ui_lib_redraw_para_edit_window();
    ui_lib_redraw_input_window();
    if (focus_shapes_wave()) {
        ui_lib_redraw_wave_windows();
    }
    load_ui_refresh_load_text();
    return 0;
}

void ui_lib_waveforms_key_cb() { pui_if_set_curr_menu(0); }

int ui_lib_register_key_menu(uint16_t key_id, uint16_t menu_id)
{
    // Both checks run before either is judged, so the error line can report the two flags
    // together: key id 46 with a valid menu gives key_flag=0 and menu_flag=1.
    const int key_flag = key_id < kKeyIds ? 1 : 0;
    const int menu_flag = ui_lib_if_check_menu_id(menu_id);
    if (key_flag != 1 || menu_flag != 1) {
        err_lib_invalid_parameter("[UI][ERROR]register key menu fail!");
        ui_if_error_line("ui_lib_register_key_menu", kRegisterKeyMenuLine,
                         "u16 key_id=%d;u16 menu_id=0x%x;key_flag=%d;menu_flag=%d;", key_id, menu_id, key_flag,
                         menu_flag);
        return 0;
    }
    g_key_menu[key_id] = static_cast<uint8_t>(menu_id);
    return 1;
}

// A key that was never registered reads as menu 0 with result 1, the same answer as a key bound to
// menu 0.
int ui_lib_get_key_menu(uint16_t key_id, uint16_t* menu_id)
{
    if (key_id >= kKeyIds || menu_id == nullptr) {
        err_lib_invalid_parameter("invalid paremeter");
        return 0;
    }
    *menu_id = g_key_menu[key_id];
    return 1;
}

void ui_lib_if_update_key_leds() { ui_lib_update_key_leds(); }

// Refers to the live list, not a copy: the next key adds to it and may move or drop entries, so
// iterators and element references should not be kept across keys.
const std::vector<ui_lib_parse_seen_t>& ui_lib_parse_seen() { return seen(); }

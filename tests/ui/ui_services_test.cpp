// The services the screens and menus call, under their owners' names:
// this program names every one, so it fails to build or link when one is
// missing, and checks that each resolves to something.
#include "ui/pui_if/pui_if_button_draw.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/pui_if/pui_if_text.h"
#include "ui/pui_if/pui_if_wave_preview.h"
#include "ui/pui_if/pui_if_widget_built_in.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_counter.h"
#include "ui/pui_if/pui_if_widget_edit_info.h"
#include "ui/pui_if/pui_if_widget_eth.h"
#include "ui/pui_if/pui_if_widget_help.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_widget_screen_test.h"
#include "ui/pui_if/pui_if_widget_soft_keyboard.h"
#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/pui_if/pui_if_widget_store_recall.h"
#include "ui/pui_if/pui_if_widget_test.h"
#include "ui/pui_if/pui_if_widget_wave.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_label_wm.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_key.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_callbacks.h"
#include "ui/ui_lib/ui_lib_para_setter.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_para_table.h"
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"
#include "ui/ui_lib/ui_lib_setting_ops.h"
#include "ui/ui_lib/ui_lib_soft_keyboard.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_task.h"
#include "ui/ui_lib/ui_lib_touch.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"
#include "ui/ui_lib/ui_lib_unit_menus.h"
#include "ui/ui_lib/ui_lib_wave_data.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two tables pair the name of each listed service with its address, and one test walks both and
// expects no address to be null. Most of the checking is over before the test starts: filling the
// tables needs a declaration for each name when compiling and a definition when linking. The
// static assertions do the same for five types, which have no address to take. No service is
// called, so nothing has to be started first and the behaviour of the services is not covered. A
// new service needs its header included and a line in one of the tables.
struct service_t {
    // Points at the string literal the SERVICE macro makes from its argument. The literal lives as
    // long as the program, so an entry can be copied freely and nothing has to release the text.
    const char* name;
    // One untyped pointer lets functions of quite different signatures share a table. It has lost
    // the signature and is only compared with null; to call a service through it, one would first
    // have to cast it back to its exact type.
    const void* address;
};

// Builds an entry from a single name, so text and address cannot drift apart:
// SERVICE(ui_if_show_wm) gives the text "ui_if_show_wm" and the address of ui_if_show_wm. Taking
// the address counts as a use, so even an inline function needs its definition here. The name must
// stand for one entity: an overloaded function would not compile, because the cast to a plain
// pointer gives the compiler nothing to choose an overload by. A function-like macro would not do
// either, as its name without an argument list is not expanded. The cast from function to object
// pointer relies on the platform supporting it, as POSIX systems do.
#define SERVICE(f) service_t{#f, reinterpret_cast<const void*>(&(f))}

// Front-panel input and the UI framework.
const service_t kFramework[] = {
    SERVICE(pui_creat_child_text_wm),
    SERVICE(pui_creat_text),
    SERVICE(pui_creat_text_shifted),
    SERVICE(pui_default_paint_cb),
    SERVICE(pui_get_child_wm_hwnd),
    SERVICE(pui_get_child_wm_id_from_msg),
    SERVICE(pui_get_func_wm_hwnd),
    SERVICE(pui_if_creat_child_wm),
    SERVICE(pui_if_creat_func_window_child_wm),
    SERVICE(pui_if_creat_func_wm),
    SERVICE(pui_if_creat_text_tr),
    SERVICE(pui_if_redraw_menu_button),
    SERVICE(pui_if_set_menu_select_button),
    SERVICE(pui_menu_deal_key),
    SERVICE(pui_move_wm_to_x),
    SERVICE(pui_paint_wm_bk),
    SERVICE(pui_set_child_wm_str),
    SERVICE(pui_set_child_wm_text),
    SERVICE(pui_show_wm),
    SERVICE(pui_hide_wm),
    SERVICE(pui_display_wm),
    SERVICE(pui_bring_wm_to_top),
    SERVICE(ui_if_creat_text),
    SERVICE(ui_if_wm_exec),
    SERVICE(ui_if_gui_fill_rect),
    SERVICE(ui_if_gui_draw_rect),
    SERVICE(ui_if_gui_fill_ellipse),
    SERVICE(ui_if_gui_aa_fill_circle),
    SERVICE(ui_if_gui_draw_line),
    SERVICE(ui_if_gui_draw_string),
    SERVICE(ui_if_gui_draw_bitmap),
    SERVICE(ui_if_gui_set_color),
    SERVICE(ui_if_menu_wm_creat_init),
    SERVICE(ui_if_set_curr_language),
    SERVICE(ui_if_show_wm),
    SERVICE(ui_if_hide_wm),
    SERVICE(ui_if_text_tr_set_type_info),
    SERVICE(ui_touch_calibration_apply),
    SERVICE(ui_touch_calibration_set_default),
    SERVICE(ui_lib_arrow_key_pre_handlers),
    SERVICE(ui_lib_if_clear_menu_select_button),
    SERVICE(ui_lib_if_creat_menu),
    SERVICE(ui_lib_if_create_blank_button),
    SERVICE(ui_lib_if_create_button),
    SERVICE(ui_lib_if_create_option_button),
    SERVICE(ui_lib_if_create_toggle_button),
    SERVICE(ui_lib_if_create_value_button),
    SERVICE(ui_lib_if_create_sketch_button),
    SERVICE(ui_lib_if_create_ch_colour_button),
    SERVICE(ui_lib_if_hide_menu_button),
    SERVICE(ui_lib_if_show_menu_button),
    SERVICE(ui_lib_if_set_button_curr_option),
    SERVICE(ui_lib_if_set_menu_select_button),
    SERVICE(ui_lib_eth_update_timer_start),
    SERVICE(ui_lib_num_key_pre_handlers),
    SERVICE(ui_lib_register_menus),
    SERVICE(ui_lib_soft_key_pre_handlers),
    SERVICE(ui_lib_update_msg_send),
    SERVICE(ui_lib_update_window_msg_send),
    SERVICE(update_ui_msg_send),
    SERVICE(pui_post_init_hook),
    SERVICE(pui_layout_font),
    SERVICE(ui_lib_parse_arrow_key),
    SERVICE(ui_long_key_message_send),
    SERVICE(ui_usb_message_send),
    SERVICE(ui_if_get_curr_language),
    SERVICE(ui_if_display_wm),
    SERVICE(ui_if_bring_under_wm_to_top),
    SERVICE(ui_if_move_wm),
    SERVICE(ui_lib_if_get_button_curr_option),
};

// The parameter model and value entry.
const service_t kParameterModel[] = {
    SERVICE(soft_keyboard_menu),
    SERVICE(ui_lib_ch_ui_to_cfg),
    SERVICE(ui_lib_change_focus_para),
    SERVICE(ui_lib_change_focus_para_and_update),
    SERVICE(ui_lib_change_menu_by_wave),
    SERVICE(ui_lib_check_ampl_dbm_allowed),
    SERVICE(ui_lib_check_ampl_rms_allowed),
    SERVICE(ui_lib_check_ch_burst_on),
    SERVICE(ui_lib_check_counter_active),
    SERVICE(ui_lib_check_curr_mode_is_burst),
    SERVICE(ui_lib_check_curr_wave_is_noise),
    SERVICE(ui_lib_check_curr_wave_is_pulse),
    SERVICE(ui_lib_check_curr_wave_is_dc),
    SERVICE(ui_lib_check_curr_wave_is_square),
    SERVICE(ui_lib_check_edit_cursor_shown),
    SERVICE(ui_lib_check_focus_para_is),
    SERVICE(ui_lib_check_is_set_arb_mode),
    SERVICE(ui_lib_check_progress_bar_done),
    SERVICE(ui_lib_check_sampex_support),
    SERVICE(ui_lib_check_touch_pressed_msg),
    SERVICE(ui_lib_check_child_touch_pressed_msg),
    SERVICE(ui_lib_check_touch_released_msg),
    SERVICE(ui_lib_check_child_touch_released_msg),
    SERVICE(ui_lib_clear_focus_para),
    SERVICE(ui_lib_coupling_mode_ui_to_cfg),
    SERVICE(ui_lib_coupling_mode_cfg_to_ui),
    SERVICE(ui_lib_if_get_curr_ch),
    SERVICE(ui_lib_deal_cfg_dialog_msg),
    SERVICE(ui_lib_deal_ch_info_touch),
    SERVICE(ui_lib_deal_function_key),
    SERVICE(ui_lib_deal_para_touch),
    SERVICE(ui_lib_do_change_ch),
    SERVICE(ui_lib_function_key_close_screens),
    SERVICE(ui_lib_function_key_pre_handlers),
    SERVICE(ui_lib_get_arb_current_wave_from_cfg),
    SERVICE(ui_lib_get_arb_mode_from_cfg),
    SERVICE(ui_lib_get_cfg_curr_wave_type),
    SERVICE(ui_lib_get_ch_color),
    SERVICE(ui_lib_get_ch_info_text),
    SERVICE(ui_lib_get_curr_ch_id),
    SERVICE(ui_lib_get_curr_wave_data),
    SERVICE(ui_lib_get_curr_mod_wave_data),
    SERVICE(ui_lib_get_menu_focus_button),
    SERVICE(ui_lib_get_para_value_from_cfg),
    SERVICE(ui_lib_hide_window),
    SERVICE(ui_lib_id_map_add_pair),
    SERVICE(ui_lib_id_map_find),
    SERVICE(ui_lib_id_map_find_reverse),
    SERVICE(ui_lib_if_clear_num_input),
    SERVICE(ui_lib_if_clear_para_show),
    SERVICE(ui_lib_if_draw_pattern),
    SERVICE(ui_lib_if_get_ch_mode_str),
    SERVICE(ui_lib_if_get_curr_cfg_ch),
    SERVICE(ui_lib_if_get_curr_ch_mode),
    SERVICE(ui_lib_if_get_curr_ch_wave),
    SERVICE(ui_lib_if_get_curr_menu_id),
    SERVICE(ui_lib_if_get_last_menu_id),
    SERVICE(ui_lib_if_get_cursor_char),
    SERVICE(ui_lib_if_get_focus_para),
    SERVICE(ui_lib_if_set_focus_para),
    SERVICE(ui_lib_if_get_focus_show_index),
    SERVICE(ui_lib_if_get_num_input_str),
    SERVICE(ui_lib_if_get_para_show_line),
    SERVICE(ui_lib_if_get_show_str),
    SERVICE(ui_lib_if_get_show_para_id),
    SERVICE(ui_lib_if_get_show_para_name),
    SERVICE(ui_lib_if_get_show_value_str),
    SERVICE(ui_lib_if_move_window_to),
    SERVICE(ui_lib_if_rebound_last_menu),
    SERVICE(ui_lib_if_register_menu_ops),
    SERVICE(ui_lib_if_register_pattern),
    SERVICE(ui_lib_if_set_curr_ch_wave),
    SERVICE(ui_lib_if_set_curr_menu_id),
    SERVICE(ui_lib_if_set_number_format_point),
    SERVICE(ui_lib_if_get_number_format_point),
    SERVICE(ui_lib_if_set_number_format_separator),
    SERVICE(ui_lib_if_get_number_format_separator),
    SERVICE(ui_lib_if_set_para_show),
    SERVICE(ui_lib_if_set_para_value),
    SERVICE(ui_lib_if_set_show_para),
    SERVICE(ui_lib_if_set_wave_sketch_map_id),
    SERVICE(ui_lib_if_switch_menu),
    SERVICE(ui_lib_init_attr_by_function_mode),
    SERVICE(ui_lib_change_menu_by_function_mode),
    SERVICE(ui_lib_update_sketch_id_by_function_mode),
    SERVICE(ui_lib_init_id_maps),
    SERVICE(ui_lib_parse_child_key),
    SERVICE(ui_lib_redraw_para_panel),
    SERVICE(ui_lib_redraw_wave_windows),
    SERVICE(ui_lib_refresh_function_mode_ui),
    SERVICE(ui_lib_register_patterns),
    SERVICE(ui_lib_reset_arb_mode_flag),
    SERVICE(ui_lib_scpi_ui_menu_register),
    SERVICE(ui_lib_set_arb_current_wave_to_cfg),
    SERVICE(ui_lib_set_arb_mode_flag),
    SERVICE(ui_lib_set_arb_mode_to_cfg),
    SERVICE(ui_lib_set_curr_ch),
    SERVICE(ui_lib_set_curr_ch_wave),
    SERVICE(ui_lib_set_harm_ampl_para_id),
    SERVICE(ui_lib_get_harm_ampl_para_id),
    SERVICE(ui_lib_set_para_row4_white),
    SERVICE(ui_lib_set_progress_bar_percent),
    SERVICE(ui_lib_set_wave_window_normal_color),
    SERVICE(ui_lib_show_basic_wave_value_message),
    SERVICE(ui_lib_show_center_panel),
    SERVICE(ui_lib_hide_center_panel),
    SERVICE(ui_lib_show_input_window),
    SERVICE(ui_lib_redraw_input_window),
    SERVICE(ui_lib_hide_input_window),
    SERVICE(ui_lib_show_other_message),
    SERVICE(ui_lib_show_utility_message),
    SERVICE(ui_lib_show_store_recall_message),
    SERVICE(ui_lib_show_store_recall_prompt),
    SERVICE(ui_lib_soft_keyboard_close),
    SERVICE(ui_lib_soft_keyboard_get_char_width),
    SERVICE(ui_lib_soft_keyboard_get_label),
    SERVICE(ui_lib_soft_keyboard_get_prompt),
    SERVICE(ui_lib_soft_keyboard_get_text),
    SERVICE(ui_lib_soft_keyboard_insert_char),
    SERVICE(ui_lib_soft_keyboard_save),
    SERVICE(ui_lib_soft_keyboard_set_char_index),
    SERVICE(ui_lib_soft_keyboard_get_char_index),
    SERVICE(ui_lib_soft_keyboard_set_cursor),
    SERVICE(ui_lib_soft_keyboard_get_cursor),
    SERVICE(ui_lib_soft_keyboard_set_mode),
    SERVICE(ui_lib_soft_keyboard_set_paint_key),
    SERVICE(ui_lib_soft_keyboard_get_paint_key),
    SERVICE(ui_lib_soft_keyboard_store_text),
    SERVICE(ui_lib_state_ui_to_cfg),
    SERVICE(ui_lib_state_cfg_to_ui),
    SERVICE(ui_lib_switch_curr_ch_to_arb),
    SERVICE(ui_lib_sync_ui_from_cfg),
    SERVICE(ui_lib_update_all_windows),
    SERVICE(ui_lib_update_ch_arb_mode_from_cfg),
    SERVICE(ui_lib_update_ch_bar),
    SERVICE(ui_lib_update_ch_bar_middle_text),
    SERVICE(ui_lib_update_chs_wave_from_cfg),
    SERVICE(ui_lib_update_curr_ch_from_cfg),
    SERVICE(ui_lib_update_function_mode_ui),
    SERVICE(ui_lib_update_input_windows),
    SERVICE(ui_lib_update_key_leds),
    SERVICE(ui_lib_update_logo_windows),
    SERVICE(ui_lib_update_mode_para_show),
    SERVICE(ui_lib_update_mode_windows),
    SERVICE(ui_lib_update_para_extra_rows),
    SERVICE(ui_lib_update_para_panel),
    SERVICE(ui_lib_update_para_row),
    SERVICE(ui_lib_update_wave_sketch_map_pattern),
    SERVICE(ui_lib_wake_screen_saver),
    SERVICE(ui_lib_check_focus_para_in_unit_menu),
    SERVICE(ui_lib_get_cfg_curr_ch),
    SERVICE(ui_lib_check_para_touch_focusable),
    SERVICE(ui_lib_exit_all_screens),
    SERVICE(ui_lib_if_get_curr_ch_output),
    SERVICE(ui_lib_if_get_cursor_offset),
    SERVICE(ui_lib_if_check_num_input_active),
    SERVICE(ui_lib_if_check_num_input_row),
    SERVICE(ui_lib_if_get_wave_sketch_map_id),
    SERVICE(ui_lib_close_progress_bar),
    SERVICE(ui_lib_soft_keyboard_get_char_by_index),
    SERVICE(ui_lib_ch_cfg_to_ui),
    SERVICE(ui_lib_init_scpi_ui_menu_map),
};

// The comparison itself can never be false, since a complete C++ type has a size of at least 1.
// The work is done by sizeof, which the compiler rejects for a type that is unknown or only
// declared in advance. The assertion therefore requires the full definition to be reachable
// through the headers above. It costs nothing at run time and needs no object of the type.
static_assert(sizeof(ui_lib_eth_update_window_timer_to_ui_msg_t) > 0, "ui_lib_eth_update_window_timer_to_ui_msg_t");
// When a type is missing, the compiler reports the sizeof expression and not the text given here,
// because the condition cannot be evaluated at all. The text repeats the type's name to keep the
// line easy to search for.
static_assert(sizeof(ui_lib_message_dialog_timer_to_ui_msg_t) > 0, "ui_lib_message_dialog_timer_to_ui_msg_t");
// A forward declaration is enough to pass pointers or references to such a type around, but not
// for this line. It would stop compiling if the header kept the name and moved the members
// elsewhere.
static_assert(sizeof(ui_lib_data_t) > 0, "ui_lib_data_t");
// Only completeness is demanded, not a particular size or layout, so members may be added or
// removed without touching this line.
static_assert(sizeof(ui_lib_id_map_t) > 0, "ui_lib_id_map_t");
// A further type to be guaranteed gets a line of the same form, next to these and outside the test
// body, so that it is checked even when the test is filtered out of a run.
static_assert(sizeof(ui_lib_menu_ops_t) > 0, "ui_lib_menu_ops_t");

// A single test covers both tables, so its result says only that something is unresolved; the
// failure messages carry the names. For an ordinary function the comparison cannot fail, because a
// program with a missing definition does not link. At run time it can still notice a symbol that
// the linker is allowed to leave at null, such as a weak one without a definition. The order of
// the entries has no influence on the result.
TEST(UiServices, EveryServiceOfTheFrameworkAndTheParameterModelResolves)
{
    // The two arrays have different lengths and so different types, while a braced list to loop
    // over needs one element type; copying each into a vector gives them that. The copies are
    // cheap, two pointers for an entry, and the list with its vectors lives until the loop ends,
    // so the reference to the current table stays valid. The bounds come from the arrays
    // themselves, so a line added to a table is picked up without a count to adjust. A third table
    // would need its own vector in this list.
    for (const auto& table : {std::vector<service_t>(std::begin(kFramework), std::end(kFramework)),
                              std::vector<service_t>(std::begin(kParameterModel), std::end(kParameterModel))}) {
        // The entry is taken by reference and only read. An empty table would pass without a
        // check, as the loop body would not run.
        for (const service_t& s : table) {
            // EXPECT_NE records a failure and carries on, where ASSERT_NE would leave the test at
            // the first one, so one run lists all the unresolved names. The streamed name is
            // needed because the macro by itself shows only the null pointer and the expression,
            // which are the same for each entry.
            EXPECT_NE(s.address, nullptr) << s.name;
        }
    }
}

}  // namespace

/*
 * Connects the UI library to this program's menus, widgets and texts. Two tables pair numeric ids
 * with builder and initialiser functions, and pui_if_init hands them over along with the
 * languages, the menu layout, the menu text loader and a function key hook. The loader later
 * receives a menu id, finds the window and has its texts read. The message dialog's builder lives
 * here too, with buttons and knob that do nothing. Apart from these, a network refresh timer keeps
 * its id in an atomic; it has to be registered before it can be started, and its callback only
 * posts a message to the UI module.
 */
#include "ui/pui_if/pui_if_init.h"

#include <atomic>
#include <cstdint>

#include "core/message.h"
#include "core/module.h"
#include "ui/menus/arb/arb_menus.h"
#include "ui/menus/bswv/bswv_menus.h"
#include "ui/menus/bswv/harmonic_menus.h"
#include "ui/menus/burst/burst_menus.h"
#include "ui/menus/channel/channel_menus.h"
#include "ui/menus/clock/time_base_cali_menu.h"
#include "ui/menus/combine/wave_combine_menu.h"
#include "ui/menus/counter/counter_menus.h"
#include "ui/menus/coupling/coupling_menus.h"
#include "ui/menus/help/help_menus.h"
#include "ui/menus/interface/interface_menus.h"
#include "ui/menus/mod/mod_menus.h"
#include "ui/menus/mode/mode_menu.h"
#include "ui/menus/selftest/selftest_menus.h"
#include "ui/menus/service/edit_info_menu.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/menus/sweep/sweep_menus.h"
#include "ui/menus/sync/sync_menu.h"
#include "ui/menus/system/system_menus.h"
#include "ui/menus/utility/utility_menus.h"
#include "ui/ui_lib/ui_lib_soft_keyboard.h"
#include "ui/ui_lib/ui_lib_unit_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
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
#include "ui/pui_if/pui_if_widget_store_recall.h"
#include "ui/pui_if/pui_if_widget_test.h"
#include "ui/pui_if/pui_if_widget_wave.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

// One row of the menu table: the id under which the builder is registered. Builders take the id as
// their argument, so they need not know their own number.
struct menu_entry_t {
    unsigned id;
    ui_if_menu_creat_fn builder;
};

// The id in the row counts, not the position, so gaps are allowed: 65 has no row. Other code opens
// menus by these numbers, such as 43 for the store/recall browser and 82 or 83 for the sweep, so
// renumbering a row means changing those calls as well.
const menu_entry_t kMenus[] = {
    {0, wave_fst_menu},
    {1, wave_sec_menu},
    {2, sine_menu},
    {3, square_menu},
    {4, ramp_menu},
    {5, pulse_menu},
    {6, noise_menu},
    {7, dc_menu},
    {8, arb_menu},
    {9, sampex_menu},
    {10, arb_type_menu},
    {11, built_in_menu},
    {12, built_in_sec_menu},
    {13, built_in_third_menu},
    {14, stored_arb_menu},
    {15, shortcut_menu},
    {16, harmonic_menu},
    {17, harmonic_type_menu},
    {18, freq_units_menu},
    {19, time_units_menu},
    {20, ampl_units_menu},
    {21, level_units_menu},
    {22, trig_level_units_menu},
    {23, offset_units_menu},
    {24, phase_units_menu},
    {25, rate_units_menu},
    {26, cycle_units_menu},
    {27, srate_units_menu},
    {28, load_units_menu},
    {29, ampl_and_dbc_units_menu},
    {30, no_units_menu},
    {31, utility_fst_menu},
    {32, utility_sec_menu},
    {33, utility_output_setup_menu},
    {34, utility_interface_menu},
    {35, utility_USBSetup_menu},
    {36, utility_GPIBSetup_menu},
    {37, utility_LANSetup_menu},
    {38, utility_sync_menu},
    {39, utility_help_menu},
    {40, utility_help_select_menu},
    {41, utility_voltage_overload_menu},
    {42, utility_channel_copy_menu},
    {43, store_recall_menu},
    {44, store_recall_delete_state_menu},
    {45, store_recall_copy_menu},
    {46, utility_system_fst_menu},
    {47, utility_number_format_menu},
    {48, utility_system_sec_menu},
    {49, utility_scrnsvr_fst_menu},
    {50, utility_scrnsvr_sec_menu},
    {51, utility_test_cal_menu},
    {52, utility_edit_info_menu},
    {53, utility_selftest_menu},
    {54, utility_srctest_menu},
    {55, utility_keytest_menu},
    {56, utility_ledtest_menu},
    {57, utility_touch_adjust_menu},
    {58, utility_counter_menu},
    {59, utility_counter_setup_menu},
    {60, utility_load_menu},
    {61, utility_board_test_menu},
    {62, channel_function_menu},
    {63, channel_coupling_menu},
    {64, channel_track_menu},
    {66, utility_wave_combine_menu},
    {67, utility_mode_menu},
    {68, mod_type_fst_menu},
    {69, mod_type_sec_menu},
    {70, mod_source_menu},
    {71, mod_shape_fst_menu},
    {72, mod_shape_sec_menu},
    {73, mod_am_menu},
    {74, mod_fm_menu},
    {75, mod_pm_menu},
    {76, mod_fsk_menu},
    {77, mod_ask_menu},
    {78, mod_psk_menu},
    {79, mod_dsbam_menu},
    {80, mod_pwm_menu},
    {81, mod_pwm_duty_menu},
    {82, sweep_fst_menu},
    {83, sweep_fst_edge_menu},
    {84, sweep_sec_menu},
    {85, sweep_source_menu},
    {86, burst_fst_menu},
    {87, burst_fst_gated_menu},
    {88, burst_noise_menu},
    {89, burst_pulse_ncycle_menu},
    {90, burst_pulse_gated_menu},
    {91, burst_sec_menu},
    {92, burst_sec_edge_menu},
    {93, burst_source_menu},
    {94, burst_trig_out_menu},
    {95, message_dialog_menu},
    {96, soft_keyboard_menu},
    {97, utility_calibrate_menu},
};

// One row of the widget table: an id and the initialiser registered for it.
struct widget_entry_t {
    int id;
    ui_widget_init_fn init;
};

// As with the menus, the id counts and not the position: 4, 6, 12 to 15 and 25 to 28 have no row.
// The store/recall browser shows 16 and 17 by number. The last row registers a hook in the same
// way, under a named id instead of a literal.
const widget_entry_t kWidgets[] = {
    {0, pui_if_widget_ch_initialize},
    {1, pui_if_widget_parameter_initialize},
    {2, pui_if_widget_wave_initialize},
    {3, pui_if_widget_harmonic_spectra_initialize},
    {5, pui_if_widget_built_in_initialize},
    {7, pui_if_widget_edit_info_initialize},
    {8, pui_if_widget_screen_test_initialize},
    {9, pui_if_widget_keytest_initialize},
    {10, pui_if_widget_ledtest_initialize},
    {11, pui_if_widget_touch_adjust_initialize},
    {16, pui_if_widget_store_recall_initialize},
    {17, pui_if_widget_store_recall_middle_initialize},
    {18, pui_if_widget_counter_initialize},
    {19, pui_if_widget_wave_combine_initialize},
    {20, pui_if_widget_mode_initialize},
    {21, pui_if_widget_progress_bar_initialize},
    {22, pui_if_widget_message_dialog_initialize},
    {23, pui_if_widget_soft_keyboard_initialize},
    {24, pui_if_widget_eth_initialize},
    {29, pui_if_widget_gpib_initialize},
    {30, pui_if_widget_help_top_initialize},
    {31, pui_if_widget_help_initialize},
    {32, pui_if_widget_help_system_information_initialize},
    {33, pui_if_widget_help_index_list_initialize},
    {34, pui_if_widget_board_test_initialize},
    {35, pui_if_widget_eth_logo_initialize},
    {36, pui_if_widget_lock_logo_initialize},
    {37, pui_if_widget_centered_para_window_initialize},
    {38, pui_if_widget_input_field_initialize},
    {static_cast<int>(PUI_POST_INIT_HOOK_ID), pui_post_init_hook},
};

// The Waveforms key's code without its type byte: as registered, the hook
// never matches a function key's whole code.
constexpr uint32_t kWaveformsKey = 37;

// -1 means that no timer is registered yet. Being atomic, the id can be stored on one thread and
// read on another without a torn value.
std::atomic<int> g_eth_timer{-1};

// Handler of all six dialog buttons: it ignores its arguments, changes no state and returns 0.
int dialog_key_does_nothing(uint16_t, ui_if_key_info_t, uint16_t) { return 0; }

// Knob turns do nothing while the dialog's menu is current.
int dialog_knob_turn(uint16_t menu_id, int) { return menu_id == PUI_MESSAGE_DIALOG_MENU ? 1 : 0; }

}  // namespace

void pui_if_init()
{
    pui_register_fkey_hook(kWaveformsKey, ui_lib_waveforms_key_cb);
    ui_if_register_language(0, "english");
    ui_if_register_language(1, "simp");
    pui_init_menu_layout();
    // Hands over the loader as a callback; it has to cope with whatever id it is called with,
    // including a negative one.
    ui_if_set_menu_string_func(pui_menu_text_loader);
    ui_lib_register_menus();
    pui_if_register_widgets();
}

void ui_lib_register_menus()
{
    // Passes on function pointers only; this loop calls no builder itself. A new menu needs just
    // its row in the table.
    for (const menu_entry_t& m : kMenus) {
        ui_if_register_menu_creat_func(m.id, m.builder);
    }
}

void pui_if_register_widgets()
{
    // The initialisers are likewise handed over without being called here.
    for (const widget_entry_t& w : kWidgets) {
        ui_if_register_widget_init(w.id, w.init);
    }
}

void pui_menu_text_loader(int menu_id)
{
    // Shared by all calls for the life of the program, so the mode display is updated from here at
    // most once.
    static bool run_mode_shown = false;
    // A negative id is caught before the cast, which would turn -1 into 4294967295. It counts as
    // no window, and a window of 0 skips both reads below.
    const ui_hwnd_t menu = menu_id >= 0 ? pui_get_menu_hwnd_by_id(static_cast<unsigned>(menu_id)) : 0;
    if (menu != 0) {
        ui_if_get_menu_info(menu);
        ui_if_get_help_info(menu);
    }
    // Tests the id and not the window, so the first load of menu 0 triggers the update even if no
    // window was found for it.
    if (menu_id == 0 && !run_mode_shown) {
        // Set before the call, so that if the update loads menu 0 again, the nested call does not
        // start a second update.
        run_mode_shown = true;
        ui_lib_update_function_mode_ui();
    }
}

void message_dialog_menu(unsigned menu_id)
{
    ui_lib_if_creat_menu(menu_id, 0, nullptr, "message_dialog_menu");
    // The array is sized by the button count: a smaller count would not compile with six titles,
    // and a larger one would leave null titles at the end. Being static, it outlives the call.
    static const char* const titles[PUI_BUTTON_COUNT] = {"back1", "back2", "back3", "back4", "back5", "back6"};
    for (unsigned b = 0; b < PUI_BUTTON_COUNT; ++b) {
        ui_lib_if_create_button(menu_id, b, titles[b], dialog_key_does_nothing);
    }
    ui_lib_menu_ops_t ops;
    // Only the knob handler is set; the other members keep what the type gives them. The handler
    // answers 1 for the dialog's own menu id and 0 for any other.
    ops.on_knob_turn = dialog_knob_turn;
    // The handler table takes a 16-bit id; the dialog is registered as 95, so the cast loses
    // nothing.
    ui_lib_if_register_menu_ops(static_cast<uint16_t>(menu_id), ops);
}

// Must run before ui_lib_eth_update_timer_start has any effect. A second call replaces the stored
// id, and later starts then use the new timer.
void ui_lib_eth_update_timer_register() { g_eth_timer = timer_register(ui_lib_eth_update_timer_cb); }

void ui_lib_eth_update_timer_start(int seconds)
{
    // 0 counts as a valid id; only a negative one, from a missing registration or a negative
    // result of it, makes the start do nothing. The caller is not told.
    if (g_eth_timer >= 0) {
        timer_start(g_eth_timer, seconds);
    }
}

int ui_lib_eth_update_timer_cb(timer_entry_t*)
{
    // The message is addressed by a numeric id looked up through its type's id function. Without a
    // positive id this tick posts nothing.
    const int id = message_wait_for_id(&ui_lib_eth_update_window_timer_to_ui_msg_t::id());
    if (id > 0) {
        const int32_t refresh = 0;
        // The callback does no window work itself: it posts a four-byte 0 to the UI module, whose
        // handler does the refresh.
        message_send_t(MOD_ID_UI).send_async(id, &refresh, sizeof(refresh));
    }
    // Returned whether or not a message was posted, so a tick without an id ends like any other.
    return 1;
}

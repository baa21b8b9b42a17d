// The unit menus over the running Config task and the simulated FPGA, in
// the UI module with the menus made as at start-up: digits typed through
// the numeric-key handler on a focused parameter, then a unit key pressed
// through the soft-key handler of its menu. The value lands scaled in the
// configuration and the FPGA; Cancel writes nothing; the amplitude menu's
// Vrms and dBm keys only where they apply. The menu switch is not built
// yet: the return to the menu before is read from its stand-in's notes.
#include "ui/ui_lib/ui_lib_unit_menus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "platform/sim/sim_fpga.h"
#include "tests/ui/ui_module.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

int code(int type, int id) { return type << 24 | id; }

// Digits, '.', 's' the sign, '<' the left arrow, through the key handlers.
void type(const std::string& script)
{
    for (char c : script) {
        if (c == '<') {
            ui_lib_parse_arrow_key(code(4, 39), 0);
        } else {
            ui_lib_parse_numeric_key(code(3, c == '.' ? 7 : c == 's' ? 8 : 9 + (c - '0')), 0);
        }
    }
}

// Soft key b + 1 of the current menu.
void press(uint16_t menu, unsigned b)
{
    ui_lib_if_get_curr_menu_id(&menu);
    ui_lib_parse_child_key(code(2, static_cast<int>(b) + 1), 0, pui_get_menu_hwnd_by_id(menu));
}

double read(int (*get)(int, double*, int*))
{
    double v = 0;
    int u = 0;
    get(0, &v, &u);
    return v;
}

class UiLibUnitMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_init_ui_data(); });  // the parameters and the key map
    }
    void SetUp() override
    {
        cfg_if_set_wave_switch(0, 3);  // no run mode
        cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
        cfg_if_set_input_load(0, 50);
        cfg_if_set_ch_switch(0, 1);  // an output that is off sends nothing to the board
        vek_test::run_in_module(MOD_ID_UI, [] {
            ui_lib_if_set_curr_ch(0);
            ui_lib_data_instance()->wave[0] = 0;
            ui_lib_if_clear_num_input();
        });
    }
    // Types on the focused parameter in menu 2 and presses the key in the
    // unit menu the typing asked for.
    static ui_test::seen_t type_and_press(ui_lib_para_id_t focus, const std::string& script, unsigned key,
                                          uint16_t* asked = nullptr, uint16_t* after = nullptr)
    {
        return ui_test::run_in_ui(2, focus, [&] {
            type(script);
            uint16_t menu = 0;
            EXPECT_EQ(ui_lib_get_unit_menu_id_by_para_id(focus, &menu), 1) << focus;
            if (asked != nullptr) {
                *asked = menu;
            }
            ui_lib_data_instance()->curr_menu_id[0] = menu;  // where the switch would go
            press(menu, key);
            if (after != nullptr) {
                ui_lib_if_get_curr_menu_id(after);
            }
        });
    }
};

// A unit key scales the typed number into the configuration and the FPGA,
// returns to the menu before and ends the entry.
TEST_F(UiLibUnitMenus, AUnitKeyWritesTheScaledValue)
{
    struct case_t {
        const char* what;
        ui_lib_para_id_t focus;
        const char* keys;
        unsigned key;
        int (*get)(int, double*, int*);
        double value;
    };
    const case_t cases[] = {
        {"1.5 kHz", 1, "1.5", 1, cfg_if_get_bswv_frq, 1500},
        {"2 MHz", 1, "2", 0, cfg_if_get_bswv_frq, 2e6},
        {"250 mHz", 1, "250", 3, cfg_if_get_bswv_frq, 0.25},
        {"a period of 250 ns", 2, "250", 3, cfg_if_get_bswv_prd, 2.5e-7},
        {"a period of 1.25 ms, typed with a slip", 2, "1.255<", 1, cfg_if_get_bswv_prd, 1.25e-3},
        {"500 mVpp", 3, "500", 1, cfg_if_get_bswv_amp, 0.5},
        {"-25 mVdc", 7, "25s", 1, cfg_if_get_bswv_offset, -0.025},
        {"1.5 V high level", 6, "1.5", 0, cfg_if_get_bswv_hlevel, 1.5},
        {"phase 45 degrees", 9, "45", 3, cfg_if_get_bswv_phase, 45},
    };
    for (const case_t& c : cases) {
        uint16_t after = 0;
        type_and_press(c.focus, c.keys, c.key, nullptr, &after);
        EXPECT_NEAR(read(c.get), c.value, std::fabs(c.value) * 1e-9) << c.what;
        EXPECT_EQ(after, 2) << "back in the menu typed in: " << c.what;
        vek_test::run_in_module(MOD_ID_UI, [&] { EXPECT_EQ(ui_lib_if_check_num_input_active(), 0) << c.what; });
    }
    type_and_press(1, "3.5", 1);
    EXPECT_NEAR(sim_fpga().channel_state(0).frequency, 3500, 3500 * 1e-4);
}

// While typed, the focused row shows the entry; Cancel writes nothing and
// ends it; Done writes the number as typed.
TEST_F(UiLibUnitMenus, CancelWritesNothingAndDoneWritesTheNumberAsTyped)
{
    const double before = read(cfg_if_get_bswv_frq);
    ui_test::run_in_ui(2, 1, [&] {
        ui_lib_if_set_show_para(0, 1);
        type("5.");
        EXPECT_STREQ(ui_lib_if_get_show_value_str(0), "5._");
        type("<");
        EXPECT_STREQ(ui_lib_if_get_show_value_str(0), "5_");
    });
    uint16_t after = 0;
    type_and_press(1, "", 5, nullptr, &after);
    EXPECT_EQ(read(cfg_if_get_bswv_frq), before);
    EXPECT_EQ(after, 2) << "back in the menu typed in";
    vek_test::run_in_module(MOD_ID_UI, [] { EXPECT_EQ(ui_lib_if_check_num_input_active(), 0); });

    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    type_and_press(23, "4", 3);  // the harmonic order, menu 30
    EXPECT_EQ(cfg_if_get_harmonic_order(0).value, 4);
}

// Each parameter opens its kind's unit menu; one without a unit menu
// ignores the keys and no entry starts.
TEST_F(UiLibUnitMenus, EachParameterOpensItsUnitMenu)
{
    struct case_t {
        ui_lib_para_id_t id;
        int menu;  // 0: none
    };
    const case_t cases[] = {{1, 18},  {102, 18}, {2, 19},  {53, 19},  {3, 20},  {103, 20},  {6, 21},  {60, 22},
                            {7, 23},  {20, 23},  {9, 24},  {104, 24}, {10, 25}, {43, 25},   {51, 26}, {21, 27},
                            {105, 28}, {25, 29}, {26, 29}, {23, 30},  {107, 30}, {0, 0},    {22, 0},  {24, 0},
                            {39, 0},  {54, 0},   {98, 0},  {106, 0},  {108, 0}};
    for (const case_t& c : cases) {
        uint16_t menu = 77;
        EXPECT_EQ(ui_lib_get_unit_menu_id_by_para_id(c.id, &menu), c.menu != 0 ? 1 : 0) << c.id;
        EXPECT_EQ(menu, c.menu != 0 ? c.menu : 77) << c.id;
    }
    EXPECT_EQ(ui_lib_get_unit_menu_id_by_para_id(1, nullptr), 0);
    const ui_test::seen_t seen = ui_test::run_in_ui(2, 22, [] {
        type("12");
        EXPECT_EQ(ui_lib_if_check_num_input_active(), 0);
    });
    for (const std::string& n : seen.notes) {
        EXPECT_EQ(n.rfind("switch_menu", 0), std::string::npos) << n;
    }
    const ui_test::seen_t shown = ui_test::run_in_ui(2, 22, [] { EXPECT_EQ(ui_lib_if_show_unit_menu(), 0); });
    EXPECT_NE(shown.printed.find("[WARNING]ui_lib_if_show_unit_menu()Can't get parameter unit menu ID.\n"),
              std::string::npos);
}

// The amplitude menu hides Vrms and dBm for an Arb wave and the amplitude
// deviation, dBm alone for a high-impedance load; a hidden key does nothing
// and the entry stays. Vrms writes the amplitude in Vrms and moves the
// focus to it.
TEST_F(UiLibUnitMenus, TheAmplitudeMenuOffersOnlyTheUnitsThatApply)
{
    struct case_t {
        const char* what;
        uint16_t wave;
        int ohm;
        ui_lib_para_id_t focus;
        bool rms, dbm;
    };
    const case_t cases[] = {
        {"sine into 50 ohms", 0, 50, 3, true, true},
        {"Arb", 6, 50, 3, false, false},
        {"the amplitude deviation", 0, 50, 103, false, false},
        {"high impedance", 0, CFG_LOAD_HIGH_Z, 3, true, false},
    };
    for (const case_t& c : cases) {
        cfg_if_set_input_load(0, c.ohm);
        // The configuration's wave too: the channel bar, redrawn by the unit
        // menu's switch, reads the wave from it.
        cfg_if_set_current_bswv(0, c.wave == 6 ? CFG_WAVE_ARB : CFG_WAVE_SINE);
        const double before = read(cfg_if_get_bswv_amp);
        ui_test::run_in_ui(20, c.focus, [&] {
            ui_lib_data_instance()->wave[0] = c.wave;
            EXPECT_EQ(ui_lib_run_menu_on_enter(20), 1) << c.what;
            const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(20);
            const bool hidden[] = {false, false, !c.rms, !c.rms, !c.dbm};
            for (unsigned b = 0; b < 5; ++b) {
                EXPECT_EQ(pui_check_button_hidden(ui_if_get_button_hwnd(menu)[b]) != 0, hidden[b]) << c.what << b;
            }
            if (!c.dbm) {
                type("3");
                press(20, 4);
                EXPECT_EQ(ui_lib_if_check_num_input_active(), 1) << c.what;
                ui_lib_if_clear_num_input();
            }
            ui_lib_data_instance()->wave[0] = 0;
        });
        EXPECT_EQ(read(cfg_if_get_bswv_amp), before) << c.what;
        cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    }
    cfg_if_set_input_load(0, 50);
    ui_test::run_in_ui(20, 3, [] {
        type("500");
        press(20, 3);  // mVrms
        EXPECT_EQ(ui_lib_check_focus_para_is(4), 1);
        int amp_type = -1;
        ui_lib_if_get_show_amp_type(0, &amp_type);
        EXPECT_EQ(amp_type, 1);
        ui_lib_if_set_show_amp_type(0, 0);
    });
    EXPECT_NEAR(read(cfg_if_get_bswv_amp_by_vrms), 0.5, 1e-6);
    ui_test::run_in_ui(20, 4, [] {
        type("2");
        press(20, 0);  // Vpp brings the amplitude back to Vpp
        EXPECT_EQ(ui_lib_check_focus_para_is(3), 1);
        int amp_type = -1;
        ui_lib_if_get_show_amp_type(0, &amp_type);
        EXPECT_EQ(amp_type, 0);
    });
    EXPECT_NEAR(read(cfg_if_get_bswv_amp), 2, 1e-6);
}

// The harmonic menu's keys choose which of its amplitudes is written and
// shown: Vpp and mVpp the amplitude (25), dBc the level (26).
TEST_F(UiLibUnitMenus, TheHarmonicMenuWritesTheAmplitudeOrTheLevelItsKeyNames)
{
    ui_test::run_in_ui(29, 25, [] {
        type("10s");
        press(29, 4);
        EXPECT_EQ(ui_lib_check_focus_para_is(26), 1);
        EXPECT_EQ(ui_lib_get_harm_ampl_para_id(), 26);
    });
    EXPECT_NEAR(read(cfg_if_get_harmonic_dbc), -10, 1e-9);
    ui_test::run_in_ui(29, 26, [] {
        type("200");
        press(29, 1);
        EXPECT_EQ(ui_lib_check_focus_para_is(25), 1);
        EXPECT_EQ(ui_lib_get_harm_ampl_para_id(), 25);
    });
    EXPECT_NEAR(read(cfg_if_get_harmonic_amp), 0.2, 1e-9);
}

// The load's keys return to the run mode's menu and keep the focus on the
// load; an unknown unit is reported and leaves the entry.
TEST_F(UiLibUnitMenus, TheLoadKeepsItsFocusAndAnUnknownUnitChangesNothing)
{
    // A square wave: its menu (3), not the menu typed in (2).
    cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE);
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_data_instance()->wave[0] = 1; });
    uint16_t after = 0;
    type_and_press(105, "1", 0, nullptr, &after);  // k-ohm
    EXPECT_EQ(cfg_if_get_input_load(0), 1000);
    EXPECT_EQ(after, 3) << "the run mode's menu: none's, the wave's";
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_data_instance()->wave[0] = 0; });
    cfg_if_set_input_load(0, 50);

    const double before = read(cfg_if_get_bswv_frq);
    const ui_test::seen_t bad = ui_test::run_in_ui(18, 1, [] {
        type("7");
        EXPECT_EQ(ui_lib_apply_num_input_unit(19), 1);
        EXPECT_EQ(ui_lib_if_check_num_input_active(), 1);
        EXPECT_STREQ(ui_lib_if_get_num_input_str(), "7_");
        ui_lib_if_clear_num_input();
    });
    EXPECT_NE(bad.printed.find("[WARNNING]set para_unit =19 failed!\n"), std::string::npos) << bad.printed;
    EXPECT_EQ(read(cfg_if_get_bswv_frq), before);
}

// Leaving a unit menu another way ends the entry and returns; elsewhere
// only the entry ends.
TEST_F(UiLibUnitMenus, LeavingAUnitMenuEndsTheEntry)
{
    for (uint16_t menu : {18, 30, 2, 31}) {
        const bool unit_menu = menu >= 18 && menu <= 30;
        ui_test::run_in_ui(2, 1, [&] {
            ui_lib_if_switch_menu(menu);  // from menu 2
            ui_lib_if_add_num_input_key(18);  // a '9' typed
            EXPECT_EQ(ui_lib_exit_unit_menu(), unit_menu ? 1 : 0) << menu;
            EXPECT_EQ(ui_lib_if_check_num_input_active(), 0) << menu;
            uint16_t now = 0;
            ui_lib_if_get_curr_menu_id(&now);
            EXPECT_EQ(now, unit_menu ? 2 : menu) << "a unit menu returns to the menu before: " << menu;
        });
    }
}

}  // namespace

// The function keys over the running Config task and the simulated FPGA,
// in the UI module with the menus and screens made as at start-up, each
// key taken by the key dispatch's function-key handler: Mod, Sweep and
// Burst switch the run mode or are refused with their message; Parameter,
// Utility, Store/Recall and Waveforms open their menus; Channel switches
// channels with each channel's menu; the output keys toggle the outputs;
// an open keyboard or browser is closed first; the message dialog and the
// test screens drop the keys, the delete confirmation holds them; the
// shortcut menu's keys skip the check and the closing refresh; the key
// LEDs follow the menu.
#include "ui/ui_lib/ui_lib_function.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/types/cfg_mode_types.h"
#include "cfg/types/cfg_wave_types.h"
#include "drv/panel/drv_panel.h"
#include "platform/sim/sim_fpga.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_para_table.h"
#include "ui/ui_lib/ui_lib_soft_keyboard.h"
#include "ui/ui_lib/ui_lib_unit_menus.h"

namespace {

using lines_t = std::vector<std::string>;

constexpr int kMod = 31, kSweep = 32, kBurst = 33, kParameter = 34, kUtility = 35, kStoreRecall = 36,
              kWaveforms = 37, kChannel = 38, kOutput1 = 41, kOutput2 = 42;
// The configuration's run modes.
constexpr int kCfgMod = 0, kCfgSweep = 1, kCfgBurst = 2, kCfgNone = 3;
// The key LEDs.
constexpr int kModLed = 6, kStoreRecallLed = 7, kSweepLed = 8, kUtilityLed = 9, kBurstLed = 10, kWaveformsLed = 14,
              kParameterLed = 15;
const int kKeyLeds[] = {kModLed, kStoreRecallLed, kSweepLed, kUtilityLed, kBurstLed, kWaveformsLed, kParameterLed};

int code(int type, int id) { return type << 24 | id; }

// What a function key left.
struct after_t {
    uint16_t menu = 0, last_menu = 0, ch = 0;
    lines_t dialog;
    std::string printed;
};

// The key LEDs that are on, in kKeyLeds' order.
std::vector<int> lit()
{
    std::vector<int> on;
    for (int led : kKeyLeds) {
        if (drv_get_led()->get_led(led) == 1) {
            on.push_back(led);
        }
    }
    return on;
}

class UiLibFunctionKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_init_ui_data(); });
    }
    // Both channels: a sine without harmonics, no run mode, an N-cycle
    // burst, the output off; no tracking; channel 1 current, no entry, no dialog.
    void SetUp() override
    {
        ASSERT_GE(cfg_if_set_coupling_track(0), 0);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_GE(cfg_if_set_wave_switch(ch, kCfgNone), 0);
            ASSERT_GE(cfg_if_set_harmonic_switch(ch, 0), 0);
            ASSERT_GE(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), 0);
            in_mode(ch, kCfgBurst, [ch] { ASSERT_GE(cfg_if_set_burst_ncycle_gated(ch, 0), 0); });
            ASSERT_GE(cfg_if_set_ch_switch(ch, 0), 0);
        }
        sync_ui();
    }
    void TearDown() override { cfg_if_set_coupling_track(0); }
    // A mode's settings are set while it runs; then no run mode.
    static void in_mode(int ch, int cfg_mode, const std::function<void()>& set)
    {
        ASSERT_GE(cfg_if_set_wave_switch(ch, cfg_mode), 0);
        set();
        ASSERT_GE(cfg_if_set_wave_switch(ch, kCfgNone), 0);
    }
    // The UI takes the configuration's channels as they are now.
    static void sync_ui(uint16_t ch = 0)
    {
        vek_test::run_in_module(MOD_ID_UI, [ch] {
            ui_lib_set_curr_ch(ch);
            ui_lib_update_chs_wave_from_cfg();
            ui_lib_update_chs_function_mode_from_cfg();
            ui_lib_update_chs_output_from_cfg();
            ui_lib_if_clear_num_input();
            pui_hide_message_dialog();
        });
    }
    // The function key pressed with the menu current (and the parameter
    // focused), then what it left; before it, the job.
    static after_t press(uint16_t menu, int key, ui_lib_para_id_t focus = 0, const std::function<void()>& before = {})
    {
        after_t a;
        const ui_test::seen_t seen = ui_test::run_in_ui(menu, focus, [&] {
            if (before) {
                before();
            }
            EXPECT_EQ(ui_lib_parse_function_key(code(1, key), 0), 0);
            ui_lib_if_get_curr_menu_id(&a.menu);
            ui_lib_if_get_last_menu_id(&a.last_menu);
            ui_lib_if_get_curr_ch(&a.ch);
            a.dialog = pui_message_dialog_lines();
            pui_hide_message_dialog();
        });
        a.printed = seen.printed;
        return a;
    }
};

// A wave that cannot run a mode refuses its key with the message of the
// "other" group and keeps the run mode; where the wave allows it, the key
// switches the mode on.
TEST_F(UiLibFunctionKeys, RunModeKeysAreRefusedForTheWavesThatCannotRunThem)
{
    struct case_t {
        const char* what;
        int wave;
        bool harmonics;
        int key;
        lines_t refusal;  // empty: allowed
        int cfg_mode_after;
    };
    const case_t cases[] = {
        {"Mod on a sine", CFG_WAVE_SINE, false, kMod, {}, kCfgMod},
        {"Mod on harmonics", CFG_WAVE_SINE, true, kMod, {"Mod is not available with harmonics.", ""}, kCfgNone},
        {"Sweep on harmonics", CFG_WAVE_SINE, true, kSweep, {"Sweep is not available with harmonics.", ""}, kCfgNone},
        {"Burst on harmonics", CFG_WAVE_SINE, true, kBurst, {"Burst is not available with harmonics.", ""}, kCfgNone},
        {"Mod on a pulse", CFG_WAVE_PULSE, false, kMod, {}, kCfgMod},
        {"Sweep on a pulse", CFG_WAVE_PULSE, false, kSweep, {"Sweep is not available", "for pulse."}, kCfgNone},
        {"Burst on a pulse", CFG_WAVE_PULSE, false, kBurst, {}, kCfgBurst},
        {"Mod on noise", CFG_WAVE_NOISE, false, kMod, {"Mod is not available", "for noise."}, kCfgNone},
        {"Sweep on noise", CFG_WAVE_NOISE, false, kSweep, {"Sweep is not available", "for noise."}, kCfgNone},
        {"Burst on noise", CFG_WAVE_NOISE, false, kBurst, {}, kCfgBurst},
        {"Mod on DC", CFG_WAVE_DC, false, kMod, {"Mod is not available for DC.", ""}, kCfgNone},
        {"Sweep on DC", CFG_WAVE_DC, false, kSweep, {"Sweep is not available for DC.", ""}, kCfgNone},
        {"Burst on DC", CFG_WAVE_DC, false, kBurst, {"Burst is not available for DC.", ""}, kCfgNone},
        {"Sweep on a ramp", CFG_WAVE_RAMP, false, kSweep, {}, kCfgSweep},
    };
    for (const case_t& c : cases) {
        // Harmonics go with a sine only (switching them makes the wave a sine).
        ASSERT_GE(cfg_if_set_wave_switch(0, kCfgNone), 0);
        ASSERT_GE(cfg_if_set_harmonic_switch(0, c.harmonics ? 1 : 0), 0);
        ASSERT_GE(cfg_if_set_current_bswv(0, c.wave), 0);
        ASSERT_EQ(cfg_if_get_current_bswv(0), c.wave) << c.what;
        sync_ui();
        const after_t a = press(2, c.key);
        EXPECT_EQ(a.dialog, c.refusal) << c.what;
        EXPECT_EQ(cfg_if_get_wave_switch(0), c.cfg_mode_after) << c.what;
    }
}

// The arbitrary wave in Sampex mode refuses every run mode.
TEST_F(UiLibFunctionKeys, TheArbitraryWaveInSampexModeRefusesEveryRunMode)
{
    ASSERT_GE(cfg_if_set_current_bswv(0, CFG_WAVE_ARB), 0);
    sync_ui();
    int sampex = 0;
    vek_test::run_in_module(MOD_ID_UI, [&] {
        ui_lib_set_arb_mode_to_cfg(1);
        ui_lib_get_arb_mode_from_cfg(&sampex);
    });
    if (sampex != 1) {
        GTEST_SKIP() << "this series has no Sampex mode";
    }
    const lines_t refusals[] = {{"Mod is not available", "in sample rate mode."},
                                {"Sweep is not available", "in sample rate mode."},
                                {"Burst is not available", "in sample rate mode."}};
    for (int key : {kMod, kSweep, kBurst}) {
        EXPECT_EQ(press(9, key).dialog, refusals[key - kMod]) << key;
        EXPECT_EQ(cfg_if_get_wave_switch(0), kCfgNone) << key;
    }
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_arb_mode_to_cfg(0); });
}

// A run-mode key switches its mode on from any menu and opens the mode's
// first menu with its LED; pressed again in one of the mode's menus it
// switches the mode off and the wave's menu returns; pressed while the
// mode runs but another menu is shown it only opens the mode's menu.
TEST_F(UiLibFunctionKeys, ARunModeKeyTogglesItsModeFromItsOwnMenusOnly)
{
    struct case_t {
        const char* what;
        uint16_t menu;
        int key;
        int cfg_mode_after;
        uint16_t menu_after;
        int led;  // lit after it; -1 none asked
    };
    const case_t cases[] = {
        {"Sweep on", 2, kSweep, kCfgSweep, 82, kSweepLed},
        {"Sweep again in its menu: off", 82, kSweep, kCfgNone, 2, kParameterLed},
        {"Sweep on", 2, kSweep, kCfgSweep, 82, kSweepLed},
        {"Sweep from the utility menu: stays on", 31, kSweep, kCfgSweep, 82, kSweepLed},
        {"Sweep from its second menu: off", 84, kSweep, kCfgNone, 2, kParameterLed},
        {"Mod on", 2, kMod, kCfgMod, 73, kModLed},
        {"Mod again in its menu: off", 73, kMod, kCfgNone, 2, kParameterLed},
        {"Burst on", 2, kBurst, kCfgBurst, 86, kBurstLed},
        {"Sweep while the burst runs", 86, kSweep, kCfgSweep, 82, kSweepLed},
        {"Burst in the sweep's menu: on", 82, kBurst, kCfgBurst, 86, kBurstLed},
        {"Burst again in its menu: off", 86, kBurst, kCfgNone, 2, kParameterLed},
    };
    for (const case_t& c : cases) {
        const after_t a = press(c.menu, c.key);
        EXPECT_EQ(cfg_if_get_wave_switch(0), c.cfg_mode_after) << c.what;
        EXPECT_EQ(a.menu, c.menu_after) << c.what;
        EXPECT_EQ(drv_get_led()->get_led(c.led), 1) << c.what;
        EXPECT_TRUE(a.dialog.empty()) << c.what;
    }
}

// The mode's first menu follows its settings and the wave: the
// modulation type's menu, the external sweep's, the gated burst's, and the
// burst menus of a pulse and of noise.
TEST_F(UiLibFunctionKeys, ARunModeOpensTheMenuOfItsSettings)
{
    struct case_t {
        const char* what;
        int wave;
        int cfg_mode;  // whose setting is set
        std::function<void()> set;
        int key;
        uint16_t menu_after;
    };
    const case_t cases[] = {
        {"FM", CFG_WAVE_SINE, kCfgMod, [] { cfg_if_set_mod_type(0, CFG_MOD_FM); }, kMod, 74},
        {"FSK", CFG_WAVE_SINE, kCfgMod, [] { cfg_if_set_mod_type(0, CFG_MOD_FSK); }, kMod, 76},
        {"PSK", CFG_WAVE_SINE, kCfgMod, [] { cfg_if_set_mod_type(0, CFG_MOD_PSK); }, kMod, 78},
        {"AM", CFG_WAVE_SINE, kCfgMod, [] { cfg_if_set_mod_type(0, CFG_MOD_AM); }, kMod, 73},
        {"external sweep", CFG_WAVE_SINE, kCfgSweep, [] { cfg_if_set_sweep_source(0, CFG_SWEEP_SOURCE_EXT); }, kSweep,
         83},
        {"internal sweep", CFG_WAVE_SINE, kCfgSweep, [] { cfg_if_set_sweep_source(0, CFG_SWEEP_SOURCE_INT); }, kSweep,
         82},
        {"gated burst", CFG_WAVE_SINE, kCfgBurst, [] { cfg_if_set_burst_ncycle_gated(0, 1); }, kBurst, 87},
        {"gated pulse burst", CFG_WAVE_PULSE, kCfgBurst, [] { cfg_if_set_burst_ncycle_gated(0, 1); }, kBurst, 90},
        {"pulse burst", CFG_WAVE_PULSE, kCfgBurst, [] { cfg_if_set_burst_ncycle_gated(0, 0); }, kBurst, 89},
        {"noise burst", CFG_WAVE_NOISE, kCfgBurst, [] {}, kBurst, 88},
    };
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_current_bswv(0, c.wave), 0);
        in_mode(0, c.cfg_mode, c.set);
        sync_ui();
        EXPECT_EQ(press(2, c.key).menu, c.menu_after) << c.what;
    }
}

// Parameter, Utility, Store/Recall and Waveforms open their menus and
// light their own key; Store/Recall passes through the wave's menu on its
// way to the browser.
TEST_F(UiLibFunctionKeys, TheMenuKeysOpenTheirMenusAndLightTheirKey)
{
    ASSERT_GE(cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE), 0);
    sync_ui();
    struct case_t {
        uint16_t menu;
        int key;
        uint16_t menu_after, last_menu;
        std::vector<int> lit;
    };
    const case_t cases[] = {
        {31, kParameter, 3, 31, {kParameterLed}},
        {3, kUtility, 31, 3, {kUtilityLed}},
        {31, kStoreRecall, 43, 3, {kStoreRecallLed}},
        {3, kStoreRecall, 43, 3, {kStoreRecallLed}},
        {3, kWaveforms, 0, 3, {kWaveformsLed}},
        {31, kWaveforms, 0, 3, {kWaveformsLed}},
    };
    for (const case_t& c : cases) {
        for (int led : kKeyLeds) {
            ASSERT_GE(cfg_if_set_led(led, 0), 0);
        }
        const after_t a = press(c.menu, c.key);
        EXPECT_EQ(a.menu, c.menu_after) << c.menu << " key " << c.key;
        EXPECT_EQ(a.last_menu, c.last_menu) << c.menu << " key " << c.key;
        EXPECT_EQ(lit(), c.lit) << c.menu << " key " << c.key;
    }
}

// Waveforms leaves the arbitrary-wave choice to the basic wave.
TEST_F(UiLibFunctionKeys, WaveformsResetsTheArbitraryWaveChoice)
{
    int before = -1, after = -1;
    press(3, kWaveforms, 0, [&] {
        ui_lib_set_arb_mode_flag(1);
        before = ui_lib_check_is_set_arb_mode();
    });
    vek_test::run_in_module(MOD_ID_UI, [&] { after = ui_lib_check_is_set_arb_mode(); });
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
    vek_test::run_in_module(MOD_ID_UI, [] {
        EXPECT_EQ(ui_lib_set_arb_mode_flag(2), 0);
        EXPECT_EQ(ui_lib_check_is_set_arb_mode(), 1);
    });
}

// Channel makes the other channel current in the UI and the configuration
// and opens that channel's menu, for its wave and its run mode; while the
// channels track it only says it cannot.
TEST_F(UiLibFunctionKeys, TheChannelKeySwitchesToTheOtherChannelsMenu)
{
    ASSERT_GE(cfg_if_set_current_bswv(1, CFG_WAVE_SQUARE), 0);
    sync_ui();
    struct case_t {
        const char* what;
        uint16_t menu;
        uint16_t ch_after;
        uint16_t menu_after;
    };
    const case_t cases[] = {
        {"to channel 2's square", 2, 1, 3},
        {"back to channel 1's sine", 3, 0, 2},
    };
    for (const case_t& c : cases) {
        const after_t a = press(c.menu, kChannel);
        EXPECT_EQ(a.ch, c.ch_after) << c.what;
        EXPECT_EQ(cfg_if_get_current_ch(), c.ch_after) << c.what;
        EXPECT_EQ(a.menu, c.menu_after) << c.what;
        EXPECT_EQ(drv_get_led()->get_led(kParameterLed), 1) << c.what;
    }
    // Channel 2 in a sweep: its sweep menu.
    ASSERT_GE(cfg_if_set_wave_switch(1, kCfgSweep), 0);
    sync_ui();
    after_t a = press(2, kChannel);
    EXPECT_EQ(a.ch, 1);
    EXPECT_EQ(a.menu, 82);
    a = press(82, kChannel);
    EXPECT_EQ(a.menu, 2);

    ASSERT_GE(cfg_if_set_coupling_track(1), 0);
    a = press(2, kChannel);
    EXPECT_EQ(a.ch, 0);
    EXPECT_EQ(cfg_if_get_current_ch(), 0);
    EXPECT_EQ(a.menu, 2);
    EXPECT_EQ(ui_test::occurrences(a.printed, "Can't change ch!"), 1) << a.printed;
}

// An output key toggles its channel's output in the configuration and on
// the board, whatever channel is current; during an entry the typed
// number is dropped and the menu before the unit menu returns.
TEST_F(UiLibFunctionKeys, AnOutputKeyTogglesItsChannelsOutputAndDropsAnEntry)
{
    struct case_t {
        int key;
        int ch;
    };
    for (const case_t& c : {case_t{kOutput1, 0}, case_t{kOutput2, 1}, case_t{kOutput2, 1}, case_t{kOutput1, 0}}) {
        const int before = cfg_if_get_ch_switch(c.ch);
        const bool board_before = sim_fpga().channel_state(c.ch).output_on;
        press(2, c.key);
        EXPECT_EQ(cfg_if_get_ch_switch(c.ch), before == 0 ? 1 : 0) << c.key;
        EXPECT_NE(sim_fpga().channel_state(c.ch).output_on, board_before) << c.key;
    }

    double frequency = 0;
    int unit = 0;
    ASSERT_GE(cfg_if_get_bswv_frq(0, &frequency, &unit), 0);
    const int output = cfg_if_get_ch_switch(0);
    int active = -1;
    const after_t a = press(2, kOutput1, 1, [] {
        for (int digit : {1, 2}) {
            ui_lib_parse_numeric_key(code(3, 9 + digit), 0);
        }
        uint16_t menu = 0;
        ui_lib_if_get_curr_menu_id(&menu);
        EXPECT_EQ(menu, 18) << "the frequency's unit menu";
    });
    vek_test::run_in_module(MOD_ID_UI, [&] { active = ui_lib_if_check_num_input_active(); });
    EXPECT_EQ(a.menu, 2);
    EXPECT_EQ(active, 0);
    double after = 0;
    ASSERT_GE(cfg_if_get_bswv_frq(0, &after, &unit), 0);
    EXPECT_EQ(after, frequency) << "the typed number is dropped";
    EXPECT_NE(cfg_if_get_ch_switch(0), output);
}

// A function key on the keyboard's or the browser's menu closes their
// screens first, then acts: the keyboard's screen hides and the browser's
// two screens stay hidden or hide; the keyboard leaves for the utility
// menu, or with the channels tracking, like the browser, for the run
// mode's menu, the run mode read from the configuration as it is now;
// then the key opens its own menu.
TEST_F(UiLibFunctionKeys, AFunctionKeyClosesTheKeyboardOrTheBrowserBeforeItActs)
{
    struct case_t {
        const char* what;
        uint16_t menu;
        int track;
        int key;
        uint16_t menu_after, last_menu;
        int led;       // the key's own, lit after it
        int cfg_mode;  // set in the configuration only, the UI not told
    };
    const case_t cases[] = {
        {"Utility on the keyboard", 96, 0, kUtility, 31, 96, kUtilityLed, kCfgNone},
        {"Utility on the keyboard, tracking", 96, 1, kUtility, 31, 2, kUtilityLed, kCfgNone},
        {"Utility on the keyboard, tracking a sweep", 96, 1, kUtility, 31, 82, kUtilityLed, kCfgSweep},
        {"Utility on the browser", 43, 0, kUtility, 31, 43, kUtilityLed, kCfgNone},
        {"Utility on the browser, tracking", 43, 1, kUtility, 31, 2, kUtilityLed, kCfgNone},
        {"Utility on the browser, tracking a burst", 43, 1, kUtility, 31, 86, kUtilityLed, kCfgBurst},
        {"Parameter on the browser's second menu", 45, 0, kParameter, 2, 45, kParameterLed, kCfgNone},
        {"Waveforms on the browser's second menu, tracking", 45, 1, kWaveforms, 0, 2, kWaveformsLed, kCfgNone},
    };
    const unsigned kKeyboard = 23, kAddressBar = 16, kFileList = 17;
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_coupling_track(c.track), 0);
        ASSERT_GE(cfg_if_set_wave_switch(0, c.cfg_mode), 0);
        std::vector<bool> shown;
        const after_t a = press(c.menu, c.key, 0, [&c] {
            if (c.menu == 96) {
                ui_lib_soft_keyboard_set_mode(UI_LIB_SOFT_KEYBOARD_FILE_NAME);
                pui_show_wm(pui_get_func_wm_hwnd(kKeyboard));
            } else {
                pui_show_wm(pui_get_func_wm_hwnd(kAddressBar));
                pui_show_wm(pui_get_func_wm_hwnd(kFileList));
            }
        });
        vek_test::run_in_module(MOD_ID_UI, [&] {
            for (unsigned id : {kKeyboard, kAddressBar, kFileList}) {
                shown.push_back(ui_test::shown(pui_get_func_wm_hwnd(id)));
            }
        });
        EXPECT_EQ(shown, (std::vector<bool>{false, false, false})) << c.what;
        EXPECT_EQ(a.menu, c.menu_after) << c.what;
        EXPECT_EQ(a.last_menu, c.last_menu) << c.what;
        EXPECT_EQ(drv_get_led()->get_led(c.led), 1) << c.what;
        ASSERT_GE(cfg_if_set_wave_switch(0, kCfgNone), 0);
        sync_ui();
    }
}

// The shortcut menu's keys take the same actions without the screen check
// and the closing refresh: under the dialog's menu the key acts, and the
// keypad entry is left alone.
TEST_F(UiLibFunctionKeys, TheShortcutMenusKeysActWithoutTheCheckAndTheRefresh)
{
    struct case_t {
        int from_shortcut_menu;
        uint16_t menu_after;
        int clears;
    };
    for (const case_t& c : {case_t{0, 31, 1}, case_t{1, 31, 0}}) {
        uint16_t menu = 0;
        int clears = -1;
        ui_test::run_in_ui(2, 0, [&] {
            const int before = ui_lib_if_clear_num_input_runs();
            ui_lib_deal_function_key(kUtility, c.from_shortcut_menu);
            clears = ui_lib_if_clear_num_input_runs() - before;
            ui_lib_if_get_curr_menu_id(&menu);
        });
        EXPECT_EQ(menu, c.menu_after) << c.from_shortcut_menu;
        EXPECT_EQ(clears, c.clears) << c.from_shortcut_menu;
    }
    uint16_t menu = 0;
    ui_test::run_in_ui(95, 0, [&] {
        ui_lib_deal_function_key(kUtility, 1);
        ui_lib_if_get_curr_menu_id(&menu);
    });
    EXPECT_EQ(menu, 31) << "no screen check";
}

// A loaded waveform file makes Arb the current channel's wave in the UI
// and the configuration.
TEST_F(UiLibFunctionKeys, SwitchingToArbSetsTheWaveInTheUiAndTheConfiguration)
{
    uint16_t wave = 0;
    ui_test::run_in_ui(2, 0, [&] {
        ui_lib_switch_curr_ch_to_arb();
        ui_lib_if_get_curr_ch_wave(&wave);
    });
    EXPECT_EQ(wave, 6);
    EXPECT_EQ(cfg_if_get_current_bswv(0), CFG_WAVE_ARB);
}

// Under the message dialog, the screen test and the LED test a function
// key is dropped; under the delete confirmation the keys that close
// screens first are held too.
TEST_F(UiLibFunctionKeys, AFunctionKeyUnderTheDialogOrATestScreenIsDropped)
{
    struct case_t {
        const char* what;
        uint16_t menu;
        std::vector<int> keys;
    };
    const case_t cases[] = {
        {"message dialog", 95, {kMod, kUtility, kChannel, kOutput1}},
        {"screen test", 54, {kMod, kUtility, kChannel, kOutput1}},
        {"LED test", 56, {kSweep, kWaveforms, kChannel, kOutput2}},
        {"delete confirmation", 44, {kBurst, kStoreRecall, kParameter, kChannel}},
    };
    for (const case_t& c : cases) {
        for (int key : c.keys) {
            const int outputs[] = {cfg_if_get_ch_switch(0), cfg_if_get_ch_switch(1)};
            const after_t a = press(c.menu, key);
            EXPECT_EQ(a.menu, c.menu) << c.what << " " << key;
            EXPECT_EQ(a.ch, 0) << c.what << " " << key;
            EXPECT_EQ(cfg_if_get_wave_switch(0), kCfgNone) << c.what << " " << key;
            EXPECT_EQ(cfg_if_get_ch_switch(0), outputs[0]) << c.what << " " << key;
            EXPECT_EQ(cfg_if_get_ch_switch(1), outputs[1]) << c.what << " " << key;
        }
    }
}

// The key LEDs of each kind of menu; a menu without its own leaves them.
TEST_F(UiLibFunctionKeys, TheKeyLedsFollowTheMenu)
{
    struct case_t {
        uint16_t menu;
        int cfg_mode;
        std::vector<int> lit;  // from all off
    };
    const case_t cases[] = {
        {0, kCfgNone, {kWaveformsLed}},     {1, kCfgNone, {kWaveformsLed}},   {15, kCfgNone, {kWaveformsLed}},
        {2, kCfgNone, {kParameterLed}},     {10, kCfgNone, {kParameterLed}},  {31, kCfgNone, {kUtilityLed}},
        {43, kCfgNone, {kStoreRecallLed}},  {96, kCfgNone, {kStoreRecallLed}}, {51, kCfgNone, {kUtilityLed}},
        {53, kCfgSweep, {kSweepLed, kUtilityLed}}, {51, kCfgMod, {kModLed, kUtilityLed}},
        {51, kCfgBurst, {kUtilityLed, kBurstLed}}, {73, kCfgMod, {kModLed}},  {79, kCfgMod, {kModLed}},
        {82, kCfgSweep, {kSweepLed}},       {90, kCfgBurst, {kBurstLed}},     {78, kCfgMod, {}},
        {80, kCfgMod, {}},                  {81, kCfgMod, {}},                {32, kCfgNone, {}},
    };
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_wave_switch(0, c.cfg_mode), 0);
        sync_ui();
        for (int led : kKeyLeds) {
            ASSERT_GE(cfg_if_set_led(led, 0), 0);
        }
        ui_test::run_in_ui(c.menu, 0, [] { ui_lib_update_key_leds(); });
        EXPECT_EQ(lit(), c.lit) << c.menu;
    }
    // From all on, the switched-off ones.
    for (int led : kKeyLeds) {
        ASSERT_GE(cfg_if_set_led(led, 1), 0);
    }
    ui_test::run_in_ui(2, 0, [] { ui_lib_update_key_leds(); });
    EXPECT_EQ(lit(), (std::vector<int>{kModLed, kSweepLed, kBurstLed, kParameterLed}));
    ASSERT_GE(cfg_if_set_wave_switch(0, kCfgNone), 0);
}

}  // namespace

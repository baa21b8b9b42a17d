// The operating view of the built instrument (vxi11_instrument with its
// screen read from the frame buffer): started from a power-on settings
// file, the channel bar shows both channels' texts on their colours and
// the panel its rows; remote changes of the output, the load and the wave
// follow, tracking greys the channel that follows the base; over the
// simulated panel's socket a touch on the other channel's texts makes it
// current and a press on the wave preview opens the first wave menu.
// References are painted in this process with the texts expected.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "platform/sim/sim_panel_input.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"
#include "tests/ui/ui_instrument_screen.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

constexpr int kBasicWaveMenu = 2, kWaveFstMenu = 0, kUtilityMenu = 31;
constexpr GUI_COLOR kCh1 = 0x30B408, kCh2 = 0x00BEFA, kTrackSlave = 0x748187, kSlaveText = 0x2F3235;
constexpr unsigned kWavePreview = 2;

// What the bar should show: both channels' information and run-mode
// texts, the current channel, and whether CH2 follows CH1 (tracking).
struct bar_t {
    std::string info[2];
    std::string mode[2] = {" ", " "};
    int current = 0;
    bool tracking = false;
};

// The bar painted here with those texts, over a configuration tracking (or
// not) as the instrument's does.
ui_test::reference_t bar_shown(const bar_t& bar)
{
    return ui_test::paint_start_up(0, kBasicWaveMenu, [&](GUI_RECT* region) {
        cfg_if_set_coupling_track(bar.tracking ? 1 : 0);
        ui_lib_set_curr_ch(static_cast<uint16_t>(bar.current));
        int (*const info[])(const char*) = {pui_ch_set_ch1_info_text, pui_ch_set_ch2_info_text};
        int (*const mode[])(const char*) = {pui_ch_set_ch1_mode_text, pui_ch_set_ch2_mode_text};
        for (int ch = 0; ch < 2; ++ch) {
            info[ch](bar.info[ch].c_str());
            mode[ch](bar.mode[ch].c_str());
            const GUI_COLOR text = bar.tracking && ch == 1 ? kSlaveText : 0;
            pui_set_child_wm_text_color(static_cast<unsigned>(ch), text);
            pui_set_child_wm_text_color(static_cast<unsigned>(ch) + 2, text);
        }
        pui_ch_hide_middle_text();
        ui_if_wm_exec();
        ui_if_get_wm_rect(region, pui_get_func_wm_hwnd(0));
        cfg_if_set_coupling_track(0);
        ui_lib_set_curr_ch(0);
    });
}

// Rows 1 and 2 (amplitude and offset, names and values) with these values.
ui_test::reference_t rows_shown(const std::string& amplitude, const std::string& offset)
{
    return ui_test::paint_start_up(0, kBasicWaveMenu, [&](GUI_RECT* region) {
        pui_if_set_parameter_name_text(6, "Amplitude");
        pui_if_set_parameter_name_text(7, "Offset");
        pui_if_set_parameter_value_text(29, amplitude.c_str());
        pui_if_set_parameter_value_text(30, offset.c_str());
        GUI_RECT first{}, last{};
        ui_if_get_wm_rect(&first, pui_get_child_wm_hwnd(6));
        ui_if_get_wm_rect(&last, pui_get_child_wm_hwnd(30));
        *region = GUI_RECT{first.x0, first.y0, last.x1, last.y1};
    });
}

// A window's place on the screen, painted here as the start-up shows it,
// after the draw job.
ui_test::reference_t window_shown(int menu, unsigned screen, const std::function<void()>& draw = {})
{
    return ui_test::paint_start_up(0, menu, [&](GUI_RECT* region) {
        if (draw) {
            draw();
        }
        ui_if_get_wm_rect(region, pui_get_func_wm_hwnd(screen));
    });
}

class OperatingViewScreen : public ui_test::instrument_screen_test<::testing::Test> {
protected:
    void started() { ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text(); }
    void panel(const std::string& command)
    {
        std::string answer;
        ASSERT_EQ(sim_panel_input_request(dir->file("sim/panel/input.sock"), command, &answer), 0) << command;
        ASSERT_EQ(answer, "ok") << command;
    }
    // Started on settings of a power-on file: CH1 with a 50-ohm load, 3 Vpp
    // and 0.5 V offset, CH2 a square with a 75-ohm load.
    void start_from_power_on_file()
    {
        start();
        stop();
        const std::string path = dir->file("usr/config/VEK_config.xml");
        std::string settings = vek_test::read_file(path);
        ASSERT_TRUE(vek_test::replace_after(settings, {"<ch_0>", "<bswv>"}, "load", "50")) << settings;
        ASSERT_TRUE(vek_test::replace_after(settings, {"<ch_0>", "<bswv>"}, "amp", "3.000000"));
        ASSERT_TRUE(vek_test::replace_after(settings, {"<ch_0>", "<bswv>"}, "offset", "0.500000"));
        ASSERT_TRUE(vek_test::replace_after(settings, {"<ch_1>", "<bswv>"}, "wave_type", "square"));
        ASSERT_TRUE(vek_test::replace_after(settings, {"<ch_1>", "<bswv>"}, "load", "75"));
        vek_test::write_file(path, settings);
        vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                             "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                             "</Power_On></Device></VEK_usr_system_info>\n");
        start();
        ASSERT_NO_FATAL_FAILURE(started());
        ASSERT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SQUARE,", 0), 0u);
    }
    // A channel's information text as the configuration's answers give it.
    std::string info_text(int ch, int current)
    {
        const std::string c = "C" + std::to_string(ch + 1);
        const std::string bswv = q(c + ":BSWV?");
        const std::string outp = q(c + ":OUTP?");
        static const std::map<std::string, std::string> waves = {
            {"SINE", "Sine"}, {"SQUARE", "Square"}, {"RAMP", "Ramp"}, {"PULSE", "Pulse"},
            {"NOISE", "Noise"}, {"DC", "DC"},       {"ARB", "Arb"}};
        const size_t at = bswv.find("WVTP,") + 5;
        const auto wave = waves.find(bswv.substr(at, bswv.find(',', at) - at));
        const size_t load_at = outp.find("LOAD,") + 5;
        const std::string load = outp.substr(load_at, outp.find(',', load_at) - load_at);
        return std::string(ch == current ? "*" : "") + "CH" + std::to_string(ch + 1) + ":" +
               (wave != waves.end() ? wave->second : "?") + "." +
               (outp.find(":OUTP ON") != std::string::npos ? "ON" : "OFF") + "." +
               (load == "HZ" ? "HiZ" : load == "50" ? "50\xA6\xB8" : "Var");
    }
    bar_t bar_now(int current, bool tracking = false)
    {
        bar_t bar;
        bar.info[0] = info_text(0, current);
        bar.info[1] = info_text(1, current);
        bar.current = current;
        bar.tracking = tracking;
        return bar;
    }
    // The instrument's screen as it is now.
    ui_test::shot_t shot()
    {
        const std::string app = plat_app_dir();
        plat_set_app_dir(dir->path());
        const ui_test::shot_t s;
        plat_set_app_dir(app);
        return s;
    }
};

// The bar's texts and backgrounds and the panel's rows from the power-on
// file; remote changes of the output, the load and the wave follow; with
// tracking on, CH2 (which follows CH1, the base channel) is grey with
// darker texts.
TEST_F(OperatingViewScreen, TheBarAndTheRowsShowTheSettingsAndFollowRemoteChanges)
{
    ASSERT_NO_FATAL_FAILURE(start_from_power_on_file());
    w("C1:OUTP ON");
    EXPECT_EQ(info_text(0, 0), "*CH1:Sine.ON.50\xA6\xB8");
    EXPECT_EQ(info_text(1, 0), "CH2:Square.OFF.Var");
    EXPECT_TRUE(shows(bar_shown(bar_now(0))));
    EXPECT_TRUE(shows(rows_shown("3.000 Vpp", "500.0mVdc")));
    // Each channel's texts on its colour, where no glyph reaches.
    const ui_test::shot_t s = shot();
    EXPECT_EQ(s.at(5, 1), kCh1) << ui_test::keep_png();
    EXPECT_EQ(s.at(234, 22), kCh1);
    EXPECT_EQ(s.at(245, 1), kCh2);
    EXPECT_EQ(s.at(474, 22), kCh2);

    // A remote setting of a channel makes it the current channel.
    const char* const changes[] = {"C2:OUTP ON", "C1:OUTP LOAD,HZ", "C2:BSWV WVTP,RAMP", "C1:OUTP OFF"};
    for (const char* change : changes) {
        w(change);
        EXPECT_EQ(q("*OPC?"), "1\n");
        EXPECT_TRUE(shows(bar_shown(bar_now(change[1] == '2' ? 1 : 0)))) << change;
    }

    w("COUP TRACE,ON");
    ASSERT_EQ(q("*OPC?"), "1\n");
    EXPECT_TRUE(shows(bar_shown(bar_now(0, true))));
    const ui_test::shot_t tracked = shot();
    EXPECT_EQ(tracked.at(5, 1), kCh1) << ui_test::keep_png();
    EXPECT_EQ(tracked.at(245, 1), kTrackSlave);
    EXPECT_EQ(tracked.at(474, 22), kTrackSlave);
    EXPECT_EQ(tracked.count(5, 1, 234, 22, kSlaveText), 0);
    EXPECT_GT(tracked.count(245, 1, 474, 22, kSlaveText), 20);
    w("COUP TRACE,OFF");
    ASSERT_EQ(q("*OPC?"), "1\n");
    EXPECT_TRUE(shows(bar_shown(bar_now(0))));
}

// A touch on CH2's texts makes CH2 current (the asterisk moves) and one on
// CH1's makes CH1 current again. A press on the wave preview, from the
// utility menu, ends on the first wave menu; lifted, the preview takes its
// normal colours again.
TEST_F(OperatingViewScreen, TouchesOnTheChannelsTextsAndTheWavePreview)
{
    ASSERT_NO_FATAL_FAILURE(start_from_power_on_file());
    EXPECT_TRUE(shows(bar_shown(bar_now(0))));
    ASSERT_NO_FATAL_FAILURE(panel("touch 333 12"));
    ASSERT_NO_FATAL_FAILURE(panel("untouch"));
    EXPECT_TRUE(shows(bar_shown(bar_now(1))));
    ASSERT_NO_FATAL_FAILURE(panel("touch 93 12"));
    ASSERT_NO_FATAL_FAILURE(panel("untouch"));
    EXPECT_TRUE(shows(bar_shown(bar_now(0))));

    const ui_test::reference_t utility_keys = ui_test::paint_start_up(0, kUtilityMenu);
    const ui_test::reference_t wave_keys = ui_test::paint_start_up(0, kWaveFstMenu);
    const ui_test::reference_t pressed =
        window_shown(kWaveFstMenu, kWavePreview, [] { ui_lib_set_wave_window_pressed_color(); });
    const ui_test::reference_t normal = window_shown(kWaveFstMenu, kWavePreview);
    ASSERT_NO_FATAL_FAILURE(panel("tap utility"));
    EXPECT_TRUE(shows(utility_keys));
    ASSERT_NO_FATAL_FAILURE(panel("touch 110 88"));
    EXPECT_TRUE(shows(wave_keys));
    EXPECT_TRUE(shows(pressed));
    ASSERT_NO_FATAL_FAILURE(panel("untouch"));
    EXPECT_TRUE(shows(normal));
    EXPECT_TRUE(shows(wave_keys));
}

}  // namespace

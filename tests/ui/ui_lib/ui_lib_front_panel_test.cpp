// The parameter panel of the built instrument, its screen read from the
// frame buffer against rows painted in this process with the texts
// expected: started on settings other than the defaults it shows them in
// the default number format; a knob turn over the simulated panel's socket
// changes the focused frequency on the screen, in the configuration and in
// the simulated FPGA; a turn past the maximum shows the kept value in its
// message over the panel, which takes no input until it closes by itself
// and gives the menu back; remote settings of the wave and of the number
// format are followed by the panel.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/sim_panel_input.h"
#include "tests/support/instrument_files.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/unit_value.h"
#include "tests/ui/ui_instrument_screen.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

constexpr int kBasicWaveMenu = 2;
constexpr unsigned kMessageDialog = 22;

// The value texts of panel rows 0 to 2 (frequency, amplitude, offset) as the
// start-up screen shows them with these texts.
ui_test::reference_t values_shown(const std::vector<std::string>& values)
{
    return ui_test::paint_start_up(0, kBasicWaveMenu, [&](GUI_RECT* region) {
        GUI_RECT first{}, last{};
        for (unsigned row = 0; row < values.size(); ++row) {
            pui_if_set_parameter_value_text(28 + row, values[row].c_str());
        }
        ui_if_get_wm_rect(&first, pui_get_child_wm_hwnd(28));
        ui_if_get_wm_rect(&last, pui_get_child_wm_hwnd(28 + static_cast<unsigned>(values.size()) - 1));
        *region = GUI_RECT{first.x0, first.y0, last.x1, last.y1};
    });
}

// The default offset's row, which the message dialog's place overlaps.
void offset_row()
{
    pui_if_set_parameter_name_text(7, "Offset");
    pui_if_set_parameter_value_text(30, "0.000 Vdc");
}

// The message dialog as a frequency clamped to its maximum shows it: the
// basic wave's lines for a frequency above the maximum, with the value.
ui_test::reference_t clamped_frequency_shown(double max)
{
    return ui_test::paint_start_up(0, kBasicWaveMenu, [&](GUI_RECT* region) {
        offset_row();
        ui_lib_init_ui_data();
        // The default number format: a point, and a space between groups.
        ui_lib_if_set_number_format_point(0);
        ui_lib_if_set_number_format_separator(2);
        cfg_if_set_bswv_frq(0, max, UNIT_CODE_BASE);
        ui_lib_show_basic_wave_value_message(1, 2, 48);
        ui_if_get_wm_rect(region, pui_get_func_wm_hwnd(kMessageDialog));
    });
}

// The dialog's place as the panel shows it without the dialog.
ui_test::reference_t no_dialog_shown()
{
    return ui_test::paint_start_up(0, kBasicWaveMenu, [&](GUI_RECT* region) {
        offset_row();
        ui_if_get_wm_rect(region, pui_get_func_wm_hwnd(kMessageDialog));
    });
}

class UiFrontPanel : public ui_test::instrument_screen_test<::testing::Test> {
protected:
    void started()
    {
        ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    }
    // One input over the panel's socket, answered once the panel applied it.
    void panel(const std::string& command)
    {
        std::string answer;
        ASSERT_EQ(sim_panel_input_request(dir->file("sim/panel/input.sock"), command, &answer), 0) << command;
        ASSERT_EQ(answer, "ok") << command;
    }
    // The simulated FPGA's channel 1 frequency once it is the one expected.
    double fpga_frequency(double expected)
    {
        double f = 0;
        for (int tries = 0; tries < 1200; ++tries) {
            f = std::atof(vek_test::fpga_state(*dir)["ch0.frequency"].c_str());
            if (f > expected - 0.01 && f < expected + 0.01) {
                break;
            }
            gos_usleep(50000);
        }
        return f;
    }
};

// Started on settings other than the defaults, the panel shows them; a
// knob turn up steps the focused frequency's units digit, a turn down
// steps it back, each on the screen, in the configuration and in the FPGA.
TEST_F(UiFrontPanel, ShowsTheSettingsItStartsWithAndTheKnobsSteps)
{
    const ui_test::reference_t start_up = values_shown({"2.500 000kHz", "3.000 Vpp", "500.0mVdc"});
    const ui_test::reference_t up = values_shown({"3.500 000kHz", "3.000 Vpp", "500.0mVdc"});
    start();
    w("C1:BSWV FRQ,2500,AMP,3,OFST,0.5");
    ASSERT_NO_FATAL_FAILURE(restart_with_last_settings());
    ASSERT_NO_FATAL_FAILURE(started());
    EXPECT_TRUE(shows(start_up));
    w("C1:OUTP ON");  // the hardware plays the channel from now on
    EXPECT_NEAR(fpga_frequency(2500), 2500, 0.01);

    ASSERT_NO_FATAL_FAILURE(panel("knob 1"));
    EXPECT_TRUE(shows(up));
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,3500HZ,", 0), 0u);
    EXPECT_NEAR(fpga_frequency(3500), 3500, 0.01);

    ASSERT_NO_FATAL_FAILURE(panel("knob -1"));
    EXPECT_TRUE(shows(start_up));
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,2500HZ,", 0), 0u);
    EXPECT_NEAR(fpga_frequency(2500), 2500, 0.01);
}

// A knob turn past the maximum frequency keeps the maximum and shows it in
// the basic wave's message; a knob turn and an output key under the dialog
// change nothing; the dialog closes by itself (three seconds later) and the
// menu before it is back.
TEST_F(UiFrontPanel, AClampedKnobTurnShowsItsMessageWhichTakesNoInputAndCloses)
{
    start();
    ASSERT_NO_FATAL_FAILURE(started());
    w("C1:BSWV FRQ,1E12");
    const std::string at_max = q("C1:BSWV?");
    const double max = std::atof(at_max.c_str() + at_max.find("FRQ,") + 4);
    ASSERT_GT(max, 1e6) << at_max;
    const ui_test::reference_t dialog = clamped_frequency_shown(max);
    const ui_test::reference_t no_dialog = no_dialog_shown();
    const ui_test::reference_t bar = ui_test::paint_start_up(0, kBasicWaveMenu);
    const std::string output = q("C1:OUTP?");

    // The turn and the key follow the clamping turn at once: the UI takes
    // them in order right after it opened the dialog, well within its
    // three seconds however slowly the screen is read after.
    ASSERT_NO_FATAL_FAILURE(panel("knob 1"));
    ASSERT_NO_FATAL_FAILURE(panel("knob -1"));
    ASSERT_NO_FATAL_FAILURE(panel("tap out1"));
    EXPECT_TRUE(shows(dialog));

    EXPECT_TRUE(shows(no_dialog));
    EXPECT_TRUE(shows(bar));
    EXPECT_EQ(q("C1:BSWV?"), at_max);
    EXPECT_EQ(q("C1:OUTP?"), output);
    ASSERT_NO_FATAL_FAILURE(panel("knob -1"));  // the panel takes the knob again
    std::string stepped = at_max;
    for (int tries = 0; tries < 1200 && stepped == at_max; ++tries) {
        gos_usleep(50000);
        stepped = q("C1:BSWV?");
    }
    EXPECT_NE(stepped, at_max);
}

// A remote wave setting and a remote number format are followed by the
// panel's rows.
TEST_F(UiFrontPanel, FollowsRemoteSettingsOfTheWaveAndTheNumberFormat)
{
    const ui_test::reference_t set = values_shown({"1.234 500kHz"});
    const ui_test::reference_t comma = values_shown({"1,234.500kHz"});
    start();
    ASSERT_NO_FATAL_FAILURE(started());
    w("C1:BSWV FRQ,1234.5");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_TRUE(shows(set));
    w("NBFM PNT,COMMA,SEPT,ON");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_TRUE(shows(comma));
}

}  // namespace

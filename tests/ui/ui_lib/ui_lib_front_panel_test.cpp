// The parameter panel of the built instrument, its screen read from the
// frame buffer against rows painted in this process with the texts
// expected: started on settings other than the defaults it shows them in
// the default number format; a knob turn over the simulated panel's socket
// changes the focused frequency on the screen, in the configuration and in
// the simulated FPGA; remote settings of the wave and of the number format
// are followed by the panel.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/sim_panel_input.h"
#include "tests/support/instrument_files.h"
#include "tests/ui/ui_instrument_screen.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"

namespace {

constexpr int kBasicWaveMenu = 2;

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

// The simulated front panel: its own reading of the lines in "state.txt",
// and the write rules of its files (state only on change, the journal
// appended and bounded, nothing for a board without trace).
#include "platform/sim/sim_panel.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "platform/sim/sim_untraced_board.h"
#include "tests/support/app_dir.h"

namespace {

class SimPanel : public ::testing::Test {
protected:
    SimPanel() : dir_(false)
    {
        plat_set_app_dir(dir_.path());
        board_io_install(nullptr);  // the simulated board, which keeps a trace
    }
    ~SimPanel() override
    {
        board_io_install(nullptr);
        plat_set_app_dir("");
    }
    std::string read(const std::string& name) { return vek_test::read_file(dir_.file("sim/panel/" + name)); }
    bool exists(const std::string& name) { return ::access(dir_.file("sim/panel/" + name).c_str(), F_OK) == 0; }

    vek_test::temp_app_dir dir_;
    sim_panel_t panel_;
};

TEST_F(SimPanel, TheStateIsItsOwnReadingOfTheLines)
{
    panel_.led_write(13, 1);
    panel_.led_write(3, 1);  // no LED of the port
    panel_.led_write(15, 2);
    panel_.buzzer_enable(0);
    panel_.buzzer_click();  // silent: the enable line is low
    panel_.buzzer_tone();
    panel_.buzzer_enable(5);
    panel_.buzzer_click();
    panel_.buzzer_click();
    panel_.backlight_write(0);
    panel_.backlight_write(1);
    panel_.backlight_write(0);
    panel_.op("any call");
    EXPECT_EQ(read("state.txt"),
              "led6=0\nled7=0\nled8=0\nled9=0\nled10=0\nled12=0\nled13=1\nled14=0\nled15=2\n"
              "beeper.enabled=1\nbeeper.clicks=2\nbeeper.tones=0\n"
              "backlight=0\nbacklight.switches=3\n");
    EXPECT_EQ(read("journal.log"), "any call\n");
}

TEST_F(SimPanel, TheStateIsReplacedOnlyWhenItChanged)
{
    plat_reset_rename_count();
    panel_.op("first");  // the state and the journal are written afresh
    EXPECT_EQ(plat_rename_count(), 2u);
    panel_.led_write(6, 0);  // as it was
    panel_.op("second");     // the journal line is appended
    EXPECT_EQ(plat_rename_count(), 2u);
    panel_.led_write(6, 1);
    panel_.op("third");
    EXPECT_EQ(plat_rename_count(), 3u);
    EXPECT_NE(read("state.txt").find("led6=1\n"), std::string::npos);
    EXPECT_EQ(read("journal.log"), "first\nsecond\nthird\n");
}

TEST_F(SimPanel, TheJournalIsRewrittenWithTheNewestCallsOnceItHoldsTwiceThat)
{
    const size_t n = SIM_PANEL_JOURNAL_SIZE;
    for (size_t i = 1; i <= n + 1; ++i) {
        panel_.op("call " + std::to_string(i));
    }
    std::vector<std::string> lines = vek_test::split_lines(read("journal.log"));
    ASSERT_EQ(lines.size(), n + 1);  // the first call, then the appended ones
    EXPECT_EQ(lines.front(), "call 1");
    EXPECT_EQ(lines.back(), "call " + std::to_string(n + 1));

    panel_.op("call " + std::to_string(n + 2));
    lines = vek_test::split_lines(read("journal.log"));
    ASSERT_EQ(lines.size(), n);
    EXPECT_EQ(lines.front(), "call 3");
    EXPECT_EQ(lines.back(), "call " + std::to_string(n + 2));
}

TEST_F(SimPanel, ABoardWithoutTraceGetsNoStateNorJournalButTheKeys)
{
    sim_untraced_board_t board;
    board_io_install(&board);
    panel_.led_write(8, 1);
    panel_.op("untraced");
    panel_.raw_key_taken(34);
    panel_.raw_key_taken(0);
    EXPECT_FALSE(exists("state.txt"));
    EXPECT_FALSE(exists("journal.log"));
    EXPECT_EQ(read("keys.log"), "34\n0\n");

    // Once the board traces, the journal holds the calls made before too.
    board_io_install(nullptr);
    panel_.op("traced");
    EXPECT_EQ(read("journal.log"), "untraced\ntraced\n");
    EXPECT_NE(read("state.txt").find("led8=1\n"), std::string::npos);
}

}  // namespace

// The simulated front panel as the drivers meet it through the seam: the
// key word a scan reads and how inputs change it (each word seen by two
// scans), the LED chain and its latch, the
// touch converter's pen model and the pen line's edges, the sysfs files,
// the buzzer's sounds; the write rules of its files (state only on change,
// the buzzer's timeline appended and bounded, nothing for a board without
// trace but the UI messages); and the input socket, also in a folder too
// deep for a socket's name.
#include "platform/sim/sim_panel.h"

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board_io.h"
#include "platform/panel_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"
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

    // One scan of the key word, as the key driver makes it.
    uint64_t scan(int fd)
    {
        uint8_t rx[8] = {0};
        panel_io_t::spi_transfer_t t;
        t.rx = rx;
        t.length = 8;
        t.bits_per_word = 8;
        EXPECT_EQ(panel_.spi_transfer(fd, t), 8);
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i) {
            word |= static_cast<uint64_t>(rx[i]) << (8 * i);
        }
        return word;
    }
    // One LED word shifted out, as the LED driver sends it.
    void shift(int fd, uint32_t word)
    {
        panel_io_t::spi_transfer_t t;
        t.tx = &word;
        t.length = 4;
        t.bits_per_word = 32;
        EXPECT_EQ(panel_.spi_transfer(fd, t), 4);
    }
    int convert(int fd, uint32_t command)
    {
        uint32_t rx = 0;
        panel_io_t::spi_transfer_t t;
        t.tx = &command;
        t.rx = &rx;
        t.length = 4;
        t.bits_per_word = 32;
        EXPECT_EQ(panel_.spi_transfer(fd, t), 4);
        return static_cast<int>((rx >> 3) & 0xFFF);
    }

    vek_test::temp_app_dir dir_;
    sim_panel_t panel_;
};

uint64_t held(std::initializer_list<const char*> keys)
{
    uint64_t word = ~0ULL;
    for (const char* k : keys) {
        word &= ~(1ULL << sim_panel_key_bit(k));
    }
    return word;
}

uint64_t knob(int nibble) { return (~0ULL >> 4) | static_cast<uint64_t>(nibble) << 60; }

TEST_F(SimPanel, EachKeyWordIsSeenByTwoScans)
{
    vek_test::write_file(dir_.file("sim/panel/held_at_start.txt"), "mod\n soft3  nokey\n");
    const int fd = panel_.spi_open(PANEL_KEY_LED_SPI);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(scan(fd), held({"mod", "soft3"}));
    panel_.input("up mod");
    panel_.input("up soft3");
    panel_.input("down 7");
    panel_.input("down 7");  // already held: no change
    panel_.input("knob 1");
    panel_.input("up 7");
    panel_.input("knob -1");
    panel_.input("down nokey");
    panel_.input("spin 3");
    // 7 is bit 61, inside the knob's nibble: its state shows with the knob's.
    const std::vector<uint64_t> words = {
        held({"soft3"}), ~0ULL, held({"7"}), knob(0x9), knob(0x1), knob(0x5), held({"7"}),
        ~0ULL, knob(0x7), knob(0x3), knob(0xB), ~0ULL,
    };
    std::vector<uint64_t> expected = {held({"mod", "soft3"})};  // its first scan was before the inputs
    for (uint64_t w : words) {
        expected.push_back(w);
        expected.push_back(w);
    }
    expected.push_back(~0ULL);
    std::vector<uint64_t> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        seen.push_back(scan(fd));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(panel_.key_changes_pending(), 0u);
}

TEST_F(SimPanel, TheLedChainShowsTheWordLatchedOnTheRisingEdge)
{
    const int spi = panel_.spi_open(PANEL_KEY_LED_SPI);
    ASSERT_EQ(panel_.sysfs_set(std::string(PANEL_GPIO_DIR) + "export", "15"), 0);
    EXPECT_EQ(vek_test::read_file(dir_.file("sim/sys/class/gpio/gpio15/direction")), "in");
    const int latch = panel_.sysfs_open(panel_gpio_file(PANEL_GPIO_LED_LATCH));
    panel_.sysfs_write(latch, "0");
    shift(spi, 0x12);
    EXPECT_EQ(panel_.led_word(), 0u);  // shifted, not yet latched
    panel_.sysfs_write(latch, "1");
    EXPECT_EQ(panel_.led_word(), 0x12u);
    shift(spi, 0x1FF);
    panel_.sysfs_write(latch, "1");  // no edge
    EXPECT_EQ(panel_.led_word(), 0x12u);
    // A scan between the word and the latch clocks zeros into the chain.
    panel_.sysfs_write(latch, "0");
    shift(spi, 0x1FF);
    scan(spi);
    panel_.sysfs_write(latch, "1");
    EXPECT_EQ(panel_.latched_words(), (std::vector<uint32_t>{0x12, 0}));
    EXPECT_EQ(read("state.txt").substr(0, 27), "led.word=0x00000000\nled6=0\n");
}

TEST_F(SimPanel, ThePenReadsTheDefaultPointsAndEdgesWaitForTheReader)
{
    const int spi = panel_.spi_open(PANEL_TOUCH_SPI);
    const int pen = panel_.sysfs_open(panel_gpio_file(PANEL_GPIO_PEN));
    char value[4];
    EXPECT_EQ(panel_.sysfs_poll_edge(pen, 0), 1);  // once right after opening
    panel_.sysfs_read(pen, value, sizeof value);
    EXPECT_EQ(panel_.sysfs_poll_edge(pen, 0), 0);
    EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_X), 0);  // no pen
    EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_Y), 0);

    struct pixel_t {
        int x, y, raw_x, raw_y;
    };
    // The edges of a 480 x 272 screen, and a pixel within.
    const pixel_t pixels[] = {{0, 0, 3945, 220}, {479, 271, 163, 3707}, {1, 1, 3937, 233}, {240, 136, 2050, 1970}};
    for (const pixel_t& p : pixels) {
        panel_.input("touch " + std::to_string(p.x) + " " + std::to_string(p.y));
        panel_.input("untouch");
        EXPECT_EQ(panel_.sysfs_poll_edge(pen, 0), 0);  // happens once the reader waits
        EXPECT_EQ(panel_.sysfs_poll_edge(pen, -1), 1);
        panel_.sysfs_read(pen, value, sizeof value);
        EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_X), p.raw_x) << p.x;
        EXPECT_EQ(panel_.sysfs_poll_edge(pen, 0), 0);  // the pen stays until both axes are read
        EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_Y), p.raw_y) << p.y;
        EXPECT_EQ(panel_.sysfs_poll_edge(pen, -1), 1);  // lifted
        panel_.sysfs_read(pen, value, sizeof value);
        EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_X), 0);
        EXPECT_EQ(convert(spi, PANEL_TOUCH_CONVERT_Y), 0);
    }
    EXPECT_EQ(panel_.touch_conversions(), 2 + 4 * 4);

    // A waiting reader wakes when the input comes.
    std::thread later([this] { panel_.input("touch 10 10"); });
    EXPECT_EQ(panel_.sysfs_poll_edge(pen, -1), 1);
    later.join();
}

TEST_F(SimPanel, TheBuzzerSoundsWhileItsRunLineHoldsOne)
{
    const std::string pwm = PANEL_BUZZER_PWM_DIR;
    const int period = panel_.sysfs_open(pwm + "period_freq");
    const int run = panel_.sysfs_open(pwm + "run");
    panel_.sysfs_write(period, "650");
    panel_.sysfs_write(run, "1");
    panel_.sysfs_write(run, "1");  // still the same sound
    panel_.sysfs_write(period, "2160");
    panel_.sysfs_write(run, "0");
    panel_.sysfs_write(run, "1");
    std::vector<sim_panel_t::sound_t> sounds = panel_.sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].frequency, 650);
    EXPECT_NE(sounds[0].end_us, 0);
    EXPECT_EQ(sounds[1].frequency, 2160);
    EXPECT_EQ(sounds[1].end_us, 0);
    EXPECT_EQ(vek_test::read_file(dir_.file("sim/sys/devices/platform/omap/ehrpwm.1/pwm/ehrpwm.1:0/run")), "1");
    const std::vector<std::string> timeline = vek_test::split_lines(read("buzzer.log"));
    ASSERT_EQ(timeline.size(), 6u);
    EXPECT_NE(timeline[3].find(" period_freq 2160"), std::string::npos) << timeline[3];
    EXPECT_NE(read("state.txt").find("buzzer.run=1\nbuzzer.period_freq=2160\nbuzzer.sounds=2\n"), std::string::npos);
}

TEST_F(SimPanel, TheStateIsReplacedOnlyWhenItChanged)
{
    const int backlight = panel_.sysfs_open(panel_gpio_file(PANEL_GPIO_BACKLIGHT));
    plat_reset_rename_count();
    panel_.sysfs_write(backlight, "1");  // the value file and the state
    EXPECT_EQ(plat_rename_count(), 2u);
    panel_.sysfs_write(backlight, "1");  // the value file again, the state as it was
    EXPECT_EQ(plat_rename_count(), 3u);
    panel_.sysfs_write(backlight, "0");
    EXPECT_EQ(plat_rename_count(), 5u);
    EXPECT_NE(read("state.txt").find("backlight=0\n"), std::string::npos);
}

TEST_F(SimPanel, TheTimelineIsRewrittenWithTheNewestWritesOnceItHoldsTwiceThat)
{
    const int run = panel_.sysfs_open(std::string(PANEL_BUZZER_PWM_DIR) + "run");
    const size_t n = SIM_PANEL_JOURNAL_SIZE;
    for (size_t i = 1; i <= n + 1; ++i) {
        panel_.sysfs_write(run, std::to_string(i % 2));
    }
    std::vector<std::string> lines = vek_test::split_lines(read("buzzer.log"));
    ASSERT_EQ(lines.size(), n + 1);  // the first write, then the appended ones
    EXPECT_NE(lines.front().find(" run 1"), std::string::npos);

    panel_.sysfs_write(run, "7");
    lines = vek_test::split_lines(read("buzzer.log"));
    ASSERT_EQ(lines.size(), n);
    EXPECT_NE(lines.back().find(" run 7"), std::string::npos);
}

TEST_F(SimPanel, ABoardWithoutTraceGetsNoStateNorTimelineButTheUiMessages)
{
    sim_untraced_board_t board;
    board_io_install(&board);
    const int run = panel_.sysfs_open(std::string(PANEL_BUZZER_PWM_DIR) + "run");
    panel_.sysfs_write(run, "1");
    panel_.ui_message_sent("key 20");
    panel_.ui_message_sent("touch 3945 220");
    EXPECT_FALSE(exists("state.txt"));
    EXPECT_FALSE(exists("buzzer.log"));
    EXPECT_EQ(read("ui_messages.log"), "key 20\ntouch 3945 220\n");

    // Once the board traces, the state shows what was done before.
    board_io_install(nullptr);
    panel_.sysfs_write(run, "0");
    EXPECT_NE(read("state.txt").find("buzzer.sounds=1\n"), std::string::npos);
}

// The socket's name holds at most 107 bytes; a test folder may be deeper.
TEST_F(SimPanel, TheSocketTakesCommandsAlsoInAFolderTooDeepForItsName)
{
    for (const std::string& sub : {std::string("a"), std::string(120, 'd') + "/" + std::string(60, 'e')}) {
        SCOPED_TRACE(sub);
        vek_test::temp_app_dir dir(false);
        plat_set_app_dir(dir.path() + sub + "/");
        {
            sim_panel_t panel;
            const int fd = panel.spi_open(PANEL_KEY_LED_SPI);  // binds the socket
            const std::string socket = sim_panel_input_socket(plat_sim_root());
            ASSERT_EQ(::access(socket.c_str(), F_OK), 0);
            EXPECT_EQ(sim_panel_input_send(socket, "down soft1"), 0);
            EXPECT_EQ(sim_panel_input_send(socket, "knob 2"), 0);
            for (int i = 0; i < 10000 && panel.key_changes_pending() < 9; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(panel.key_changes_pending(), 9u);  // the key, then two detents of four changes
            (void)fd;
        }
        // Gone with the panel.
        EXPECT_NE(::access(sim_panel_input_socket(plat_sim_root()).c_str(), F_OK), 0);
        EXPECT_EQ(sim_panel_input_send(sim_panel_input_socket(plat_sim_root()), "up soft1"), -1);
    }
    plat_set_app_dir(dir_.path());
}

}  // namespace

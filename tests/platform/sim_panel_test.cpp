// The simulated front panel as the drivers meet it through the seam: the
// key word a scan reads and how inputs change it (each word seen by two
// scans, a tap and a hold queued with their release, keys by raw code), the
// inputs refused (numbers out of bounds, unknown keys, full queues), the
// LED chain and its latch, the touch converter's pen model and the pen
// line's edges, the sysfs files, the buzzer's sounds; the write rules of
// its files (state only on change, the buzzer's timeline appended and
// bounded, nothing for a board without trace but the UI messages); the
// journals of LED words and sounds kept bounded; and the input socket,
// also in a folder too deep for a socket's name, answering each request
// once the input is applied.
#include "platform/sim/sim_panel.h"

#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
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
        held({"soft3"}), ~0ULL, held({"7"}), knob(0x5), knob(0x1), knob(0x9), held({"7"}),
        ~0ULL, knob(0xB), knob(0x3), knob(0x7), ~0ULL,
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

TEST_F(SimPanel, ATapAndAHoldQueueThePressWithItsRelease)
{
    const int fd = panel_.spi_open(PANEL_KEY_LED_SPI);
    // Taps by name and by raw code, the second with a key held.
    EXPECT_EQ(panel_.input("tap soft1"), "");
    EXPECT_EQ(panel_.input("down mod"), "");
    EXPECT_EQ(panel_.input("tap raw 42"), "");  // channel 2's output key
    EXPECT_EQ(panel_.input("tap mod"), "error the key is held");
    EXPECT_EQ(panel_.input("up raw 28"), "");   // mod again
    const std::vector<uint64_t> words = {held({"soft1"}), ~0ULL, held({"mod"}), held({"mod", "out2"}), held({"mod"}), ~0ULL};
    std::vector<uint64_t> expected = {~0ULL};
    for (uint64_t w : words) {
        expected.push_back(w);
        expected.push_back(w);
    }
    std::vector<uint64_t> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        seen.push_back(scan(fd));
    }
    EXPECT_EQ(seen, expected);

    // A hold: read from the scan after its second until a scan that began
    // at least the time after that one.
    const long long ms = 50;
    ASSERT_EQ(panel_.input("hold out1 " + std::to_string(ms)), "");
    EXPECT_EQ(scan(fd), ~0ULL);
    std::vector<std::chrono::steady_clock::time_point> began, ended;
    for (;;) {
        began.push_back(std::chrono::steady_clock::now());
        const uint64_t word = scan(fd);
        ended.push_back(std::chrono::steady_clock::now());
        if (word != held({"out1"})) {
            break;
        }
    }
    ASSERT_GE(began.size(), 4u);  // three scans at least, then the release
    EXPECT_GE(ended[ended.size() - 2] - began[2], std::chrono::milliseconds(ms));
    EXPECT_EQ(scan(fd), ~0ULL);
    EXPECT_EQ(panel_.key_changes_pending(), 0u);
}

TEST_F(SimPanel, InputsOutOfBoundsOrOverAFullQueueAreRefused)
{
    const int spi = panel_.spi_open(PANEL_KEY_LED_SPI);
    const char* const refused[] = {
        "knob 0", "knob 101", "knob -101", "knob -9223372036854775808", "knob 2147483648", "knob 1x", "knob",
        "down nokey", "up", "tap raw 13", "tap raw 99999999999", "hold soft1", "hold soft1 -1", "hold soft1 60001",
        "touch 5", "touch x 5", "touch raw 4096 0", "touch raw -1 5", "touch raw 7", "spin 3", "",
    };
    for (const char* command : refused) {
        EXPECT_EQ(panel_.input(command).rfind("error ", 0), 0u) << command;
    }
    EXPECT_EQ(panel_.key_changes_pending(), 0u);
    EXPECT_EQ(panel_.input("knob 100"), "");
    EXPECT_EQ(panel_.input("knob -100"), "");
    EXPECT_EQ(panel_.key_changes_pending(), 800u);

    // The key queue is full: refused until scans have taken some.
    EXPECT_EQ(panel_.input("tap soft1"), "error busy");
    while (panel_.key_changes_pending() >= SIM_PANEL_INPUT_QUEUE) {
        scan(spi);
    }
    EXPECT_EQ(panel_.input("tap soft1"), "");
    while (panel_.key_changes_pending() > 0) {
        scan(spi);
    }

    // No reader takes the pen's changes: its queue fills, and keys still go.
    size_t taken = 0;
    while (panel_.input("touch 10 10") == "" && panel_.input("untouch") == "") {
        taken += 2;
        ASSERT_LE(taken, SIM_PANEL_INPUT_QUEUE);
    }
    EXPECT_EQ(taken, SIM_PANEL_INPUT_QUEUE);
    EXPECT_EQ(panel_.input("touch raw 100 100"), "error busy");
    EXPECT_EQ(panel_.input("down soft2"), "");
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

TEST_F(SimPanel, TheLedWordsAndSoundsKeptAreTheNewest)
{
    const int spi = panel_.spi_open(PANEL_KEY_LED_SPI);
    const int latch = panel_.sysfs_open(panel_gpio_file(PANEL_GPIO_LED_LATCH));
    const int run = panel_.sysfs_open(std::string(PANEL_BUZZER_PWM_DIR) + "run");
    const size_t n = SIM_PANEL_JOURNAL_SIZE + 5;
    sim_untraced_board_t board;  // no state file nor timeline for each write
    board_io_install(&board);
    for (size_t i = 1; i <= n; ++i) {
        panel_.sysfs_write(latch, "0");
        shift(spi, static_cast<uint32_t>(i));
        panel_.sysfs_write(latch, "1");
        panel_.sysfs_write(run, "1");
        panel_.sysfs_write(run, "0");
    }
    board_io_install(nullptr);
    const std::vector<uint32_t> words = panel_.latched_words();
    ASSERT_EQ(words.size(), SIM_PANEL_JOURNAL_SIZE);
    EXPECT_EQ(words.front(), 6u);
    EXPECT_EQ(words.back(), static_cast<uint32_t>(n));
    EXPECT_EQ(panel_.latched_count(), n);
    EXPECT_EQ(panel_.latched_since(n - 2), (std::vector<uint32_t>{static_cast<uint32_t>(n - 1), static_cast<uint32_t>(n)}));
    EXPECT_EQ(panel_.latched_since(0).size(), SIM_PANEL_JOURNAL_SIZE);
    EXPECT_EQ(panel_.sounds().size(), SIM_PANEL_JOURNAL_SIZE);
    EXPECT_EQ(panel_.sounds_count(), n);
    EXPECT_EQ(panel_.sounds_since(n - 1).size(), 1u);
    panel_.sysfs_write(run, "0");  // the state file again, with every sound counted
    EXPECT_NE(read("state.txt").find("buzzer.sounds=" + std::to_string(n) + "\n"), std::string::npos);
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

namespace {

// A sender's view of the socket: a panel whose key word is scanned and
// whose pen is read as the drivers would, until it goes.
class SimPanelSocket : public SimPanel {
protected:
    void SetUp() override
    {
        key_ = panel_.spi_open(PANEL_KEY_LED_SPI);  // binds the socket
        touch_ = panel_.spi_open(PANEL_TOUCH_SPI);
        pen_ = panel_.sysfs_open(panel_gpio_file(PANEL_GPIO_PEN));
        socket_ = sim_panel_input_socket(plat_sim_root());
        drivers_ = std::thread([this] {
            char value[4];
            while (!stop_.load()) {
                scan(key_);
                if (panel_.sysfs_poll_edge(pen_, 1) == 1) {
                    panel_.sysfs_read(pen_, value, sizeof value);
                    convert(touch_, PANEL_TOUCH_CONVERT_X);
                    convert(touch_, PANEL_TOUCH_CONVERT_Y);
                }
            }
        });
    }
    void TearDown() override
    {
        stop_.store(true);
        drivers_.join();
    }
    std::string request(const std::string& command)
    {
        std::string answer;
        const int r = sim_panel_input_request(socket_, command, &answer);
        EXPECT_EQ(r == 0, answer == "ok") << command << ": " << answer;
        return answer;
    }

    int key_ = -1, touch_ = -1, pen_ = -1;
    std::string socket_;
    std::atomic<bool> stop_{false};
    std::thread drivers_;
};

TEST_F(SimPanelSocket, ARequestIsAnsweredOnceTheInputIsApplied)
{
    struct request_case {
        const char* command;
        const char* answer;
        uint64_t word;  // the word the scans read then
    };
    const uint64_t soft1 = held({"soft1"});
    const request_case cases[] = {
        {"tap soft1", "ok", ~0ULL},
        {"knob 3", "ok", ~0ULL},
        {"down raw 16", "ok", soft1},
        {"down soft1", "ok", soft1},  // held already: nothing queued
        {"hold soft1 5", "error the key is held", soft1},
        {"up soft1", "ok", ~0ULL},
        {"hold out1 20", "ok", ~0ULL},
        {"knob 101", "error knob takes 1 to 100 detents either way", ~0ULL},
        {"press soft1", "error unknown command press", ~0ULL},
    };
    for (const request_case& c : cases) {
        EXPECT_EQ(request(c.command), c.answer) << c.command;
        // Answered when a scan has read the command's last change.
        EXPECT_EQ(panel_.key_changes_pending(), 0u) << c.command;
        EXPECT_EQ(panel_.key_word(), c.word) << c.command;
    }
    // The pen's state is in force when the answer comes.
    EXPECT_EQ(request("touch 10 20"), "ok");
    EXPECT_NE(read("state.txt").find("touch.pen=1\n"), std::string::npos);
    EXPECT_EQ(request("touch raw 1000 2000"), "ok");
    EXPECT_EQ(request("untouch"), "ok");
    EXPECT_NE(read("state.txt").find("touch.pen=0\n"), std::string::npos);
    EXPECT_EQ(request("touch raw 4096 0"), "error touch raw takes two readings 0 to 4095");

    // The fire-and-forget sender is still taken, without an answer.
    EXPECT_EQ(sim_panel_input_send(socket_, "tap soft2"), 0);
    EXPECT_EQ(request("tap soft3"), "ok");  // queued after it
    EXPECT_EQ(panel_.key_changes_pending(), 0u);
}

TEST_F(SimPanelSocket, NoAnswerIsAnError)
{
    // Nothing listening there.
    std::string answer;
    EXPECT_EQ(sim_panel_input_request(socket_ + ".none", "tap soft1", &answer), -1);
    EXPECT_EQ(answer.rfind("error ", 0), 0u) << answer;

    // A socket that takes the command and never answers.
    const std::string silent = dir_.file("silent.sock");
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr;
    socklen_t length;
    int dir_fd = -1;
    ASSERT_TRUE(sim_panel_socket_address(silent, &addr, &length, &dir_fd));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length), 0);
    if (dir_fd >= 0) {
        ::close(dir_fd);
    }
    EXPECT_EQ(sim_panel_input_request(silent, "tap soft1", &answer, 50), -1);
    EXPECT_EQ(answer, "error no answer within 50 ms");
    char got[64] = {0};
    EXPECT_EQ(::recv(fd, got, sizeof got, MSG_DONTWAIT), 9);
    EXPECT_STREQ(got, "tap soft1");
    ::close(fd);
}

}  // namespace

// The front panel of the built instrument, driven over the simulated
// panel's input socket (and the host tool), each input answered once
// applied, and read back from the recorder of the UI's messages, the
// panel's state and timeline and the command journal: every key of the
// panel, by name and by raw code, gives its UI key once with one click
// while the beeper is on and none while off; a hold gives one long press
// and nothing at its release; a second key during a hold ends the first;
// knob detents both ways; the keys held at power-up; the LED word for the
// outputs and run modes switched over VXI-11; touches at pixels as raw
// readings that the default calibration maps back, touches at raw
// readings, and no reading on a unit without touch; and keys, touches and
// LEDs all at once.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"
#include "ui/ui_lib/ui_lib_touch.h"

extern char** environ;

namespace {

using vek_test::temp_app_dir;

struct key_t {
    const char* name;
    int raw_code;
    int ui_key_id;
};
// The keys of the panel, the raw code the scanner gives each and its UI key.
// The sign comes last: typed before the digits it would make the entry that
// soft key 1 (a unit key by then) writes a negative frequency, which the
// front panel answers with a message and its beep.
const key_t kKeys[] = {
    {"point", 1, 7},      {"0", 3, 9},        {"1", 4, 10},       {"2", 5, 11},
    {"3", 6, 12},         {"4", 7, 13},        {"5", 8, 14},       {"6", 9, 15},       {"7", 10, 16},
    {"8", 11, 17},        {"9", 12, 18},       {"knob", 15, 21},   {"left", 39, 39},   {"right", 40, 40},
    {"out2", 42, 42},     {"soft1", 16, 1},    {"soft2", 17, 2},   {"soft3", 18, 3},   {"soft4", 19, 4},
    {"soft5", 20, 5},     {"soft6", 21, 6},    {"mod", 28, 31},    {"sweep", 29, 32},  {"burst", 30, 33},
    {"param", 31, 34},    {"utility", 32, 35}, {"store", 33, 36},  {"waveforms", 34, 37}, {"channel", 35, 38},
    {"out1", 41, 41},     {"sign", 2, 8},
};

class Vxi11Panel : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { dir = std::make_unique<temp_app_dir>(true); }
    void TearDown() override { stop(); }

    // One input, answered once the panel has applied it.
    void send(const std::string& command)
    {
        std::string answer;
        ASSERT_EQ(sim_panel_input_request(dir->file("sim/panel/input.sock"), command, &answer), 0)
            << command << ": " << answer;
    }
    void press(const std::string& key) { send("tap " + key); }
    // The messages the UI would have been sent, once there are at least n.
    std::vector<std::string> messages(size_t n = 0)
    {
        const std::string text = vek_test::read_file_when(dir->file("sim/panel/ui_messages.log"), [n](const std::string& t) {
            return vek_test::split_lines(t).size() >= n;
        });
        return vek_test::split_lines(text);
    }
    std::map<std::string, std::string> panel() { return vek_test::state_fields(vek_test::read_file(dir->file("sim/panel/state.txt"))); }
    int heard(int n) { return vek_test::panel_sounds_heard(dir->path(), n); }
    // Each sound in the buzzer's timeline: its frequency, begin and end.
    struct sound_t {
        int frequency;
        long long begin_us, end_us;
    };
    std::vector<sound_t> sounds()
    {
        std::vector<sound_t> out;
        int frequency = 0;
        for (const std::string& line : vek_test::split_lines(vek_test::read_file(dir->file("sim/panel/buzzer.log")))) {
            long long at = 0;
            char file[32] = {0};
            char value[32] = {0};
            if (std::sscanf(line.c_str(), "%lld %31s %31s", &at, file, value) != 3) {
                continue;
            }
            const bool running = !out.empty() && out.back().end_us == 0;
            if (std::string(file) == "period_freq") {
                frequency = std::atoi(value);
            } else if (std::string(file) == "run" && std::string(value) == "1" && !running) {
                out.push_back(sound_t{frequency, at, 0});
            } else if (std::string(file) == "run" && std::string(value) == "0" && running) {
                out.back().end_us = at;
            }
        }
        return out;
    }
    uint32_t led_word() { return static_cast<uint32_t>(std::strtoul(panel()["led.word"].c_str(), nullptr, 16)); }
};

TEST_F(Vxi11Panel, EachKeyGivesItsUiKeyOnceWithOneClickWhileTheBeeperIsOn)
{
    start();
    ASSERT_EQ(q("BUZZ ON;*OPC?"), "1\n");
    std::vector<std::string> expected;
    const int before = heard(0);
    int clicks = before;
    for (const key_t& k : kKeys) {
        press(k.name);
        expected.push_back("key " + std::to_string(k.ui_key_id));
        EXPECT_EQ(messages(expected.size()), expected) << k.name;
        // Heard before the next press: one click each.
        EXPECT_EQ(heard(++clicks), clicks) << k.name;
    }
    // Each a click: 650 Hz for at least 30 ms, one after the other.
    const std::vector<sound_t> heard_sounds = sounds();
    ASSERT_GE(heard_sounds.size(), static_cast<size_t>(clicks - before));
    for (size_t i = heard_sounds.size() - static_cast<size_t>(clicks - before); i < heard_sounds.size(); ++i) {
        EXPECT_EQ(heard_sounds[i].frequency, 650) << i;
        EXPECT_GE(heard_sounds[i].end_us - heard_sounds[i].begin_us, 30000) << i;
        if (i > 0) {
            EXPECT_GE(heard_sounds[i].begin_us, heard_sounds[i - 1].end_us) << i;
        }
    }

    // Off: the keys still go, and no click is asked for. Each by its raw code.
    ASSERT_EQ(q("BUZZ OFF;*OPC?"), "1\n");
    for (const key_t& k : kKeys) {
        press("raw " + std::to_string(k.raw_code));
        expected.push_back("key " + std::to_string(k.ui_key_id));
    }
    EXPECT_EQ(messages(expected.size()), expected);
    ASSERT_EQ(q("BUZZ ON;*OPC?"), "1\n");
    press("mod");
    expected.push_back("key 31");
    EXPECT_EQ(messages(expected.size()), expected);
    EXPECT_EQ(heard(clicks + 1), clicks + 1);
}

TEST_F(Vxi11Panel, AHoldGivesOneLongPressAndASecondKeyEndsAPress)
{
    start();
    // Through the host tool: a hold of soft key 2 past a second, then a tap.
    const std::string tool = std::string(VEK_BINARY_DIR) + "/tools/panel_input";
    const std::string sim = dir->file("sim/");
    {
        const char* argv[] = {tool.c_str(), sim.c_str(), "hold soft2 1200", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(messages(1), (std::vector<std::string>{"long 2"}));
    press("left");
    EXPECT_EQ(messages(2), (std::vector<std::string>{"long 2", "key 39"}));  // nothing at the release

    // A second key while the first is held reports the first at the
    // change; the second reports at its own release.
    send("down mod");
    send("down sweep");
    EXPECT_EQ(messages(3).back(), "key 31");
    send("up mod");
    send("up sweep");
    press("right");
    EXPECT_EQ(messages(5), (std::vector<std::string>{"long 2", "key 39", "key 31", "key 32", "key 40"}));

    // Knob detents, both ways: each one step, up towards UI key 19.
    send("knob 3");
    send("knob -2");
    press("0");
    EXPECT_EQ(messages(11), (std::vector<std::string>{"long 2", "key 39", "key 31", "key 32", "key 40", "key 19",
                                                      "key 19", "key 19", "key 20", "key 20", "key 9"}));
}

TEST_F(Vxi11Panel, SoftKeyOneHeldAtPowerUpFormatsAndRestarts)
{
    struct held_case {
        const char* held;
        uint64_t word;
        bool recovery;
    };
    const held_case cases[] = {
        {"soft1", ~(1ULL << 42), true},
        {"mod", ~(1ULL << 29), false},
        {"soft1 soft2", ~(1ULL << 42) & ~(1ULL << 34), false},
    };
    for (const held_case& c : cases) {
        SCOPED_TRACE(c.held);
        dir = std::make_unique<temp_app_dir>(true);
        vek_test::write_file(dir->file("sim/panel/held_at_start.txt"), c.held);
        start();
        const std::string out = proc->stdout_text();
        EXPECT_NE(out.find("press_func_key1_value: 18446739675663040511\nkey_value: " + std::to_string(c.word) + "\n"),
                  std::string::npos)
            << out;
        const std::string journal = vek_test::read_file(dir->file("sim/command_journal.log"));
        const bool formatted =
            journal.find("\t/usr/lib/valdoralib.sh format datafs /usr/bin/valdora/upgrade/datafs.img\n") != std::string::npos;
        const bool rebooted = journal.find("\treboot\n") != std::string::npos;
        EXPECT_EQ(formatted, c.recovery) << journal;
        EXPECT_EQ(rebooted, c.recovery) << journal;
        stop();
    }
}

TEST_F(Vxi11Panel, OutputsAndRunModesShowInTheLatchedLedWord)
{
    start();
    struct led_case {
        const char* command;
        uint32_t word;  // the outputs' and run modes' bits
    };
    const led_case cases[] = {
        {"C1:OUTP ON", 0x02},   {"C2:OUTP ON", 0x03},       {"C1:OUTP OFF", 0x01},
        {"C1:MDWV STATE,ON", 0x11}, {"C1:SWWV STATE,ON", 0x09}, {"C1:BTWV STATE,ON", 0x05},
        {"C1:BTWV STATE,OFF", 0x01},
        // A command for channel 2 makes it the current channel, whose mode shows.
        {"C2:SWWV STATE,ON", 0x09}, {"C1:OUTP ON", 0x03}, {"C2:OUTP OFF", 0x0A},
    };
    for (const led_case& c : cases) {
        ASSERT_EQ(q(std::string(c.command) + ";*OPC?"), "1\n") << c.command;
        EXPECT_EQ(led_word() & 0x1F, c.word) << c.command;
    }
    EXPECT_EQ(panel()["led13"], "1");
    EXPECT_EQ(panel()["led12"], "0");
    EXPECT_EQ(panel()["led8"], "1");
}

TEST_F(Vxi11Panel, ATouchAtAPixelGivesRawReadingsThatMapBackToIt)
{
    start();
    // The UI's mapping with the default calibration, in this process.
    temp_app_dir screen(false);
    plat_set_app_dir(screen.path());
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    ui_touch_calibration_set_default();

    struct pixel_t {
        int x, y;
    };
    const pixel_t pixels[] = {{0, 0}, {479, 271}, {100, 50}, {240, 136}, {3, 268}};
    size_t n = 0;
    for (const pixel_t& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        send("touch " + std::to_string(p.x) + " " + std::to_string(p.y));
        send("untouch");
        n += 2;  // the pen-down and the pen-up reading
        const std::vector<std::string> got = messages(n);
        ASSERT_EQ(got.size(), n);
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(got[n - 2].c_str(), "touch %d %d", &x, &y), 2) << got[n - 2];
        ui_touch_exec_raw(x, y);
        GUI_PID_STATE state{};
        GUI_TOUCH_GetState(&state);
        EXPECT_EQ(state.x, p.x);
        EXPECT_EQ(state.y, p.y);
        EXPECT_EQ(state.Pressed, 1);
        EXPECT_EQ(got[n - 1], "touch 0 0");  // the pen-up reading
        ui_touch_exec_raw(0, 0);
        GUI_TOUCH_GetState(&state);
        EXPECT_EQ(state.Pressed, 0);
    }
    EXPECT_EQ(panel()["touch.conversions"], std::to_string(2 * n));

    // At raw readings: the touch task posts them as read.
    send("touch raw 1234 2345");
    send("untouch");
    n += 2;
    EXPECT_EQ(messages(n)[n - 2], "touch 1234 2345");
    lcd_release();
    plat_set_app_dir("");
}

TEST_F(Vxi11Panel, AUnitWithoutTouchReadsNoTouch)
{
    const std::string glemma = dir->file("firmdata0/VEK_glemma_config_info.xml");
    std::string text = vek_test::read_file(glemma);
    ASSERT_TRUE(vek_test::replace_after(text, {"<device>"}, "Support_Touch_Flag", "0"));
    vek_test::write_file(glemma, text);
    start();
    EXPECT_TRUE(proc->wait_for_output("No Touch!\n", 10000));
    // No reader ever takes these: sent without waiting for an answer.
    const std::string socket = dir->file("sim/panel/input.sock");
    ASSERT_EQ(sim_panel_input_send(socket, "touch 20 20"), 0);
    ASSERT_EQ(sim_panel_input_send(socket, "untouch"), 0);
    press("utility");
    EXPECT_EQ(messages(1), (std::vector<std::string>{"key 35"}));
    EXPECT_EQ(panel()["touch.conversions"], "0");
    EXPECT_EQ(panel()["touch.pen"], "0");  // no reader ever waited for the pen
}

// The key task, the touch task and the Config task's LED words share the
// panel's bus; under ThreadSanitizer this is the run that shows they do so
// without a race.
TEST_F(Vxi11Panel, KeysTouchesAndLedsAllAtOnce)
{
    start();
    const int rounds = 20;
    std::thread keys([this] {
        for (int i = 0; i < rounds; ++i) {
            press(i % 2 == 0 ? "burst" : "param");
        }
    });
    std::thread touches([this] {
        for (int i = 0; i < rounds / 2; ++i) {
            send("touch " + std::to_string(10 * i) + " 100");
            send("untouch");
        }
    });
    for (int i = 0; i < rounds; ++i) {
        const bool on = i % 2 == 0;
        ASSERT_EQ(q(std::string("C1:OUTP ") + (on ? "ON" : "OFF") + ";*OPC?"), "1\n");
        EXPECT_EQ(led_word() & 0x02, on ? 0x02u : 0u) << i;
    }
    keys.join();
    touches.join();
    const std::vector<std::string> got = messages(2 * rounds);
    ASSERT_EQ(got.size(), 2u * rounds);
    std::vector<std::string> key_messages, touch_messages;
    for (const std::string& m : got) {
        (m.rfind("key ", 0) == 0 ? key_messages : touch_messages).push_back(m);
    }
    ASSERT_EQ(key_messages.size(), static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(key_messages[static_cast<size_t>(i)], i % 2 == 0 ? "key 33" : "key 34") << i;
    }
    ASSERT_EQ(touch_messages.size(), static_cast<size_t>(rounds));
    for (size_t i = 1; i < touch_messages.size(); i += 2) {
        EXPECT_EQ(touch_messages[i], "touch 0 0") << i;
    }
}

}  // namespace

namespace {

// The remote front-panel key: a plain UI key id from 0 to 45 reaches the UI
// as that key; a sign, other characters, no value or a larger number queue
// -224 and send nothing.
TEST_F(Vxi11Panel, TheRemoteFrontPanelKeyTakesPlainUiKeyIdsOnly)
{
    start();
    std::vector<std::string> expected;
    for (const char* id : {"21", "0", "45", "07", " 3 "}) {
        w(std::string("$$SY_FP ") + id);
        EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n") << id;
        expected.push_back("key " + std::to_string(std::atoi(id)));
        EXPECT_EQ(messages(expected.size()), expected) << id;
    }
    for (const char* refused : {"46", "100", "-1", "+5", "abc", "5x", "2.5", "", "99999999999999999999"}) {
        w(std::string("$$SY_FP ") + refused);
        EXPECT_EQ(q("SYST:ERR?").rfind("-224", 0), 0u) << "'" << refused << "'";
    }
    // Each key was handled before its command answered: nothing came since.
    EXPECT_EQ(messages(), expected);
}

}  // namespace

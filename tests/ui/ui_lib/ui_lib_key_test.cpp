// The key map and the raw-code senders over the running Config task and UI
// task: the default map, the table's size, and a press that asks for the
// key click before its key or long-key message reaches the UI (which notes
// it through the panel seam and wakes the screen); an unmapped code sends
// nothing and asks for no click.
#include "ui/ui_lib/ui_lib_key.h"

#include <sys/msg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/result.h"
#include "core/module.h"
#include "platform/panel_io.h"
#include "remote/scpi_main.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_task_without_screen.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace {

// Notes the buzzer's writes and the UI messages in the order the seam gets
// them (the click's frequency from the Config task, the buzzer thread's
// run line, the message from the caller).
class key_panel_t : public panel_io_t {
public:
    int sysfs_open(const std::string& path) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        paths_[next_] = path.substr(path.rfind('/') + 1);
        if (path == panel_gpio_file(PANEL_GPIO_LED_LATCH)) {
            latch_fd_ = next_;
        }
        return next_++;
    }
    int sysfs_write(int fd, const std::string& value) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd != latch_fd_) {  // the key LEDs a function or soft key lights
            seen_.push_back(paths_[fd] + "=" + value);
        }
        return static_cast<int>(value.size());
    }
    void ui_message_sent(const std::string& line) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        seen_.push_back(line);
    }
    // What came since the mark, without the buzzer thread's run line.
    std::vector<std::string> since(size_t mark)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> out;
        for (size_t i = mark; i < seen_.size(); ++i) {
            if (seen_[i].rfind("run=", 0) != 0) {
                out.push_back(seen_[i]);
            }
        }
        return out;
    }
    size_t mark()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_.size();
    }
    // Waits until the buzzer thread took the click asked for since the mark.
    bool click_taken(size_t mark)
    {
        for (int i = 0; i < 10000; ++i) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                for (size_t k = mark; k < seen_.size(); ++k) {
                    if (seen_[k] == "run=1") {
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    std::mutex lock_;
    std::map<int, std::string> paths_;
    int next_ = 100;
    int latch_fd_ = -1;
    std::vector<std::string> seen_;
};

// The panel of the whole program: the buzzer thread writes through it for
// as long as the program runs.
key_panel_t& panel()
{
    static key_panel_t* p = [] {
        auto* made = new key_panel_t;
        panel_io_install(made);
        return made;
    }();
    return *p;
}

class UiLibKey : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        panel();  // before the Config task builds the buzzer
        vek_test::cfg_env_options o;
        o.ui_task = ui_test::ui_without_screen;
        vek_test::start_config_task(o);
        ASSERT_TRUE(ui_test::wait_for_ui_task()) << "the UI task did not start";
    }
    void SetUp() override
    {
        ASSERT_EQ(cfg_if_set_beeper(1), RESULT_OK);
        key_mapping_register_defaults();
    }
};

TEST_F(UiLibKey, TheDefaultMapGivesEachRawCodeItsUiKey)
{
    std::map<int, int> expected;
    for (int raw = 1; raw <= 15; ++raw) {
        expected[raw] = raw + 6;
    }
    for (int raw = 16; raw <= 21; ++raw) {
        expected[raw] = raw - 15;
    }
    for (int raw = 22; raw <= 27; ++raw) {
        expected[raw] = raw + 2;
    }
    for (int raw = 28; raw <= 35; ++raw) {
        expected[raw] = raw + 3;
    }
    for (int raw = 39; raw <= 42; ++raw) {
        expected[raw] = raw;
    }
    expected[36] = 43;
    expected[37] = 44;
    expected[38] = 45;
    for (const auto& e : expected) {
        int id = -1;
        EXPECT_EQ(key_mapping_find(e.first, &id), 1) << e.first;
        EXPECT_EQ(id, e.second) << e.first;
    }
    for (int unmapped : {43, 99, -1}) {
        int id = -1;
        EXPECT_EQ(key_mapping_find(unmapped, &id), 0) << unmapped;
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(key_mapping_find(13, nullptr), 0);
}

TEST_F(UiLibKey, TheTableHoldsSixtyFiveEntries)
{
    key_mapping_clear();
    int id = -1;
    EXPECT_EQ(key_mapping_find(16, &id), 0);
    for (int i = 1; i <= 65; ++i) {
        EXPECT_EQ(register_key_mapping(i, 100 + i), 1) << i;
    }
    EXPECT_EQ(register_key_mapping(66, 166), 0);
    EXPECT_EQ(key_mapping_find(166, &id), 0);
    EXPECT_EQ(key_mapping_find(165, &id), 1);
    EXPECT_EQ(id, 65);
    // A raw code entered twice answers its first entry.
    key_mapping_clear();
    register_key_mapping(5, 7);
    register_key_mapping(6, 7);
    EXPECT_EQ(key_mapping_find(7, &id), 1);
    EXPECT_EQ(id, 5);
}

TEST_F(UiLibKey, APressAsksForTheClickBeforeItsMessage)
{
    struct press_t {
        bool long_press;
        int raw;
        const char* message;
    };
    const press_t presses[] = {
        {false, 13, "key 19"}, {false, 16, "key 1"}, {false, 36, "key 43"}, {true, 41, "long 41"}, {true, 15, "long 21"},
    };
    for (const press_t& p : presses) {
        const size_t mark = panel().mark();
        const int sent = p.long_press ? ui_send_long_key_msg_by_raw_code(p.raw) : ui_send_key_msg_by_raw_code(p.raw);
        EXPECT_EQ(sent, 0) << p.raw;  // the UI task handled it
        // The click, the message, then the screen woken (its backlight on).
        EXPECT_EQ(panel().since(mark), (std::vector<std::string>{"period_freq=650", p.message, "value=1"})) << p.raw;
        ASSERT_TRUE(panel().click_taken(mark)) << p.raw;
    }

    // An unmapped code: nothing at all.
    size_t mark = panel().mark();
    EXPECT_EQ(ui_send_key_msg_by_raw_code(43), 0);
    EXPECT_EQ(ui_send_long_key_msg_by_raw_code(99), 0);
    EXPECT_TRUE(panel().since(mark).empty());

    // With the beeper off the key goes without a click.
    ASSERT_EQ(cfg_if_set_beeper(0), RESULT_OK);
    mark = panel().mark();
    ui_send_key_msg_by_raw_code(28);
    EXPECT_EQ(panel().since(mark), (std::vector<std::string>{"key 31", "value=1"}));
}

// A key or a long key while the screen saver has blanked the screen only
// wakes it; the next key acts.
TEST_F(UiLibKey, AKeyWhileTheScreenIsBlankedOnlyWakesIt)
{
    for (bool long_press : {false, true}) {
        ASSERT_EQ(cfg_if_set_scrnsvr_flag(1), RESULT_OK);
        const size_t before = ui_lib_parse_seen().size();
        ASSERT_EQ(long_press ? ui_long_key_message_send(41) : ui_key_message_send(7), 0);
        EXPECT_EQ(ui_lib_parse_seen().size(), before) << long_press;
        EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0) << long_press;
    }
    // A touch too (posted): the blanked screen wakes.
    ASSERT_EQ(cfg_if_set_scrnsvr_flag(1), RESULT_OK);
    ASSERT_EQ(ui_touch_message_send(10, 10), 0);
    for (int i = 0; i < 10000 && cfg_if_get_scrnsvr_flag() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0);
    const size_t before = ui_lib_parse_seen().size();
    ASSERT_EQ(ui_key_message_send(7), 0);
    EXPECT_GT(ui_lib_parse_seen().size(), before);
}

}  // namespace

namespace {

// A key reaches the menu windows' handler of its type as the key code (the
// type in the top byte, the id in the low byte); an id past the last key is
// typed 0 and reaches no handler.
TEST_F(UiLibKey, EachKeyReachesTheMenuHandlerOfItsTypeInTheUiTask)
{
    struct case_t {
        int ui_key_id;
        const char* handler;  // null: none
        int type;
    };
    const case_t cases[] = {
        {1, "child", 2},    {6, "child", 2},    {7, "numeric", 3}, {18, "numeric", 3}, {19, "knob", 5},
        {21, "knob", 5},    {22, "arrow", 4},   {39, "arrow", 4},  {40, "arrow", 4},   {0, "function", 1},
        {31, "function", 1}, {41, "function", 1}, {45, "function", 1}, {46, nullptr, 0},
    };
    for (const case_t& c : cases) {
        const size_t before = ui_lib_parse_seen().size();
        ASSERT_EQ(ui_key_message_send(c.ui_key_id), 0) << c.ui_key_id;
        const std::vector<ui_lib_parse_seen_t> seen = ui_lib_parse_seen();
        if (c.handler == nullptr) {
            EXPECT_EQ(seen.size(), before) << c.ui_key_id;
            continue;
        }
        // The focused window first when it is not the current menu's, then
        // the current menu's: every call the handler of the key's type.
        ASSERT_GT(seen.size(), before) << c.ui_key_id;
        for (size_t i = before; i < seen.size(); ++i) {
            EXPECT_STREQ(seen[i].handler, c.handler) << c.ui_key_id;
            EXPECT_EQ(seen[i].key, c.ui_key_id | c.type << 24) << c.ui_key_id;
        }
    }
}

}  // namespace

namespace {

// A long press of an output key toggles its channel's load (high impedance
// from 50 ohms), making the channel current first while tracking is off;
// with tracking on only the current channel that the other follows acts;
// other long presses change nothing.
TEST_F(UiLibKey, ALongPressOfAnOutputKeyTogglesItsChannelsLoad)
{
    struct case_t {
        int track, current, key;
        int want_current;
        bool toggled;
    };
    const case_t cases[] = {
        {0, 0, 42, 1, true},  {0, 0, 41, 0, true},  {0, 1, 42, 1, true},  {0, 1, 41, 0, true},
        {1, 0, 41, 0, true},  {1, 0, 42, 0, false}, {0, 0, 38, 0, false},
        {0, 1, 21, 1, false},
    };
    for (const case_t& c : cases) {
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        for (int ch : {0, 1}) {
            ASSERT_EQ(cfg_if_set_input_load(ch, 50), RESULT_OK);
        }
        ASSERT_EQ(cfg_if_set_current_ch(c.current), RESULT_OK);
        ASSERT_EQ(cfg_if_get_coupling_basic_ch(), 0);  // the channel the other follows
        ASSERT_EQ(cfg_if_set_coupling_track(c.track), RESULT_OK);
        ASSERT_EQ(ui_long_key_message_send(c.key), 0);
        const int ch = c.key == 42 ? 1 : 0;
        EXPECT_EQ(cfg_if_get_current_ch(), c.want_current) << c.track << " " << c.current << " " << c.key;
        EXPECT_EQ(cfg_if_get_input_load(ch), c.toggled ? CFG_LOAD_HIGH_Z : 50)
            << c.track << " " << c.current << " " << c.key;
        if (c.track == 0) {
            EXPECT_EQ(cfg_if_get_input_load(1 - ch), 50) << c.current << " " << c.key;
        }
    }
    // From high impedance back to 50 ohms.
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
    ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    ASSERT_EQ(ui_long_key_message_send(41), 0);
    ASSERT_EQ(ui_long_key_message_send(41), 0);
    EXPECT_EQ(cfg_if_get_input_load(0), 50);
}

}  // namespace

namespace {

// A message from a module the UI does not take from is dropped with the
// framework's two lines; the same message from the main thread is taken.
TEST_F(UiLibKey, AMessageFromAModuleOutsideTheListIsDropped)
{
    size_t mark = panel().mark();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::thread stranger([] {
        mod_if_set_current_id(MOD_ID_VXI11);
        ui_touch_message_send(5, 6);
    });
    stranger.join();
    ASSERT_EQ(ui_long_key_message_send(0), 0);  // handled after the touch
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(panel().since(mark), (std::vector<std::string>{"long 0", "value=1"}));
    EXPECT_NE(err.find("source module is invalid."), std::string::npos) << err;
    EXPECT_NE(out.find(std::string("The err msg is from '") + mod_if_get_name(MOD_ID_VXI11) + "' to 'ui_task'."),
              std::string::npos)
        << out;

    mark = panel().mark();
    ASSERT_EQ(ui_touch_message_send(5, 6), 0);
    ASSERT_EQ(ui_long_key_message_send(0), 0);
    EXPECT_EQ(panel().since(mark).front(), "touch 5 6");
}

// "$$SY_FP 21" is a knob press: it reaches the knob handler with its type,
// and with no menu taking the press, the help list's press.
TEST_F(UiLibKey, TheRemoteKnobPressReachesTheKnobPressPath)
{
    scpi_if_add_source_module(MOD_ID_MAIN);
    const size_t before = ui_lib_parse_seen().size();
    const size_t notes = ui_lib_stand_in_notes().size();
    std::string in = "$$SY_FP 21", out;
    scpi_if_execute(&in, &out, scpi_if_execute_kind_sync);
    const std::vector<ui_lib_parse_seen_t> seen = ui_lib_parse_seen();
    ASSERT_GT(seen.size(), before);
    EXPECT_STREQ(seen.back().handler, "knob");
    EXPECT_EQ(seen.back().key, 21 | 5 << 24);
    const std::vector<std::string> all = ui_lib_stand_in_notes();
    EXPECT_NE(std::find(all.begin() + static_cast<long>(notes), all.end(), "help_ui_knob_press"), all.end());
}

}  // namespace

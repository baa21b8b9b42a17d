// The key sender's stand-in over the running Config task: a press asks the
// configuration for the key click, which sounds before the code reaches the
// panel seam and the key record; a negative code is no key and does
// nothing.
#include "ui/ui_lib/ui_lib_key.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "core/result.h"
#include "platform/panel_io.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Notes the clicks and the keys in the order the seam gets them (the click
// comes from the Config task's thread).
class key_panel_t : public panel_io_t {
public:
    void led_write(int, int) override {}
    void buzzer_enable(int) override {}
    void buzzer_click() override { note("click"); }
    void buzzer_tone() override {}
    void backlight_write(int) override {}
    void raw_key_taken(int raw_code) override { note("key " + std::to_string(raw_code)); }

    std::vector<std::string> seen()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }

private:
    void note(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(lock_);
        seen_.push_back(what);
    }
    std::mutex lock_;
    std::vector<std::string> seen_;
};

TEST(UiLibKey, APressClicksThenReachesTheSeamAndTheRecord)
{
    vek_test::start_config_task(vek_test::cfg_env_options{});
    ASSERT_EQ(cfg_if_set_beeper(1), RESULT_OK);
    key_panel_t panel;
    panel_io_install(&panel);
    const std::vector<int> before = ui_lib_raw_keys();

    EXPECT_EQ(ui_send_key_msg_by_raw_code(-1), 0);  // no key
    EXPECT_EQ(ui_send_key_msg_by_raw_code(21), 1);
    EXPECT_EQ(ui_send_key_msg_by_raw_code(0), 1);
    panel_io_install(nullptr);

    EXPECT_EQ(panel.seen(), (std::vector<std::string>{"click", "key 21", "click", "key 0"}));
    std::vector<int> expected = before;
    expected.push_back(21);
    expected.push_back(0);
    EXPECT_EQ(ui_lib_raw_keys(), expected);
}

}  // namespace

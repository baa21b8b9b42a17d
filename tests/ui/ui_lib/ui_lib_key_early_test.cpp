// A key sent while the UI task is still starting, before it registered its
// messages, waits for the key message's id and is handled once the UI
// takes messages.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "core/message.h"
#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_task_without_screen.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_msg.h"

namespace {

std::atomic<bool> g_sending{false};

// The UI task, starting only once the key is on its way.
void* late_ui(void*)
{
    while (!g_sending.load()) {
        std::this_thread::yield();
    }
    return ui_test::ui_without_screen(nullptr);
}

TEST(UiLibKeyEarly, AKeySentBeforeTheUiRegisteredWaitsAndIsHandled)
{
    vek_test::cfg_env_options o;
    o.ui_task = late_ui;
    vek_test::start_config_task(o);
    // Still starting as far as the ids go: the key's send waits for its id
    // (a few steps, each long enough for the UI's registrations).
    message_set_startup_done(false);
    const unsigned step = message_set_id_wait_step_ms(100);
    int sent = -1;
    vek_test::run_in_module(MOD_ID_KEY, [&] {
        g_sending = true;
        sent = ui_key_message_send(21);
    });
    message_set_id_wait_step_ms(step);
    message_set_startup_done(true);
    EXPECT_EQ(sent, 0);
    ASSERT_TRUE(ui_test::wait_for_ui_task());
    const std::vector<ui_lib_parse_seen_t>& seen = ui_lib_parse_seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_STREQ(seen.back().handler, "knob");
    EXPECT_EQ(seen.back().key, 21 | 5 << 24);
}

}  // namespace

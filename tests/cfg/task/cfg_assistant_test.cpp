// The Config assistant's autosave, with its waits shortened.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_msg.h"
#include "tests/support/cfg_task_env.h"

namespace {

CFG_MSG_ID_DEFINE(test_set_msg)
class test_set_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override { return RESULT_REFUSED; }
} g_set;

void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_set, test_set_msg_store_id);
}

class save_lines : public google::LogSink {
public:
    save_lines() { google::AddLogSink(this); }
    ~save_lines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override
    {
        if (std::string(message, length).find("settings saved to usr/config/VEK_config.xml") !=
            std::string::npos) {
            std::lock_guard<std::mutex> guard(lock_);
            ++count_;
        }
    }
    int count()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    int count_ = 0;
};

// Cycles of 5 ms: an autosave request 300 ms after the start, then about
// every 600 ms, long enough beside the 60 ms look of the test that a loaded
// machine cannot bring the next request into it.
constexpr unsigned kFirstWaitMs = 300;
constexpr unsigned kCycleMs = 5;
constexpr auto kPeriod = std::chrono::milliseconds(120 * kCycleMs);

// Waits until the save has written its line (it clears the flag first).
bool wait_for_saves(save_lines& saves, int n)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (saves.count() < n) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(ConfigAssistant, AutosaveWritesOnlyAfterAChange)
{
    save_lines saves;
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    options.with_assistant = true;
    options.assistant_first_wait_ms = kFirstWaitMs;
    options.assistant_cycle_ms = kCycleMs;
    auto started = std::chrono::steady_clock::now();
    vek_test::start_config_task(options);
    EXPECT_FALSE(cfg_main_get_save()->is_changed());  // start-up leaves it clean

    // One set, even a refused one, makes the next autosave write the file:
    // the first request comes after the first wait.
    EXPECT_EQ(cfg_if_set_int(test_set_msg_wait_id, 1, CFG_CH1), RESULT_REFUSED);
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
    ASSERT_TRUE(wait_for_saves(saves, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kFirstWaitMs));
    EXPECT_FALSE(cfg_main_get_save()->is_changed());

    // The next request is a whole period later, not at the next cycle.
    cfg_if_set_int(test_set_msg_wait_id, 1, CFG_CH1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
    ASSERT_TRUE(wait_for_saves(saves, 2));
    EXPECT_FALSE(cfg_main_get_save()->is_changed());

    // Nothing changed since: later autosaves write nothing.
    std::this_thread::sleep_for(2 * kPeriod);
    EXPECT_EQ(saves.count(), 2);
}

}  // namespace

// The Config assistant's autosave rhythm, its time stepped by the test.
#include <condition_variable>
#include <mutex>
#include <string>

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
    int deal_get_message(cfg_request_t*) override { return RESULT_OK; }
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

// The assistant's time, stepped by the test: each wait of the task blocks
// until the test lets it pass, so every cycle runs when the test says.
class step_clock {
public:
    static step_clock& instance()
    {
        static step_clock* clock = new step_clock;  // the task waits on it until the end
        return *clock;
    }
    static void wait(unsigned ms) { instance().pass(ms); }

    // Lets n waits pass and returns once the task waits again.
    void step(int n)
    {
        std::unique_lock<std::mutex> guard(lock_);
        allowed_ += n;
        changed_.notify_all();
        changed_.wait(guard, [&] { return entered_ > allowed_; });
    }
    // The time the passed waits add up to.
    unsigned long long elapsed_ms()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return elapsed_ms_;
    }

private:
    void pass(unsigned ms)
    {
        std::unique_lock<std::mutex> guard(lock_);
        const long long mine = ++entered_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return allowed_ >= mine; });
        elapsed_ms_ += ms;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    long long entered_ = 0;
    long long allowed_ = 0;
    unsigned long long elapsed_ms_ = 0;
};

// The autosave requests are sent without waiting; a get sent after them
// is handled after them, so once it is answered every earlier request has
// been handled.
void config_task_done()
{
    int value = 0;
    ASSERT_EQ(cfg_if_get_int(test_set_msg_wait_id, &value, CFG_CH1), RESULT_OK);
}

TEST(ConfigAssistant, AutosaveWritesOnlyAfterAChange)
{
    save_lines saves;
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    options.with_assistant = true;
    options.assistant_wait = step_clock::wait;
    vek_test::start_config_task(options);
    step_clock& clock = step_clock::instance();
    clock.step(0);  // the task is in its first wait
    EXPECT_FALSE(cfg_main_get_save()->is_changed());  // start-up leaves it clean

    // One set, even a refused one, makes the next autosave write the file:
    // the first request comes after the first wait of 7 s.
    EXPECT_EQ(cfg_if_set_int(test_set_msg_wait_id, 1, CFG_CH1), RESULT_REFUSED);
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
    config_task_done();
    EXPECT_EQ(saves.count(), 0);
    clock.step(1);
    config_task_done();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(clock.elapsed_ms(), 7000u);
    EXPECT_FALSE(cfg_main_get_save()->is_changed());

    // The next request is 120 cycles of 500 ms later, not at the next cycle.
    cfg_if_set_int(test_set_msg_wait_id, 1, CFG_CH1);
    clock.step(119);
    config_task_done();
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
    EXPECT_EQ(saves.count(), 1);
    clock.step(1);
    config_task_done();
    EXPECT_EQ(saves.count(), 2);
    EXPECT_EQ(clock.elapsed_ms(), 7000u + 120u * 500u);
    EXPECT_FALSE(cfg_main_get_save()->is_changed());

    // Nothing changed since: later autosaves write nothing.
    clock.step(2 * 120);
    config_task_done();
    EXPECT_EQ(saves.count(), 2);
}

}  // namespace

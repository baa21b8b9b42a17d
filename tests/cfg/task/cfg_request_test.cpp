// Configuration requests end to end: client senders in other tasks, the
// Config task's dispatcher, its set bracket and the settings-changed flag.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/task/cfg_request.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/module.h"
#include "drv/drv_if.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Slots of the test messages: channel 0, channel 1 and "no channel".
int slot(int ch) { return ch == CFG_CH_NONE ? 2 : ch; }

std::atomic<int> g_handler_calls{0};
std::atomic<bool> g_masked_during_set{false};
std::atomic<int> g_handler_module{0};

bool overload_masked()
{
    return (sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_OVERLOAD_MASKED) != 0;
}

// A level: clamped at 1000 (-10), answered as stored.
CFG_MSG_ID_DEFINE(test_level_msg)
class test_level_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        ++g_handler_calls;
        g_handler_module = mod_if_current_id();
        g_masked_during_set = overload_masked();
        drv_if_t::get_instance().take_effect();  // hardware work inside the bracket
        unit_value_t v = r->value.get_unit_value();
        int result = RESULT_OK;
        if (v.value > 1000) {
            v.value = 1000;
            result = RESULT_ABOVE_MAX;
        }
        levels[slot(r->channel)] = v;
        return result;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        ++g_handler_calls;
        r->value.set_unit_value(levels[slot(r->channel)]);
        return RESULT_OK;
    }
    unit_value_t levels[3] = {{0, UNIT_CODE_BASE}, {0, UNIT_CODE_BASE}, {0, UNIT_CODE_BASE}};
};

// A switch: 7 is refused (-12); a get writes only a value that was set.
CFG_MSG_ID_DEFINE(test_switch_msg)
class test_switch_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        ++g_handler_calls;
        if (r->value.get_int() == 7) {
            return RESULT_REFUSED;
        }
        values[slot(r->channel)] = r->value.get_int();
        set[slot(r->channel)] = true;
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        ++g_handler_calls;
        if (set[slot(r->channel)]) {
            r->value.set_int(values[slot(r->channel)]);
        }
        return RESULT_OK;
    }
    int values[3] = {};
    bool set[3] = {};
};

// A text behind a pointer; set only, so its get is the base's default.
CFG_MSG_ID_DEFINE(test_text_msg)
class test_text_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        ++g_handler_calls;
        text = *r->value.get_ptr<std::string>();
        return RESULT_OK;
    }
    std::string text;
};

// The same text read back into the caller's string.
CFG_MSG_ID_DEFINE(test_text_get_msg)
class test_text_get_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override;
};

// Sends a request of its own from inside the Config task.
CFG_MSG_ID_DEFINE(test_nested_msg)
class test_nested_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        int n = 0;
        return cfg_if_get_int(test_switch_msg_wait_id, &n, CFG_CH1);
    }
};

test_level_msg_t g_level;
test_nested_msg_t g_nested;
test_switch_msg_t g_switch;
test_text_msg_t g_text;
test_text_get_msg_t g_text_get;

int test_text_get_msg_t::deal_get_message(cfg_request_t* r)
{
    ++g_handler_calls;
    *r->value.get_ptr<std::string>() = g_text.text;
    return RESULT_OK;
}

void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_level, test_level_msg_store_id);
    cfg_register_message(receiver, g_switch, test_switch_msg_store_id);
    cfg_register_message(receiver, g_text, test_text_msg_store_id);
    cfg_register_message(receiver, g_text_get, test_text_get_msg_store_id);
    cfg_register_message(receiver, g_nested, test_nested_msg_store_id);
}

// Lines written through glog while it exists.
class log_lines : public google::LogSink {
public:
    log_lines() { google::AddLogSink(this); }
    ~log_lines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.emplace_back(message, length);
    }
    int count(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const std::string& l : lines_) {
            n += l.find(text) != std::string::npos;
        }
        return n;
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

class ConfigRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        vek_test::start_config_task(options);
    }

    static bool dirty() { return cfg_main_get_save()->is_changed(); }

    // The autosave request, then a get behind it in the same queue: once
    // the get is answered the save has run.
    static void save_now()
    {
        cfg_if_save();
        int v = 0;
        cfg_if_get_int(test_switch_msg_wait_id, &v, CFG_CH1);
    }

    // Journal entries of the facade since the logs were cleared, "name args".
    static std::vector<std::string> journal()
    {
        std::vector<std::string> out;
        for (const sim_fpga_op_t& op : sim_fpga().journal()) {
            out.push_back(op.name + (op.args.empty() ? "" : " " + op.args));
        }
        return out;
    }
};

TEST_F(ConfigRequests, SetAndGetRoundTripFromAnotherTask)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        // Units are converted to the base unit by the client.
        EXPECT_EQ(cfg_if_set_value_unit(test_level_msg_wait_id, 0.5, UNIT_CODE_KILO, CFG_CH1), RESULT_OK);
        EXPECT_EQ(g_handler_module.load(), MOD_ID_CONFIG);
        EXPECT_EQ(cfg_if_set_unit_value(test_level_msg_wait_id, {2.5e6, UNIT_CODE_MILLI}, CFG_CH2),
                  RESULT_ABOVE_MAX);

        double value = 0;
        int unit = 0;
        EXPECT_EQ(cfg_if_get_value_unit(test_level_msg_wait_id, &value, &unit, CFG_CH1), RESULT_OK);
        EXPECT_DOUBLE_EQ(value, 500.0);
        EXPECT_EQ(unit, UNIT_CODE_BASE);
        unit_value_t clamped = cfg_if_get_unit_value(test_level_msg_wait_id, CFG_CH2);
        EXPECT_DOUBLE_EQ(clamped.value, 1000.0);
        EXPECT_EQ(clamped.unit, UNIT_CODE_BASE);
        double d = 0;
        EXPECT_EQ(cfg_if_get_double(test_level_msg_wait_id, &d, CFG_CH1), RESULT_OK);
        EXPECT_DOUBLE_EQ(d, 500.0);

        // Ints, and the refusal passed back unchanged.
        EXPECT_EQ(cfg_if_set_int(test_switch_msg_wait_id, 5, CFG_CH2), RESULT_OK);
        EXPECT_EQ(cfg_if_set_int(test_switch_msg_wait_id, 7, CFG_CH2), RESULT_REFUSED);
        int n = 0;
        EXPECT_EQ(cfg_if_get_int(test_switch_msg_wait_id, &n, CFG_CH2), RESULT_OK);
        EXPECT_EQ(n, 5);
        // In and out: a handler that writes nothing leaves the caller's int.
        n = 42;
        EXPECT_EQ(cfg_if_get_int(test_switch_msg_wait_id, &n, CFG_CH_NONE), RESULT_OK);
        EXPECT_EQ(n, 42);

        // Pointers: the handler reads and fills the caller's objects.
        std::string in = "abc";
        EXPECT_EQ(cfg_if_set_ptr(test_text_msg_wait_id, &in, CFG_CH1), RESULT_OK);
        std::string out;
        EXPECT_EQ(cfg_if_get_into(test_text_get_msg_wait_id, &out, CFG_CH1), RESULT_OK);
        EXPECT_EQ(out, "abc");
    });
}

TEST_F(ConfigRequests, NullOutputPointersAreRefusedWithoutSending)
{
    int before = g_handler_calls;
    int unit = 0;
    EXPECT_EQ(cfg_if_get_value_unit(test_level_msg_wait_id, nullptr, &unit, CFG_CH1), RESULT_NULL_POINTER);
    EXPECT_EQ(cfg_if_get_int(test_switch_msg_wait_id, nullptr, CFG_CH1), RESULT_NULL_POINTER);
    EXPECT_EQ(cfg_if_get_double(test_level_msg_wait_id, nullptr, CFG_CH1), RESULT_NULL_POINTER);
    EXPECT_EQ(cfg_if_get_into(test_text_get_msg_wait_id, nullptr, CFG_CH1), RESULT_NULL_POINTER);
    EXPECT_EQ(g_handler_calls.load(), before);
}

TEST_F(ConfigRequests, ChannelOutsideTheThreeIsRefusedBeforeSending)
{
    save_now();
    int before = g_handler_calls;
    testing::internal::CaptureStdout();
    int rc = cfg_if_set_int(test_switch_msg_wait_id, 3, 2);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, RESULT_INVALID_PARAM);
    EXPECT_EQ(out.find("ch = 2\nCFG_CH1 = 0\nCFG_CH2 = 1\n"), 0u) << out;
    EXPECT_NE(out.find("ch value in valid!"), std::string::npos) << out;
    EXPECT_EQ(g_handler_calls.load(), before);
    EXPECT_FALSE(dirty());
    EXPECT_EQ(cfg_if_set_int(test_switch_msg_wait_id, 3, -1), RESULT_INVALID_PARAM);

    // The setting without a channel passes.
    EXPECT_EQ(cfg_if_set_int(test_switch_msg_wait_id, 3, CFG_CH_NONE), RESULT_OK);
    int n = 0;
    cfg_if_get_int(test_switch_msg_wait_id, &n, CFG_CH_NONE);
    EXPECT_EQ(n, 3);
}

TEST_F(ConfigRequests, EverySetMarksTheSettingsChangedAndNoGetDoes)
{
    log_lines log;
    save_now();
    ASSERT_FALSE(dirty());
    int n = 0;
    double d = 0;
    cfg_if_get_int(test_switch_msg_wait_id, &n, CFG_CH1);
    cfg_if_get_double(test_level_msg_wait_id, &d, CFG_CH1);
    EXPECT_FALSE(dirty());

    // Refused and clamped sets count as changes.
    for (int value : {7, 5000}) {
        int rc = value == 7 ? cfg_if_set_int(test_switch_msg_wait_id, value, CFG_CH1)
                            : cfg_if_set_value_unit(test_level_msg_wait_id, value, UNIT_CODE_BASE, CFG_CH1);
        EXPECT_LT(rc, 0);
        EXPECT_TRUE(dirty()) << value;
        int saves = log.count("settings saved to usr/config/VEK_config.xml");
        save_now();
        EXPECT_FALSE(dirty());
        EXPECT_EQ(log.count("settings saved to usr/config/VEK_config.xml"), saves + 1);
    }
    // Nothing changed: the save request writes nothing.
    int saves = log.count("settings saved to");
    save_now();
    EXPECT_EQ(log.count("settings saved to"), saves);
}

TEST_F(ConfigRequests, OverloadDetectionIsSuspendedAroundEverySetOnly)
{
    drv_if_t& drv = drv_if_t::get_instance();
    drv.set_overload_protect(1);
    ASSERT_FALSE(overload_masked());
    for (int value : {10, 5000}) {  // inside the range, and clamped
        sim_fpga().clear_logs();
        g_masked_during_set = false;
        cfg_if_set_value_unit(test_level_msg_wait_id, value, UNIT_CODE_BASE, CFG_CH2);
        EXPECT_TRUE(g_masked_during_set.load()) << value;
        EXPECT_FALSE(overload_masked()) << value;
        EXPECT_EQ(journal(), (std::vector<std::string>{"set_overload_detect on=0", "take_effect",
                                                       "set_overload_detect on=1"}));
    }
    // A refused set is re-armed just the same; a get touches nothing.
    sim_fpga().clear_logs();
    cfg_if_set_int(test_switch_msg_wait_id, 7, CFG_CH1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"set_overload_detect on=0", "set_overload_detect on=1"}));
    sim_fpga().clear_logs();
    double d = 0;
    cfg_if_get_double(test_level_msg_wait_id, &d, CFG_CH2);
    EXPECT_TRUE(journal().empty());
    drv.set_overload_protect(0);
}

TEST_F(ConfigRequests, OperationWithoutHandlerIsAModeError)
{
    testing::internal::CaptureStdout();
    std::string text;
    int rc = cfg_if_get_into(test_text_msg_wait_id, &text, CFG_CH1);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, RESULT_REFUSED);
    EXPECT_NE(out.find("cfg_msg_t::deal_get_message::name = "), std::string::npos) << out;
    EXPECT_NE(out.find("test_text_msg_t"), std::string::npos) << out;
    EXPECT_NE(out.find("cfg_msg_t::deal_get_message"), std::string::npos) << out;
}

TEST_F(ConfigRequests, RequestFromTheConfigTaskItselfIsRefused)
{
    // A handler that sent a request to its own task would wait for ever.
    EXPECT_EQ(cfg_if_set_int(test_nested_msg_wait_id, 0, CFG_CH1), RESULT_REFUSED);
}

}  // namespace

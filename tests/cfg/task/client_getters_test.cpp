// The configuration's int getters through the running Config task: a read
// that fails answers the request's negative code, never a value, except
// where the client tables fix another answer; and the shared channel and bit
// checks at their edges, as the handlers apply them.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/clock/cfg_clock_source_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/combine/cfg_wave_combine_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/mode/sync/cfg_sync_msg.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_request.h"
#include "core/module.h"
#include "core/result.h"
#include "tests/support/cfg_job.h"
#include "tests/support/cfg_task_env.h"

namespace {

// A get that answers what the test put in, with the result the test chose.
CFG_MSG_ID_DEFINE(test_answer_msg)
class test_answer_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int64(value);
        return result;
    }
    int64_t value = 0;
    int result = RESULT_OK;
};

test_answer_msg_t g_answer;

int no_id() { return 0; }

void register_test_messages(message_receive_t& receiver)
{
    vek_test::register_cfg_job(receiver);
    cfg_register_message(receiver, g_answer, test_answer_msg_store_id);
}

class ClientGetters : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        vek_test::start_config_task(options);
    }
};

struct getter_case {
    const char* name;
    int (*get)(int ch);
};

// Int getters of a channel, from every feature.
const getter_case kChannelGetters[] = {
    {"output", cfg_if_get_ch_switch},
    {"run mode", cfg_if_get_wave_switch},
    {"polarity", cfg_if_get_polarity},
    {"load", cfg_if_get_input_load},
    {"wave type", cfg_if_get_current_bswv},
    {"harmonic switch", cfg_if_get_harmonic_switch},
    {"arb mode", cfg_if_get_arb_mode},
    {"arb wave", cfg_if_get_arb_current_wave},
    {"sampex support", cfg_if_get_sampex_support},
    {"sweep source", cfg_if_get_sweep_source},
    {"sweep mode", cfg_if_get_sweep_mode},
    {"modulation type", cfg_if_get_mod_type},
    {"modulation source", cfg_if_get_mod_source},
    {"bandwidth", [](int ch) { return static_cast<int>(cfg_if_get_bandwidth(ch)); }},
};

// Int getters of instrument settings, without a channel.
const getter_case kPlainGetters[] = {
    {"current channel", [](int) { return cfg_if_get_current_ch(); }},
    {"sync state", [](int) { return cfg_if_get_sync_state(); }},
    {"sync channel", [](int) { return cfg_if_get_sync_ch(); }},
    {"clock source", [](int) { return cfg_if_get_clock_source(); }},
    {"screen saver", [](int) { return cfg_if_get_scrnsvr_time(); }},
    {"beeper", [](int) { return cfg_if_get_beeper(); }},
    {"counter coupling", [](int) { return cfg_if_get_frq_counter_mode(); }},
    {"counter hfr", [](int) { return cfg_if_get_frq_counter_hfr(); }},
};

// The burst's int reads, whose client table fixes 0 for a failed request.
const getter_case kBurstGetters[] = {
    {"burst gating", cfg_if_get_burst_ncycle_gated},
    {"burst source", cfg_if_get_burst_source},
    {"burst trigger output", cfg_if_get_burst_trig_out},
    {"burst cycles mode", cfg_if_get_burst_cycles_mode},
    {"burst cycles", cfg_if_get_burst_cycles},
    {"burst polarity", cfg_if_get_burst_polarity},
    {"burst edge", cfg_if_get_burst_ext_trigger_edge},
};

// Each getter of the table run in the Config task itself.
template <size_t N>
std::vector<int> read_in_config(const getter_case (&getters)[N])
{
    std::vector<int> answers;
    vek_test::in_config([&] {
        for (const getter_case& c : getters) {
            answers.push_back(c.get(CFG_CH1));
        }
    });
    return answers;
}

TEST_F(ClientGetters, AReadThatWorksAnswersTheValue)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        for (int ch : {CFG_CH1, CFG_CH2}) {
            for (const getter_case& c : kChannelGetters) {
                EXPECT_GE(c.get(ch), 0) << c.name << " ch " << ch;
            }
        }
        for (const getter_case& c : kPlainGetters) {
            EXPECT_GE(c.get(CFG_CH1), 0) << c.name;
        }
        EXPECT_GT(cfg_if_get_bandwidth(CFG_CH2), 0);
        EXPECT_GE(cfg_if_get_burst_cycles(CFG_CH2), 1);
    });
}

TEST_F(ClientGetters, AFailedReadAnswersItsNegativeCodeNeverAValue)
{
    for (const getter_case& c : kChannelGetters) {
        // Channels the wrappers refuse before sending.
        EXPECT_EQ(c.get(2), RESULT_INVALID_PARAM) << c.name;
        EXPECT_EQ(c.get(-1), RESULT_INVALID_PARAM) << c.name;
        // "No channel" passes the wrappers; the handlers refuse it.
        EXPECT_EQ(c.get(CFG_CH_NONE), RESULT_INVALID_PARAM) << c.name;
    }
    EXPECT_EQ(cfg_if_get_bandwidth(2), RESULT_INVALID_PARAM);

    // A request from the Config task itself is refused before it is sent.
    std::vector<int> answers = read_in_config(kChannelGetters);
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i], RESULT_REFUSED) << kChannelGetters[i].name;
    }
    answers = read_in_config(kPlainGetters);
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i], RESULT_REFUSED) << kPlainGetters[i].name;
    }
}

TEST_F(ClientGetters, ReadsWhoseTablesFixAnotherAnswerKeepIt)
{
    const int cycles = cfg_if_get_burst_cycles(CFG_CH1);
    ASSERT_GE(cycles, 1);
    for (const getter_case& c : kBurstGetters) {
        EXPECT_EQ(c.get(2), 0) << c.name;
        EXPECT_EQ(c.get(CFG_CH_NONE), 0) << c.name;
    }
    for (int answer : read_in_config(kBurstGetters)) {
        EXPECT_EQ(answer, 0);
    }
    EXPECT_EQ(cfg_if_get_burst_cycles(CFG_CH1), cycles);

    // The counter switch answers 0 for a failed read as well.
    int counter_switch = -1;
    vek_test::in_config([&] { counter_switch = cfg_if_get_frq_counter_switch(); });
    EXPECT_EQ(counter_switch, 0);

    // The PSK key frequency and phase reads answer 1 whatever the request gave.
    unit_value_t v{};
    EXPECT_EQ(cfg_if_get_mod_psk_key_frq(2, &v), RESULT_OK);
    EXPECT_EQ(cfg_if_get_mod_psk_phase(2, &v), RESULT_OK);
}

TEST_F(ClientGetters, TheTypedGettersPassTheHandlersAnswerOrItsCode)
{
    struct answer_case {
        int64_t value;
        int result;
        int64_t expected;
    };
    const answer_case cases[] = {
        {5, RESULT_OK, 5},
        {0, RESULT_OK, 0},
        {5, RESULT_FAIL, 5},  // not negative: the value
        {5, RESULT_REFUSED, RESULT_REFUSED},
        {5, RESULT_NOT_FOUND, RESULT_NOT_FOUND},
        {int64_t{1} << 40, RESULT_OK, int64_t{1} << 40},
    };
    for (const answer_case& c : cases) {
        g_answer.value = c.value;
        g_answer.result = c.result;
        EXPECT_EQ(cfg_if_get_int64_value(test_answer_msg_wait_id, CFG_CH1), c.expected) << c.value << " " << c.result;
        if (c.expected == static_cast<int>(c.expected)) {
            EXPECT_EQ(cfg_if_get_int_value(test_answer_msg_wait_id, CFG_CH1), c.expected) << c.value << " " << c.result;
        }
    }
    g_answer.value = 9;
    g_answer.result = RESULT_OK;
    EXPECT_EQ(cfg_if_get_int_value(no_id, CFG_CH1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_int64_value(no_id, CFG_CH1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_int_value(test_answer_msg_wait_id, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_int_value(test_answer_msg_wait_id, CFG_CH_NONE), 9);
}

TEST_F(ClientGetters, TheChannelAndBitChecksAtTheirEdges)
{
    struct edge_case {
        int n;
        bool channel;
        bool bit;
    };
    const edge_case cases[] = {
        {INT_MIN, false, false}, {CFG_CH_NONE, false, false}, {-1, false, false}, {0, true, true},
        {1, true, true},         {2, false, false},           {INT_MAX, false, false},
    };
    for (const edge_case& c : cases) {
        EXPECT_EQ(cfg_valid_channel(c.n), c.channel) << c.n;
        EXPECT_EQ(cfg_is_bit(c.n), c.bit) << c.n;
    }

    // Through the handlers of each feature: channels 0 and 1 pass, "no
    // channel" (which the wrappers let through) is refused with -13.
    struct set_case {
        const char* name;
        int (*set)(int ch);
    };
    const set_case sets[] = {
        {"output", [](int ch) { return cfg_if_set_ch_switch(ch, 0); }},
        {"sweep", [](int ch) { return cfg_if_set_sweep_mode(ch, 0); }},
        {"burst", [](int ch) { return cfg_if_set_burst_cycles(ch, 1); }},
        {"modulation", [](int ch) { return cfg_if_set_mod_type(ch, 1); }},
        {"combine", [](int ch) { return cfg_if_set_wave_combine_switch(ch, 0); }},
    };
    for (const set_case& s : sets) {
        EXPECT_NE(s.set(CFG_CH1), RESULT_INVALID_PARAM) << s.name;
        EXPECT_NE(s.set(CFG_CH2), RESULT_INVALID_PARAM) << s.name;
        EXPECT_EQ(s.set(CFG_CH_NONE), RESULT_INVALID_PARAM) << s.name;
    }
    EXPECT_EQ(cfg_if_copy_ch_parameters(CFG_CH2, 2), RESULT_REFUSED);
}

}  // namespace

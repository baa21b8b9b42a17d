// The configuration root: UI notices, current channel, channel copy and
// equal phase. Most cases work on a root of their own; the driver is the
// simulated one, brought up by the Config task's start-up.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_msg.h"
#include "core/module.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Notices that a root hands to its handler gather in g_notices, where the tests compare their
// detail1 numbers in order of arrival. The lock and the atomic are there because the handler can
// run in the Config task while the test body reads. The suite starts that task once, and each
// fixture test then builds a fresh root with both channels initialised. The simulated driver and
// its journal are shared, so a test that checks driver operations clears the log just before the
// step it observes. The request test and the accessor test use the shared root of
// cfg_main_instance() instead.
std::mutex g_notice_lock;
std::vector<cfg_info_record_t> g_notices;
std::atomic<int> g_notice_module{0};

// Notes the module it runs in as well as the record, so a test can tell which task delivered the
// notice.
void record_notice(cfg_info_record_t record)
{
    g_notice_module = mod_if_current_id();
    std::lock_guard<std::mutex> guard(g_notice_lock);
    g_notices.push_back(record);
}

// Returns a copy made under the lock, so the caller can compare it while further notices arrive.
std::vector<int> noticed_details()
{
    std::lock_guard<std::mutex> guard(g_notice_lock);
    std::vector<int> out;
    for (const cfg_info_record_t& r : g_notices) {
        out.push_back(r.detail1);
    }
    return out;
}

void clear_notices()
{
    std::lock_guard<std::mutex> guard(g_notice_lock);
    g_notices.clear();
}

// Raises notices 0..n-1 (kind 3, detail1 = the number) in the Config task.
CFG_MSG_ID_DEFINE(test_raise_msg)
class test_raise_msg_t : public cfg_msg_t {
public:
    // The request's integer is the count: 3 raises details 0, 1 and 2. They go through the shared
    // root, not through the fixture's own one.
    int deal_set_message(cfg_request_t* r) override
    {
        for (int i = 0; i < r->value.get_int(); ++i) {
            cfg_main_instance()->send_info(CFG_INFO_COUNTER, i, 0);
        }
        return RESULT_OK;
    }
} g_raise;

// Ties g_raise to its store id while the Config task is being set up; the tests then reach it
// through test_raise_msg_wait_id.
void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_raise, test_raise_msg_store_id);
}

class ConfigRoot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        vek_test::start_config_task(options);
    }
    void SetUp() override
    {
        clear_notices();
        // A new root for each test starts with an empty notice queue, current channel 0 and the
        // couplings at their defaults, so nothing carries over from the test before.
        root = std::make_unique<cfg_zev_main_t>();
        root->get_channel(0)->init(0);
        root->get_channel(1)->init(1);
    }

    // One line per journal entry, in call order, such as "set_arb_wave_by_id ch=1 index=0".
    static std::vector<std::string> driver_ops()
    {
        std::vector<std::string> out;
        for (const sim_fpga_op_t& op : sim_fpga().journal()) {
            out.push_back(op.name + " ch=" + std::to_string(op.ch) + " " + op.args);
        }
        return out;
    }
    static double phase_of(cfg_wv_main_t* ch)
    {
        unit_value_t v{};
        ch->get_phase(&v);
        return v.value;
    }

    std::unique_ptr<cfg_zev_main_t> root;
};

TEST_F(ConfigRoot, NoticesBeforeTheHandlerAreReplayedInOrder)
{
    // Ten is the most the queue holds. The first argument arrives as detail1 and the last as
    // detail2.
    for (int i = 0; i < 10; ++i) {
        root->send_ch_info(i, CFG_INFO_MOD_SOURCE_OFF, 7);
    }
    // A null handler is refused and keeps the queue.
    testing::internal::CaptureStdout();
    root->register_info_msg(nullptr);
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cfg_zev_main_t::register_info_msg"),
              std::string::npos);
    EXPECT_EQ(root->queued_info_count(), 10u);
    EXPECT_TRUE(noticed_details().empty());

    // Registering hands over the whole queue before it returns, so the order and the empty queue
    // can be checked straight away.
    root->register_info_msg(record_notice);
    EXPECT_EQ(noticed_details(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(root->queued_info_count(), 0u);
    for (const cfg_info_record_t& r : g_notices) {
        EXPECT_EQ(r.kind, CFG_INFO_MOD_SOURCE_OFF);
        EXPECT_EQ(r.detail2, 7);
        for (int w : r.words) {
            EXPECT_EQ(w, 0);
        }
    }
    // From now on at once.
    cfg_info_record_t whole{};
    whole.kind = CFG_INFO_SAMPEX_FRQ;
    whole.detail1 = 42;
    root->send_info_msg(whole);
    EXPECT_EQ(noticed_details().back(), 42);
    EXPECT_EQ(root->queued_info_count(), 0u);
}

TEST_F(ConfigRoot, AnEleventhQueuedNoticeDropsThemAll)
{
    // Details 0 to 10 make eleven notices. The eleventh empties the queue instead of pushing out
    // the oldest, and is lost itself; the next notice, 11, starts a new queue and is the only one
    // replayed.
    for (int i = 0; i < 11; ++i) {
        root->send_info(CFG_INFO_OVERLOAD, i, 0);
    }
    EXPECT_EQ(root->queued_info_count(), 0u);
    root->send_info(CFG_INFO_EXT_CLOCK, 11, 0);
    root->register_info_msg(record_notice);
    EXPECT_EQ(noticed_details(), (std::vector<int>{11}));
}

TEST_F(ConfigRoot, HandlerRegisteredByRequestRunsInTheConfigTask)
{
    EXPECT_EQ(cfg_if_set_int(test_raise_msg_wait_id, 3, CFG_CH1), RESULT_OK);  // queued
    // Registered from the UI module, yet the handler must note the Config module: the request
    // carries the registration over, and the replay happens there.
    vek_test::run_in_module(MOD_ID_UI, [] { EXPECT_EQ(cfg_if_register_info_msg(record_notice), RESULT_OK); });
    EXPECT_EQ(noticed_details(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g_notice_module.load(), MOD_ID_CONFIG);
    // With the handler in place these two are delivered during the request and follow the three
    // replayed ones.
    cfg_if_set_int(test_raise_msg_wait_id, 2, CFG_CH1);
    EXPECT_EQ(noticed_details(), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(cfg_if_register_info_msg(nullptr), RESULT_NULL_POINTER);
}

TEST_F(ConfigRoot, CurrentChannelIsZeroOrOne)
{
    EXPECT_EQ(root->get_current_ch(), 0);
    // Moved to 1 first, so that a refused value which reset the channel to 0 would show below.
    EXPECT_EQ(root->set_current_ch(1), RESULT_OK);
    for (int bad : {2, -1, int(CFG_CH_NONE)}) {
        EXPECT_EQ(root->set_current_ch(bad), RESULT_INVALID_PARAM) << bad;
        EXPECT_EQ(root->get_current_ch(), 1) << bad;
    }
}

TEST_F(ConfigRoot, CopyIsValidatedBeforeTheWaveMemoryIsTouched)
{
    cfg_wv_main_t* src = root->get_channel(0);
    cfg_wv_main_t* dst = root->get_channel(1);
    // Wave type 6 is the arbitrary wave. Type, wave and phase are set on the source so that
    // anything leaking into the untouched channel 1 would change its type 0 or phase 0.
    src->set_wave_type(6);
    src->set_arb_current_wave(0);
    src->set_phase({30.0, UNIT_CODE_BASE});

    struct refusal_t {
        // Index of the coupling switch turned on for the case, or -1 for none.
        int dst, src, coupling;
    };
    // The first two cases have a channel number out of range; the other three have good numbers
    // but one coupling switch on.
    for (const refusal_t& c : {refusal_t{1, 2, -1}, refusal_t{-1, 0, -1}, refusal_t{1, 0, 0},
                               refusal_t{1, 0, 1}, refusal_t{1, 0, 2}}) {
        if (c.coupling >= 0) {
            root->get_coupling()->set_switch(c.coupling, 1);
        }
        // Cleared after the switch is set, so the journal holds only what the copy itself does.
        sim_fpga().clear_logs();
        testing::internal::CaptureStdout();
        EXPECT_EQ(root->copy_ch_parameters(c.dst, c.src), RESULT_REFUSED);
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        // A bad channel number is reported with the method's name; a refusal because of coupling
        // is silent.
        EXPECT_EQ(out.find("copy_ch_parameters") != std::string::npos, c.coupling < 0) << out;
        EXPECT_TRUE(driver_ops().empty()) << c.dst << " " << c.src << " " << c.coupling;
        EXPECT_EQ(dst->get_wave_type(), 0);
        EXPECT_EQ(phase_of(dst), 0.0);
        if (c.coupling >= 0) {
            // Switched off again so that the next case is refused by its own switch alone.
            root->get_coupling()->set_switch(c.coupling, 0);
        }
    }
}

TEST_F(ConfigRoot, CopyLoadsTheArbitraryWaveAndKeepsTheChannelNumber)
{
    cfg_wv_main_t* src = root->get_channel(0);
    cfg_wv_main_t* dst = root->get_channel(1);
    src->set_wave_type(6);
    src->set_arb_current_wave(0);
    src->set_phase({30.0, UNIT_CODE_BASE});

    sim_fpga().clear_logs();
    EXPECT_EQ(root->copy_ch_parameters(1, 0), RESULT_OK);
    std::vector<std::string> ops = driver_ops();
    ASSERT_FALSE(ops.empty());
    // The wave load comes first in the journal, so a failing load can still stop the copy with the
    // destination unchanged.
    EXPECT_EQ(ops.front(), "set_arb_wave_by_id ch=1 index=0");
    EXPECT_EQ(dst->get_wave_type(), 6);
    EXPECT_EQ(phase_of(dst), 30.0);
    // The copy takes over the settings but not the channel number, which would otherwise make
    // channel 1 act as channel 0.
    EXPECT_EQ(dst->get_ch(), 1);
    EXPECT_EQ(src->get_ch(), 0);

    // A user wave file goes by its path; one the driver cannot load (it is
    // gone since it was selected) stops the copy before anything is copied.
    src->set_phase({45.0, UNIT_CODE_BASE});
    const std::string wave = plat_app_path("usr/usr/copy_src.bin");
    vek_test::write_file(wave, std::string(2000, '\x01'));
    // The file has to exist while it is selected and be gone by the time of the copy, so the
    // failure comes from the driver's load.
    ASSERT_GE(src->set_arb_file(wave), 0);
    ASSERT_EQ(::unlink(wave.c_str()), 0);
    sim_fpga().clear_logs();
    EXPECT_EQ(root->copy_ch_parameters(1, 0), RESULT_INVALID_PARAM);
    ASSERT_FALSE(driver_ops().empty());
    EXPECT_EQ(driver_ops().front().rfind("set_arb_wave_by_file ch=1 ", 0), 0u) << driver_ops().front();
    // The source is at 45 by now; the 30 left by the first copy shows that nothing was taken over.
    EXPECT_EQ(phase_of(dst), 30.0);

    // A non-arbitrary source copies without any wave load.
    src->set_wave_type(2);
    sim_fpga().clear_logs();
    EXPECT_EQ(root->copy_ch_parameters(1, 0), RESULT_OK);
    // The prefix matches loads by id and by file alike.
    for (const std::string& op : driver_ops()) {
        EXPECT_EQ(op.rfind("set_arb_wave", 0), std::string::npos) << op;
    }
    EXPECT_EQ(phase_of(dst), 45.0);
    EXPECT_EQ(dst->get_wave_type(), 2);
}

TEST_F(ConfigRoot, EqualPhaseTakesTheCurrentChannelsPhaseUnlessLocked)
{
    // Different phases with channel 1 current: channel 0 moves to 20 if the call takes effect and
    // stays at 10 if it is refused.
    root->get_channel(0)->set_phase({10.0, UNIT_CODE_BASE});
    root->get_channel(1)->set_phase({20.0, UNIT_CODE_BASE});
    root->set_current_ch(1);

    root->get_coupling()->set_switch(2, 1);
    root->set_equal_phase();
    EXPECT_EQ(phase_of(root->get_channel(0)), 10.0);
    // Switch 2 goes off before tracking goes on, so each is shown to block the call by itself.
    root->get_coupling()->set_switch(2, 0);
    root->get_coupling()->set_track(1);
    root->set_equal_phase();
    EXPECT_EQ(phase_of(root->get_channel(0)), 10.0);
    root->get_coupling()->set_track(0);

    // Amplitude coupling does not stop it.
    root->get_coupling()->set_switch(1, 1);
    root->set_equal_phase();
    EXPECT_EQ(phase_of(root->get_channel(0)), 20.0);
    EXPECT_EQ(phase_of(root->get_channel(1)), 20.0);
}

TEST(ConfigRootAccess, AccessorsReachTheOneRoot)
{
    cfg_zev_main_t* root = cfg_main_instance();
    EXPECT_EQ(cfg_main_instance(), root);
    EXPECT_EQ(cfg_main_get_channel(1), root->get_channel(1));
    // The basic wave accessor returns the channel object itself through its base class, not a
    // separate object.
    EXPECT_EQ(cfg_main_get_bswv(0), static_cast<cfg_bswv_main_t*>(root->get_channel(0)));
    EXPECT_EQ(cfg_main_get_sweep(1), root->get_channel(1)->get_sweep());
    EXPECT_EQ(cfg_main_get_save(), root->get_save());
    EXPECT_EQ(cfg_main_get_coupling(), root->get_coupling());
    // Captured only to keep the messages for the bad channel numbers out of the test's output; the
    // text is not checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cfg_main_get_channel(2), nullptr);
    EXPECT_EQ(cfg_main_get_mod(-100), nullptr);
    testing::internal::GetCapturedStdout();
}

}  // namespace

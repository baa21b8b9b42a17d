// The sync output and the wave combine through the running Config task on
// one series (kSeries and the suite name SYNC_COMBINE_SUITE, set by the
// including test file): the sync refusals
// with their codes and notices, the recheck, the end on a noise or DC
// carrier, register 82 following the followed channel's output, the refused
// channel change, the connector claim; combining allowed or refused by wave
// type, load alignment, registers 86 and 88, the amplitude and offset sum
// checks, amplitude coupling while combining and the tracking replay.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/mode/sync/cfg_sync_msg.h"
#include "cfg/mode/combine/cfg_wave_combine_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/cfg_task_env.h"

namespace {

const bool kTovan = kSeries == DRV_SERIES_TOVAN;
const double kSyncLimit = kTovan ? 1e6 : 10e6;
const int kHighZ = 1000000;

std::mutex g_lock;
std::vector<std::vector<int>> g_notices;

void record_notice(cfg_info_record_t r)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_notices.push_back({r.kind, r.detail1, r.detail2});
}

std::vector<std::vector<int>> take_notices()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::vector<int>> out;
    out.swap(g_notices);
    return out;
}

// Runs the function in the Config task (for the stand-in models that have
// no client functions yet).
CFG_MSG_ID_DEFINE(test_run_msg)
class test_run_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override { return (*r->value.get_ptr<std::function<int()>>())(); }
} g_run;

void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_run, test_run_msg_store_id);
}

int in_config(std::function<int()> job) { return cfg_if_set_ptr(test_run_msg_wait_id, &job, CFG_CH1); }

double amp(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_amp(ch, &v, &unit);
    return v;
}

double offset(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_offset(ch, &v, &unit);
    return v;
}

int combine(int ch)
{
    int on = -1;
    cfg_if_get_wave_combine_switch(ch, &on);
    return on;
}

double max_amp(int ch)
{
    double m = 0;
    in_config([&] {
        m = cfg_main_get_bswv(ch)->get_max_amp();
        return 1;
    });
    return m;
}

uint16_t reg(int r) { return sim_fpga().reg(r); }

using notices = std::vector<std::vector<int>>;

class SYNC_COMBINE_SUITE : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        options.product_id = drv_test::product_id(kSeries);
        vek_test::start_config_task(options);
        ASSERT_EQ(drv_get_series(), kSeries);
        ASSERT_EQ(cfg_if_register_info_msg(record_notice), RESULT_OK);
    }

    // Sync off on CH1, no combining or coupling, both channels a 1 kHz
    // 1 V sine without offset into high impedance, outputs off, CH1 current.
    void SetUp() override
    {
        ASSERT_EQ(cfg_if_set_sync_state(0), RESULT_OK);
        ASSERT_EQ(cfg_if_set_sync_ch(0), RESULT_OK);
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        ASSERT_EQ(cfg_if_set_coupling_switch(CFG_COUPLING_AMP, 0), RESULT_OK);
        ASSERT_EQ(cfg_if_set_coupling_mode(CFG_COUPLING_AMP, CFG_COUPLING_MODE_DEVIATION), RESULT_OK);
        cfg_if_set_coupling_dev(CFG_COUPLING_AMP, unit_value_t{0, UNIT_CODE_BASE});
        in_config([] {
            for (int ch = 0; ch < 2; ++ch) {
                cfg_main_get_mod(ch)->set_source(0);
            }
            return 1;
        });
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 0), RESULT_OK);
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_input_load(ch, kHighZ);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            cfg_if_set_bswv_amp(ch, 1, UNIT_CODE_BASE);
            cfg_if_set_bswv_offset(ch, 0, UNIT_CODE_BASE);
        }
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_wave_combine_switch(ch, 0), RESULT_OK);
        }
        ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
        take_notices();
        sim_fpga().clear_logs();
    }
};

// --- sync output ----------------------------------------------------------------

TEST_F(SYNC_COMBINE_SUITE, SyncRefusalsWithTheirCodesAndNotices)
{
    const struct {
        const char* name;
        std::function<void()> carrier;
        int code;
        notices notice;
    } cases[] = {
        {"at the limit", [] { cfg_if_set_bswv_frq(1, kSyncLimit, UNIT_CODE_BASE); }, RESULT_OK, {}},
        {"below the limit", [] { cfg_if_set_bswv_frq(1, kSyncLimit / 2, UNIT_CODE_BASE); }, RESULT_OK, {}},
        {"above the limit", [] { cfg_if_set_bswv_frq(1, kSyncLimit * 1.000001, UNIT_CODE_BASE); }, RESULT_REFUSED,
         {{CFG_INFO_SYNC_REFUSED, 0, static_cast<int>(kSyncLimit)}}},
        {"noise", [] { cfg_if_set_current_bswv(1, CFG_WAVE_NOISE); }, RESULT_REFUSED,
         {{CFG_INFO_SYNC_REFUSED, 1, 0}}},
        {"dc", [] { cfg_if_set_current_bswv(1, CFG_WAVE_DC); }, RESULT_REFUSED, {{CFG_INFO_SYNC_REFUSED, 1, 0}}},
        {"sweep", [] { cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_SWEEP); }, RESULT_REFUSED, {}},
        {"burst", [] { cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_BURST); }, RESULT_REFUSED, {}},
        {"modulation", [] { cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_MOD); }, RESULT_OK, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(cfg_if_set_sync_ch(1), RESULT_OK);
        c.carrier();
        take_notices();
        EXPECT_EQ(cfg_if_set_sync_state(1), c.code);
        EXPECT_EQ(cfg_if_get_sync_state(), c.code == RESULT_OK ? 1 : 0);
        EXPECT_EQ(take_notices(), c.notice);
    }
    EXPECT_EQ(cfg_if_set_sync_state(2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_sync_state(), 1);
}

TEST_F(SYNC_COMBINE_SUITE, ACarrierChangeEndsTheSyncOutputItCannotCarry)
{
    ASSERT_EQ(cfg_if_set_sync_state(1), RESULT_OK);
    // Above the limit: the recheck ends it with the notice.
    EXPECT_GE(cfg_if_set_bswv_frq(0, kSyncLimit * 2, UNIT_CODE_BASE), 0);
    EXPECT_EQ(cfg_if_get_sync_state(), 0);
    EXPECT_EQ(take_notices(), (notices{{CFG_INFO_SYNC_REFUSED, 0, static_cast<int>(kSyncLimit)}}));
    // Noise or DC on the sync channel ends it without a notice; on the
    // other channel it stays.
    for (int type : {CFG_WAVE_NOISE, CFG_WAVE_DC}) {
        SCOPED_TRACE(type);
        SetUp();
        ASSERT_EQ(cfg_if_set_sync_state(1), RESULT_OK);
        ASSERT_EQ(cfg_if_set_current_bswv(1, type), RESULT_OK);
        EXPECT_EQ(cfg_if_get_sync_state(), 1);
        ASSERT_EQ(cfg_if_set_current_bswv(0, type), RESULT_OK);
        EXPECT_EQ(cfg_if_get_sync_state(), 0);
        EXPECT_TRUE(take_notices().empty());
        EXPECT_TRUE(sim_fpga().reg(DRV_REG_ROUTING) & DRV_ROUTING_SYNC_DISABLED);
    }
}

TEST_F(SYNC_COMBINE_SUITE, RegisterEightyTwoFollowsTheFollowedChannelsOutput)
{
    ASSERT_EQ(cfg_if_set_sync_ch(1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_sync_state(1), RESULT_OK);
    // The output of CH2 is off: the sync output stays disabled.
    EXPECT_EQ(reg(DRV_REG_ROUTING) & (DRV_ROUTING_SYNC_CH | DRV_ROUTING_SYNC_DISABLED),
              DRV_ROUTING_SYNC_CH | DRV_ROUTING_SYNC_DISABLED);
    ASSERT_EQ(cfg_if_set_ch_switch(0, 1), RESULT_OK);
    EXPECT_FALSE(sim_fpga().sync_output().enabled);
    ASSERT_EQ(cfg_if_set_ch_switch(1, 1), RESULT_OK);
    EXPECT_TRUE(sim_fpga().sync_output().enabled);
    EXPECT_EQ(sim_fpga().sync_output().channel, 1);
    ASSERT_EQ(cfg_if_set_sync_ch(0), RESULT_OK);
    EXPECT_EQ(sim_fpga().sync_output().channel, 0);
    EXPECT_TRUE(sim_fpga().sync_output().enabled);
    ASSERT_EQ(cfg_if_set_ch_switch(0, 0), RESULT_OK);
    EXPECT_FALSE(sim_fpga().sync_output().enabled);
    ASSERT_EQ(cfg_if_set_ch_switch(0, 1), RESULT_OK);
    EXPECT_TRUE(sim_fpga().sync_output().enabled);
    ASSERT_EQ(cfg_if_set_sync_state(0), RESULT_OK);
    EXPECT_FALSE(sim_fpga().sync_output().enabled);
}

TEST_F(SYNC_COMBINE_SUITE, ARefusedChannelChangeKeepsTheChannel)
{
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_BURST), RESULT_OK);
    ASSERT_EQ(cfg_if_set_sync_state(1), RESULT_OK);
    EXPECT_EQ(cfg_if_set_sync_ch(1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_sync_ch(), 0);
    // CH2 at noise: the check's notice comes with the refusal.
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_NONE), RESULT_OK);
    ASSERT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_NOISE), RESULT_OK);
    take_notices();
    EXPECT_EQ(cfg_if_set_sync_ch(1), RESULT_INVALID_PARAM);
    EXPECT_EQ(take_notices(), (notices{{CFG_INFO_SYNC_REFUSED, 1, 0}}));
    EXPECT_EQ(cfg_if_get_sync_ch(), 0);
    // Channels other than 0 and 1 are refused by the wrapper or the handler.
    EXPECT_EQ(cfg_if_set_sync_ch(2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_sync_ch(-100), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_sync_ch(), 0);
    // With the sync output off any channel is accepted.
    ASSERT_EQ(cfg_if_set_sync_state(0), RESULT_OK);
    EXPECT_EQ(cfg_if_set_sync_ch(1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_sync_ch(), 1);
}

TEST_F(SYNC_COMBINE_SUITE, SyncTakesTheSharedConnectorFromAnExternalSource)
{
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_MOD), RESULT_OK);
    in_config([] { return cfg_main_get_mod(1)->set_source(1); });
    take_notices();
    ASSERT_EQ(cfg_if_set_sync_state(1), RESULT_OK);
    int source = -1;
    in_config([&] { return source = cfg_main_get_mod(1)->get_source(); });
    EXPECT_EQ(source, 0);
    EXPECT_EQ(take_notices(), (notices{{CFG_INFO_MOD_SOURCE_OFF, 1, 0}}));
}

// --- wave combine -----------------------------------------------------------------

TEST_F(SYNC_COMBINE_SUITE, CombiningIsAllowedOrRefusedByWaveType)
{
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE), 1);
    EXPECT_EQ(cfg_if_set_wave_combine_switch(1, 1), kTovan ? RESULT_OK : RESULT_FAIL);
    EXPECT_EQ(combine(1), kTovan ? 1 : 0);
    EXPECT_EQ((reg(DRV_REG_WAVE_COMBINE) & DRV_COMBINE_CH2) != 0, kTovan);
    SetUp();
    // Combining on: a square carrier is refused where squares cannot combine.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_SQUARE), kTovan ? 1 : 0);
    EXPECT_EQ(cfg_if_get_current_bswv(1), kTovan ? CFG_WAVE_SQUARE : CFG_WAVE_SINE);
    EXPECT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_RAMP), 1);
    // Channels other than 0 and 1, values other than 0 and 1.
    EXPECT_EQ(cfg_if_set_wave_combine_switch(-100, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_wave_combine_switch(2, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_wave_combine_switch(1, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(combine(1), 0);
}

TEST_F(SYNC_COMBINE_SUITE, ACombiningChannelThatBecomesASquareEndsBothInTheFpga)
{
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_wave_combine_switch(1, 1), RESULT_OK);
    ASSERT_EQ(reg(DRV_REG_WAVE_COMBINE) & 3, DRV_COMBINE_CH1 | DRV_COMBINE_CH2);
    // CH1 becomes a square while combining, as a recalled settings file
    // can make it (the command refuses it).
    in_config([] { return cfg_main_get_bswv(0)->set_wave_type(CFG_WAVE_SQUARE); });
    EXPECT_EQ(combine(0), kTovan ? 1 : 0);
    EXPECT_EQ(combine(1), kTovan ? 1 : 0);
    // The FPGA follows the switches.
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE) & 3, kTovan ? DRV_COMBINE_CH1 | DRV_COMBINE_CH2 : 0);
}

TEST_F(SYNC_COMBINE_SUITE, LoadsAreAlignedWhileCombining)
{
    ASSERT_GE(cfg_if_set_input_load(0, 50), 0);
    ASSERT_EQ(cfg_if_get_input_load(1), kHighZ);
    // On for CH1: CH1's load goes to CH2.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_input_load(1), 50);
    // A load change follows to the other channel.
    ASSERT_GE(cfg_if_set_input_load(1, 600), 0);
    EXPECT_EQ(cfg_if_get_input_load(0), 600);
    // Off, the loads part again.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 0), RESULT_OK);
    ASSERT_GE(cfg_if_set_input_load(1, kHighZ), 0);
    EXPECT_EQ(cfg_if_get_input_load(0), 600);
    // On for CH2 while the loads differ: CH2's goes to CH1.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(1, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_input_load(0), kHighZ);
}

TEST_F(SYNC_COMBINE_SUITE, CombineBitsAndScaleInTheFpga)
{
    ASSERT_GE(cfg_if_set_bswv_amp(0, 2, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(1, 6, UNIT_CODE_BASE), 0);
    ASSERT_EQ(cfg_if_set_wave_combine_switch(1, 1), RESULT_OK);
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE) & 3, DRV_COMBINE_CH2);
    EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), 16383);
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE) & 3, DRV_COMBINE_CH1 | DRV_COMBINE_CH2);
    // The emitted wave of a combining channel is the scaled sum.
    ASSERT_EQ(cfg_if_set_ch_switch(1, 1), RESULT_OK);
    EXPECT_TRUE(sim_fpga().channel_state(1).combine);
    // A DC channel: CH1 DC gives scale 0, CH2 DC (CH1 not) scale 1.
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_DC), 1);
    EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), 0);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SINE), 1);
    ASSERT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_DC), 1);
    EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), 65535);
    // Two silent channels give no ratio: the scale in force stays.
    ASSERT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_SINE), 1);
    const uint16_t scale = reg(DRV_REG_COMBINE_SCALE);
    in_config([] {
        cfg_main_get_bswv(0)->store_amp(0);
        cfg_main_get_bswv(1)->store_amp(0);
        cfg_main_get_wave_combine(0)->update();
        return 1;
    });
    EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), scale);
    // Both off: the bits clear.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 0), RESULT_OK);
    ASSERT_EQ(cfg_if_set_wave_combine_switch(1, 0), RESULT_OK);
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE) & 3, 0);
}

TEST_F(SYNC_COMBINE_SUITE, AmplitudeAndOffsetSumsStayInTheCommonRange)
{
    const double m = std::min(max_amp(0), max_amp(1));
    ASSERT_GT(m, 1);
    ASSERT_GE(cfg_if_set_bswv_amp(0, m * 0.6, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(1, m * 0.6, UNIT_CODE_BASE), 0);
    // Switching on re-sets the amplitude: CH1 is lowered to fit the sum.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    EXPECT_NEAR(amp(0), m * 0.4, 1e-9);
    EXPECT_NEAR(amp(1), m * 0.6, 1e-9);
    EXPECT_EQ(cfg_if_set_bswv_amp(0, m * 0.5, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_NEAR(amp(0) + amp(1), m, 1e-9);
    EXPECT_LE(amp(0) + amp(1), max_amp(0) + 1e-9);

    // Offsets: the sum stays within the common offset range.
    ASSERT_GE(cfg_if_set_bswv_amp(0, 0.1, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(1, 0.1, UNIT_CODE_BASE), 0);
    double max_f = 0;
    double min_f = 0;
    in_config([&] {
        max_f = std::min(cfg_main_get_bswv(0)->get_max_offset(), cfg_main_get_bswv(1)->get_max_offset());
        min_f = std::max(cfg_main_get_bswv(0)->get_min_offset(), cfg_main_get_bswv(1)->get_min_offset());
        return 1;
    });
    ASSERT_GT(max_f, 1);
    ASSERT_GE(cfg_if_set_bswv_offset(1, max_f * 0.6, UNIT_CODE_BASE), 0);
    EXPECT_EQ(cfg_if_set_bswv_offset(0, max_f * 0.8, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_NEAR(offset(0), max_f * 0.4, 1e-6);
    EXPECT_NEAR(offset(1), max_f * 0.6, 1e-6);
    ASSERT_GE(cfg_if_set_bswv_offset(1, min_f * 0.6, UNIT_CODE_BASE), 0);
    EXPECT_EQ(cfg_if_set_bswv_offset(0, min_f * 0.8, UNIT_CODE_BASE), RESULT_BELOW_MIN);
    EXPECT_NEAR(offset(0), min_f * 0.4, 1e-6);
    EXPECT_NEAR(offset(1), min_f * 0.6, 1e-6);
    // Off: nothing is checked against the other channel.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 0), RESULT_OK);
    cfg_if_set_bswv_offset(1, 0, UNIT_CODE_BASE);
    cfg_if_set_bswv_offset(0, 0, UNIT_CODE_BASE);
    ASSERT_GE(cfg_if_set_bswv_amp(0, m * 0.6, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(1, m * 0.6, UNIT_CODE_BASE), 0);
    EXPECT_NEAR(amp(0), m * 0.6, 1e-9);
}

TEST_F(SYNC_COMBINE_SUITE, AmplitudeCouplingWhileCombiningFitsTheSum)
{
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_switch(CFG_COUPLING_AMP, 1), RESULT_OK);
    const double m = max_amp(0);
    // Deviation 0: both halves of the maximum.
    EXPECT_EQ(cfg_if_set_bswv_amp(0, m * 0.8, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_NEAR(amp(0), m / 2, 1e-9);
    EXPECT_NEAR(amp(1), m / 2, 1e-9);
    // Ratio 3 from the base channel: a quarter and three quarters.
    ASSERT_EQ(cfg_if_set_coupling_mode(CFG_COUPLING_AMP, CFG_COUPLING_MODE_RATIO), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_ratio(CFG_COUPLING_AMP, 3), RESULT_OK);
    EXPECT_EQ(cfg_if_set_bswv_amp(0, m * 0.3, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_NEAR(amp(0), m / 4, 1e-9);
    EXPECT_NEAR(amp(1), m * 3 / 4, 1e-9);
    // A sum that fits passes.
    EXPECT_GE(cfg_if_set_bswv_amp(0, m * 0.1, UNIT_CODE_BASE), 0);
    EXPECT_NEAR(amp(1), m * 0.3, 1e-9);
}

TEST_F(SYNC_COMBINE_SUITE, TheTrackedChannelCombinesFirst)
{
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    sim_fpga().clear_logs();
    ASSERT_EQ(cfg_if_set_wave_combine_switch(0, 1), RESULT_OK);
    std::vector<int> on;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name == "set_wave_combine" && op.args == "on=1" && std::find(on.begin(), on.end(), op.ch) == on.end()) {
            on.push_back(op.ch);
        }
    }
    EXPECT_EQ(on, (std::vector<int>{1, 0}));
    EXPECT_EQ(combine(0), 1);
    EXPECT_EQ(combine(1), 1);
    // A request to CH2 applies to CH2 alone.
    ASSERT_EQ(cfg_if_set_wave_combine_switch(1, 0), RESULT_OK);
    EXPECT_EQ(combine(0), 1);
    EXPECT_EQ(combine(1), 0);
}

}  // namespace

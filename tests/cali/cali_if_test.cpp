// The calibration messages through the Config task running in this
// process, posted from the test's main thread: the output and point
// messages with their results, the save and the clear with its backup, the
// self-calibration bracket and its queued runs, and the progress callbacks.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/output/cali_output.h"
#include "cfg/instrument/overload/cfg_voltage_overload_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "drv/amp/drv_amp_path.h"
#include "drv/drv_cali_if.h"
#include "core/vek_os.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_amp.h"
#include "tests/cali/cali_fixture.h"
#include "tests/support/cfg_task_env.h"

namespace {

const std::string& app_dir() { return cali_test::cali_config_task(); }

class CaliMessages : public ::testing::Test {
protected:
    void SetUp() override { app_dir(); }
    static cali_msg_data_t record(int ch)
    {
        cali_msg_data_t d{};
        d.ch = ch;
        return d;
    }
};

TEST_F(CaliMessages, DcOutputDrivesTheChannelsDcPath)
{
    cali_msg_data_t d = record(1);
    d.offset = 1.0;
    ASSERT_EQ(cali_if_t::get_instance().post_dc_output(d), 1);
    EXPECT_TRUE(sim_relay_dc_path(sim_fpga().relay_word(), drv_get_series(), 1));
    EXPECT_FALSE(sim_relay_dc_path(sim_fpga().relay_word(), drv_get_series(), 0));
    cali_t* c = cali_get_cali_data();
    const double slope = drv_get_series() == DRV_SERIES_TOVAN ? c->cali_get_dc_adder_slope(1) : c->cali_get_adder_slope(1);
    EXPECT_EQ(static_cast<int16_t>(sim_fpga().reg(134)), static_cast<int>(c->cali_get_adder_delta(1) + slope));
    d.ch = 2;
    EXPECT_EQ(cali_if_t::get_instance().post_dc_output(d), 0);
}

TEST_F(CaliMessages, OutputMessagesProgramTheRouteAndTakeEffect)
{
    const int before = sim_fpga().take_effect_count();
    cali_msg_data_t d = record(0);
    d.frq = 1000.0;
    d.ampl = 0.3;
    ASSERT_EQ(cali_if_t::get_instance().post_freq_output(d), 1);
    drv_amp_setting_t s;
    const int route = drv_get_amp()->get_route(0.3 * 1000050 / 1000000, 0.0, s);
    EXPECT_EQ(drv_get_amp()->get_ch_route(0), route);
    EXPECT_EQ(sim_relay_stages(sim_fpga().relay_word(), drv_get_series(), 0) != 0, route != 0);
    d.ampl = 0.001;  // the smallest band: the extra 20 dB
    d.comp = 1.0;
    ASSERT_EQ(cali_if_t::get_instance().post_freq_output_compensate(d), 1);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_EXTRA_ATTEN[0], DRV_OUTPUT_CTRL_EXTRA_ATTEN[0]);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_EXTRA_ATTEN_WORD[0]), DRV_EXTRA_ATTEN_20DB);
    EXPECT_GE(sim_fpga().take_effect_count(), before + 3);
}

TEST_F(CaliMessages, OutputsWithoutCalibrationValuesAnswerFailure)
{
    // The drivers set amplitude and offset from the calibration's values:
    // without them nothing is set, and every output says so.
    const drv_amp_cali_reader_t* reader = drv_cali_get_amp_reader();
    ASSERT_NE(reader, nullptr);
    drv_amp_set_cali_reader(nullptr);
    cali_msg_data_t d = record(0);
    d.frq = 1000.0;
    d.ampl = 0.3;
    d.offset = 0.5;
    EXPECT_EQ(cali_if_t::get_instance().post_dc_output(d), 0);
    EXPECT_EQ(cali_if_t::get_instance().post_freq_output(d), 0);
    EXPECT_EQ(cali_if_t::get_instance().post_freq_output_compensate(d), 0);
    drv_amp_set_cali_reader(reader);
    EXPECT_EQ(cali_if_t::get_instance().post_dc_output(d), 1);
    EXPECT_EQ(cali_if_t::get_instance().post_freq_output(d), 1);
}

TEST_F(CaliMessages, PointMessagesStoreWithinTheSeriesTables)
{
    cali_if_t& c = cali_if_t::get_instance();
    cali_msg_data_t d = record(1);
    d.sheet = 1;
    d.index = 3;
    d.frq = 15e6;
    d.comp = 0.7;
    ASSERT_EQ(c.post_high_freq_resp_comp(d), 1);
    double f = 0, comp = 0;
    cali_get_cali_data()->cali_get_frq_data(1, 1, 3, &f, &comp);
    EXPECT_EQ(f, 15e6);
    EXPECT_EQ(comp, 0.7);
    d.index = 7;
    d.comp = -0.4;
    ASSERT_EQ(c.post_low_freq_resp_comp(d), 1);
    EXPECT_EQ(cali_get_cali_data()->cali_get_low_freq_response(1, 1, 7), -0.4);
    d.index = 200;  // past every series' table
    EXPECT_EQ(c.post_low_freq_resp_comp(d), 0);
    EXPECT_EQ(c.post_high_freq_resp_comp(d), 0);
    d.wave = 2;  // neither square nor pulse
    EXPECT_EQ(c.post_duty_output(d), 0);
    d.wave = 1;
    d.duty = 50.0;
    EXPECT_EQ(c.post_duty_output(d), 1);
}

TEST_F(CaliMessages, SaveAndClearAnswerTheirResultAndClearKeepsABackup)
{
    cali_if_t& c = cali_if_t::get_instance();
    cali_get_cali_data()->cali_set_dac_delta(0, 33);
    ASSERT_EQ(c.post_save_cali_data(), 1);
    ASSERT_EQ(c.post_clear_cali_data(), 1);
    struct stat st {};
    ASSERT_EQ(::stat((app_dir() + CALI_BACKUP_FILE).c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_NE(cali_get_cali_data()->cali_get_dac_delta(0), 33);
}

TEST_F(CaliMessages, SelfAdjustRestoresOutputsAndProtectionAfterEachQueuedRun)
{
    ASSERT_GE(cfg_if_set_ch_switch(0, 1), 0);
    ASSERT_GE(cfg_if_set_voltage_overload_switch_flag(1), 0);
    sim_fpga().clear_logs();
    cali_if_t& c = cali_if_t::get_instance();
    EXPECT_EQ(c.post_self_adjust(), 1);
    EXPECT_EQ(c.post_self_adjust(), 1);
    ASSERT_EQ(c.post_save_cali_data(), 1);  // answered after both runs
    int offs = 0;
    bool on = true;
    for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
        if (w.reg == DRV_REG_OUTPUT_CTRL) {
            const bool now = (w.value & 1u) != 0;
            offs += on && !now;
            on = now;
        }
    }
    EXPECT_EQ(offs, 2) << "each run switched channel 1 off once";
    EXPECT_EQ(cfg_if_get_ch_switch(0), 1);
    EXPECT_EQ(cfg_if_get_ch_switch(1), 0);
    EXPECT_EQ(cfg_if_get_voltage_overload_switch_flag(), 1);
    ASSERT_GE(cfg_if_set_voltage_overload_switch_flag(0), 0);
    ASSERT_GE(cfg_if_set_ch_switch(0, 0), 0);
}

// A self-calibration whose post could not be sent never runs: the post
// answers 0 and the complete flag a controller polls stays as it was.
TEST_F(CaliMessages, SelfAdjustThatWasNotSentKeepsTheCompleteFlag)
{
    cali_t* data = cali_get_cali_data();
    data->cali_set_self_cali_complete(1);
    ASSERT_EQ(data->cali_get_self_cali_complete(), 1);
    sim_fpga().clear_logs();
    gos_msgsnd_fail_next(1);
    EXPECT_EQ(cali_if_t::get_instance().post_self_adjust(), 0);
    gos_msgsnd_fail_next(0);
    EXPECT_EQ(data->cali_get_self_cali_complete(), 1);
    ASSERT_EQ(cali_if_t::get_instance().post_save_cali_data(), 1);  // after any queued run
    EXPECT_EQ(data->cali_get_self_cali_complete(), 1);
    for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
        EXPECT_NE(w.reg, DRV_REG_OUTPUT_CTRL) << "no run switched an output";
    }
}

// Calibration work is no setting: with the overload protection on, a
// posted output runs without the settings' bracket that masks the overload
// detection around a set.
TEST_F(CaliMessages, CalibrationWorkRunsWithoutTheSettingsOverloadBracket)
{
    ASSERT_GE(cfg_if_set_voltage_overload_switch_flag(1), 0);
    sim_fpga().clear_logs();
    cali_msg_data_t d = record(0);
    d.offset = 0.5;
    ASSERT_EQ(cali_if_t::get_instance().post_dc_output(d), 1);
    d.frq = 1000.0;
    d.ampl = 0.3;
    ASSERT_EQ(cali_if_t::get_instance().post_freq_output(d), 1);
    int masked = 0;
    for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
        masked += w.reg == DRV_REG_OUTPUT_CTRL && (w.value & DRV_OUTPUT_CTRL_OVERLOAD_MASKED) != 0;
    }
    EXPECT_EQ(masked, 0);
    ASSERT_GE(cfg_if_set_voltage_overload_switch_flag(0), 0);
}

int g_percent = -1;
int percent(unsigned p)
{
    g_percent = static_cast<int>(p);
    return 7;
}
int text(const char*) { return 1; }

TEST_F(CaliMessages, ProgressCallbacksAndTheirNullRefusal)
{
    cali_reset_progress_bar_funcs();
    EXPECT_EQ(cali_update_progress_bar_percent(10), 0);
    cali_if_t& c = cali_if_t::get_instance();
    EXPECT_EQ(c.post_progress_bar_funcs(cali_progress_funcs_t{percent, text, text, text}), 1);
    ASSERT_EQ(c.post_save_cali_data(), 1);  // the copied record has been handled
    EXPECT_EQ(cali_update_progress_bar_percent(42), 7);
    EXPECT_EQ(g_percent, 42);
    // A null callback is refused and the one in place stays.
    EXPECT_EQ(c.post_progress_bar_funcs(cali_progress_funcs_t{nullptr, nullptr, text, nullptr}), 1);
    ASSERT_EQ(c.post_save_cali_data(), 1);
    EXPECT_EQ(cali_update_progress_bar_percent(43), 7);
    EXPECT_EQ(cali_save_progress_bar_info_func(nullptr), 0);
    EXPECT_EQ(cali_save_progress_bar_info_func(text), 1);
}

}  // namespace

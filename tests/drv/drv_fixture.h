// Shared set-up of the driver tests: a fresh application directory with the
// shipped files, the simulated FPGA in its power-on state, a series chosen
// by product id and the hardware brought up.
#pragma once

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cfg/channel/arb/cfg_build_in_wave_gen.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/plat.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/log_capture.h"

namespace drv_test {

inline const char* product_id(int series)
{
    return series == DRV_SERIES_TOVAN ? "TOVANX-6122" : "MIRELX-2052";
}

class drv_fixture : public ::testing::Test {
protected:
    void bring_up(int series)
    {
        dir_ = std::make_unique<vek_test::temp_app_dir>();
        plat_set_app_dir(dir_->path());
        // Each case starts from a board without faults and with the flash
        // counts at 0, whatever the cases before it in the program did.
        sim_flash_reset_faults();
        sim_fpga().reset();
        cfg_build_in_wave_gen_install();  // as the Config task's start-up does
        drv_instance_manage_t::get_instance().select_series(product_id(series));
        ASSERT_EQ(drv().init_hardware(), 1);
        sim_fpga().clear_logs();
    }
    void TearDown() override { plat_set_app_dir(""); }

    static drv_if_t& drv() { return drv_if_t::get_instance(); }
    std::string file(const std::string& rel) const { return dir_->file(rel); }

    // Registers written since the logs were cleared, in order.
    static std::vector<int> written_regs()
    {
        std::vector<int> regs;
        for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
            regs.push_back(w.reg);
        }
        return regs;
    }

    std::unique_ptr<vek_test::temp_app_dir> dir_;
};

// Both series, for tests that hold on each.
class drv_series_fixture : public drv_fixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { bring_up(GetParam()); }
};

inline std::string series_name(const ::testing::TestParamInfo<int>& info)
{
    return info.param == DRV_SERIES_TOVAN ? "tovan" : "mirel";
}

using vek_test::log_capture;

// Samples as the series' wave DAC takes them.
inline std::vector<int16_t> at_dac(const std::vector<int16_t>& v, int series)
{
    int shift = series == DRV_SERIES_MIREL ? 2 : 0;
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        out[i] = static_cast<int16_t>(v[i] >> shift);
    }
    return out;
}

inline bswv_output_sine_t sine_record(double f, double amp, double offset, double phase, int load = 1000000)
{
    return bswv_output_sine_t{f, amp, offset, phase, load, 0, nullptr, 1.0, 1};
}

inline bswv_output_arb_t arb_record(double f, double amp, double srate, int mode, uint8_t reload = 1)
{
    return bswv_output_arb_t{f, amp, 0.0, 0.0, 1000000, srate, mode, reload};
}

}  // namespace drv_test

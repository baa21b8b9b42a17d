// A sweep's stop frequency changed through the Config task, against its
// floor, in one run. The Config task and the device task run in this
// process over the simulated FPGA, seen through a board that keeps no trace
// (as the instrument's), so the simulation writes no state files:
//   - stop step: channel 1 (a sine, output on) sweeps logarithmically from
//     100 Hz; the stop moves by one hertz, as a knob step sends it, with the
//     client function;
//   - floor: the raw driver downloads of the tables that the change wrote
//     (carrier tables and sweep profiles, their load strobes counted on the
//     way to the board), timed right after each change.
// The program prints the medians, their ratio and the median of the rounds'
// ratios; goal 2x.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_cfg_common.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/wave/drv_wave_data.h"
#include "drv/wave/drv_wave_gen.h"

namespace {

constexpr int kRounds = 201;

// The raw downloads of the tables counted: carrier tables of the standard
// length, profiles of the sweep's length into the profile table.
double raw_profile_downloads(const loads_t& n, const std::vector<int16_t>& carrier, const std::vector<int16_t>& profile)
{
    drv_samples_t samples = drv_samples_t::view(carrier);
    drv_fpga_t* fpga = drv_get_fpga();
    const int ctrl = drv_ch_regs(0).ctrl;
    auto t0 = clock_type::now();
    for (int i = 0; i < n.carrier; ++i) {
        drv_get_wave_data()->download_to_channel(0, samples);
    }
    for (int i = 0; i < n.profile; ++i) {
        fpga->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, true);
        fpga->fpga_strobe_wave_load(0, 0);
        reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(profile.data()), profile.size() * 2);
        fpga->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, false);
    }
    return since(t0);
}

}  // namespace

int main()
{
    std::string app;
    if (!start(app, "vek_sweep_bench")) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    std::vector<int16_t> carrier(DRV_WAVE_STANDARD_LENGTH);
    for (size_t i = 0; i < carrier.size(); ++i) {
        carrier[i] = static_cast<int16_t>(i * 4);
    }
    std::vector<int16_t> profile(DRV_SWEEP_PROFILE_POINTS);
    for (size_t i = 0; i < profile.size(); ++i) {
        profile[i] = static_cast<int16_t>(i * 16 - 32767);
    }
    cfg_if_set_current_bswv(0, 0);
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP);
    cfg_if_set_sweep_mode(0, 1);
    const unit_value_t start{100, UNIT_CODE_BASE};
    unit_value_t stop{100000, UNIT_CODE_BASE};
    cfg_if_set_sweep_stop_frq(0, &stop);
    cfg_if_set_sweep_start_frq(0, &start);

    std::vector<double> step, floor;
    loads_t written;
    for (int round = 0; round < kRounds; ++round) {
        stop.value += round % 2 == 0 ? 1 : -1;
        loads_t before = loads();
        auto t0 = clock_type::now();
        int rc = cfg_if_set_sweep_stop_frq(0, &stop);
        step.push_back(since(t0));
        written = loads_since(before);
        if (rc != RESULT_OK || written.profile == 0) {
            std::fprintf(stderr, "the stop was not taken (%d, %d profiles)\n", rc, written.profile);
            return 1;
        }
        floor.push_back(raw_profile_downloads(written, carrier, profile));
    }
    std::vector<double> ratio;  // each round against its own floor
    for (size_t i = 0; i < step.size(); ++i) {
        ratio.push_back(step[i] / floor[i]);
    }
    const double a = median(step), f = median(floor);
    std::printf("LOG sweep stop frequency, one-hertz step, median of %d: %.1f us\n", kRounds, a);
    std::printf("  floor: %d carrier + %d profile table downloads: %.1f us; ratio %.2f, of the rounds %.2f (goal <= 2)\n",
                written.carrier, written.profile, f, a / f, median(ratio));
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(0);  // the tasks run on; their threads end with the process
}

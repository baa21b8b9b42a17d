// A sweep's stop frequency changed through the Config task, against its
// floor, in one run. The Config task and the device task run in this
// process over the simulated FPGA, seen through a board that keeps no trace
// (as the instrument's), so the simulation writes no state files:
//   - stop step: channel 1 (a sine, output on) sweeps logarithmically from
//     100 Hz; the stop moves by one hertz, as a knob step sends it, with the
//     client function;
//   - floor: the raw driver downloads of the tables the change asks the
//     driver for (carrier tables and sweep profiles, bench_cfg_common.h),
//     timed right after each change.
// The program prints the medians, their ratio and the median of the rounds'
// ratios; goal 1.5x, none above 2x.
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

}  // namespace

int main()
{
    std::string app;
    if (!start(app, "vek_sweep_bench")) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    floor_tables_t tables;
    drv_get_wave_data()->get_wave_data(0, &tables.carrier, 0.0f);
    tables.profile.resize(DRV_SWEEP_PROFILE_POINTS);
    for (size_t i = 0; i < tables.profile.size(); ++i) {
        tables.profile[i] = static_cast<int16_t>(i * 16 - 32767);
    }
    cfg_if_set_current_bswv(0, 0);
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP);
    cfg_if_set_sweep_mode(0, 1);
    const unit_value_t start{100, UNIT_CODE_BASE};
    unit_value_t stop{100000, UNIT_CODE_BASE};
    cfg_if_set_sweep_stop_frq(0, &stop);
    cfg_if_set_sweep_start_frq(0, &start);

    change_measure_t step;
    for (int round = 0; round < kRounds; ++round) {
        const unit_value_t from = stop;
        stop.value += round % 2 == 0 ? 1 : -1;
        const unit_value_t to = stop;
        int rc = RESULT_OK;
        measure_change(
            step,
            [from] {
                unit_value_t v = from;
                cfg_if_set_sweep_stop_frq(0, &v);
            },
            [to, &rc] {
                unit_value_t v = to;
                rc = cfg_if_set_sweep_stop_frq(0, &v);
            },
            tables);
        if (rc != RESULT_OK || step.written.profile == 0) {
            std::fprintf(stderr, "the stop was not taken (%d, %d profiles)\n", rc, step.written.profile);
            return 1;
        }
    }
    report_change("LOG sweep stop frequency, one-hertz step", step);
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(0);  // the tasks run on; their threads end with the process
}

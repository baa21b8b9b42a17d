// Modulation changes through the Config task, against their floor, in one
// run. The Config task and the device task run in this process over the
// simulated FPGA, seen through a board that keeps no trace (as the
// instrument's), so the simulation writes no state files:
//   - FM on: channel 1 (a 1 kHz sine, output on, FM its current type)
//     switches its run mode to modulation with the client function; floor:
//     the raw driver downloads of the tables the change asks the driver for
//     (bench_cfg_common.h);
//   - user shape: with FM on, an 8388608-sample user wave file is chosen as
//     the modulating wave (another shape is chosen between the rounds);
//     floor: the read of its file into memory and the raw downloads of the
//     tables the change wrote.
// The program prints the medians, their ratio and the median of the rounds'
// ratios (each change against the floor measured right after it); goals
// 1.5x (none above 2x) and 1.5x.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_cfg_common.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "drv/drv_if.h"

namespace {

constexpr size_t kUserSamples = 8388608;
constexpr int kRounds = 41;

double raw_read(const std::string& path)
{
    auto t0 = clock_type::now();
    std::vector<int16_t> samples(kUserSamples);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    plat_read_all(fd, samples.data(), samples.size() * 2);
    close(fd);
    return since(t0);
}

}  // namespace

int main()
{
    std::string app;
    if (!start(app, "vek_mod_bench")) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    const std::vector<int16_t> table = ramp_table(DRV_MOD_WAVE_POINTS, 4);
    ramp_table(kUserSamples, 1, app + "usr/usr/big.bin");
    cfg_if_set_current_bswv(0, 0);
    cfg_if_set_bswv_frq(0, 1000, 14);
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD);
    in_config([] { cfg_main_get_mod(0)->set_type(CFG_MOD_FM); });

    floor_tables_t tables;
    drv_get_wave_data()->get_wave_data(0, &tables.carrier, 0.0f);
    tables.modulating = table;
    change_measure_t fm_on;
    std::vector<double> shape, shape_floor;
    loads_t shape_loads;
    for (int round = 0; round < kRounds; ++round) {
        // FM goes on with a built-in shape; the user wave is chosen after.
        measure_change(
            fm_on,
            [] {
                in_config([] { cfg_main_get_mod(0)->set_wave_id(CFG_MOD_WAVE_SINE); });
                cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
            },
            [] { cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD); }, tables);

        loads_t before = loads();
        int rc = 0;
        auto t0 = clock_type::now();
        in_config([&] { rc = cfg_main_get_mod(0)->set_arb_wave("big.bin"); });
        shape.push_back(since(t0));
        shape_loads = loads_since(before);
        if (rc != RESULT_OK || shape_loads.modulating != 1) {
            std::fprintf(stderr, "the user wave was not chosen (%d)\n", rc);
            return 1;
        }
        shape_floor.push_back(raw_downloads(shape_loads, tables) + raw_read(app + "usr/usr/big.bin"));
    }
    std::vector<double> shape_ratio;  // each round against its own floor
    for (size_t i = 0; i < shape.size(); ++i) {
        shape_ratio.push_back(shape[i] / shape_floor[i]);
    }
    const double b = median(shape), bf = median(shape_floor);
    report_change("FM on (run mode to modulation)", fm_on);
    std::printf("8388608-sample user wave as the modulating shape, median of %d: %.1f us\n", kRounds, b);
    std::printf("  floor: read of its file + %d carrier + %d modulating table downloads: %.1f us; ratio %.2f, of the rounds %.2f "
                "(goal <= 1.5)\n",
                shape_loads.carrier, shape_loads.modulating, bf, b / bf, median(shape_ratio));
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(0);  // the tasks run on; their threads end with the process
}

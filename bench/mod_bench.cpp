// Modulation changes through the Config task, against their floor, in one
// run. The Config task and the device task run in this process over the
// simulated FPGA, seen through a board that keeps no trace (as the
// instrument's), so the simulation writes no state files:
//   - FM on: channel 1 (a 1 kHz sine, output on, FM its current type)
//     switches its run mode to modulation with the client function;
//   - user shape: with FM on, an 8388608-sample user wave file is chosen as
//     the modulating wave (another shape is chosen between the rounds);
//   - floor: the raw driver downloads of the wave tables that the change
//     wrote (their load strobes counted on the way to the board),
//     and for the user shape the read of its file into memory.
// The program prints the medians, their ratio and the median of the rounds'
// ratios (each change against the floor measured right after it); goals 2x
// and 1.5x.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/cfg_bench_common.h"
#include "cfg/mode/cfg_mod_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_wv_msg.h"
#include "drv/drv_fpga.h"
#include "drv/drv_instance_manage.h"
#include "drv/drv_wave_data.h"

namespace {

using cfg_bench::clock_type;
using cfg_bench::in_config;
using cfg_bench::loads_t;
using cfg_bench::median;
using cfg_bench::since;

constexpr size_t kUserSamples = 8388608;
constexpr int kRounds = 41;

cfg_bench::counting_board_t g_board;

loads_t loads() { return g_board.counted; }

loads_t loads_since(const loads_t& before) { return g_board.since_then(before); }

// The raw downloads of that many tables of the standard length.
double raw_downloads(const loads_t& n, const std::vector<int16_t>& table)
{
    drv_samples_t samples = drv_samples_t::view(table);
    auto t0 = clock_type::now();
    for (int i = 0; i < n.carrier; ++i) {
        drv_get_wave_data()->download_to_channel(0, samples);
    }
    for (int i = 0; i < n.modulating; ++i) {
        drv_get_fpga()->fpga_strobe_wave_load(0, 1);
        reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(table.data()), table.size() * 2);
    }
    return since(t0);
}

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
    if (!cfg_bench::start("vek_mod_bench_", app)) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    std::vector<int16_t> table(DRV_MOD_WAVE_POINTS);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<int16_t>(i * 4);
    }
    {
        std::vector<int16_t> big(kUserSamples);
        for (size_t i = 0; i < big.size(); ++i) {
            big[i] = static_cast<int16_t>(i);
        }
        FILE* f = std::fopen((app + "usr/usr/big.bin").c_str(), "wb");
        std::fwrite(big.data(), 2, big.size(), f);
        std::fclose(f);
    }
    cfg_if_set_current_bswv(0, 0);
    cfg_if_set_bswv_frq(0, 1000, 14);
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD);
    in_config([] { cfg_main_get_mod(0)->set_type(CFG_MOD_FM); });

    std::vector<double> fm_on, fm_floor, shape, shape_floor;
    loads_t fm_loads, shape_loads;
    for (int round = 0; round < kRounds; ++round) {
        // FM goes on with a built-in shape; the user wave is chosen after.
        in_config([] { cfg_main_get_mod(0)->set_wave_id(CFG_MOD_WAVE_SINE); });
        cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
        loads_t before = loads();
        auto t0 = clock_type::now();
        cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD);
        fm_on.push_back(since(t0));
        fm_loads = loads_since(before);
        fm_floor.push_back(raw_downloads(fm_loads, table));

        before = loads();
        int rc = 0;
        t0 = clock_type::now();
        in_config([&] { rc = cfg_main_get_mod(0)->set_arb_wave("big.bin"); });
        shape.push_back(since(t0));
        shape_loads = loads_since(before);
        if (rc != RESULT_OK || shape_loads.modulating != 1) {
            std::fprintf(stderr, "the user wave was not chosen (%d)\n", rc);
            return 1;
        }
        shape_floor.push_back(raw_downloads(shape_loads, table) + raw_read(app + "usr/usr/big.bin"));
    }
    std::vector<double> fm_ratio, shape_ratio;  // each round against its own floor
    for (size_t i = 0; i < fm_on.size(); ++i) {
        fm_ratio.push_back(fm_on[i] / fm_floor[i]);
        shape_ratio.push_back(shape[i] / shape_floor[i]);
    }
    const double a = median(fm_on), af = median(fm_floor), b = median(shape), bf = median(shape_floor);
    std::printf("FM on (run mode to modulation), median of %d: %.1f us\n", kRounds, a);
    std::printf("  floor: %d carrier + %d modulating table downloads: %.1f us; ratio %.2f, of the rounds %.2f (goal <= 2)\n",
                fm_loads.carrier, fm_loads.modulating, af, a / af, median(fm_ratio));
    std::printf("8388608-sample user wave as the modulating shape, median of %d: %.1f us\n", kRounds, b);
    std::printf("  floor: read of its file + %d carrier + %d modulating table downloads: %.1f us; ratio %.2f, of the rounds %.2f "
                "(goal <= 1.5)\n",
                shape_loads.carrier, shape_loads.modulating, bf, b / bf, median(shape_ratio));
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(0);  // the tasks run on; their threads end with the process
}

// Burst changes through the Config task, against their floor, in one run,
// over the simulated FPGA without state files (bench_cfg_common.h):
//   - burst on: channel 1 (output on) switches its run mode from none to
//     burst with the client function;
//   - cycle count: with the burst on, one change of the count;
// each with a 1 kHz sine carrier and with an 8388608-sample user wave as
// the arbitrary carrier. Floor: the raw driver downloads of the tables the
// change asks the driver for, timed right after it. The program prints the
// medians, their ratio and the median of the rounds' ratios; goal 1.5x, none
// above 2x.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_cfg_common.h"
#include "cfg/types/cfg_wave_types.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "drv/drv_if.h"
#include "platform/vek_paths.h"

namespace {

constexpr size_t kUserSamples = 8388608;
constexpr int kRounds = 21;

bool run(const char* carrier_name, const floor_tables_t& tables)
{
    change_measure_t on, cycles;
    for (int round = 0; round < kRounds; ++round) {
        measure_change(
            on, [] { cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE); },
            [] { cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_BURST); }, tables);
        const int n = 2 + round % 2;
        measure_change(
            cycles, [n] { cfg_if_set_burst_cycles(0, 5 - n); }, [n] { cfg_if_set_burst_cycles(0, n); }, tables);
        if (cfg_if_get_burst_cycles(0) != n) {
            std::fprintf(stderr, "the cycle count was not taken\n");
            return false;
        }
    }
    const std::string name = std::string(", ") + carrier_name + " carrier";
    report_change(("burst on (run mode none to burst)" + name).c_str(), on);
    report_change(("one cycle-count change" + name).c_str(), cycles);
    return true;
}

}  // namespace

int main()
{
    std::string app;
    if (!start(app, "vek_burst_bench")) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    // The tables the downloads of the floor write: the built-in sine's
    // length for the sine carrier and the modulating memory, the user
    // wave's for the arbitrary carrier.
    floor_tables_t sine;
    drv_get_wave_data()->get_wave_data(0, &sine.carrier, 0.0f);
    sine.modulating = ramp_table(DRV_MOD_WAVE_POINTS, 4);
    floor_tables_t big = sine;
    big.carrier = ramp_table(kUserSamples, 1, app + "usr/usr/big.bin");

    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    cfg_if_set_bswv_frq(0, 1000, UNIT_CODE_BASE);
    cfg_if_set_ch_switch(0, 1);
    bool ok = run("1 kHz sine", sine);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
    if (ok && (cfg_if_set_arb_usr_defined_wave(0, VEK_INSTALL_DIR "usr/usr/big.bin") < 0 ||
               cfg_if_set_current_bswv(0, CFG_WAVE_ARB) != RESULT_OK)) {
        std::fprintf(stderr, "the user wave was not chosen\n");
        ok = false;
    }
    ok = ok && run("8388608-sample arbitrary", big);
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(ok ? 0 : 1);  // the tasks run on; their threads end with the process
}

// A knob step of the focused frequency through the Config task, against its
// floor, in one run. The Config task and the device task run in this
// process over the simulated FPGA, seen through a board that keeps no trace
// (as the instrument's), so the simulation writes no state files; channel 1
// plays a sine, output on, at 1 kHz or 2 kHz:
//   - step: the knob handler's step (ui_lib_step_focus_para), from keeping
//     the cursor's decade to the re-read record: the step on the units
//     digit of "1.000000kHz" (up) or "2.000000kHz" (down), the set through
//     the parameter's setter (its read to compare, its set) and the read
//     back into the record;
//   - floor: the same read, set and read-back requests sent with the client
//     functions from the same plain task, without the UI's work.
// Each round times one of each, alternating which goes first, after a read
// of the record that puts its cursor back on the units digit (untimed). The
// program prints the medians, their ratio and the median of the rounds'
// ratios; goal 1.5x.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_cfg_common.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

constexpr int kRounds = 401;
constexpr ui_lib_para_id_t kFrequency = 1;
constexpr int kUp = 19, kDown = 20;

double held_frequency()
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_frq(0, &v, &unit);
    return v;
}

// The same requests raw: the setter's read, its set, the read back.
void raw_requests(double to)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_frq(0, &v, &unit);
    cfg_if_set_bswv_frq(0, to, UNIT_CODE_BASE);
    cfg_if_get_bswv_frq(0, &v, &unit);
}

}  // namespace

int main()
{
    std::string app;
    if (!start(app, "vek_knob_bench")) {
        std::fprintf(stderr, "the Config task did not start\n");
        return 1;
    }
    board_io_install(&g_board);
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    cfg_if_set_bswv_frq(0, 1000, UNIT_CODE_BASE);
    cfg_if_set_ch_switch(0, 1);
    // The UI's parameter table and data, channel 1 current, the frequency
    // focused.
    ui_lib_init_ui_data();
    ui_lib_if_set_curr_ch(0);
    ui_lib_data_instance()->para.focus_id = kFrequency;

    std::vector<double> step, floor, ratio;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        for (int part = 0; part < 2; ++part) {
            const bool knob = (part == 0) == (round % 2 == 0);
            // Where the frequency is now, in the record with its cursor on
            // the units digit.
            ui_lib_if_update_focus_para_from_cfg();
            const double from = held_frequency();
            const double to = from == 1000 ? 2000 : 1000;
            auto t0 = clock_type::now();
            if (knob) {
                double sent = 0;
                ui_lib_step_focus_para(to > from ? kUp : kDown, &sent);
                step.push_back(since(t0));
            } else {
                raw_requests(to);
                floor.push_back(since(t0));
            }
            if (held_frequency() != to) {
                std::fprintf(stderr, "the step from %g Hz did not reach %g Hz\n", from, to);
                ok = false;
                break;
            }
        }
        if (ok) {
            ratio.push_back(step.back() / floor.back());
        }
    }
    if (ok) {
        const double s = median(step), f = median(floor);
        std::printf("knob step of the focused frequency (save the decade .. the re-read record), median of %zu: "
                    "%.1f us\n",
                    step.size(), s);
        std::printf("  floor (the same read, set and read-back requests sent raw from the same task): %.1f us; "
                    "ratio %.2f, of the rounds %.2f (goal <= 1.5)\n",
                    f, s / f, median(ratio));
    }
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
    std::fflush(stdout);
    _exit(ok ? 0 : 1);  // the tasks run on; their threads end with the process
}

// The self calibration of each series against the simulated board's
// feedback plant (turned on through its file, as for the built
// instrument), in this process, with the drivers' waits virtual: the
// computing time of a run against its floor from the same run, the sum of
// the waits the procedure asks for (the time the unit itself must spend,
// added up on the way to the board). Goal: computing time at most 5 % of
// the floor. The board keeps no trace, as the instrument's, so the
// simulation writes no state files.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/sim/sim_untraced_board.h"
#include "cali/cali.h"
#include "cfg/channel/arb/cfg_build_in_wave_gen.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/board_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

namespace {

namespace fs = std::filesystem;

std::string exe_dir()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return fs::path(n > 0 ? buffer : ".").parent_path().string();
}

// A fresh application directory with the shipped files.
std::string make_app_dir()
{
    std::string tmpl = "/tmp/bench_self_cali_XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        return "";
    }
    std::error_code ec;
    for (const char* sub : {"config", "firmdata0"}) {
        fs::copy(exe_dir() + "/../app/" + sub, tmpl + "/" + sub, fs::copy_options::recursive, ec);
    }
    return tmpl + "/";
}

// The default board without its trace; adds up the waits asked of it.
class waits_board_t : public sim_untraced_board_t {
public:
    void delay_ms(double ms) override
    {
        waited_ms += ms;
        io().delay_ms(ms);
    }

    double waited_ms = 0;
} g_board;

struct run_t {
    double compute_ms;
    double floor_ms;
};

run_t one_run()
{
    const double v0 = g_board.waited_ms;
    const auto t0 = std::chrono::steady_clock::now();
    cali_get_cali_data()->self_cali();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return run_t{wall, g_board.waited_ms - v0};
}

}  // namespace

int main()
{
    const std::string app = make_app_dir();
    if (app.empty()) {
        std::fprintf(stderr, "no application directory\n");
        return 1;
    }
    plat_set_app_dir(app);
    board_io_install(&g_board);
    plat_make_dirs(plat_sim_root() + "input");
    cfg_build_in_wave_gen_install();
    cali_install_driver_hooks();
    std::freopen("/dev/null", "w", stdout);  // the procedures' console lines
    struct series_t {
        const char* name;
        const char* product_id;
        int series;
    };
    const series_t all[] = {{"smaller series (mirel)", "MIRELX-2052", 1}, {"larger series (tovan)", "TOVANX-6122", 0}};
    std::vector<std::string> lines;
    for (const series_t& s : all) {
        std::ofstream(plat_sim_root() + "input/fb_adc.txt") << "series=" << s.series << "\n";
        drv_instance_manage_t::get_instance().select_series(s.product_id);
        if (drv_if_t::get_instance().init_hardware() != 1) {
            lines.push_back(std::string(s.name) + ": bring-up failed");
            continue;
        }
        cali_get_cali_data()->cali_reset_data();
        std::vector<run_t> runs;
        for (int i = 0; i < 5; ++i) {
            runs.push_back(one_run());
        }
        char text[256];
        for (const run_t& r : runs) {
            if (r.floor_ms <= 0) {
                std::snprintf(text, sizeof(text), "%s: self calibration %.3f ms, asks for no wait (not built?)", s.name,
                              r.compute_ms);
            } else {
                std::snprintf(text, sizeof(text),
                              "%s: self calibration computes %.1f ms against a floor of %.1f s of waits: %.2f %% "
                              "(goal <= 5 %%)",
                              s.name, r.compute_ms, r.floor_ms / 1000, 100 * r.compute_ms / r.floor_ms);
            }
            lines.push_back(text);
        }
    }
    std::error_code ec;
    fs::remove_all(app, ec);
    for (const std::string& l : lines) {
        std::fprintf(stderr, "%s\n", l.c_str());
    }
    return 0;
}

// Shared parts of the benchmarks of changes through the Config task: the
// Config task and the device task in this process over the simulated FPGA,
// seen through a board that keeps no trace (as the instrument's), so the
// simulation writes no state files; a job run inside the Config task; the
// load strobes of channel 1's wave memories and sweep profile counted on
// the way to the board; and the floor of a change: the raw downloads of the
// tables it asks the driver for, counted in a run of the same change with
// the driver's skip of tables the memory holds switched off, timed in the
// same round.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_untraced_board.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/task/cfg_task.h"
#include "core/module.h"
#include "core/result.h"
#include "dev/dev_if.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "drv/wave/drv_wave_data.h"
#include "platform/board_io.h"
#include "platform/plat.h"
#include "remote/gpib.h"
#include "remote/scpi_main.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Runs a job in the Config task.
CFG_MSG_ID_DEFINE(bench_cfg_job_msg)
class bench_cfg_job_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        (*r->value.get_ptr<std::function<void()>>())();
        return RESULT_OK;
    }
} g_job;

void register_bench_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_job, bench_cfg_job_msg_store_id);
}

[[maybe_unused]] void in_config(std::function<void()> job) { cfg_if_set_ptr(bench_cfg_job_msg_wait_id, &job, CFG_CH1); }

std::string exe_dir()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return std::filesystem::path(n > 0 ? buffer : ".").parent_path().string();
}

bool start(std::string& app, const char* name)
{
    namespace fs = std::filesystem;
    std::string tmpl = std::string("/tmp/") + name + "_XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        return false;
    }
    app = tmpl + "/";
    std::error_code ec;
    for (const char* sub : {"config", "firmdata0"}) {
        fs::copy(exe_dir() + "/../app/" + sub, app + sub, fs::copy_options::recursive, ec);
    }
    fs::create_directories(app + "usr/usr", ec);
    plat_set_app_dir(app);
    cfg_task_set_extra_registrar(register_bench_messages);
    mod_if_clear_table();
    mod_if_init_main_record();
    dev_if_add_message_registrar(gpib_register_messages);
    mod_if_register(MOD_ID_DEV, 1, 3, "dev_thread", dev_module_init, dev_thread_entry, 0);
    mod_if_register(MOD_ID_CONFIG, 2, 2, "Config", nullptr, config_task_main, 0);
    mod_if_create_ipc();
    message_set_id_wait_step_ms(5);
    mod_if_start_groups();
    return scpi_if_wait_startup_done(20000);
}

double since(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::micro>(clock_type::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct loads_t {
    int carrier = 0;
    int modulating = 0;
    int profile = 0;  // the first memory's strobe while the sweep-profile bit is set
};

// The default board, without its trace; counts the wave memories' load
// strobes of channel 1.
class counting_board_t : public sim_untraced_board_t {
public:
    int fpga_reg_write(int reg, uint16_t value) override
    {
        if (reg == drv_ch_regs(0).ctrl) {
            uint16_t rising = static_cast<uint16_t>(value & ~io().fpga_reg_read(reg));
            const bool profile = (value & DRV_CH_CTRL_SWEEP_PROFILE) != 0;
            counted.carrier += ((rising & DRV_CH_CTRL_WAVE_LOAD) && !profile) ? 1 : 0;
            counted.profile += ((rising & DRV_CH_CTRL_WAVE_LOAD) && profile) ? 1 : 0;
            counted.modulating += (rising & DRV_CH_CTRL_MOD_WAVE_LOAD) ? 1 : 0;
        }
        return io().fpga_reg_write(reg, value);
    }

    loads_t counted;
} g_board;

loads_t loads() { return g_board.counted; }

loads_t loads_since(const loads_t& before)
{
    loads_t now = loads();
    return loads_t{now.carrier - before.carrier, now.modulating - before.modulating, now.profile - before.profile};
}

// The tables a floor downloads: carrier tables into the first memory,
// modulating tables, sweep profiles into the profile table.
struct floor_tables_t {
    std::vector<int16_t> carrier, modulating, profile;
};

// The raw downloads of that many tables.
double raw_downloads(const loads_t& n, const floor_tables_t& tables)
{
    drv_samples_t samples = drv_samples_t::view(tables.carrier);
    drv_fpga_t* fpga = drv_get_fpga();
    const int ctrl = drv_ch_regs(0).ctrl;
    auto t0 = clock_type::now();
    for (int i = 0; i < n.carrier; ++i) {
        drv_get_wave_data()->download_to_channel(0, samples);
    }
    for (int i = 0; i < n.modulating; ++i) {
        fpga->fpga_strobe_wave_load(0, 1);
        reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(tables.modulating.data()),
                                  tables.modulating.size() * 2);
    }
    for (int i = 0; i < n.profile; ++i) {
        fpga->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, true);
        fpga->fpga_strobe_wave_load(0, 0);
        reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(tables.profile.data()),
                                  tables.profile.size() * 2);
        fpga->reg_set_bits(ctrl, DRV_CH_CTRL_SWEEP_PROFILE, false);
    }
    return since(t0);
}

// The loads a change asks the driver for: counted with the driver's skip of
// tables the memory holds switched off.
loads_t asked_loads(const std::function<void()>& change)
{
    drv_set_skip_held_loads(false);
    const loads_t before = loads();
    change();
    const loads_t asked = loads_since(before);
    drv_set_skip_held_loads(true);
    return asked;
}

// A change measured over rounds: its times, the tables it asked for and
// wrote, and its floors (the raw downloads of the tables asked), each timed
// right after the change of its round.
struct change_measure_t {
    std::vector<double> change, floor, ratio;
    loads_t asked, written;
};

// One round: the tables asked are counted in a run of the change after
// prepare, then prepare again and the change is timed with the skip on.
// A query between the preparation and the change lets the hand-over to the
// Config task learn its pace again after the preparation's slower changes
// (the first take effect after a download names the memory anew), as in a
// series of the same change, a knob's steps.
[[maybe_unused]] void measure_change(change_measure_t& m, const std::function<void()>& prepare,
                                     const std::function<void()>& change, const floor_tables_t& tables)
{
    prepare();
    m.asked = asked_loads(change);
    prepare();
    cfg_if_get_ch_switch(0);
    const loads_t before = loads();
    auto t0 = clock_type::now();
    change();
    m.change.push_back(since(t0));
    m.written = loads_since(before);
    m.floor.push_back(raw_downloads(m.asked, tables));
    m.ratio.push_back(m.change.back() / m.floor.back());
}

[[maybe_unused]] std::string tables_text(const loads_t& n)
{
    return std::to_string(n.carrier) + " carrier + " + std::to_string(n.modulating) + " modulating + " +
           std::to_string(n.profile) + " profile";
}

// The medians of the rounds, the ratio of the medians and the median of the
// rounds' ratios.
[[maybe_unused]] void report_change(const char* what, const change_measure_t& m)
{
    const double a = median(m.change), f = median(m.floor);
    std::printf("%s, median of %zu: %.1f us\n", what, m.change.size(), a);
    std::printf("  tables asked: %s; written: %s\n", tables_text(m.asked).c_str(), tables_text(m.written).c_str());
    std::printf("  floor (raw downloads of the tables asked): %.1f us; ratio %.2f, of the rounds %.2f "
                "(goal <= 1.5, none above 2)\n",
                f, a / f, median(m.ratio));
}

// n samples i * step, the modulating table of the floors (step 4) and the
// large user wave (step 1, also written to the file when a path is given).
[[maybe_unused]] std::vector<int16_t> ramp_table(size_t n, int step, const std::string& path = std::string())
{
    std::vector<int16_t> t(n);
    for (size_t i = 0; i < n; ++i) {
        t[i] = static_cast<int16_t>(i * step);
    }
    if (!path.empty()) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(t.data(), 2, t.size(), f);
        std::fclose(f);
    }
    return t;
}

}  // namespace

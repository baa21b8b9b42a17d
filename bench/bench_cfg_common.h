// Shared parts of the benchmarks of changes through the Config task: the
// Config task and the device task in this process over the simulated FPGA,
// seen through a board that keeps no trace (as the instrument's), so the
// simulation writes no state files; a job run inside the Config task; the
// load strobes of channel 1's wave memories and sweep profile counted on
// the way to the board, and the raw downloads of that many tables as the
// floor.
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

// The raw downloads of that many carrier and modulating tables.
[[maybe_unused]] double raw_downloads(const loads_t& n, const std::vector<int16_t>& carrier, const std::vector<int16_t>& modulating)
{
    drv_samples_t samples = drv_samples_t::view(carrier);
    auto t0 = clock_type::now();
    for (int i = 0; i < n.carrier; ++i) {
        drv_get_wave_data()->download_to_channel(0, samples);
    }
    for (int i = 0; i < n.modulating; ++i) {
        drv_get_fpga()->fpga_strobe_wave_load(0, 1);
        reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(modulating.data()),
                                  modulating.size() * 2);
    }
    return since(t0);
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

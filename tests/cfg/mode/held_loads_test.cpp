// Run-mode changes through the running Config task on the simulated FPGA,
// made once with every table load and once with the loads the driver skips
// because the memory holds that content already: the board ends in the same
// state (registers, wave memories, latched channels) and the writes of the
// second run are those of the first in the same order, short only of the
// skipped loads' strobes on the channel control registers.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/root/cfg_access.h"
#include "cfg/types/cfg_mode_types.h"
#include "cfg/types/cfg_wave_types.h"
#include "drv/drv_if.h"
#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_job.h"
#include "tests/support/cfg_task_env.h"

namespace {

using vek_test::in_config;

void register_test_messages(message_receive_t& receiver) { vek_test::register_cfg_job(receiver); }

// What the board holds and what reached it during the change.
struct run_t {
    std::vector<uint16_t> registers;
    std::vector<std::vector<int16_t>> memories;  // per channel: first, modulating, profile
    std::vector<sim_channel_state_t> latched;
    int take_effects = 0;
    int loads = 0;
    std::vector<sim_fpga_write_t> writes;
};

run_t record(const std::function<void()>& setup, const std::function<void()>& change, bool skip)
{
    drv_set_skip_held_loads(skip);
    setup();
    sim_fpga().clear_logs();
    const int effects_before = sim_fpga().take_effect_count();
    int loads_before = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int m = 0; m < 3; ++m) {
            loads_before += sim_fpga().wave_memory(ch, m).loads;
        }
    }
    change();
    run_t r;
    r.writes = sim_fpga().write_log();
    for (int reg = 0; reg < DRV_REG_COUNT; ++reg) {
        r.registers.push_back(sim_fpga().reg(reg));
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int m = 0; m < 3; ++m) {
            sim_wave_memory_t memory = sim_fpga().wave_memory(ch, m);
            r.memories.push_back(memory.samples);
            r.loads += memory.loads;
        }
        r.latched.push_back(sim_fpga().channel_state(ch));
    }
    r.loads -= loads_before;
    r.take_effects = sim_fpga().take_effect_count() - effects_before;
    drv_set_skip_held_loads(true);
    return r;
}

bool control_register(int reg)
{
    return reg == drv_ch_regs(0).ctrl || reg == drv_ch_regs(1).ctrl;
}

unit_value_t hz(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

class HeldLoads : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        vek_test::start_config_task(options);
    }

    // Both channels a 1 kHz sine with the output on, no run mode.
    static void plain()
    {
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
        }
    }

    // Channel 1's memories loaded with other tables than the cases use, each
    // load made: a square carrier, a LINE sweep's profile, then FM by an up
    // ramp.
    static void other_tables()
    {
        drv_set_skip_held_loads(false);
        plain();
        ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE), RESULT_OK);
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
        cfg_if_set_sweep_mode(0, 0);
        unit_value_t stop = hz(50000), start = hz(200);
        cfg_if_set_sweep_stop_frq(0, &stop);
        cfg_if_set_sweep_start_frq(0, &start);
        fm_by(CFG_MOD_WAVE_UP_RAMP);
        drv_set_skip_held_loads(true);
    }

    // FM on channel 1 with the modulating shape.
    static void fm_by(int wave)
    {
        in_config([] { cfg_main_get_mod(0)->set_type(CFG_MOD_FM); });
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD), RESULT_OK);
        in_config([wave] { ASSERT_EQ(cfg_main_get_mod(0)->set_wave_id(wave), RESULT_OK); });
    }
};

TEST_F(HeldLoads, ModeChangesLeaveTheBoardAsWithEveryLoad)
{
    struct case_t {
        const char* name;
        std::function<void()> setup;
        std::function<void()> change;
    } cases[] = {
        {"FM on",
         [] {
             fm_by(CFG_MOD_WAVE_SINE);
             plain();
         },
         [] { ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD), RESULT_OK); }},
        {"burst on", [] { plain(); },
         [] { ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_BURST), RESULT_OK); }},
        {"burst cycle count",
         [] {
             plain();
             ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_BURST), RESULT_OK);
             cfg_if_set_burst_cycles(0, 2);
         },
         [] {
             cfg_if_set_burst_cycles(0, 3);
             ASSERT_EQ(cfg_if_get_burst_cycles(0), 3);
         }},
        {"LOG sweep stop step",
         [] {
             plain();
             ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
             cfg_if_set_sweep_mode(0, 1);
             unit_value_t stop = hz(100000), start = hz(100);
             cfg_if_set_sweep_stop_frq(0, &stop);
             cfg_if_set_sweep_start_frq(0, &start);
         },
         [] {
             unit_value_t stop = hz(100001);
             ASSERT_EQ(cfg_if_set_sweep_stop_frq(0, &stop), RESULT_OK);
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run follows the same change made once before and other
        // tables loaded, so both start from the same history (a mode switched
        // off keeps some of its bits) and their loads meet other content.
        record(c.setup, c.change, true);
        other_tables();
        const run_t every = record(c.setup, c.change, false);
        record(c.setup, c.change, true);
        other_tables();
        const run_t held = record(c.setup, c.change, true);

        EXPECT_EQ(held.registers, every.registers);
        EXPECT_EQ(held.memories, every.memories);
        EXPECT_EQ(held.take_effects, every.take_effects);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(held.latched[ch].samples, every.latched[ch].samples);
            EXPECT_EQ(held.latched[ch].wave_type, every.latched[ch].wave_type);
            EXPECT_EQ(held.latched[ch].frequency, every.latched[ch].frequency);
            EXPECT_EQ(held.latched[ch].amplitude, every.latched[ch].amplitude);
            EXPECT_EQ(held.latched[ch].output_on, every.latched[ch].output_on);
        }
        EXPECT_LT(held.loads, every.loads);

        // The held run's writes, in order, within the full run's; whatever
        // the full run wrote besides goes to a channel control register.
        size_t i = 0;
        for (const sim_fpga_write_t& w : every.writes) {
            if (i < held.writes.size() && held.writes[i].reg == w.reg && held.writes[i].value == w.value) {
                ++i;
            } else {
                EXPECT_TRUE(control_register(w.reg)) << "skipped write " << w.reg << " := " << w.value << " in "
                                                     << w.op;
            }
        }
        EXPECT_EQ(i, held.writes.size()) << "a write of the held run is not in the full run's order";
    }
}

}  // namespace

// Run-mode changes through the running Config task on the simulated FPGA,
// each made twice and compared.
//
// Held loads: once with every table load and once with the loads the driver
// skips because the memory holds that content already: the board ends in
// the same state (registers, wave memories, latched channels) and the writes
// of the second run are those of the first in the same order, short only of
// the skipped loads' strobes on the channel control registers.
//
// Steps applied once: once with every step of the change applied as often
// as its sequence of steps calls it and once with the steps a change repeats
// with the same inputs applied once: the board ends in the same state, the
// modes decoded from it included, with the same take-effect pulses, and the
// writes that changed a register come in the same order, short only of
// repeated strobes on the channel control registers.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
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
    std::vector<uint16_t> before;  // the registers when the change began
    std::vector<uint16_t> registers;
    std::vector<std::vector<int16_t>> memories;  // per channel: first, modulating, profile
    std::vector<sim_channel_state_t> latched;
    int take_effects = 0;
    int loads = 0;
    std::vector<sim_fpga_write_t> writes;
    size_t operations = 0;  // facade operations
    std::string modes;      // the modes decoded from the registers
};

// Each channel's modulation, burst and sweep as the board reads them, without
// the counts of strobes since the reset.
std::string decoded_modes()
{
    std::ostringstream out;
    for (int ch = 0; ch < 2; ++ch) {
        const sim_mod_state_t m = sim_fpga().mod_state(ch);
        out << "ch" << ch << " mod " << m.type << ' ' << m.external << ' ' << m.routing << ' ' << m.ask_key_source
            << ' ' << m.frequency << ' ' << m.depth << ' ' << m.hop_frequency << ' ' << m.psk_phase << ' '
            << m.psk_polarity << ' ' << m.samples.size() << '\n';
        const sim_burst_state_t b = sim_fpga().burst_state(ch);
        out << "ch" << ch << " burst " << b.run_mode << ' ' << b.trigger_source << ' ' << b.edge_bit << ' ' << b.cycles
            << ' ' << b.delay_ticks << ' ' << b.start_address << ' ' << b.rate << ' ' << b.trig_out << '\n';
        const sim_sweep_state_t w = sim_fpga().sweep_state(ch);
        out << "ch" << ch << " sweep " << w.on << ' ' << w.rate << ' ' << w.centre << ' ' << w.span << ' ' << w.source
            << ' ' << w.trigger_enable << ' ' << w.edge << ' ' << w.trig_out_enabled << ' ' << w.trig_out_ch << ' '
            << w.ext_input_path << ' ' << w.profile.size() << '\n';
    }
    return out.str();
}

// With skip_loads false every table load is made, with skip_applies false
// every step of the change is applied as often as it is called.
run_t record(const std::function<void()>& setup, const std::function<void()>& change, bool skip_loads,
             bool skip_applies = true)
{
    drv_set_skip_held_loads(skip_loads);
    cfg_set_skip_repeated_applies(skip_applies);
    setup();
    sim_fpga().clear_logs();
    const int effects_before = sim_fpga().take_effect_count();
    int loads_before = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int m = 0; m < 3; ++m) {
            loads_before += sim_fpga().wave_memory(ch, m).loads;
        }
    }
    run_t r;
    for (int reg = 0; reg < DRV_REG_COUNT; ++reg) {
        r.before.push_back(sim_fpga().reg(reg));
    }
    change();
    r.writes = sim_fpga().write_log();
    r.operations = sim_fpga().journal().size();
    r.modes = decoded_modes();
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
    cfg_set_skip_repeated_applies(true);
    return r;
}

// The writes of a run that changed their register, in order.
std::vector<sim_fpga_write_t> changing_writes(const run_t& r)
{
    std::vector<uint16_t> now = r.before;
    std::vector<sim_fpga_write_t> out;
    for (const sim_fpga_write_t& w : r.writes) {
        if (now[w.reg] != w.value) {
            now[w.reg] = w.value;
            out.push_back(w);
        }
    }
    return out;
}

bool control_register(int reg)
{
    return reg == drv_ch_regs(0).ctrl || reg == drv_ch_regs(1).ctrl;
}

// The board after the change: registers, wave memories, take effects and
// what the channels latched.
void expect_same_board(const run_t& held, const run_t& every)
{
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
}

// The held run's writes, in order, within the full run's; whatever the full
// run wrote besides goes to a channel control register.
void expect_within(const std::vector<sim_fpga_write_t>& held, const std::vector<sim_fpga_write_t>& every)
{
    size_t i = 0;
    for (const sim_fpga_write_t& w : every) {
        if (i < held.size() && held[i].reg == w.reg && held[i].value == w.value) {
            ++i;
        } else {
            EXPECT_TRUE(control_register(w.reg)) << "skipped write " << w.reg << " := " << w.value << " in " << w.op;
        }
    }
    EXPECT_EQ(i, held.size()) << "a write of the held run is not in the full run's order";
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

    // The run-mode changes on channel 1: each with the setup it follows.
    struct case_t {
        const char* name;
        std::function<void()> setup;
        std::function<void()> change;
    };
    static std::vector<case_t> mode_changes()
    {
        return {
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
    }
};

TEST_F(HeldLoads, ModeChangesLeaveTheBoardAsWithEveryLoad)
{
    const std::vector<case_t> cases = mode_changes();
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

        expect_same_board(held, every);
        EXPECT_LT(held.loads, every.loads);
        expect_within(held.writes, every.writes);
    }
}

// The run-mode setups of channel 1 (a 1 kHz sine of 4 V without offset, the
// output on) and the level and frequency changes made in each.
TEST_F(HeldLoads, ModeChangesApplyEachStepOnceAndLeaveTheBoardAsEveryStep)
{
    auto levels = [] {
        ASSERT_GE(cfg_if_set_bswv_amp(0, 4, UNIT_CODE_BASE), 0);
        ASSERT_GE(cfg_if_set_bswv_offset(0, 0, UNIT_CODE_BASE), 0);
    };
    const std::vector<case_t> switches = mode_changes();
    const std::pair<const char*, std::function<void()>> run_modes[] = {
        {"no run mode", [levels] {
             plain();
             levels();
         }},
        {"FM", [levels] {
             plain();
             levels();
             fm_by(CFG_MOD_WAVE_SINE);
         }},
        {"burst", [levels] {
             plain();
             levels();
             ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_BURST), RESULT_OK);
         }},
        // The LOG sweep of the stop step's setup.
        {"LOG sweep", [levels, setup = switches[3].setup] {
             levels();
             setup();
         }},
    };
    struct change_t {
        std::string name;
        std::function<void()> setup;
        std::function<void()> change;
        bool repeats;  // the change would apply a step again with the same inputs
    };
    std::vector<change_t> changes;
    for (const case_t& c : switches) {
        changes.push_back({c.name, c.setup, c.change, true});
    }
    // A carrier below the run mode's lowest frequency is raised on the way:
    // the mode goes out again for the raised carrier.
    auto slow = [] {
        plain();
        cfg_if_set_bswv_frq(0, 0.0001, UNIT_CODE_BASE);
    };
    changes.push_back({"FM on, carrier raised", [slow] {
                           fm_by(CFG_MOD_WAVE_SINE);
                           slow();
                       },
                       switches[0].change, true});
    changes.push_back({"burst on, carrier raised", slow, switches[1].change, true});
    for (const auto& [mode, setup] : run_modes) {
        changes.push_back({std::string("amplitude, ") + mode, setup,
                           [] { ASSERT_GE(cfg_if_set_bswv_amp(0, 3, UNIT_CODE_BASE), 0); }, false});
        changes.push_back({std::string("offset, ") + mode, setup,
                           [] { ASSERT_GE(cfg_if_set_bswv_offset(0, 0.5, UNIT_CODE_BASE), 0); }, false});
        changes.push_back({std::string("frequency, ") + mode, setup,
                           [] { ASSERT_GE(cfg_if_set_bswv_frq(0, 2000, UNIT_CODE_BASE), 0); }, true});
    }
    for (const change_t& c : changes) {
        SCOPED_TRACE(c.name);
        // Each run follows the same change made once before, so both start
        // from the same history.
        record(c.setup, c.change, true, false);
        const run_t every = record(c.setup, c.change, true, false);
        record(c.setup, c.change, true);
        const run_t once = record(c.setup, c.change, true);

        EXPECT_EQ(once.before, every.before);
        expect_same_board(once, every);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(once.latched[ch].phase, every.latched[ch].phase);
            EXPECT_EQ(once.latched[ch].offset, every.latched[ch].offset);
            EXPECT_EQ(once.latched[ch].gate_open, every.latched[ch].gate_open);
        }
        EXPECT_EQ(once.modes, every.modes);
        expect_within(changing_writes(once), changing_writes(every));
        if (c.repeats) {
            EXPECT_LT(once.operations, every.operations) << "no step was applied fewer times";
        }
    }
}

}  // namespace

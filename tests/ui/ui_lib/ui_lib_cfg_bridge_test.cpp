// The UI-to-configuration bridge and the parameter setters over the running
// Config task and the simulated FPGA: every parameter set and read back,
// the reads of the ids without a setter, the counter's readings, the state
// the FPGA decodes on both channels, the clamp messages with the text the
// panel then shows, the limit flags, the load's answers, a failed read, a
// refused unit, the preview rule and the per-channel state.
#include "ui/ui_lib/ui_lib_cfg_bridge.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_cfg_requests.h"
#include "tests/ui/ui_over_config.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_para_setter.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

void in_ui(const std::function<void()>& job) { vek_test::run_in_module(MOD_ID_UI, job); }

using ui_test::set_requests;

using ui_test::take_dialog;

// The stand-ins' notes since a mark.
struct notes_since {
    size_t mark = ui_lib_stand_in_notes().size();
    std::vector<std::string> get() const
    {
        const std::vector<std::string> all = ui_lib_stand_in_notes();
        return std::vector<std::string>(all.begin() + static_cast<long>(mark), all.end());
    }
    // Only the notes that start with the prefix.
    std::vector<std::string> get(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& n : get()) {
            if (n.rfind(prefix, 0) == 0) {
                out.push_back(n);
            }
        }
        return out;
    }
};

struct read_t {
    int ok;
    double value;
    int unit;
};

// The bridge's read of the id on the UI current channel.
read_t bridge_get(uint16_t id)
{
    read_t r{-1, -7.5, 99};
    in_ui([&] {
        uint8_t unit = 99;
        r.ok = ui_lib_get_para_value_from_cfg(id, &r.value, &unit);
        r.unit = unit;
    });
    return r;
}

int bridge_set(uint16_t id, double value, uint8_t unit = UI_UNIT_BASE)
{
    int r = -1;
    in_ui([&] { r = ui_lib_if_set_para_value(id, value, unit); });
    return r;
}

void make_current(uint16_t ch)
{
    in_ui([&] { ASSERT_EQ(ui_lib_if_set_curr_ch(ch), 1); });
}

// The panel text of the id after a re-read.
std::string panel_text(uint16_t id)
{
    std::string text;
    in_ui([&] {
        const char* s = ui_lib_if_get_para_show_str(id);
        text = s != nullptr ? s : "(null)";
    });
    return text;
}

// The text the id's record shows for a value (base units).
std::string text_of(uint16_t id, double value)
{
    std::string text;
    in_ui([&] {
        ui_lib_if_set_para_show_value(id, value);
        text = ui_lib_data_instance()->para.instance(id)->show_str;
    });
    return text;
}

double value_unit(int (*get)(int, double*, int*), int ch)
{
    double v = 0;
    int u = 0;
    get(ch, &v, &u);
    return v;
}

double mod_deviation(int ch)
{
    double v = 0;
    cfg_if_get_mod_deviation(ch, &v);
    return v;
}

double base_value(const unit_value_t& v)
{
    unit_value_t out{};
    unit_value_to_base(out, v);
    return out.value;
}

enum run_t { RUN_MOD = 0, RUN_SWEEP = 1, RUN_BURST = 2, RUN_NONE = 3 };

// Puts the channel into the wave and run mode a parameter belongs to.
void context(int ch, int wave, int run, int mod_type)
{
    cfg_if_set_wave_switch(ch, RUN_NONE);
    cfg_if_set_current_bswv(ch, wave);
    cfg_if_set_input_load(ch, 50);
    if (run == RUN_MOD) {
        cfg_if_set_wave_switch(ch, RUN_MOD);
        cfg_if_set_mod_type(ch, mod_type);
    } else if (run != RUN_NONE) {
        cfg_if_set_wave_switch(ch, run);
    }
}

class UiLibCfgBridge : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_over_config();
        in_ui(ui_if_task_ui_init);  // the screens, the message dialog among them
    }
    void SetUp() override { make_current(0); }
};

// One settable parameter: the context it is set in, a value inside its
// range, and the configuration's own read of it.
struct set_case {
    uint16_t id;
    int wave;
    int run;
    int mod_type;
    double value;
    std::function<double(int ch)> read;
};

#define VU(name) [](int ch) { return value_unit(cfg_if_get_##name, ch); }
#define UV(name) [](int ch) { return base_value(cfg_if_get_##name(ch)); }

const std::vector<set_case>& set_cases()
{
    static const std::vector<set_case> cases = {
        {1, CFG_WAVE_SINE, RUN_NONE, 0, 12345, VU(bswv_frq)},
        {2, CFG_WAVE_SINE, RUN_NONE, 0, 2e-4, VU(bswv_prd)},
        {3, CFG_WAVE_SINE, RUN_NONE, 0, 1.25, VU(bswv_amp)},
        {4, CFG_WAVE_SINE, RUN_NONE, 0, 0.5, VU(bswv_amp_by_vrms)},
        {5, CFG_WAVE_SINE, RUN_NONE, 0, 3, VU(bswv_amp_by_dbm)},
        {6, CFG_WAVE_SINE, RUN_NONE, 0, 1.5, VU(bswv_hlevel)},
        {7, CFG_WAVE_SINE, RUN_NONE, 0, 0.25, VU(bswv_offset)},
        {8, CFG_WAVE_SINE, RUN_NONE, 0, -1, VU(bswv_llevel)},
        {9, CFG_WAVE_SINE, RUN_NONE, 0, 45, VU(bswv_phase)},
        {10, CFG_WAVE_SQUARE, RUN_NONE, 0, 30, VU(bswv_square_duty)},
        {11, CFG_WAVE_RAMP, RUN_NONE, 0, 25, VU(bswv_sym)},
        {12, CFG_WAVE_PULSE, RUN_NONE, 0, 2e-4, VU(bswv_pulse_width)},
        {13, CFG_WAVE_PULSE, RUN_NONE, 0, 40, VU(bswv_pulse_duty)},
        {14, CFG_WAVE_PULSE, RUN_NONE, 0, 5e-8, VU(bswv_pulse_rise)},
        {15, CFG_WAVE_PULSE, RUN_NONE, 0, 6e-8, VU(bswv_pulse_fall)},
        {16, CFG_WAVE_PULSE, RUN_NONE, 0, 1e-4, VU(bswv_pulse_delay)},
        {17, CFG_WAVE_NOISE, RUN_NONE, 0, 0.1, VU(bswv_noise_stdev)},
        {18, CFG_WAVE_NOISE, RUN_NONE, 0, 0.05, VU(bswv_noise_mean)},
        {19, CFG_WAVE_NOISE, RUN_NONE, 0, 5e7, VU(bswv_noise_bandwidth)},
        {20, CFG_WAVE_DC, RUN_NONE, 0, 1.5, VU(bswv_offset)},
        {21, CFG_WAVE_ARB, RUN_NONE, 0, 1e6, VU(arb_sample_rate)},
        {23, CFG_WAVE_SINE, RUN_NONE, 0, 4, UV(harmonic_order)},
        {25, CFG_WAVE_SINE, RUN_NONE, 0, 0.5, VU(harmonic_amp)},
        {26, CFG_WAVE_SINE, RUN_NONE, 0, -10, VU(harmonic_dbc)},
        {27, CFG_WAVE_SINE, RUN_NONE, 0, 30, VU(harmonic_phase)},
        {28, CFG_WAVE_SINE, RUN_MOD, 1, 50, mod_deviation},
        {29, CFG_WAVE_SINE, RUN_MOD, 1, 200, VU(mod_frq)},
        {30, CFG_WAVE_SINE, RUN_MOD, 2, 500, mod_deviation},
        {31, CFG_WAVE_SINE, RUN_MOD, 2, 300, VU(mod_frq)},
        {32, CFG_WAVE_SINE, RUN_MOD, 3, 90, mod_deviation},
        {33, CFG_WAVE_SINE, RUN_MOD, 3, 400, VU(mod_frq)},
        {34, CFG_WAVE_SINE, RUN_MOD, 5, 2000, VU(mod_fsk_jump_frq)},
        {35, CFG_WAVE_SINE, RUN_MOD, 5, 150, VU(mod_fsk_key_frq)},
        {36, CFG_WAVE_SINE, RUN_MOD, 4, 250, VU(mod_ask_key_frq)},
        {37, CFG_WAVE_SINE, RUN_MOD, 6, 350,
         [](int ch) { unit_value_t v{}; cfg_if_get_mod_psk_key_frq(ch, &v); return base_value(v); }},
        {38, CFG_WAVE_SINE, RUN_MOD, 6, 120,
         [](int ch) { unit_value_t v{}; cfg_if_get_mod_psk_phase(ch, &v); return base_value(v); }},
        {40, CFG_WAVE_SINE, RUN_MOD, 7, 450, VU(mod_frq)},
        {41, CFG_WAVE_PULSE, RUN_MOD, 8, 550, VU(pwm_frq)},
        {42, CFG_WAVE_PULSE, RUN_MOD, 8, 1e-4, VU(pwm_deviation_width)},
        {43, CFG_WAVE_PULSE, RUN_MOD, 8, 10,
         [](int ch) { double v = 0; cfg_if_get_pwm_deviation_duty(ch, &v); return v; }},
        {44, CFG_WAVE_SINE, RUN_SWEEP, 0, 2, UV(sweep_time)},
        {45, CFG_WAVE_SINE, RUN_SWEEP, 0, 5000, UV(sweep_center_frq)},
        {46, CFG_WAVE_SINE, RUN_SWEEP, 0, 2000, UV(sweep_span_frq)},
        {47, CFG_WAVE_SINE, RUN_SWEEP, 0, 8000, UV(sweep_stop_frq)},
        {48, CFG_WAVE_SINE, RUN_SWEEP, 0, 3000, UV(sweep_start_frq)},
        {49, CFG_WAVE_SINE, RUN_BURST, 0, 60, UV(burst_start_phase)},
        {50, CFG_WAVE_SINE, RUN_BURST, 0, 0.02, UV(burst_period)},
        {51, CFG_WAVE_SINE, RUN_BURST, 0, 7, [](int ch) { return double(cfg_if_get_burst_cycles(ch)); }},
        {53, CFG_WAVE_SINE, RUN_BURST, 0, 1e-3, UV(burst_delay)},
        {59, CFG_WAVE_SINE, RUN_NONE, 0, 5000, [](int) { return base_value(cfg_if_get_frq_counter_refe_frq()); }},
        {60, CFG_WAVE_SINE, RUN_NONE, 0, 0.5, [](int) { return base_value(cfg_if_get_frq_counter_trig_lev()); }},
        {99, CFG_WAVE_SINE, RUN_NONE, 0, 2, [](int) { return cfg_if_get_coupling_ratio(0); }},
        {100, CFG_WAVE_SINE, RUN_NONE, 0, 0.5, [](int) { return cfg_if_get_coupling_ratio(1); }},
        {101, CFG_WAVE_SINE, RUN_NONE, 0, 1.5, [](int) { return cfg_if_get_coupling_ratio(2); }},
        {102, CFG_WAVE_SINE, RUN_NONE, 0, 100, [](int) { return base_value(cfg_if_get_coupling_dev(0)); }},
        {103, CFG_WAVE_SINE, RUN_NONE, 0, 0.5, [](int) { return base_value(cfg_if_get_coupling_dev(1)); }},
        {104, CFG_WAVE_SINE, RUN_NONE, 0, 30, [](int) { return base_value(cfg_if_get_coupling_dev(2)); }},
        {105, CFG_WAVE_SINE, RUN_NONE, 0, 75, [](int ch) { return double(cfg_if_get_input_load(ch)); }},
        {107, CFG_WAVE_SINE, RUN_NONE, 0, 20000, [](int) { return base_value(cfg_if_get_time_base_dac_code()); }},
    };
    return cases;
}

#undef VU
#undef UV

// The configuration adjusts these in the contexts above (the series' pulse
// edges and delay, the modulating frequencies and deviations against the
// carrier): the bridge must read back what it kept.
const std::set<int> kAdjusted = {14, 15, 16, 29, 30, 31, 33, 36, 37, 40, 41, 42, 43};
// The counter's, the coupling's and the reference DAC's settings have no
// channel.
const std::set<int> kDeviceWide = {59, 60, 99, 100, 101, 102, 103, 104, 107};

// Every settable id on the current channel: one request at least (a
// coupled change may bring more), the configuration holds the value, and
// the bridge reads it back in the base unit.
TEST_F(UiLibCfgBridge, EverySetterSendsItsValueAndTheGetterReadsItBack)
{
    for (uint16_t ch : {0, 1}) {
        make_current(ch);
        for (const set_case& c : set_cases()) {
            cfg_if_set_harmonic_switch(ch, 0);
            context(ch, c.wave, c.run, c.mod_type);
            cfg_if_set_harmonic_switch(ch, c.id >= 23 && c.id <= 27 ? 1 : 0);
            if (c.id == 19) {
                cfg_if_set_bswv_noise_bandwidth_switch(ch, 1);
            }
            // The device-wide settings hold channel 0's value already.
            const double value = kDeviceWide.count(c.id) != 0 && ch == 1 ? 1.5 * c.value : c.value;
            sim_fpga().clear_logs();
            EXPECT_EQ(bridge_set(c.id, value), 1) << c.id;
            EXPECT_GE(set_requests(), 1) << c.id;
            // Times are kept in whole clock ticks.
            const double kept = c.read(ch);
            if (kAdjusted.count(c.id) == 0) {
                EXPECT_NEAR(kept, value, std::fabs(value) * 1e-4) << "ch " << ch << " id " << c.id;
            }
            const read_t r = bridge_get(c.id);
            EXPECT_EQ(r.ok, 1) << c.id;
            EXPECT_EQ(r.value, kept) << "ch " << ch << " id " << c.id;
            EXPECT_EQ(r.unit, UNIT_CODE_BASE) << c.id;
            if (c.id == 19) {
                cfg_if_set_bswv_noise_bandwidth_switch(ch, 0);
            }
        }
        cfg_if_set_harmonic_switch(ch, 0);
        context(ch, CFG_WAVE_SINE, RUN_NONE, 0);
    }
}


// The reads that are not a setter's: ids without a read answer 0 and
// leave the outputs alone; the modulation's polarity answers 0.0; the
// cycle ids; the wave length.
TEST_F(UiLibCfgBridge, ReadsOfTheIdsWithoutASetter)
{
    for (uint16_t id : {0, 24, 54, 55, 56, 57, 58, 61, 62, 106, 109, 111, 112, 500}) {
        const read_t r = bridge_get(id);
        EXPECT_EQ(r.ok, 0) << id;
        EXPECT_EQ(r.value, -7.5) << id;
        EXPECT_EQ(r.unit, 99) << id;
    }
    const read_t polarity = bridge_get(39);
    EXPECT_EQ(polarity.ok, 1);
    EXPECT_EQ(polarity.value, 0.0);
    EXPECT_EQ(polarity.unit, UNIT_CODE_BASE);

    context(0, CFG_WAVE_SINE, RUN_BURST, 0);
    ASSERT_EQ(cfg_if_set_burst_cycles(0, 12), RESULT_OK);
    for (int mode : {0, 1}) {
        cfg_if_set_burst_cycles_mode(0, mode);
        const read_t infinite = bridge_get(52);
        EXPECT_EQ(infinite.ok, 1) << mode;
        EXPECT_EQ(infinite.value, 0.0) << "whatever the cycle mode: " << mode;
        const read_t cycles = bridge_get(51);
        EXPECT_EQ(cycles.value, 12) << mode;
        EXPECT_EQ(cycles.unit, UNIT_CODE_BASE) << mode;
    }
    context(0, CFG_WAVE_ARB, RUN_NONE, 0);
    const read_t length = bridge_get(22);
    EXPECT_EQ(length.ok, 1);
    EXPECT_EQ(length.value, cfg_if_get_arb_current_wave_points(0));
    EXPECT_GT(length.value, 0);
    EXPECT_EQ(bridge_set(22, 100), 0) << "the length has no setter";
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// The counter's six groups: the reading, then mean, minimum, maximum,
// standard deviation and the sample count.
TEST_F(UiLibCfgBridge, CounterReadingsAndTheirStatisticsInOrder)
{
    cfg_if_set_frq_counter_refe_frq(unit_value_t{1000, UNIT_CODE_BASE});
    cfg_if_set_frq_counter_switch(0);
    cfg_if_clear_frq_counter_statistics();
    sim_counter_set_input(1000, 25);
    cfg_if_set_frq_counter_switch(1);
    for (double hz : {1000.0, 2000.0}) {
        sim_counter_set_input(hz, hz == 1000 ? 25 : 50);
        cfg_if_poll_frq_counter();
        cfg_if_poll_frq_counter();
        cfg_if_get_frq_counter_switch();
    }
    measure_stats_result_t stats{};
    ASSERT_EQ(cfg_if_get_frq_counter_statistics_frq(&stats), RESULT_OK);
    ASSERT_EQ(stats.count, 2);
    struct counter_case {
        uint16_t id;
        double value;
    };
    const counter_case cases[] = {
        {63, 2000}, {64, 1500}, {65, 1000}, {66, 2000}, {67, 500}, {68, 2},  // frequency
        {69, 0.5e-3}, {74, 2},                                             // period
        {75, 0.25e-3},                                                     // positive width
        {87, 50}, {88, 37.5},                                              // duty
        {108, 2000},                                                       // the counter display
    };
    for (const counter_case& c : cases) {
        const read_t r = bridge_get(c.id);
        EXPECT_EQ(r.ok, 1) << c.id;
        unit_value_t base{};
        unit_value_to_base(base, unit_value_t{r.value, r.unit});
        EXPECT_NEAR(base.value, c.value, std::fabs(c.value) * 1e-6) << c.id;
    }
    EXPECT_EQ(bridge_get(68).unit, UNIT_CODE_BASE) << "a count, not a frequency";
    EXPECT_EQ(bridge_set(108, 5), 0) << "the counter display has no setter";
    cfg_if_set_frq_counter_switch(0);
}

// Sets through the knob's entry reach the FPGA on the current channel only.
TEST_F(UiLibCfgBridge, SetsReachTheFpgaOfTheCurrentChannel)
{
    for (uint16_t ch : {0, 1}) {
        context(ch, CFG_WAVE_SINE, RUN_NONE, 0);
        cfg_if_set_ch_switch(ch, 1);  // an output that is off sends nothing to the board
    }
    for (uint16_t ch : {0, 1}) {
        const uint16_t other = 1 - ch;
        const sim_channel_state_t before = sim_fpga().channel_state(other);
        make_current(ch);
        const double frq = 2000 + 1000 * ch;
        EXPECT_EQ(bridge_set(1, frq), 1);
        EXPECT_NEAR(sim_fpga().channel_state(ch).frequency, frq, frq * 1e-4) << ch;
        EXPECT_EQ(bridge_set(2, 1.0 / (4 * frq)), 1);  // the period
        const sim_channel_state_t now = sim_fpga().channel_state(ch);
        EXPECT_NEAR(now.frequency, 4 * frq, frq * 4e-4) << ch;
        EXPECT_EQ(now.wave_type, "sine") << ch;
        EXPECT_TRUE(now.output_on) << ch;
        const sim_channel_state_t other_now = sim_fpga().channel_state(other);
        EXPECT_EQ(other_now.frequency, before.frequency) << ch;

        // Counted cycles switch the burst to N-cycle first; infinite cycles
        // only switch the mode.
        context(ch, CFG_WAVE_SINE, RUN_BURST, 0);
        cfg_if_set_burst_cycles_mode(ch, 1);
        EXPECT_EQ(bridge_set(51, 5 + ch + 0.75), 1);
        sim_burst_state_t burst = sim_fpga().burst_state(ch);
        EXPECT_EQ(burst.run_mode, 1) << ch;
        EXPECT_EQ(burst.cycles, 5u + ch) << "whole cycles: " << ch;
        EXPECT_EQ(bridge_set(52, 99), 1);
        burst = sim_fpga().burst_state(ch);
        EXPECT_EQ(burst.run_mode, 3) << ch;
        EXPECT_EQ(cfg_if_get_burst_cycles(ch), 5 + ch) << ch;

        context(ch, CFG_WAVE_SINE, RUN_SWEEP, 0);
        EXPECT_EQ(bridge_set(44, 0.5 + ch), 1);  // the sweep time
        EXPECT_TRUE(sim_fpga().sweep_state(ch).on) << ch;
        EXPECT_NEAR(sim_fpga().sweep_state(ch).rate, 1 / (0.5 + ch), 1e-3) << ch;
        context(ch, CFG_WAVE_SINE, RUN_NONE, 0);
    }
}

// A clamp: one request and the beep of the group's message, its lines with
// the value, and the panel text of what the configuration kept; the same value again sends nothing
// and shows nothing.
struct clamp_case {
    uint16_t id;
    int wave;
    int run;
    double value;
    std::string line1;  // line 1 of the group's message, before the value
};

TEST_F(UiLibCfgBridge, ClampedValuesShowTheirGroupsMessageAndTheKeptValue)
{
    const clamp_case cases[] = {
        {1, CFG_WAVE_SINE, RUN_NONE, 1e12, "Frequency max: "},
        {1, CFG_WAVE_SINE, RUN_NONE, 1e-9, "Frequency min: "},
        {3, CFG_WAVE_SINE, RUN_NONE, 1000, "Amplitude max: "},
        {7, CFG_WAVE_SINE, RUN_NONE, -1000, "Offset min: "},
        {20, CFG_WAVE_DC, RUN_NONE, 1000, "DC offset max: "},
        {10, CFG_WAVE_SQUARE, RUN_NONE, 100, "Duty max: "},
        {44, CFG_WAVE_SINE, RUN_SWEEP, 1e6, "Sweep time max: "},
        {48, CFG_WAVE_SINE, RUN_SWEEP, 1e12, "Start freq max: "},
        {50, CFG_WAVE_SINE, RUN_BURST, 1e-12, "Burst period min: "},
        {60, CFG_WAVE_SINE, RUN_NONE, 10, "Trig level max: "},
        {60, CFG_WAVE_SINE, RUN_NONE, -10, "Trig level min: "},
    };
    for (const clamp_case& c : cases) {
        context(0, c.wave, c.run, 0);
        sim_fpga().clear_logs();
        EXPECT_EQ(bridge_set(c.id, c.value), 1) << c.line1;
        EXPECT_EQ(set_requests(), 2) << "the value and the dialog's beep: " << c.line1;
        const std::vector<std::string> shown = take_dialog();
        const read_t kept = bridge_get(c.id);
        ASSERT_EQ(kept.ok, 1);
        EXPECT_NE(kept.value, c.value) << c.line1;
        const std::string text = panel_text(c.id);
        EXPECT_EQ(text, text_of(c.id, kept.value)) << c.line1;
        EXPECT_NE(text, text_of(c.id, c.value)) << c.line1;
        // The group's empty entry below: the value goes to line 1 only.
        EXPECT_EQ(shown, (std::vector<std::string>{c.line1 + text, ""}));

        // The value just shown, entered again.
        sim_fpga().clear_logs();
        EXPECT_EQ(bridge_set(c.id, kept.value), 1) << c.line1;
        EXPECT_EQ(set_requests(), 0) << c.line1;
        EXPECT_TRUE(take_dialog().empty()) << c.line1;
    }
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// The coupling setters answer 0 for a clamp; the deviations pass that on.
TEST_F(UiLibCfgBridge, CouplingClampsAnswerZeroForTheDeviations)
{
    struct coupling_case {
        uint16_t id;
        double value;
        int answer;
        const char* line1;
    };
    const coupling_case cases[] = {
        {99, 1e9, 1, "Freq ratio max: "},
        {102, 1e12, 0, "Freq dev max: "},
        {104, 1e6, 0, "Phase dev max: "},
    };
    for (const coupling_case& c : cases) {
        int answer = -1;
        in_ui([&] { answer = ui_lib_set_para_value_to_cfg(0, c.id, c.value, UI_UNIT_BASE); });
        EXPECT_EQ(answer, c.answer) << c.id;
        EXPECT_EQ(take_dialog(), (std::vector<std::string>{c.line1 + panel_text(c.id), ""}));
        const read_t kept = bridge_get(c.id);
        sim_fpga().clear_logs();
        in_ui([&] { answer = ui_lib_set_para_value_to_cfg(0, c.id, kept.value, UI_UNIT_BASE); });
        EXPECT_EQ(answer, 1) << c.id;
        EXPECT_EQ(set_requests(), 0) << "equal: " << c.id;
    }
}

// The PSK key frequency is always sent, also unchanged; its clamp shows
// texts 24 or 25 with 26.
TEST_F(UiLibCfgBridge, PskKeyFrequencyIsAlwaysSent)
{
    context(0, CFG_WAVE_SINE, RUN_MOD, 6);
    const read_t now = bridge_get(37);
    ASSERT_EQ(now.ok, 1);
    sim_fpga().clear_logs();
    EXPECT_EQ(bridge_set(37, now.value), 1);
    EXPECT_EQ(set_requests(), 1);
    for (const auto& c : {std::make_pair(1e12, "PSK key freq max: "), std::make_pair(1e-12, "PSK key freq min: ")}) {
        EXPECT_EQ(bridge_set(37, c.first), 1);
        EXPECT_EQ(take_dialog(), (std::vector<std::string>{c.second + panel_text(37), ""}));
    }
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// The offset's and the pulse delay's limit flags follow the last set sent.
TEST_F(UiLibCfgBridge, LimitFlagsFollowTheLastSetSent)
{
    struct flag_case {
        uint16_t id;
        int wave;
        double clamp;
        double accepted;
        int (*flag)();
    };
    const flag_case cases[] = {
        {7, CFG_WAVE_SINE, 1000, 0.1, ui_lib_get_offset_limit_flag},
        {16, CFG_WAVE_PULSE, 10, 0, ui_lib_get_delay_limit_flag},
    };
    for (const flag_case& c : cases) {
        context(0, c.wave, RUN_NONE, 0);
        auto flag = [&] {
            int f = -1;
            in_ui([&] { f = c.flag(); });
            return f;
        };
        bridge_set(c.id, c.clamp);
        EXPECT_EQ(flag(), 1) << c.id;
        const double kept = bridge_get(c.id).value;
        bridge_set(c.id, kept);
        EXPECT_EQ(flag(), 1) << "nothing sent, flag kept: " << c.id;
        bridge_set(c.id, c.accepted);
        EXPECT_EQ(flag(), 0) << c.id;
        bridge_set(c.id, -c.clamp);
        EXPECT_EQ(flag(), 1) << c.id;
        bridge_set(c.id, c.accepted);
        EXPECT_EQ(flag(), 0) << c.id;
    }
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// The load's answers: high impedance above 1 MOhm with the utility message,
// the clamps to 100 kOhm and 50 ohm, a plain value; then the UI's load type
// read back, and dBm given up in the amplitude row at high impedance.
TEST_F(UiLibCfgBridge, LoadAnswersAndTheAmplitudeRowAtHighImpedance)
{
    struct load_case {
        double ohms;
        int kept;
        std::string line1;  // empty: no message
        bool value;         // the value follows line 1
        int type;
    };
    const load_case cases[] = {
        {2000000, 1000000, "Load above 1M\xA6\xB8: set to HighZ", false, 1},
        {5e9, 1000000, "Load above 1M\xA6\xB8: set to HighZ", false, 1},  // beyond int: still too large
        {200000, 100000, "Load max 100k\xA6\xB8, set: ", true, 2},
        {10, 50, "Load min 50\xA6\xB8, set: ", true, 0},
        {75, 75, "", false, 2},
    };
    for (const load_case& c : cases) {
        EXPECT_EQ(bridge_set(105, c.ohms), 1) << c.ohms;
        EXPECT_EQ(cfg_if_get_input_load(0), c.kept) << c.ohms;
        const std::vector<std::string> shown = take_dialog();
        if (c.line1.empty()) {
            EXPECT_TRUE(shown.empty()) << c.ohms;
        } else {
            EXPECT_EQ(shown, (std::vector<std::string>{c.line1 + (c.value ? panel_text(105) : ""), ""})) << c.ohms;
        }
        uint16_t type = 9;
        in_ui([&] {
            EXPECT_EQ(ui_lib_update_ch_load_from_cfg(0), 1);
            ui_lib_if_get_curr_ch_load(&type);
        });
        EXPECT_EQ(type, c.type) << c.ohms;
    }
    in_ui([] { EXPECT_STREQ(ui_lib_if_get_ch_load_str(0), "75\xA6\xB8"); });

    for (int row_para : {5, 3}) {
        for (int ohms : {1000000, 50}) {
            cfg_if_set_input_load(0, ohms);
            notes_since notes;
            in_ui([&] {
                ui_lib_if_set_show_para(1, row_para);
                double v = 0;
                uint8_t u = 0;
                EXPECT_EQ(ui_lib_get_para_value_from_cfg(105, &v, &u), 1);
            });
            const bool asked = row_para == 5 && ohms == 1000000;
            EXPECT_EQ(notes.get("bswv_ui_show_amp_para").size(), asked ? 1u : 0u) << row_para << " " << ohms;
        }
    }
    in_ui([] { ui_lib_if_set_show_para(1, 3); });
}

// A read that fails leaves the record's value and texts as they were; the
// next read that works shows the configuration again.
TEST_F(UiLibCfgBridge, FailedReadKeepsTheShownText)
{
    context(0, CFG_WAVE_SINE, RUN_SWEEP, 0);
    cfg_if_set_input_load(0, 50);
    for (uint16_t id : {1, 44, 105}) {
        const std::string before = panel_text(id);
        ASSERT_NE(before, "(null)");
        double value = 0;
        in_ui([&] {
            const ui_lib_para_data_t* record = ui_lib_data_instance()->para.instance(id);
            value = record->value;
            gos_msgsnd_fail_next(1);
            EXPECT_EQ(ui_lib_if_update_para_from_cfg(id), 0) << id;
            gos_msgsnd_fail_next(0);
            EXPECT_EQ(record->value, value) << id;
            EXPECT_EQ(std::string(record->show_str), before) << id;
        });
        EXPECT_EQ(panel_text(id), before) << id;
    }
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// Units outside 5 to 16 send nothing; the others scale the value.
TEST_F(UiLibCfgBridge, RefusedUnitSendsNothing)
{
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
    ASSERT_EQ(bridge_set(1, 1000), 1);
    for (uint8_t unit : {0, 4, 17, 18, 200}) {
        sim_fpga().clear_logs();
        notes_since notes;
        EXPECT_EQ(bridge_set(1, 5, unit), 0) << int(unit);
        EXPECT_EQ(set_requests(), 0) << int(unit);
        EXPECT_TRUE(notes.get().empty()) << int(unit);
    }
    EXPECT_EQ(value_unit(cfg_if_get_bswv_frq, 0), 1000);
    struct unit_case {
        uint8_t unit;
        double value;
        double hz;
    };
    for (const unit_case& c : {unit_case{UI_UNIT_KILO, 2, 2000}, unit_case{UI_UNIT_MILLI, 500000, 500},
                               unit_case{UI_UNIT_NANO, 3e12, 3000}, unit_case{16, 4000, 4000}}) {
        EXPECT_EQ(bridge_set(1, c.value, c.unit), 1) << int(c.unit);
        EXPECT_NEAR(value_unit(cfg_if_get_bswv_frq, 0), c.hz, 1e-6) << int(c.unit);
    }
    // A value in another unit equal in number to the one in force is a
    // change: 2 Hz, then 2 kHz.
    ASSERT_EQ(bridge_set(1, 2), 1);
    EXPECT_EQ(bridge_set(1, 2, UI_UNIT_KILO), 1);
    EXPECT_NEAR(value_unit(cfg_if_get_bswv_frq, 0), 2000, 1e-6);
}

// Which sets redraw the previews, and the ids that send nothing.
TEST_F(UiLibCfgBridge, PreviewRedrawAndTheIdsThatSendNothing)
{
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
    struct preview_case {
        uint16_t id;
        uint16_t mode;
        double value;
        int answer;
        bool redraw;
        bool sends;
    };
    const preview_case cases[] = {
        {1, 0, 1500, 1, true, true},    {9, 0, 10, 1, true, true},      {20, 0, 0.5, 1, true, true},
        {30, 0, 700, 1, false, true},   {30, 1, 800, 1, true, true},    {44, 1, 3, 1, false, true},
        {55, 0, 1, 1, false, false},    {39, 1, 1, 1, true, false},    {22, 0, 5, 0, false, false},
        {108, 0, 5, 0, false, false},   {106, 0, 1, 0, false, false},   {0, 0, 1, 1, false, false},
        {112, 0, 1, 1, false, false},   {200, 1, 1, 1, false, false},
    };
    for (const preview_case& c : cases) {
        in_ui([&] { ui_lib_if_set_ch_mode(0, c.mode); });
        sim_fpga().clear_logs();
        const int redraws = ui_lib_redraw_wave_windows_runs();
        EXPECT_EQ(bridge_set(c.id, c.value), c.answer) << c.id;
        EXPECT_EQ(ui_lib_redraw_wave_windows_runs() - redraws, c.redraw ? 1 : 0) << c.id << " mode " << c.mode;
        if (c.sends) {
            EXPECT_GE(set_requests(), 1) << c.id;
        } else {
            EXPECT_EQ(set_requests(), 0) << c.id;
        }
    }
    in_ui([] { ui_lib_if_set_ch_mode(0, 0); });
}

// The per-channel state copied between the UI data and the configuration.
TEST_F(UiLibCfgBridge, PerChannelStateBothWays)
{
    // Current channel.
    ASSERT_EQ(cfg_if_set_current_ch(1), RESULT_OK);
    in_ui([] {
        EXPECT_EQ(ui_lib_update_curr_ch_from_cfg(), 1);
        uint16_t ch = 9;
        ui_lib_if_get_curr_ch(&ch);
        EXPECT_EQ(ch, 1);
        ui_lib_if_set_curr_ch(0);
        ui_lib_update_curr_ch_to_cfg();
    });
    EXPECT_EQ(cfg_if_get_current_ch(), 0);

    // Waves.
    cfg_if_set_current_bswv(0, CFG_WAVE_RAMP);
    cfg_if_set_current_bswv(1, CFG_WAVE_NOISE);
    in_ui([] {
        EXPECT_EQ(ui_lib_update_chs_wave_from_cfg(), 1);
        uint16_t w0 = 9, w1 = 9;
        ui_lib_if_get_ch_wave(0, &w0);
        ui_lib_if_get_ch_wave(1, &w1);
        EXPECT_EQ(w0, 2);
        EXPECT_EQ(w1, 4);
        ui_lib_if_set_ch_wave(1, 3);
        ui_lib_update_ch_wave_to_cfg(1);
    });
    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_PULSE);
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    cfg_if_set_current_bswv(1, CFG_WAVE_SINE);

    // Run modes through the map: UI 2 burst, 3 sweep; configuration 2, 1.
    struct mode_case {
        uint16_t ui;
        int cfg;
    };
    for (const mode_case& c : {mode_case{2, RUN_BURST}, mode_case{3, RUN_SWEEP}, mode_case{1, RUN_MOD},
                               mode_case{0, RUN_NONE}}) {
        in_ui([&] {
            ui_lib_if_set_ch_mode(1, c.ui);
            EXPECT_EQ(ui_lib_update_ch_function_mode_to_cfg(1), 1) << c.ui;
        });
        EXPECT_EQ(cfg_if_get_wave_switch(1), c.cfg) << c.ui;
        in_ui([&] {
            ui_lib_if_set_ch_mode(1, 0);
            EXPECT_EQ(ui_lib_update_chs_function_mode_from_cfg(), 1);
            uint16_t mode = 9;
            ui_lib_if_get_ch_mode(1, &mode);
            EXPECT_EQ(mode, c.ui);
        });
    }
    in_ui([] {
        uint16_t mode = 9;
        EXPECT_EQ(ui_lib_get_ch_function_mode_from_cfg(2, &mode), 0);
        EXPECT_EQ(ui_lib_set_ch_function_mode_to_cfg(2, 1), 0);
        EXPECT_EQ(mode, 9);
    });

    // Outputs: the UI state is the inverse of the configuration's switch.
    for (int on : {1, 0}) {
        cfg_if_set_ch_switch(1, on);
        in_ui([&] {
            EXPECT_EQ(ui_lib_update_chs_output_from_cfg(), 1);
            uint16_t state = 9;
            ui_lib_if_get_ch_output(1, &state);
            EXPECT_EQ(state, on == 1 ? 0 : 1);
            ui_lib_if_set_ch_output(1, on == 1 ? 1 : 0);
            ui_lib_update_ch_output_to_cfg(1);
        });
        EXPECT_EQ(cfg_if_get_ch_switch(1), on == 1 ? 0 : 1);
        EXPECT_EQ(sim_fpga().decode_channel(1).output_on, on == 0);
    }
    cfg_if_set_ch_switch(1, 1);

    // Polarity in the configuration's codes, on the current channel.
    make_current(1);
    for (int code : {0, 1}) {
        in_ui([&] { EXPECT_EQ(ui_lib_set_polarity_to_cfg(&code), 1); });
        EXPECT_EQ(cfg_if_get_polarity(1), code);
        EXPECT_EQ(sim_fpga().decode_channel(1).inverted, code == 0);
        int state = 9;
        in_ui([&] { ui_lib_get_polarity_from_cfg(&state); });
        EXPECT_EQ(state, code);
    }
    make_current(0);

    // Arbitrary-wave selection and the Sampex mode's state and load check.
    cfg_if_set_current_bswv(0, CFG_WAVE_ARB);
    in_ui([] { EXPECT_EQ(ui_lib_set_arb_current_wave_to_cfg(3), 1); });
    EXPECT_EQ(cfg_if_get_arb_current_wave(0), 3);
    int index = -1;
    in_ui([&] { EXPECT_EQ(ui_lib_get_arb_current_wave_from_cfg(&index), 1); });
    EXPECT_EQ(index, 3);
    notes_since notes;
    in_ui([] {
        EXPECT_EQ(ui_lib_set_arb_mode_to_cfg(0), 1);
        EXPECT_EQ(ui_lib_update_chs_arb_mode_from_cfg(), 1);
    });
    EXPECT_EQ(notes.get(), (std::vector<std::string>{"store_recall_set_progress_load 0",
                                                     "bswv_ui_set_ch_srate_state 0 0",
                                                     "bswv_ui_set_ch_srate_state 1 0"}));
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
}

// Refused (-12) and invalid (-13) answers show nothing; the configuration
// keeps its value and the panel shows it.
TEST_F(UiLibCfgBridge, RefusedSetsShowNothing)
{
    struct refused_case {
        uint16_t id;
        int run;
        double value;
    };
    const refused_case cases[] = {
        {49, RUN_NONE, 90},         // the burst's start phase while burst is off
        {1, RUN_NONE, std::nan("")},  // not a number
    };
    for (const refused_case& c : cases) {
        context(0, CFG_WAVE_SINE, c.run, 0);
        const std::string before = panel_text(c.id);
        sim_fpga().clear_logs();
        EXPECT_EQ(bridge_set(c.id, c.value), 1) << c.id;
        EXPECT_EQ(set_requests(), 1) << c.id;
        EXPECT_TRUE(take_dialog().empty()) << c.id;
        EXPECT_EQ(panel_text(c.id), before) << c.id;
    }
}

// The re-reads of the focused parameter and of a panel row.
TEST_F(UiLibCfgBridge, ReReadsOfTheFocusAndOfARow)
{
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
    // Frequency and amplitude sets answer 0 when nothing was clamped.
    ASSERT_GE(cfg_if_set_bswv_frq(0, 2500, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(0, 2, UNIT_CODE_BASE), 0);
    in_ui([] {
        ui_lib_para_t& para = ui_lib_data_instance()->para;
        para.focus_id = PARA_NOTHING;
        EXPECT_EQ(ui_lib_if_update_focus_para_from_cfg(), 0);
        EXPECT_EQ(ui_lib_if_set_focus_para_value(5), 0);
        para.focus_id = 1;
        EXPECT_EQ(ui_lib_if_update_focus_para_from_cfg(), 1);
        EXPECT_STREQ(para.instance(1)->show_str, "2.500 000kHz");
        EXPECT_EQ(ui_lib_if_set_focus_para_value(3e6), 1);
        EXPECT_STREQ(para.instance(1)->show_str, "3.000 000MHz");
        para.focus_id = PARA_NOTHING;

        ui_lib_if_set_show_para(1, 3);
        EXPECT_EQ(ui_lib_if_update_show_para_from_cfg(1), 1);
        EXPECT_EQ(para.instance(3)->value, 2.0);
        EXPECT_EQ(ui_lib_if_update_show_para_from_cfg(47), 0);
        EXPECT_EQ(ui_lib_if_update_para_from_cfg(PARA_NOTHING), 0);
        EXPECT_EQ(ui_lib_if_get_para_show_str(110), nullptr);
    });
    EXPECT_EQ(panel_text(1), "2.500 000kHz");
}

// A typed count beyond int is too large, not negative: the count is held at
// its largest with the too-large text.
TEST_F(UiLibCfgBridge, ACycleCountBeyondIntIsClampedAtItsLargest)
{
    context(0, CFG_WAVE_SINE, RUN_BURST, 0);
    ASSERT_EQ(bridge_set(51, 1e8), 1);
    take_dialog();
    const int largest = cfg_if_get_burst_cycles(0);
    ASSERT_GT(largest, 1);
    ASSERT_EQ(bridge_set(51, 2), 1);
    EXPECT_EQ(bridge_set(51, 1e12), 1);
    EXPECT_EQ(cfg_if_get_burst_cycles(0), largest);
    EXPECT_EQ(take_dialog(), (std::vector<std::string>{"Cycles max: " + panel_text(51), ""}));
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
}

// A row whose parameter has no read of its own (the output) shows its
// replacement text as the UI's state is at each re-read, not as it was at
// the one before.
TEST_F(UiLibCfgBridge, ARowWithoutAReadShowsTheStateOfEachReRead)
{
    context(0, CFG_WAVE_SINE, RUN_NONE, 0);
    in_ui([] {
        ASSERT_EQ(ui_lib_if_set_show_para(7, 106), 1);
        uint16_t ch = 0;
        ASSERT_EQ(ui_lib_if_get_curr_ch(&ch), 1);
        std::string shown[2];
        for (uint16_t state : {0, 1, 0, 1}) {
            ASSERT_EQ(ui_lib_if_set_curr_ch_output(state), 1);
            const char* text = ui_lib_if_get_show_value_str(7);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, ui_lib_if_get_ch_output_str(ch)) << state;
            shown[state] = text;
        }
        EXPECT_NE(shown[0], shown[1]);
    });
}

}  // namespace

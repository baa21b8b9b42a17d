// A channel's modulation through the running Config task on the simulated
// FPGA: every type's defaults, the clamps against carrier and limit file,
// the driver calls of each type's output and update, pulse and noise
// carriers, refusals while modulation is off, the modulating memory, and
// the "mdwv" settings keys.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_job.h"
#include "tests/support/cfg_task_env.h"

namespace {

using vek_test::in_config;

// The tests work on the modulation objects themselves, so this registrar adds the job message that
// lets in_config run a lambda inside the Config task, where those objects are used. Results leave
// a job through captured references or through expectations made inside it, while messages sent
// with cfg_if_ calls set up carrier, output and run mode from outside. What reached the hardware
// is read from the simulated FPGA, either as journalled calls or as decoded state. SetUp resets
// both modulation objects to their defaults before each test, so the expected numbers start from
// there.
void register_test_messages(message_receive_t& receiver)
{
    vek_test::register_cfg_job(receiver);
}

// The object holds one instance per modulation type; calls such as set_source act on the type that
// is current, while get_type_instance reaches the others.
cfg_mod_main_t* mod0() { return cfg_main_get_mod(0); }
unit_value_t base(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

// Root of the test's application folder. It ends in a slash, as file names are appended to it
// directly, and relative paths given to save_all and load resolve below it.
std::string g_app;

// The modulation driver calls since the logs were cleared, "name args".
std::vector<std::string> mod_calls()
{
    std::vector<std::string> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // The output_ prefix is included so that the carrier's output call shows up in its place
        // after the modulation calls.
        if (op.name.find("mod") != std::string::npos || op.name.find("psk") != std::string::npos ||
            op.name.find("fsk") != std::string::npos || op.name.compare(0, 7, "output_") == 0) {
            out.push_back(op.name + " " + op.args);
        }
    }
    return out;
}

std::vector<std::string> names(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        // Cuts at the first space, the one mod_calls puts between name and arguments.
        out.push_back(c.substr(0, c.find(' ')));
    }
    return out;
}

class Modulation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        g_app = vek_test::start_config_task(options);
    }

    // Channel 1: a 1 kHz sine with its output on, modulation on at its
    // defaults (AM current); channel 2 without modulation.
    void SetUp() override
    {
        for (int ch = 0; ch < 2; ++ch) {
            // The carriers return to a sine with the run mode off before init, since a pulse or
            // noise carrier would change the modulation type or end it.
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
        }
        in_config([] {
            // init restores the defaults of every type and leaves the state at 0, so the
            // modulation run mode has to be switched on after it; until then the guarded setters
            // refuse.
            mod0()->init(0);
            cfg_main_get_mod(1)->init(1);
        });
        // The output goes on before the mode, because with the output off the types send nothing
        // to the driver.
        ASSERT_EQ(cfg_if_set_ch_switch(0, 1), RESULT_OK);
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD), RESULT_OK);
        sim_fpga().clear_logs();
    }
    // Chooses channel 1's type and hands the result out of the job. It needs modulation to be on;
    // otherwise set_type refuses and the type stays.
    static int on(int type)
    {
        int rc = 0;
        in_config([&] { rc = mod0()->set_type(type); });
        return rc;
    }
};

TEST_F(Modulation, EveryTypeStartsAtItsDefaults)
{
    in_config([] {
        cfg_mod_main_t fresh;
        // A separate object, not the one channel 2 uses, so nothing set by messages can hide a
        // wrong default. init(1) gives it channel 2's index, which each type must report.
        fresh.init(1);
        EXPECT_EQ(fresh.get_state(), 0);
        EXPECT_EQ(fresh.get_type(), CFG_MOD_AM);
        EXPECT_EQ(fresh.get_remembered_type(), CFG_MOD_AM);
        for (int t = CFG_MOD_AM; t <= CFG_MOD_PWM; ++t) {
            SCOPED_TRACE(t);
            cfg_mod_t* m = fresh.get_type_instance(t);
            EXPECT_EQ(m->get_type(), t);
            EXPECT_EQ(m->get_channel(), 1);
            EXPECT_EQ(m->get_wave_id(), CFG_MOD_WAVE_SINE);
            EXPECT_EQ(m->get_mod_wave_file(), "0_sine_ram.bin");
            EXPECT_EQ(m->get_arb_wave_name(), "2_stairup_ram.bin");
            EXPECT_EQ(m->get_build_in_arb_wave(), 2);
            EXPECT_EQ(m->get_source(), 0);
            EXPECT_EQ(m->get_frq().value, 100);
            EXPECT_EQ(m->get_frq().unit, UNIT_CODE_BASE);
            // PWM's deviation is a pulse width in seconds, here 190 us; the other types start at
            // 100 in their own unit.
            EXPECT_DOUBLE_EQ(m->get_deviation().value, t == CFG_MOD_PWM ? 0.00019 : 100);
            // The limit file of the larger series: 2 mHz to 1 MHz.
            EXPECT_DOUBLE_EQ(m->get_min_mod_frq_limit(), 0.002);
            EXPECT_DOUBLE_EQ(m->get_max_mod_frq_limit(), 1e6);
        }
        EXPECT_EQ(fresh.get_ask_key_frq().value, 100);
        EXPECT_EQ(fresh.get_fsk_key_frq().value, 100);
        unit_value_t v{};
        fresh.get_fsk_jump_frq(&v);
        // The hop is bounded by the carrier's maximum when it is read, so the 1 MHz default comes
        // back whole only under a carrier that reaches it, here the sine from SetUp.
        EXPECT_EQ(v.value, 1e6);
        fresh.get_psk_key_frq(&v);
        EXPECT_EQ(v.value, 100);
        fresh.get_psk_phase(&v);
        EXPECT_EQ(v.value, 180);
        EXPECT_EQ(fresh.get_psk_polarity(), 1);
    });
}

TEST_F(Modulation, ValuesAreClampedAgainstCarrierAndLimitFile)
{
    // Each row sets the carrier, chooses the type, passes given through the setter, then expects
    // rc and reads stored back. A clamped value is kept at the bound and reported by its code, not
    // refused.
    struct clamp_case {
        const char* name;
        int type;
        double carrier;
        std::function<int(cfg_mod_main_t*, double)> set;
        std::function<double(cfg_mod_main_t*)> get;
        double given, stored;
        int rc;
    };
    // The setters differ in taking a value or a pointer; these adapters give them one signature
    // for the table.
    auto frq = [](cfg_mod_main_t* m, double v) { unit_value_t u = base(v); return m->set_frq(&u); };
    auto get_frq = [](cfg_mod_main_t* m) { return m->get_frq().value; };
    auto dev = [](cfg_mod_main_t* m, double v) { return m->set_deviation(base(v)); };
    auto get_dev = [](cfg_mod_main_t* m) { return m->get_deviation().value; };
    auto ask_key = [](cfg_mod_main_t* m, double v) { return m->set_ask_key_frq(base(v)); };
    auto get_ask_key = [](cfg_mod_main_t* m) { return m->get_ask_key_frq().value; };
    auto psk_key = [](cfg_mod_main_t* m, double v) { return m->set_psk_key_frq(base(v)); };
    auto get_psk_key = [](cfg_mod_main_t* m) { unit_value_t u{}; m->get_psk_key_frq(&u); return u.value; };
    auto fsk_key = [](cfg_mod_main_t* m, double v) { unit_value_t u = base(v); return m->set_fsk_key_frq(&u); };
    auto get_fsk_key = [](cfg_mod_main_t* m) { return m->get_fsk_key_frq().value; };
    auto hop = [](cfg_mod_main_t* m, double v) { unit_value_t u = base(v); return m->set_fsk_jump_frq(&u); };
    auto get_hop = [](cfg_mod_main_t* m) { unit_value_t u{}; m->get_fsk_jump_frq(&u); return u.value; };
    double top = 0;  // the sine's maximum frequency
    // Read while the carrier is still SetUp's sine, because the maximum depends on the carrier's
    // wave.
    in_config([&] { top = cfg_main_get_bswv(0)->get_max_frq(); });
    // The modulating frequency stops at the lower of carrier and file limit: 5000 at a 1000 Hz
    // carrier becomes 1000, and 2 MHz at 5 MHz becomes 1 MHz. FM deviation stops at the lower of
    // the carrier and the room left above it: 1000 at 1 kHz, but 5 % of top at a carrier of 95 %
    // of top. ASK and PSK keys stop at a third of the carrier, 300 / 3 = 100, while the FSK key
    // reaches 1 MHz even at a 1 kHz carrier.
    const clamp_case cases[] = {
        {"modulating frequency above the carrier", CFG_MOD_AM, 1000, frq, get_frq, 5000, 1000, RESULT_ABOVE_MAX},
        {"modulating frequency above the limit", CFG_MOD_FM, 5e6, frq, get_frq, 2e6, 1e6, RESULT_ABOVE_MAX},
        {"modulating frequency below the limit", CFG_MOD_PM, 1000, frq, get_frq, 0.001, 0.002, RESULT_BELOW_MIN},
        {"modulating frequency inside", CFG_MOD_DSB_AM, 1000, frq, get_frq, 250, 250, RESULT_OK},
        {"AM depth", CFG_MOD_AM, 1000, dev, get_dev, 130, 120, RESULT_ABOVE_MAX},
        {"AM depth below 0", CFG_MOD_AM, 1000, dev, get_dev, -1, 0, RESULT_BELOW_MIN},
        {"PM deviation", CFG_MOD_PM, 1000, dev, get_dev, 400, 360, RESULT_ABOVE_MAX},
        {"FM deviation at a low carrier", CFG_MOD_FM, 1000, dev, get_dev, 5000, 1000, RESULT_ABOVE_MAX},
        {"FM deviation near the top", CFG_MOD_FM, top * 0.95, dev, get_dev, top, top * 0.05, RESULT_ABOVE_MAX},
        {"ASK key at a third of the carrier", CFG_MOD_ASK, 300, ask_key, get_ask_key, 150, 100, RESULT_ABOVE_MAX},
        {"PSK key at a third of the carrier", CFG_MOD_PSK, 300, psk_key, get_psk_key, 150, 100, RESULT_ABOVE_MAX},
        {"PSK key below the limit", CFG_MOD_PSK, 3000, psk_key, get_psk_key, 0.0001, 0.002, RESULT_BELOW_MIN},
        {"FSK key up to the limit", CFG_MOD_FSK, 1000, fsk_key, get_fsk_key, 2e6, 1e6, RESULT_ABOVE_MAX},
        {"FSK hop up to the carrier's maximum", CFG_MOD_FSK, 1000, hop, get_hop, 1e12, top, RESULT_ABOVE_MAX},
    };
    for (const clamp_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The carrier is set first because the bounds are taken from it.
        cfg_if_set_bswv_frq(0, c.carrier, UNIT_CODE_BASE);
        ASSERT_EQ(on(c.type), RESULT_OK);
        in_config([&] {
            EXPECT_EQ(c.set(mod0(), c.given), c.rc);
            // The tolerance is relative, so for the row that stores 0 it is 0 and the match must
            // be exact.
            EXPECT_NEAR(c.get(mod0()), c.stored, c.stored * 1e-12);
        });
    }
    // The bound reaches the hardware: FM's deviation and frequency.
    cfg_if_set_bswv_frq(0, 1000, UNIT_CODE_BASE);
    ASSERT_EQ(on(CFG_MOD_FM), RESULT_OK);
    sim_fpga().clear_logs();
    // At a 1 kHz carrier the 100 kHz asked for is cut to 1000. This one set sends the frequency
    // and depth pair twice, which the expected list fixes.
    in_config([] { EXPECT_EQ(mod0()->set_deviation(base(1e5)), RESULT_ABOVE_MAX); });
    EXPECT_EQ(names(mod_calls()), (std::vector<std::string>{"set_mod_frequency", "set_mod_depth", "set_mod_frequency",
                                                            "set_mod_depth"}));
    // The depth is decoded from the registers, hence a looser tolerance than for the stored
    // values.
    EXPECT_NEAR(sim_fpga().mod_state(0).depth, 1000, 1e-3);
    // A hop frequency beyond a narrower carrier is clamped when read and sent.
    cfg_if_set_current_bswv(0, CFG_WAVE_RAMP);
    in_config([] {
        double ramp_top = cfg_main_get_bswv(0)->get_max_frq();
        unit_value_t u{};
        // The stored hop is still the sine's maximum left by the table's last row. It is read here
        // with FM current, so the getter does not depend on FSK being chosen.
        mod0()->get_fsk_jump_frq(&u);
        EXPECT_DOUBLE_EQ(u.value, ramp_top);
    });
    // Types without a deviation refuse one and keep what they hold.
    for (int t : {CFG_MOD_ASK, CFG_MOD_FSK, CFG_MOD_PSK, CFG_MOD_DSB_AM}) {
        ASSERT_EQ(on(t), RESULT_OK) << t;
        in_config([&] {
            // Modulation is on here, so the refusal comes from the type alone; 100 is the default
            // from init.
            EXPECT_EQ(mod0()->set_deviation(base(5)), RESULT_REFUSED) << t;
            EXPECT_EQ(mod0()->get_deviation().value, 100) << t;
        });
    }
}

TEST_F(Modulation, PwmWidthDeviationFollowsThePulse)
{
    // The pulse carrier selects PWM by itself, without a set_type.
    cfg_if_set_current_bswv(0, CFG_WAVE_PULSE);
    cfg_if_set_bswv_frq(0, 1e5, UNIT_CODE_BASE);  // period 10 us
    cfg_if_set_bswv_pulse_width(0, 1e-6, UNIT_CODE_BASE);
    in_config([] {
        EXPECT_EQ(mod0()->get_type(), CFG_MOD_PWM);
        EXPECT_EQ(mod0()->set_deviation(base(1e-5)), RESULT_ABOVE_MAX);
        // With a pulse 1 us wide the 10 us asked for is cut to 0.985 us, 0.015 us short of the
        // width itself.
        EXPECT_NEAR(mod0()->get_deviation().value, 0.985e-6, 1e-15);
        // The duty deviation is a share of the period: 5 % of 10 us is 0.5 us. It is stored as a
        // width, and the duty getter works back from it, 0.5 / 10 = 5 %.
        EXPECT_EQ(mod0()->set_pwm_deviation_duty(5), RESULT_OK);
        EXPECT_NEAR(mod0()->get_deviation().value, 0.5e-6, 1e-15);
        unit_value_t duty{};
        mod0()->get_pwm_deviation_duty(&duty);
        EXPECT_NEAR(duty.value, 5, 1e-9);
    });
    EXPECT_EQ(sim_fpga().mod_state(0).type, "PWM");
    EXPECT_NEAR(sim_fpga().mod_state(0).depth, 0.5e-6, 1e-11);
}

TEST_F(Modulation, EachTypeProgramsTheDriverInItsOrder)
{
    // Shared by FM, PM, DSB-AM and PWM, which send the source before the type. AM has its own row
    // because it sends the type first.
    const std::vector<std::string> base_output = {"set_mod_source", "set_mod_type", "set_mod_frequency",
                                                  "set_mod_depth", "load_mod_wave", "output_sine"};
    // The common start of ASK, FSK and PSK: the wave is loaded before the frequency, and each type
    // adds its own calls behind it.
    const std::vector<std::string> keyed = {"set_mod_type", "set_mod_source", "load_mod_wave", "set_mod_frequency"};
    // update is a short form of output: it repeats the values that may have moved, but not type,
    // source or wave. PSK's polarity is missing from its update too.
    const struct {
        int type;
        std::vector<std::string> output;
        std::vector<std::string> update;
    } cases[] = {
        {CFG_MOD_AM,
         {"set_mod_type", "set_mod_source", "set_mod_frequency", "set_mod_depth", "load_mod_wave", "output_sine"},
         {"set_mod_frequency", "set_mod_depth"}},
        {CFG_MOD_FM, base_output, {"set_mod_frequency", "set_mod_depth"}},
        {CFG_MOD_PM, base_output, {"set_mod_frequency", "set_mod_depth"}},
        {CFG_MOD_DSB_AM, base_output, {"set_mod_frequency", "set_mod_depth"}},
        {CFG_MOD_PWM, base_output, {"set_mod_frequency", "set_mod_depth"}},
        {CFG_MOD_ASK, {keyed[0], keyed[1], keyed[2], keyed[3], "output_sine"}, {"set_mod_frequency"}},
        {CFG_MOD_FSK,
         {keyed[0], keyed[1], keyed[2], keyed[3], "set_fsk_hop_frequency", "output_sine"},
         {"set_mod_frequency", "set_fsk_hop_frequency"}},
        {CFG_MOD_PSK,
         {keyed[0], keyed[1], keyed[2], keyed[3], "set_psk_phase", "set_psk_polarity", "output_sine"},
         {"set_mod_frequency", "set_psk_phase"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sim_fpga().clear_logs();
        in_config([&] {
            // The instance is called directly, without set_type, so each type's sequence is seen
            // free of the calls a type change would add.
            cfg_mod_t* m = mod0()->get_type_instance(c.type);
            m->output(c.type, true);
            // The journal is read and cleared inside the same job, so the calls of output and
            // update stay apart.
            EXPECT_EQ(names(mod_calls()), c.output);
            sim_fpga().clear_logs();
            m->update(c.type, false);
            EXPECT_EQ(names(mod_calls()), c.update);
        });
    }
    // Keyed types load the square whatever the wave flag says; the others
    // load their wave only when asked.
    sim_fpga().clear_logs();
    in_config([] {
        mod0()->get_type_instance(CFG_MOD_PSK)->output(CFG_MOD_PSK, false);
        mod0()->get_type_instance(CFG_MOD_FM)->output(CFG_MOD_FM, false);
    });
    std::vector<std::string> calls = mod_calls();
    // Index 2 is the load's place in the keyed order: type, source, load. PSK ran first, so its
    // calls open the list.
    EXPECT_EQ(calls[2], "load_mod_wave name=50_square_ram.bin");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "load_mod_wave name=50_square_ram.bin"), 1);
    // An external AM source sends full depth.
    ASSERT_EQ(on(CFG_MOD_AM), RESULT_OK);
    in_config([] { EXPECT_EQ(mod0()->set_source(1), RESULT_OK); });
    EXPECT_TRUE(sim_fpga().mod_state(0).external);
    EXPECT_NEAR(sim_fpga().mod_state(0).depth, 100, 0.01);
    in_config([] { mod0()->set_source(0); });

    // Output off: no call at all; output on in another run mode: modulation off.
    cfg_if_set_ch_switch(0, 0);
    sim_fpga().clear_logs();
    in_config([] {
        mod0()->get_type_instance(CFG_MOD_FM)->output(CFG_MOD_FM, true);
        mod0()->get_type_instance(CFG_MOD_PSK)->update(CFG_MOD_PSK, false);
    });
    EXPECT_TRUE(mod_calls().empty());
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP);
    sim_fpga().clear_logs();
    in_config([] { mod0()->get_type_instance(CFG_MOD_FM)->output(CFG_MOD_FM, true); });
    // Compared with its arguments, as the point is the type 0 that switches modulation off;
    // nothing else may follow it.
    EXPECT_EQ(mod_calls(), (std::vector<std::string>{"set_mod_type type=0"}));
    // The PSK polarity reaches the driver whatever the state.
    in_config([] { EXPECT_EQ(mod0()->set_psk_polarity(1), RESULT_OK); });
    EXPECT_EQ(mod_calls().back(), "set_psk_polarity polarity=1");
    EXPECT_EQ(sim_fpga().mod_state(0).psk_polarity, 1);
}

TEST_F(Modulation, AnExternalSourceTakesTheInputFromTheOtherChannel)
{
    // Channel 2 needs a sweep running on the external source, so that there is a user to take the
    // input from.
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
    in_config([] {
        cfg_main_get_sweep(1)->set_source(1);
        EXPECT_EQ(mod0()->set_source(1), RESULT_OK);
        EXPECT_EQ(mod0()->get_source(), 1);
        // The set on channel 1 has moved channel 2's sweep back to source 0: only one of them
        // keeps the external input.
        EXPECT_EQ(cfg_main_get_sweep(1)->get_source(), 0);
        // Each type keeps its own source.
        EXPECT_EQ(mod0()->set_type(CFG_MOD_FM), RESULT_OK);
        EXPECT_EQ(mod0()->get_source(), 0);
        EXPECT_EQ(mod0()->get_type_instance(CFG_MOD_AM)->get_source(), 1);
    });
    // AM is still stored as external, but FM is current and has its own internal source, so the
    // board must show internal.
    EXPECT_FALSE(sim_fpga().mod_state(0).external);
    cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_NONE);
}

TEST_F(Modulation, PulseForcesPwmAndNoiseEndsModulation)
{
    ASSERT_EQ(on(CFG_MOD_FM), RESULT_OK);
    EXPECT_EQ(sim_fpga().mod_state(0).type, "FM");
    cfg_if_set_current_bswv(0, CFG_WAVE_PULSE);
    in_config([] {
        // The pulse replaces FM with PWM but FM stays remembered, which is why the return to a
        // sine brings it back.
        EXPECT_EQ(mod0()->get_type(), CFG_MOD_PWM);
        EXPECT_EQ(mod0()->set_type(CFG_MOD_PM), RESULT_REFUSED);
    });
    EXPECT_EQ(sim_fpga().mod_state(0).type, "PWM");
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    in_config([] { EXPECT_EQ(mod0()->get_type(), CFG_MOD_FM); });
    EXPECT_EQ(sim_fpga().mod_state(0).type, "FM");

    // PWM chosen on a sine: the next update gives FM back.
    ASSERT_EQ(on(CFG_MOD_PWM), RESULT_OK);
    in_config([] {
        mod0()->update();
        EXPECT_EQ(mod0()->get_type(), CFG_MOD_FM);
    });

    // The counter runs on from earlier tests, so only its growth can be checked.
    const int resets = sim_fpga().dds_reset_count(0);
    in_config([] {
        // The wave type is changed on the object itself, so it is the explicit update that has to
        // notice the noise carrier and end modulation.
        cfg_main_get_bswv(0)->set_wave_type(CFG_WAVE_NOISE);
        mod0()->update();
        EXPECT_EQ(mod0()->get_state(), 0);
        EXPECT_EQ(mod0()->set_type(CFG_MOD_AM), RESULT_REFUSED);
        // The modulation state and the channel's run mode are separate: noise clears the first and
        // leaves the second at MOD.
        EXPECT_EQ(cfg_main_get_channel(0)->get_wave_switch(), CFG_WAVE_SWITCH_MOD);
    });
    EXPECT_EQ(sim_fpga().mod_state(0).type, "off");
    EXPECT_GT(sim_fpga().dds_reset_count(0), resets);
    // With modulation off an update only pulses the phase reset.
    sim_fpga().clear_logs();
    in_config([] { mod0()->update(); });
    std::vector<std::string> ops;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // set_overload_detect may or may not appear without affecting the result; one further
        // operation of another name would break the comparison below.
        if (op.name != "set_overload_detect") {
            ops.push_back(op.name);
        }
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"drv_ch_dds_reset"}));
}

TEST_F(Modulation, WhileOffTheGuardedSettersChangeNothing)
{
    // Ending the run mode clears the modulation state, which is what the guarded setters test.
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
    in_config([] {
        cfg_mod_main_t* m = mod0();
        unit_value_t f = base(300);
        EXPECT_EQ(m->set_frq(&f), RESULT_REFUSED);
        EXPECT_EQ(m->get_frq().value, 100);
        EXPECT_EQ(m->set_type(CFG_MOD_FM), RESULT_REFUSED);
        EXPECT_EQ(m->set_source(1), RESULT_REFUSED);
        EXPECT_EQ(m->set_wave_id(1), RESULT_REFUSED);
        EXPECT_EQ(m->set_arb_wave("x.bin"), RESULT_REFUSED);
        EXPECT_EQ(m->set_deviation(base(50)), RESULT_REFUSED);
        EXPECT_EQ(m->set_ask_key_frq(base(10)), RESULT_REFUSED);
        EXPECT_EQ(m->set_psk_key_frq(base(10)), RESULT_REFUSED);
        EXPECT_EQ(m->set_fsk_key_frq(&f), RESULT_REFUSED);
        EXPECT_EQ(m->set_fsk_jump_frq(&f), RESULT_REFUSED);
        EXPECT_EQ(m->set_pwm_deviation_duty(10), RESULT_REFUSED);
        // Still the defaults from init. They are checked before the unguarded setters below, which
        // do store their values.
        EXPECT_EQ(m->get_type(), CFG_MOD_AM);
        EXPECT_EQ(m->get_source(), 0);
        EXPECT_EQ(m->get_deviation().value, 100);
        // Never refused.
        EXPECT_EQ(m->set_psk_phase(base(90)), RESULT_OK);
        EXPECT_EQ(m->set_psk_polarity(0), RESULT_OK);
        EXPECT_EQ(m->set_pwm_deviation_width(base(1e-7)), RESULT_OK);
        unit_value_t v{};
        m->get_psk_phase(&v);
        EXPECT_EQ(v.value, 90);
        EXPECT_EQ(m->get_psk_polarity(), 0);
        m->get_pwm_deviation_width(&v);
        EXPECT_EQ(v.value, 1e-7);
        // The modulating wave is read whatever the state, but not on keyed types.
        std::vector<int16_t> samples;
        // AM is the current type and has a modulating wave, so the read succeeds with modulation
        // off.
        EXPECT_EQ(m->get_mod_wave_data(&samples), RESULT_OK);
        EXPECT_EQ(samples.size(), 16384u);
    });
}

TEST_F(Modulation, TheModulatingMemoryHoldsTheChosenShape)
{
    // Reads what the simulated modulating memory holds, not what the configuration believes it
    // loaded.
    auto memory = [] { return sim_fpga().mod_state(0).samples; };
    std::vector<int16_t> triangle;
    // The expected samples come from the same wave file, read through the driver, so the test
    // holds no copy of the table.
    ASSERT_EQ(drv_if_t::get_instance().read_wave_file_data("39_triang_ram.bin", triangle), RESULT_OK);
    in_config([] { EXPECT_EQ(mod0()->set_wave_id(CFG_MOD_WAVE_TRIANGLE), RESULT_OK); });
    EXPECT_EQ(memory(), triangle);
    in_config([] {
        EXPECT_EQ(mod0()->set_wave_id(5), RESULT_INVALID_PARAM);
        // A refused id leaves the earlier shape in force.
        EXPECT_EQ(mod0()->get_wave_id(), CFG_MOD_WAVE_TRIANGLE);
        EXPECT_EQ(mod0()->set_build_in_arb_wave(2), RESULT_OK);
        EXPECT_EQ(mod0()->get_arb_wave(), "2_stairup_ram.bin");
        EXPECT_EQ(mod0()->get_build_in_arb_wave(), 2);
        // Choosing a built-in arbitrary wave also moves the shape to ARB, without a set_wave_id.
        EXPECT_EQ(mod0()->get_wave_id(), CFG_MOD_WAVE_ARB);
    });
    std::vector<int16_t> stairs;
    drv_if_t::get_instance().read_wave_file_data("2_stairup_ram.bin", stairs);
    EXPECT_EQ(memory(), stairs);

    // A user wave of the user-wave folder, its extension in capitals.
    std::string bytes;
    // Writes sample i with the value i, low byte first. Sample 300 is 0x012C, stored as 2C 01. The
    // largest, 16383, is 0x3FFF, so the mask on the high byte loses nothing.
    for (int i = 0; i < 16384; ++i) {
        bytes += static_cast<char>(i & 0xFF);
        bytes += static_cast<char>((i >> 8) & 0x3F);
    }
    vek_test::write_file(g_app + "usr/usr/ramp.BIN", bytes);
    in_config([] {
        EXPECT_EQ(mod0()->set_arb_wave("/usr/bin/valdora/usr/usr/ramp.BIN"), 1);
        // Only the file name is kept, not the path. The built-in index stays at 2, as a user wave
        // does not change it.
        EXPECT_EQ(mod0()->get_arb_wave(), "ramp.BIN");
        EXPECT_EQ(mod0()->get_build_in_arb_wave(), 2);
    });
    std::vector<int16_t> user = memory();
    ASSERT_EQ(user.size(), 16384u);
    EXPECT_EQ(user[300], 300);

    // Unreadable, oversize and outside names change nothing.
    const std::string big = g_app + "usr/usr/big.bin";
    vek_test::write_file(big, "");
    // Extends the empty file to 16 MiB plus 2 bytes without writing them. The size stays even, so
    // it still holds whole 16-bit samples and only its length can be the reason to fail.
    ASSERT_EQ(truncate(big.c_str(), (16 << 20) + 2), 0);
    // Holds the same good samples as ramp.BIN, so only its place outside the wave folder can cause
    // the failure.
    vek_test::write_file(g_app + "elsewhere.bin", bytes);
    for (const char* path : {"missing.bin", "big.bin", "/usr/bin/valdora/elsewhere.bin", "../elsewhere.bin",
                             "wave.mp3", "wave.CSV", "wave.dat"}) {
        SCOPED_TRACE(path);
        in_config([&] {
            EXPECT_EQ(mod0()->set_arb_wave(path), RESULT_FAIL);
            EXPECT_EQ(mod0()->get_arb_wave(), "ramp.BIN");
        });
        // The memory is compared too, so a failed choice may not have loaded part of another wave.
        EXPECT_EQ(memory(), user);
    }
    // A stick wave with its extension in capitals is copied over an older
    // local one of the same name, and the copy is what plays.
    std::string stick_bytes = bytes;
    // Sample 300 sits at bytes 600 and 601, which held 2C 01; 77 and 0 make the stick's wave
    // differ from the local one in that single sample.
    stick_bytes[600] = 77;  // sample 300 is 77
    stick_bytes[601] = 0;
    vek_test::write_file(g_app + "usr/usr/WAVE.BIN", bytes);
    ::mkdir((g_app + "usr/mass_storage").c_str(), 0755);
    ::mkdir((g_app + "usr/mass_storage/U-disk0").c_str(), 0755);
    vek_test::write_file(g_app + "usr/mass_storage/U-disk0/WAVE.BIN", stick_bytes);
    in_config([] {
        EXPECT_EQ(mod0()->set_arb_wave("/usr/bin/valdora/usr/mass_storage/U-disk0/WAVE.BIN"), 1);
        EXPECT_EQ(mod0()->get_arb_wave(), "WAVE.BIN");
    });
    // The local file now equals the stick's, and sample 300 reads 77 where the older file would
    // have given 300.
    EXPECT_EQ(vek_test::read_file(g_app + "usr/usr/WAVE.BIN"), stick_bytes);
    EXPECT_EQ(memory().at(300), 77);
    // Keyed types have no modulating wave to choose or read.
    ASSERT_EQ(on(CFG_MOD_ASK), RESULT_OK);
    in_config([] {
        std::vector<int16_t> samples;
        // Modulation is on, so the refusal comes from the keyed type, which uses the fixed square.
        EXPECT_EQ(mod0()->get_mod_wave_data(&samples), RESULT_REFUSED);
        EXPECT_EQ(mod0()->set_wave_id(0), RESULT_REFUSED);
        EXPECT_EQ(mod0()->set_arb_wave("ramp.BIN"), RESULT_REFUSED);
    });
}

TEST_F(Modulation, SettingsKeysRoundTripPerChannel)
{
    const std::string file = "usr/config/mod_keys.xml";
    ASSERT_EQ(on(CFG_MOD_PSK), RESULT_OK);
    in_config([&] {
        mod0()->set_psk_phase(base(45.5));
        mod0()->set_psk_polarity(1);
        // Values are saved with six decimals, so 0.49 us rounds down to the 0.000000 looked for
        // below.
        cfg_main_get_mod(1)->set_pwm_deviation_width(base(0.00000049));
        cfg_main_instance()->save_all(file);
    });
    const std::string text = vek_test::read_file(g_app + file);
    for (const char* form : {"<mod_type>6</mod_type>", "<phase>45.500000</phase>", "<polarity>1</polarity>",
                             "<deviation>0.000000</deviation>", "<jump>1000000.000000</jump>",
                             "<arb_wave>2_stairup_ram.bin</arb_wave>", "<mod_wave>0</mod_wave>"}) {
        EXPECT_NE(text.find(form), std::string::npos) << form;
    }
    // A fresh configuration loads both channels' types back.
    in_config([&] {
        // Channel 2 is not modulating and would refuse a type, so its state is raised directly for
        // this save and lowered again at the end of the job.
        cfg_main_get_mod(1)->set_state(1);
        cfg_main_get_mod(1)->set_type(CFG_MOD_FSK);
        cfg_main_instance()->save_all(file);
        cfg_zev_main_t fresh;
        // init gives each object its channel index first, since load picks the keys of that
        // channel.
        fresh.get_channel(0)->get_mod()->init(0);
        fresh.get_channel(1)->get_mod()->init(1);
        fresh.get_channel(0)->get_mod()->load(file);
        fresh.get_channel(1)->get_mod()->load(file);
        EXPECT_EQ(fresh.get_channel(0)->get_mod()->get_type(), CFG_MOD_PSK);
        EXPECT_EQ(fresh.get_channel(1)->get_mod()->get_type(), CFG_MOD_FSK);
        unit_value_t v{};
        fresh.get_channel(0)->get_mod()->get_psk_phase(&v);
        // 45.5 has an exact binary form and fits in six decimals, so exact equality is fair.
        EXPECT_EQ(v.value, 45.5);
        cfg_main_get_mod(1)->set_state(0);
    });
    // Values outside their domain keep the values in force.
    std::string bad = text;
    // Changes the first match only. A text that is not found fails the test, so a changed file
    // format cannot leave a bad value untried.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = bad.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bad.replace(at, from.size(), to);
    };
    replace("<mod_type>6</mod_type>", "<mod_type>9</mod_type>");
    replace("<polarity>1</polarity>", "<polarity>3</polarity>");
    // The path climbs out of the wave folder, so the name must be dropped even though it comes
    // from a settings file.
    replace("<arb_wave>2_stairup_ram.bin</arb_wave>", "<arb_wave>../../config/fpga/fpga.bin</arb_wave>");
    replace("<mod_wave>0</mod_wave>", "<mod_wave>5</mod_wave>");
    replace("<source>0</source>", "<source>2</source>");
    // Every ordered comparison with NaN is false, so a plain check against minimum and maximum
    // would let it through.
    replace("<frq>100.000000</frq>", "<frq>nan</frq>");
    vek_test::write_file(g_app + "usr/config/mod_bad.xml", bad);
    in_config([] {
        cfg_mod_main_t m;
        // The values in force before the load are the defaults, which is what the checks below
        // expect to find again.
        m.init(0);
        m.load("usr/config/mod_bad.xml");
        EXPECT_EQ(m.get_type(), CFG_MOD_AM);
        EXPECT_EQ(m.get_psk_polarity(), 1);
        cfg_mod_t* am = m.get_type_instance(CFG_MOD_AM);
        EXPECT_EQ(am->get_arb_wave_name(), "2_stairup_ram.bin");
        EXPECT_EQ(am->get_wave_id(), 0);
        EXPECT_EQ(am->get_source(), 0);
        EXPECT_EQ(am->get_frq().value, 100);
    });
}

TEST_F(Modulation, AfterATrackingCopyEachChannelSavesUnderItsOwnKeys)
{
    ASSERT_EQ(on(CFG_MOD_FM), RESULT_OK);
    // The current channel is the one tracking copies from, so it must be channel 1 before tracking
    // goes on.
    ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    // Switching tracking off leaves the copied settings on channel 2, which can then be saved as
    // its own.
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
    const std::string file = "usr/config/mod_track.xml";
    in_config([&] {
        EXPECT_EQ(cfg_main_get_mod(1)->get_type(), CFG_MOD_FM);
        // The copy must not carry over the source's channel index, or channel 2 would save under
        // channel 1's keys.
        EXPECT_EQ(cfg_main_get_mod(1)->get_type_instance(CFG_MOD_FM)->get_channel(), 1);
        cfg_main_instance()->save_all(file);
    });
    const std::string text = vek_test::read_file(g_app + file);
    size_t ch1 = text.find("<ch_1>");
    ASSERT_NE(ch1, std::string::npos);
    // Finds the first type 2, FM, behind the start of the ch_1 section. The search from the top
    // must stop earlier; if only one channel had saved the type, both would end at the same place.
    size_t type1 = text.find("<mod_type>2</mod_type>", ch1);
    EXPECT_NE(type1, std::string::npos);
    EXPECT_NE(text.find("<mod_type>2</mod_type>"), type1);  // channel 0 has its own
    // Tracking switched modulation on for channel 2 as well, so its run mode is ended here.
    cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_NONE);
}

}  // namespace

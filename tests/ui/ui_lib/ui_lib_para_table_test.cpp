// The parameter table as the UI task's start-up leaves it, over the running
// Config task: every parameter's name, unit texts and placeholder text, the
// unit fixes on values of every prefix, the replacement texts in and out of
// their conditions, refused and repeated registrations, and the rest of
// the start-up.
#include "ui/ui_lib/ui_lib_para_table.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/module.h"
#include "core/result.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_para_records.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_callbacks.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace {

// kDegree carries its own leading blank, while kOhm does not. The expected ohm texts therefore add
// the blank themselves for the base unit and leave it out after k and M.
const std::string kDegree = " \xA1\xE3";
const std::string kOhm = "\xA6\xB8";

using ui_test::in_ui;
using ui_test::record;
using ui_test::stdout_of;

// The parameter's text after its value (base units) is analysed again.
std::string shown(ui_lib_para_id_t id, double value)
{
    // The text is copied while still inside in_ui, because the record belongs to the UI task and a
    // later update would overwrite it. Capturing locals by reference relies on in_ui returning
    // only after the lambda has run.
    std::string text;
    in_ui([&] {
        EXPECT_EQ(ui_lib_if_set_para_show_value(id, value), 1) << id;
        text = record(id).show_str;
    });
    return text;
}

// Start-up runs once for the whole suite, so values, names, loads and channel mode changed by one
// test carry over into the next. The placeholder test has to run before the others, since each
// call of shown replaces a placeholder text; the default order of definition gives that.
class UiLibParaTable : public ::testing::Test {
protected:
    // The UI task's start-up callback, run in the UI task.
    static void SetUpTestSuite() { ui_test::start_ui_over_config(); }
};

// Walks the whole table by id and compares each record with two local tables, then takes parameter
// 1 apart field by field to pin down how a value is split into digits.
TEST_F(UiLibParaTable, EveryParameterHasItsNameAndPlaceholderText)
{
    // The index is the parameter id, so an entry left out would shift the names after it and leave
    // a null pointer at the end.
    const char* names[UI_LIB_PARA_LAST + 1] = {
        " ", "Frequency", "Period", "Amplitude", "Amplitude", "Amplitude", "HighLevel", "Offset", "LowLevel", "Phase",
        "Duty", "Symmetry", "Pulse Width", "Duty", "Rise Edge", "Fall Edge", "Delay", "Stdev", "Mean", "Bandwidth",
        "DC Offset", "SRate", "Length", "Harm Order", "Harm Type", "Harm Ampl", "Harm Ampl", "Harm Phase", "AM Depth",
        "AM Freq", "Freq Dev", "FM Freq", "Phase Dev", "PM Freq", "Hop Freq", "Key Freq", "Key Freq", "Key Freq",
        "Phase", "Polarity", "DSB Freq", "PWM Freq", "Width Dev", "Duty Dev", "Sweep Time", "Mid Freq", "Freq Span",
        "Stop Freq", "Start Freq", "Start Phase", "Burst Period", "Cycles", "Cycles", "Delay", "Polarity",
        "Frequency", "Period", "Pwidth", "Nwidth", "Ref Freq", "TrigLev", "Duty", "Freq Dev", "FREQ_VALUE",
        "FREQ_MEAN", "FREQ_MIN", "FREQ_MAX", "FREQ_SDEV", "FREQ_NUM", "PERIOD_VALUE", "PERIOD_MEAN", "PERIOD_MIN",
        "PERIOD_MAX", "PERIOD_SDEV", "PERIOD_NUM", "PWIDTH_VALUE", "PWIDTH_MEAN", "PWIDTH_MIN", "PWIDTH_MAX",
        "PWIDTH_SDEV", "PWIDTH_NUM", "NWIDTH_VALUE", "NWIDTH_MEAN", "NWIDTH_MIN", "NWIDTH_MAX", "NWIDTH_SDEV",
        "NWIDTH_NUM", "DUTY_VALUE", "DUTY_MEAN", "DUTY_MIN", "DUTY_MAX", "DUTY_SDEV", "DUTY_NUM", "_VALUE", "_MEAN",
        "_MIN", "_MAX", "_SDEV", "_NUM", "CH2:CH1  FreqRatio", "CH2:CH1  AmplRatio", "CH2:CH1  PhaseRatio",
        "CH2-CH1  FreqDev", "CH2-CH1  AmplDev", "CH2-CH1  PhaseDev", "Load", "Output", "DAC Code", "Frequency",
    };
    // Only parameters with a placeholder text are listed. An id missing here, such as 4 or 5, is
    // expected to hold an empty show_str.
    std::map<int, std::string> placeholders = {
        {1, "435.123457 Hz"}, {2, "12.145020 s"},   {3, "133.135 Vpp"},    {6, "1.150 V"},
        {7, "10.554 Vdc"},    {8, "2.324 V"},       {9, "13.12" + kDegree}, {10, "50.000 %"},
        {11, "3.5 %"},        {12, "42.000000 s"},  {13, "1.000 %"},       {14, "2.000000 s"},
        {15, "4.000000 s"},   {16, "10.000000 s"},  {17, "40.000 V"},      {18, "80.000 V"},
        {19, "40.000000 Hz"}, {20, "3.000 V"},      {21, "123.000000Sa/s"}, {23, "123 "},
        {25, "123.000 Vpp"},  {26, "123.000dBc"},   {27, "123.00" + kDegree}, {28, "1.0 %"},
        {32, "1.00" + kDegree}, {42, "1.000000 s"}, {43, "1.0 %"},         {107, "123456 "},
        {68, "0 "},           {74, "0 "},
    };
    // These frequency parameters share one placeholder of 1 Hz with six decimals.
    for (int id : {29, 30, 31, 33, 34, 35, 36, 40, 41}) {
        placeholders[id] = "1.000000 Hz";
    }
    for (int id = 63; id <= 67; ++id) {
        placeholders[id] = "0.0000000 Hz";  // eight digits for the counter's readings
    }
    for (int id = 69; id <= 73; ++id) {
        placeholders[id] = "0.000000 s";
    }
    in_ui([&] {
        // The replacement texts stand where their conditions hold now.
        if (cfg_if_get_channel_mode() == 0) {
            placeholders[9] = "--.--";
        }
        // The harmonic type of channel 0 picks the word: 0 is Even, 1 is Odd, 2 is All. With at(),
        // a type outside that range throws instead of reading past the list.
        placeholders[24] = std::vector<std::string>{"Even", "Odd", "All"}.at(cfg_if_get_harmonic_type(0));
        // The placeholder value is a million ohms in either case. A configured load of 1000000 or
        // more replaces the text with HiZ; below that the value itself shows, scaled to 1M.
        placeholders[105] = cfg_if_get_input_load(cfg_if_get_current_ch()) >= 1000000 ? "HiZ" : "1M" + kOhm;
        for (int id = 0; id <= UI_LIB_PARA_LAST; ++id) {
            const ui_lib_para_data_t& r = record(static_cast<ui_lib_para_id_t>(id));
            EXPECT_EQ(r.para_id, id);
            EXPECT_STREQ(r.para_str, names[id]) << id;
            const auto p = placeholders.find(id);
            EXPECT_EQ(r.show_str, p != placeholders.end() ? p->second : "") << id;
        }
        // Slots after the last parameter exist as ids but own no record, so a lookup must give a
        // null pointer that callers have to check for.
        for (int id = UI_LIB_PARA_LAST + 1; id < UI_LIB_PARA_SLOTS; ++id) {
            EXPECT_EQ(ui_lib_data_instance()->para.instance(static_cast<ui_lib_para_id_t>(id)), nullptr) << id;
        }
        // The layout of one analysed value.
        const ui_lib_para_data_t& f = record(1);
        EXPECT_STREQ(f.value_str, "435.123457");
        // The digits are 18 characters without a point: twelve integer places, then six decimals.
        // For 435.123457 that is nine zeros, 435, then 123457. Start 9 is the index of the first
        // significant digit, point 12 is where the decimals begin, and cursor 11 rests on the
        // units digit 5.
        EXPECT_EQ(std::string(f.digit_str, 18), "000000000435123457");
        EXPECT_EQ(f.start, 9);
        EXPECT_EQ(f.point, 12);
        EXPECT_EQ(f.cursor, 11);
        EXPECT_EQ(f.bits, 6);
        EXPECT_EQ(f.len, 18);
        EXPECT_EQ(f.sign, '+');
        EXPECT_EQ(f.unit_id, UI_UNIT_BASE);
        // Rounding to six decimals affects the texts only; the stored value keeps its full
        // precision.
        EXPECT_DOUBLE_EQ(f.value, 435.1234567890123);
        // The load's million ohms show in M with no decimals.
        EXPECT_EQ(record(105).unit_list[10], "M" + kOhm);
    });
}

// Each set's texts by unit id; a unit not listed holds one blank, and the
// record's own list holds nothing beyond 13.
TEST_F(UiLibParaTable, UnitTextsWithTheirBlanksAndSigns)
{
    // The key is the unit id. Id 8 is the base unit and each step is a factor of 1000, so 10 is
    // mega and 5 is nano. The one-letter base unit is padded with a blank to line up with the
    // prefixed names.
    const std::map<int, std::string> frq = {{0, "yHz"},  {1, "zHz"},  {2, "aHz"},  {3, "fHz"},  {4, "pHz"},
                                            {5, "nHz"},  {6, "uHz"},  {7, "mHz"},  {8, " Hz"},  {9, "kHz"},
                                            {10, "MHz"}, {11, "GHz"}, {12, "THz"}, {13, "PHz"}};
    const std::map<int, std::string> time = {{5, "ns"}, {6, "us"}, {7, "ms"}, {8, " s"}, {9, "ks"}, {10, "Ms"}};
    const std::map<int, std::string> vpp = {{7, "mVpp"}, {8, " Vpp"}};
    const std::map<int, std::string> vrms = {{7, "mVrms"}, {8, "Vrms"}};
    const std::map<int, std::string> volt = {{7, "mV"}, {8, " V"}};
    const std::map<int, std::string> vdc = {{7, "mVdc"}, {8, " Vdc"}};
    // Ids 8 and 9 both read as plain percent, so the text alone does not tell the two units apart.
    const std::map<int, std::string> percent = {{6, " u%"}, {7, " m%"}, {8, " %"}, {9, " %"}};
    const std::map<int, std::string> degree = {{8, kDegree}};
    const std::map<int, std::string> ohm = {{8, " " + kOhm}, {9, "k" + kOhm}, {10, "M" + kOhm}};
    const std::map<int, std::string> srate = {{6, "uSa/s"}, {7, "mSa/s"}, {8, "Sa/s"}, {9, "kSa/s"}, {10, "MSa/s"}};
    const std::map<int, std::string> none;
    // The set member is a reference. Those given inline, such as the dBm one, bind to temporaries
    // whose lifetime the brace initialisation extends to that of the array, so they remain valid
    // inside the lambda below.
    const struct {
        ui_lib_para_id_t id;
        const std::map<int, std::string>& set;
    } cases[] = {
        {1, frq},     {108, frq},  {102, frq},  {2, time},      {42, time},   {3, vpp},      {25, vpp},
        {103, vpp},   {4, vrms},   {5, {{8, "dBm"}}}, {26, {{8, "dBc"}}}, {6, volt}, {17, volt}, {20, volt},
        {60, {{8, " V"}}}, {7, vdc}, {10, percent}, {87, percent}, {9, degree}, {104, degree}, {105, ohm},
        {62, {{8, "ppm"}}}, {97, {{8, "ppm"}}}, {21, srate}, {51, {{8, "Cycle"}}}, {22, {{8, " pts"}}}, {0, none},
        {24, none},   {99, none},  {106, none}, {107, none},
    };
    in_ui([&] {
        for (const auto& c : cases) {
            const ui_lib_para_data_t& r = record(c.id);
            // Three outcomes are possible per unit: an empty string from UI_LIB_UNIT_NAMES
            // upwards, the listed text, or a single blank for a unit the set does not name.
            for (int unit = 0; unit < UNIT_ID_SUM; ++unit) {
                const auto e = c.set.find(unit);
                const std::string want = unit >= UI_LIB_UNIT_NAMES ? "" : e != c.set.end() ? e->second : " ";
                EXPECT_EQ(r.unit_list[unit], want) << "parameter " << c.id << " unit " << unit;
            }
        }
        // A parameter without units shows a blank whatever unit it gets.
        EXPECT_EQ(ui_lib_if_set_para_show_value(99, 2.5e7), 1);
        // Without unit names, 2.5e7 is not turned into 25 mega. It stays in the base unit with six
        // decimals, followed by the blank that stands for the unit.
        EXPECT_EQ(record(99).unit_id, UI_UNIT_BASE);
        EXPECT_STREQ(record(99).show_str, "25000000.000000 ");
        // Micro-hertz shows no decimals, pico, nano and milli three.
        const struct {
            double hz;
            const char* text;
        } frequencies[] = {{2.5e-5, "25uHz"}, {2.5e-2, "25.000mHz"}, {2.5e-8, "25.000nHz"}, {3e-10, "300.000pHz"}};
        // Parameter 1 has no unit fix, so the prefix chosen by scaling is kept: 2.5e-5 becomes 25
        // in micro and 3e-10 becomes 300 in pico.
        for (const auto& f : frequencies) {
            ui_lib_if_set_para_show_value(1, f.hz);
            EXPECT_STREQ(record(1).show_str, f.text) << f.hz;
        }
    });
}

// The fix each parameter carries, on a value of 1 in every unit: the unit
// it lands in (the value rescaled by 1000 a step), or -1 where it refuses
// and leaves the pair.
TEST_F(UiLibParaTable, UnitFixesOnValuesOfEveryPrefix)
{
    //                       y   z   a   f   p   n  u  m  -  k  M   G   T   P  14  15  16  17  18
    const int ampl[19] = {-1, -1, -1, -1, -1, 7, 7, 7, 8, 8, 8, -1, -1, -1, -1, -1, -1, -1, -1};
    // Pico to peta all collapse into the base unit; anything smaller than pico is refused. The
    // amplitude rule above is narrower: nano to milli go to milli, base to mega go to base, and
    // the rest is refused.
    const int base[19] = {-1, -1, -1, -1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, -1, -1, -1, -1, -1};
    // Sweep times keep micro to mega as they are. Nano is raised to micro, giga to peta are
    // lowered to mega, and pico or smaller is refused.
    const int sweep[19] = {-1, -1, -1, -1, -1, 6, 6, 7, 8, 9, 10, 10, 10, 10, -1, -1, -1, -1, -1};
    // Delays refuse nothing up to peta: what is smaller than nano is raised to nano, and what is
    // larger than the base unit is brought back to it.
    const int delay[19] = {5, 5, 5, 5, 5, 5, 6, 7, 8, 8, 8, 8, 8, 8, -1, -1, -1, -1, -1};
    const struct {
        ui_lib_para_id_t id;
        const int* rule;
    } carriers[] = {// levels follow the amplitudes' rule, width deviations the delay's
                    {3, ampl}, {4, ampl},  {103, ampl}, {6, ampl}, {7, ampl},  {17, ampl}, {9, base},
                    {22, base}, {60, base}, {107, base}, {45, sweep},     {48, sweep}, {16, delay}, {42, delay}};
    in_ui([&] {
        for (const auto& c : carriers) {
            // The callback is fetched from the record and called directly, which checks both that
            // the right rule was registered and what that rule does.
            const ui_lib_fix_value_unit_t fix = record(c.id).func.fix_value_unit_if;
            ASSERT_NE(fix, nullptr) << c.id;
            for (int unit = 0; unit < UNIT_ID_SUM; ++unit) {
                ui_lib_show_value_t v{static_cast<ui_lib_unit_id_t>(unit), 1.0};
                const int result = fix(&v);
                const int want = c.rule[unit];
                EXPECT_EQ(result, want < 0 ? 0 : 1) << c.id << " unit " << unit;
                EXPECT_EQ(v.unit_id, want < 0 ? unit : want) << c.id << " unit " << unit;
                // The rescaling must leave the quantity unchanged. A delay of 1 in unit 0 lands in
                // unit 5 as 1000 to the power -5, or 1e-15; 1 in unit 13 lands in unit 8 as 1e15.
                // A refused pair keeps its 1.0.
                EXPECT_DOUBLE_EQ(v.value, want < 0 ? 1.0 : std::pow(1000.0, unit - want)) << c.id << " unit " << unit;
            }
            EXPECT_EQ(fix(nullptr), 0);
        }
        // These parameters carry no fix at all, so they show in whichever prefix the scaling
        // selects.
        for (ui_lib_para_id_t id : {1, 2, 12, 19, 21, 44, 50, 53, 102, 105, 108}) {
            EXPECT_EQ(record(id).func.fix_value_unit_if, nullptr) << id;
        }
        // Milli to mega is three steps of 1000 upwards, so 2.5 is divided by 1e9. The unit and the
        // value must change together.
        ui_lib_show_value_t v{UI_UNIT_MILLI, 2.5};
        EXPECT_EQ(ui_lib_para_change_unit(&v, UI_UNIT_MEGA), 1);
        EXPECT_EQ(v.unit_id, UI_UNIT_MEGA);
        EXPECT_DOUBLE_EQ(v.value, 2.5e-9);
        EXPECT_EQ(ui_lib_para_change_unit(nullptr, UI_UNIT_BASE), 0);
    });
    // As the panel shows them.
    EXPECT_EQ(shown(3, 0.0005), "0.5mVpp");
    // Scaling would give 2 in kilo; the amplitude rule brings it back to 2000 in the base unit.
    EXPECT_EQ(shown(3, 2000), "2000.000 Vpp");
    // -2.5 micro becomes -0.0025 milli, which rounds to zero at one decimal while the minus sign
    // stays.
    EXPECT_EQ(shown(7, -2.5e-6), "-0.0mVdc");
    // 300 pico is raised to 0.3 nano, since the delay rule goes no lower than nano.
    EXPECT_EQ(shown(16, 3e-10), "0.3ns");
    EXPECT_EQ(shown(16, 2500), "2500.000000 s");
    // 25 nano becomes 0.025 micro, and micro has no decimals here, so the text reads zero.
    EXPECT_EQ(shown(45, 2.5e-8), "0uHz");
    EXPECT_EQ(shown(9, 400e3), cfg_if_get_channel_mode() == 0 ? "--.--" : "400000.00" + kDegree);
}

// Sets each condition through the configuration or the UI, then shows a value again, because the
// replacement is chosen while the text is built and not when the condition changes.
TEST_F(UiLibParaTable, ReplacementTextsFollowTheirConditions)
{
    const std::string phase = "13.12" + kDegree;
    ASSERT_EQ(cfg_if_set_channel_mode(0), RESULT_OK);
    EXPECT_EQ(shown(9, 13.12), "--.--");
    ASSERT_EQ(cfg_if_set_channel_mode(1), RESULT_OK);
    EXPECT_EQ(shown(9, 13.12), phase);

    const char* types[] = {"Even", "Odd", "All"};
    for (int type = 0; type < 3; ++type) {
        // The loop index serves as both the type set and the position of the expected word; the
        // shown value 0 has no influence on the text.
        ASSERT_EQ(cfg_if_set_harmonic_type(0, type), RESULT_OK);
        EXPECT_EQ(shown(24, 0), types[type]);
    }
    // Parameter 52 gives dots instead of its value 5, while 51, registered under the same name,
    // prints the number.
    EXPECT_EQ(shown(52, 5), ".....");
    EXPECT_EQ(shown(51, 5), "5Cycle");

    // The load must be set on the current channel, because that is the one whose load decides the
    // text.
    const int ch = cfg_if_get_current_ch();
    ASSERT_EQ(cfg_if_set_input_load(ch, 1000000), RESULT_OK);
    EXPECT_EQ(shown(105, 1e6), "HiZ");
    // With HiZ in place the record stays in the base unit, although a million would otherwise
    // scale to mega.
    in_ui([] { EXPECT_EQ(record(105).unit_id, UI_UNIT_BASE); });
    ASSERT_EQ(cfg_if_set_input_load(ch, 50), RESULT_OK);
    EXPECT_EQ(shown(105, 50), "50 " + kOhm);
    EXPECT_EQ(shown(105, 1500), "2k" + kOhm) << "no decimals: 1.5 rounds to 2";

    // The UI state is inverted: 1 means the output is off and 0 means it is on.
    in_ui([] { ui_lib_if_set_ch_output(0, 1); });
    EXPECT_EQ(shown(106, 0), "OFF");
    in_ui([] { ui_lib_if_set_ch_output(0, 0); });
    EXPECT_EQ(shown(106, 0), "ON");

    // The counter's widths and duty while it measures above 75 MHz.
    ASSERT_EQ(cfg_if_set_frq_counter_switch(1), RESULT_OK);
    // The high frequency comes first, so the second pass also shows that the replacement is
    // withdrawn once the reading drops to 70 MHz.
    for (double hz : {80e6, 70e6}) {
        sim_counter_set_input(hz, 50);
        // The counter is switched off, polled, switched on and polled three times, so that the
        // next reading belongs to the new input.
        cfg_if_set_frq_counter_switch(0);
        cfg_if_poll_frq_counter();
        cfg_if_set_frq_counter_switch(1);
        for (int i = 0; i < 3; ++i) {
            cfg_if_poll_frq_counter();
        }
        cfg_if_get_frq_counter_switch();
        // The texts depend on the measured frequency and not on the simulated input, so the test
        // stops here if the reading is still the previous one: 80 MHz is far outside 1 Hz of 70
        // MHz.
        ASSERT_NEAR(cfg_if_get_frq_counter_frequency().value, hz, 1) << hz;
        const bool above = hz > 75e6;
        EXPECT_EQ(shown(57, 2e-9), above ? "--" : "2.0ns") << hz;
        EXPECT_EQ(shown(58, 2e-9), above ? "--" : "2.0ns") << hz;
        EXPECT_EQ(shown(61, 50), above ? "--" : "50.0 %") << hz;
        EXPECT_EQ(shown(56, 2e-9), "2.0ns") << "the period has no replacement";
    }
}

// Tries ids out of range and null arguments one at a time, and checks the return value, the
// printed line and that record 5 is untouched.
TEST_F(UiLibParaTable, RefusedRegistrationsStoreNothing)
{
    const uint8_t decimals[20] = {};
    in_ui([&] {
        // This must be a copy. A reference would follow the live record, and the comparison below
        // would then check it against itself.
        const ui_lib_para_data_t before = record(5);
        // Each expected line stops at 0x because the addresses after it differ between runs. The
        // (null) and (nil) spellings are how glibc prints a null string and a null pointer.
        struct {
            ui_lib_para_id_t id;
            const char* name;
            const char* const* units;
            const uint8_t* decimals;
            std::string line;
        } refusals[] = {
            {112, "Extra", unit_str_frq, decimals, "[Error]instance_register_para_name(112,\"Extra\",0x"},
            {200, "Extra", unit_str_frq, decimals, "[Error]instance_register_para_name(200,\"Extra\",0x"},
            {5, nullptr, unit_str_frq, decimals, "[Error]instance_register_para_name(5,\"(null)\",0x"},
            {5, "Amplitude", nullptr, decimals, "[Error]instance_register_para_name(5,\"Amplitude\",(nil),0x"},
            {5, "Amplitude", unit_str_frq, nullptr, ",(nil)) fail!\n"},
        };
        for (const auto& r : refusals) {
            // Starting from -1 makes sure the 0 comes from the call and not from the initial
            // value.
            int result = -1;
            const std::string out = stdout_of([&] {
                result = ui_lib_if_register_para(r.id, r.name, r.units, r.decimals, ui_lib_unit_fix_delay,
                                                 ui_lib_cycles_option_cb);
            });
            EXPECT_EQ(result, 0) << r.line;
            EXPECT_NE(out.find(r.line), std::string::npos) << out;
            EXPECT_NE(out.find(") fail!\n"), std::string::npos) << out;
        }
        const ui_lib_para_data_t& after = record(5);
        EXPECT_STREQ(after.para_str, before.para_str);
        EXPECT_EQ(after.func.fix_value_unit_if, before.func.fix_value_unit_if);
        // Every refused call passed an option callback, so a null here proves that none was stored
        // before the arguments were checked.
        EXPECT_EQ(after.func.get_option_str_if, nullptr);
        EXPECT_EQ(after.unit_list[8], "dBm");
        EXPECT_EQ(ui_lib_data_instance()->para.instance(112), nullptr);
        // Ids 109 to 111 have no record: what needs one answers 0.
        for (ui_lib_para_id_t id : {109, 110, 111}) {
            EXPECT_EQ(ui_lib_if_set_para_show_value(id, 1.0), 0) << id;
            // The display slot accepts an id without a record and returns 1. The failure appears
            // only when the name or text is read, so readers of the slot have to handle a null
            // pointer.
            ASSERT_EQ(ui_lib_if_set_show_para(0, id), 1);
            EXPECT_EQ(ui_lib_if_get_show_para_name(0), nullptr) << id;
            EXPECT_EQ(ui_lib_if_get_show_str(0), nullptr) << id;
        }
    });
}

// A second registration clears the record and fills it anew, but a null
// callback keeps the one given before.
TEST_F(UiLibParaTable, ReRegistrationKeepsEarlierCallbacks)
{
    // The entries at 8, 17 and 18 are nonzero so that the end of the copy can be seen: 7 at index
    // 17 arrives, while 9 at index 18 must not.
    const uint8_t decimals[20] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9};
    in_ui([&] {
        // The address is kept to show that registering again reuses the record, so pointers taken
        // earlier remain usable.
        ui_lib_para_data_t* const same = &record(9);
        ASSERT_EQ(ui_lib_if_register_para(9, "Angle", unit_str_ppm, decimals, nullptr, nullptr), 1);
        ui_lib_para_data_t& r = record(9);
        EXPECT_EQ(&r, same) << "the same record";
        EXPECT_STREQ(r.para_str, "Angle");
        // The texts and the value are cleared too, so the parameter shows nothing until a value is
        // set again.
        EXPECT_STREQ(r.show_str, "");
        EXPECT_STREQ(r.value_str, "");
        EXPECT_EQ(r.value, 0.0);
        EXPECT_EQ(r.unit_list[8], "ppm");
        EXPECT_EQ(r.unit_list[7], " ");
        EXPECT_EQ(r.decimal[8], 4);
        EXPECT_EQ(r.decimal[17], 7);
        EXPECT_EQ(r.decimal[18], 0) << "unit 18 is never copied";
        EXPECT_EQ(r.func.fix_value_unit_if, ui_lib_unit_fix_base);
        EXPECT_EQ(r.func.get_option_str_if, ui_lib_phase_option_cb);
        // This callback is not an argument of the registration, yet it has to be present
        // afterwards.
        EXPECT_EQ(r.func.get_value_unit_if, ui_lib_common_value_change_show);
        // A new callback replaces the earlier one.
        ASSERT_EQ(ui_lib_if_register_para(9, "Angle", unit_str_ppm, decimals, ui_lib_unit_fix_delay, nullptr), 1);
        // Only the callback that was passed changes; the null one beside it leaves the phase
        // option in place.
        EXPECT_EQ(record(9).func.fix_value_unit_if, ui_lib_unit_fix_delay);
        EXPECT_EQ(record(9).func.get_option_str_if, ui_lib_phase_option_cb);
        // A 40-character name keeps its first 29.
        ASSERT_EQ(ui_lib_if_register_para(9, "0123456789012345678901234567890123456789", unit_str_ppm, decimals,
                                          nullptr, nullptr),
                  1);
        EXPECT_STREQ(record(9).para_str, "01234567890123456789012345678");
    });
}

// Samples one result from each remaining piece of start-up: the sketch map, the pattern routines,
// the menu map, the state conversion and the number format.
TEST_F(UiLibParaTable, TheStartUpFillsTheMapsTheRoutinesAndThePreview)
{
    in_ui([] {
        uint16_t sketch = 0;
        EXPECT_EQ(ui_lib_if_get_wave_sketch_map_id(&sketch), 1);
        EXPECT_EQ(sketch, 9) << "the sine preview";
        // Each pattern id below the sum has a drawing routine except 36, which answers 0.
        for (int id = 0; id < UI_PATTERN_SUM; ++id) {
            EXPECT_EQ(ui_lib_if_draw_pattern(id, 0), id == 36 ? 0 : 1) << id;
        }
        // The seed of -2 differs from the expected result, so a lookup that reports success
        // without writing would be noticed. Key 99 maps to 98.
        int menu = -2;
        EXPECT_EQ(ui_lib_scpi_ui_menu_find(ui_lib_scpi_ui_menu_instance(), 99, &menu), 1);
        EXPECT_EQ(menu, 98);
        // On is 0 in the UI and 1 in the configuration, so the conversion flips the value.
        const int on = 0;
        int state = -1;
        EXPECT_EQ(ui_lib_state_ui_to_cfg(&on, &state), 1);
        EXPECT_EQ(state, 1);
        int point = -1;
        EXPECT_EQ(ui_lib_if_get_number_format_point(&point), 1);
        EXPECT_EQ(point, 0);
    });
}

// Toggling the channel makes the other one current in the UI and in the
// configuration.
TEST_F(UiLibParaTable, ToggleTheCurrentChannel)
{
    // The sequence needs channel 0 to be current on entry: the first toggle then gives 1, the
    // second 0 and the third 1 again.
    for (int expected : {1, 0, 1}) {
        in_ui([] { EXPECT_EQ(ui_lib_if_toggle_curr_ch(), 1); });
        uint16_t ch = 9;
        in_ui([&] { EXPECT_EQ(ui_lib_if_get_curr_ch(&ch), 1); });
        EXPECT_EQ(ch, expected);
        // The configuration is read straight after the toggle, so the change has to have reached
        // it by the time the UI call has returned.
        EXPECT_EQ(cfg_if_get_current_ch(), expected);
    }
}

}  // namespace

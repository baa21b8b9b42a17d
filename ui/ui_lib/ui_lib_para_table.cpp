// The UI parameter table (ui_lib_para_table.h).
#include "ui/ui_lib/ui_lib_para_table.h"

#include <initializer_list>
#include <utility>

#include "ui/menus/channel/channel_ui.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_callbacks.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"

// Holds the constant descriptions of the panel's parameters and the start-up that loads them into
// the UI data model. Each row of kTable ties an id to a name, a unit text set, a decimals row and
// optional callbacks, and ui_lib_init_para_table registers the rows one after another.
// ui_lib_init_para_values then sets a first number for some of those ids, which is analysed into
// display text at once. ui_lib_init_ui_data runs both, in that order, because a value is accepted
// only for an id that already has a record. Unit texts and decimals are looked up by the same unit
// id, so the two columns of a row must suit the same quantity.
#define B " "
//                                       y      z      a      f      p      n      u      m      -      k      M      G      T      P
const char* const unit_str_frq[] =      {"yHz", "zHz", "aHz", "fHz", "pHz", "nHz", "uHz", "mHz", " Hz", "kHz", "MHz", "GHz", "THz", "PHz"};
// Id 8 is the unit without a prefix, and each step away from it is a factor of 1000, so id 5 is
// "ns" and id 9 "ks". The blank in " s" keeps that text as wide as "ms". Fourteen entries are
// needed in each set, since a missing one would be a null pointer, not a blank.
const char* const unit_str_time[] =     {B, B, B, B, B, "ns", "us", "ms", " s", "ks", "Ms", B, B, B};
const char* const unit_str_vpp[] =      {B, B, B, B, B, B, B, "mVpp", " Vpp", B, B, B, B, B};
const char* const unit_str_vrms[] =     {B, B, B, B, B, B, B, "mVrms", "Vrms", B, B, B, B, B};
const char* const unit_str_dbm[] =      {B, B, B, B, B, B, B, B, "dBm", B, B, B, B, B};
const char* const unit_str_dbc[] =      {B, B, B, B, B, B, B, B, "dBc", B, B, B, B, B};
const char* const unit_str_volt[] =     {B, B, B, B, B, B, B, "mV", " V", B, B, B, B, B};
const char* const unit_str_trig_volt[] = {B, B, B, B, B, B, B, B, " V", B, B, B, B, B};
const char* const unit_str_vdc[] =      {B, B, B, B, B, B, B, "mVdc", " Vdc", B, B, B, B, B};
const char* const unit_str_percent[] =  {B, B, B, B, B, B, " u%", " m%", " %", " %", B, B, B, B};
// The sign takes two bytes, so this text is 3 bytes long but shows two characters. Nothing that is
// a hexadecimal digit may follow the last escape directly, because the compiler would read it as
// part of the escape.
const char* const unit_str_degree[] =   {B, B, B, B, B, B, B, B, " \xA1\xE3", B, B, B, B, B};
// All three texts are 3 bytes long: one blank or prefix letter and the two-byte sign. A plain byte
// count therefore gives one more than the characters shown.
const char* const unit_str_ohm[] =      {B, B, B, B, B, B, B, B, " \xA6\xB8", "k\xA6\xB8", "M\xA6\xB8", B, B, B};
const char* const unit_str_ppm[] =      {B, B, B, B, B, B, B, B, "ppm", B, B, B, B, B};
const char* const unit_str_srate[] =    {B, B, B, B, B, B, "uSa/s", "mSa/s", "Sa/s", "kSa/s", "MSa/s", B, B, B};
const char* const unit_str_cycle[] =    {B, B, B, B, B, B, B, B, "Cycle", B, B, B, B, B};
const char* const unit_str_pts[] =      {B, B, B, B, B, B, B, B, " pts", B, B, B, B, B};
const char* const unit_str_none[] =     {B, B, B, B, B, B, B, B, B, B, B, B, B, B};
#undef B

namespace {

// Decimals per UI unit id (19 used of 20).
typedef uint8_t decimals_t[20];
//                                      y  z  a  f  p  n  u  m  -  k  M
const decimals_t decimal_frq =         {0, 0, 0, 0, 3, 3, 0, 3, 6, 6, 6};
// One decimal in ns resolves 0.1 ns, three in us resolve 1 ns, six in ms also 1 ns, and six in s
// resolve 1 us. The 12.14502022 s placeholder of id 2, shown in seconds, thus has room for
// 12.145020.
const decimals_t decimal_time =        {0, 0, 0, 0, 1, 1, 3, 6, 6, 6, 6};
// A list shorter than 20 leaves the remaining entries at 0. Here only id 8, the plain volt, gets
// decimals, and kilo and above would show whole numbers.
const decimals_t decimal_trig =        {0, 0, 0, 0, 0, 0, 0, 0, 3};
// The resolution depends on the unit: one decimal in mVpp is 0.1 mV, three in Vpp are 1 mV. The
// same amplitude can therefore show a finer digit in mVpp than in Vpp.
const decimals_t decimal_vpp =         {0, 0, 0, 0, 0, 0, 0, 1, 3};
const decimals_t decimal_vrms =        {0, 0, 0, 0, 0, 0, 0, 1, 3};
const decimals_t decimal_dbm =         {0, 0, 0, 0, 0, 0, 0, 0, 3};
const decimals_t decimal_dbc =         {0, 0, 0, 0, 0, 0, 0, 0, 3};
const decimals_t decimal_level =       {0, 0, 0, 0, 0, 0, 0, 1, 3};
const decimals_t decimal_percent1 =    {0, 0, 0, 0, 0, 0, 0, 0, 1};
const decimals_t decimal_percent3 =    {0, 0, 0, 0, 0, 0, 0, 0, 3};
const decimals_t decimal_phase =       {0, 0, 0, 0, 0, 0, 0, 0, 2};
// Six decimals from the plain unit upwards mean 1 uSa/s in Sa/s, 1 mSa/s in kSa/s and 1 Sa/s in
// MSa/s.
const decimals_t decimal_srate =       {0, 0, 0, 0, 0, 0, 0, 3, 6, 6, 6};
const decimals_t decimal_stdev =       {0, 0, 0, 0, 0, 0, 0, 1, 3};
const decimals_t decimal_mean =        {0, 0, 0, 0, 0, 0, 0, 1, 3};
const decimals_t decimal_ppm =         {0, 0, 0, 0, 0, 0, 0, 0, 3};
// Differs from decimal_frq only from the plain hertz upwards, with five decimals for six. In MHz
// that resolves 10 Hz where decimal_frq resolves 1 Hz, so changing one row leaves the other kind
// of frequency alone.
const decimals_t decimal_counter_frq = {0, 0, 0, 0, 3, 3, 0, 3, 5, 5, 5};
// Empty braces set all 20 entries to 0, so the load is shown without decimals. Load, cycles and
// points each have a row of their own, so one can be given decimals without touching the others.
const decimals_t decimal_zero_load = {};
const decimals_t decimal_zero_cycle = {};
const decimals_t decimal_zero_pts = {};
const decimals_t decimal_zero = {};

// The fields stand in the argument order of ui_lib_if_register_para, and the rows are filled by
// position. Swapping fields of different types is caught by the compiler, but pairing the units of
// one quantity with the decimals of another is not.
struct para_row_t {
    ui_lib_para_id_t id;
    const char* name;
    // Points to the first of 14 texts. The array length is lost here, so nothing checks an index
    // against it.
    const char* const* units;
    const uint8_t* decimals;
    // May be null for a parameter that needs no unit fix.
    ui_lib_fix_value_unit_t fix;
    // May be null. Where it is set, it can supply a text to be shown in place of the number.
    ui_lib_get_option_str_t option;
};

// Used by ids 3, 4, 25 and 103, so a change in this callback reaches the two amplitudes, the
// harmonic amplitude and the difference between the channels alike.
const ui_lib_fix_value_unit_t ampl = ui_lib_unit_fix_ampl;
const ui_lib_fix_value_unit_t level = ui_lib_unit_fix_level;
// Stands in rows such as 5, 9 and 60, whose unit sets have a text only at id 8. A value shown
// there under another unit id would get a blank for its unit.
const ui_lib_fix_value_unit_t base = ui_lib_unit_fix_base;
// Shared by ids 45 to 48, the four sweep frequencies.
const ui_lib_fix_value_unit_t sweep = ui_lib_unit_fix_sweep_frq;
// Only id 16 uses it. Id 53 is also named "Delay" but is registered without a fix.
const ui_lib_fix_value_unit_t delay = ui_lib_unit_fix_delay;
const ui_lib_fix_value_unit_t width_dev = ui_lib_unit_fix_width_dev;
// The two named nulls show which callback column of a row is empty. Registering a null leaves an
// earlier callback in place, so a second registration can replace a callback but not take it away.
const ui_lib_fix_value_unit_t no_fix = nullptr;
const ui_lib_get_option_str_t no_text = nullptr;

// In the order of registration.
const para_row_t kTable[] = {
    {0, " ", unit_str_none, decimal_zero, no_fix, no_text},
    {1, "Frequency", unit_str_frq, decimal_frq, no_fix, no_text},
    {22, "Length", unit_str_pts, decimal_zero_pts, base, no_text},
    {2, "Period", unit_str_time, decimal_time, no_fix, no_text},
    {3, "Amplitude", unit_str_vpp, decimal_vpp, ampl, no_text},
    {4, "Amplitude", unit_str_vrms, decimal_vrms, ampl, no_text},
    {5, "Amplitude", unit_str_dbm, decimal_dbm, base, no_text},
    {6, "HighLevel", unit_str_volt, decimal_level, level, no_text},
    {7, "Offset", unit_str_vdc, decimal_level, level, no_text},
    {8, "LowLevel", unit_str_volt, decimal_level, level, no_text},
    {9, "Phase", unit_str_degree, decimal_phase, base, ui_lib_phase_option_cb},
    {10, "Duty", unit_str_percent, decimal_percent3, base, no_text},
    {11, "Symmetry", unit_str_percent, decimal_percent1, base, no_text},
    {12, "Pulse Width", unit_str_time, decimal_time, no_fix, no_text},
    {13, "Duty", unit_str_percent, decimal_percent3, base, no_text},
    {14, "Rise Edge", unit_str_time, decimal_time, no_fix, no_text},
    {15, "Fall Edge", unit_str_time, decimal_time, no_fix, no_text},
    {16, "Delay", unit_str_time, decimal_time, delay, no_text},
    {17, "Stdev", unit_str_volt, decimal_stdev, level, no_text},
    {18, "Mean", unit_str_volt, decimal_mean, level, no_text},
    {19, "Bandwidth", unit_str_frq, decimal_frq, no_fix, no_text},
    {20, "DC Offset", unit_str_volt, decimal_level, level, no_text},
    {21, "SRate", unit_str_srate, decimal_srate, no_fix, no_text},
    {23, "Harm Order", unit_str_none, decimal_zero, base, no_text},
    {24, "Harm Type", unit_str_none, decimal_zero, no_fix, ui_lib_harm_type_option_cb},
    {25, "Harm Ampl", unit_str_vpp, decimal_vpp, ampl, no_text},
    {26, "Harm Ampl", unit_str_dbc, decimal_dbc, base, no_text},
    {27, "Harm Phase", unit_str_degree, decimal_phase, base, no_text},
    {55, "Frequency", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {63, "FREQ_VALUE", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {64, "FREQ_MEAN", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {65, "FREQ_MIN", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {66, "FREQ_MAX", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {67, "FREQ_SDEV", unit_str_frq, decimal_counter_frq, no_fix, no_text},
    {68, "FREQ_NUM", unit_str_none, decimal_zero, base, no_text},
    {56, "Period", unit_str_time, decimal_time, no_fix, no_text},
    {69, "PERIOD_VALUE", unit_str_time, decimal_time, no_fix, no_text},
    {70, "PERIOD_MEAN", unit_str_time, decimal_time, no_fix, no_text},
    {71, "PERIOD_MIN", unit_str_time, decimal_time, no_fix, no_text},
    {72, "PERIOD_MAX", unit_str_time, decimal_time, no_fix, no_text},
    {73, "PERIOD_SDEV", unit_str_time, decimal_time, no_fix, no_text},
    {74, "PERIOD_NUM", unit_str_none, decimal_zero, base, no_text},
    {57, "Pwidth", unit_str_time, decimal_time, no_fix, ui_lib_counter_option_cb},
    {75, "PWIDTH_VALUE", unit_str_time, decimal_time, no_fix, no_text},
    {76, "PWIDTH_MEAN", unit_str_time, decimal_time, no_fix, no_text},
    {77, "PWIDTH_MIN", unit_str_time, decimal_time, no_fix, no_text},
    {78, "PWIDTH_MAX", unit_str_time, decimal_time, no_fix, no_text},
    {79, "PWIDTH_SDEV", unit_str_time, decimal_time, no_fix, no_text},
    {80, "PWIDTH_NUM", unit_str_none, decimal_zero, base, no_text},
    {58, "Nwidth", unit_str_time, decimal_time, no_fix, ui_lib_counter_option_cb},
    {81, "NWIDTH_VALUE", unit_str_time, decimal_time, no_fix, no_text},
    {82, "NWIDTH_MEAN", unit_str_time, decimal_time, no_fix, no_text},
    {83, "NWIDTH_MIN", unit_str_time, decimal_time, no_fix, no_text},
    {84, "NWIDTH_MAX", unit_str_time, decimal_time, no_fix, no_text},
    {85, "NWIDTH_SDEV", unit_str_time, decimal_time, no_fix, no_text},
    {86, "NWIDTH_NUM", unit_str_none, decimal_zero, base, no_text},
    {61, "Duty", unit_str_percent, decimal_percent1, no_fix, ui_lib_counter_option_cb},
    {87, "DUTY_VALUE", unit_str_percent, decimal_percent1, no_fix, no_text},
    {88, "DUTY_MEAN", unit_str_percent, decimal_percent1, no_fix, no_text},
    {89, "DUTY_MIN", unit_str_percent, decimal_percent1, no_fix, no_text},
    {90, "DUTY_MAX", unit_str_percent, decimal_percent1, no_fix, no_text},
    {91, "DUTY_SDEV", unit_str_percent, decimal_percent1, no_fix, no_text},
    {92, "DUTY_NUM", unit_str_none, decimal_zero, base, no_text},
    {62, "Freq Dev", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {93, "_VALUE", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {94, "_MEAN", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {95, "_MIN", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {96, "_MAX", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {97, "_SDEV", unit_str_ppm, decimal_ppm, no_fix, no_text},
    {98, "_NUM", unit_str_none, decimal_zero, base, no_text},
    {59, "Ref Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {60, "TrigLev", unit_str_trig_volt, decimal_trig, base, no_text},
    {28, "AM Depth", unit_str_percent, decimal_percent1, base, no_text},
    {29, "AM Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {30, "Freq Dev", unit_str_frq, decimal_frq, no_fix, no_text},
    {31, "FM Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {32, "Phase Dev", unit_str_degree, decimal_phase, base, no_text},
    {33, "PM Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {34, "Hop Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {35, "Key Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {36, "Key Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {40, "DSB Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {41, "PWM Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {42, "Width Dev", unit_str_time, decimal_time, width_dev, no_text},
    {43, "Duty Dev", unit_str_percent, decimal_percent1, base, no_text},
    {37, "Key Freq", unit_str_frq, decimal_frq, no_fix, no_text},
    {38, "Phase", unit_str_degree, decimal_phase, base, no_text},
    {39, "Polarity", unit_str_none, decimal_zero, no_fix, ui_lib_mod_polarity_option_cb},
    {44, "Sweep Time", unit_str_time, decimal_time, no_fix, no_text},
    {48, "Start Freq", unit_str_frq, decimal_frq, sweep, no_text},
    {47, "Stop Freq", unit_str_frq, decimal_frq, sweep, no_text},
    {45, "Mid Freq", unit_str_frq, decimal_frq, sweep, no_text},
    {46, "Freq Span", unit_str_frq, decimal_frq, sweep, no_text},
    {49, "Start Phase", unit_str_degree, decimal_phase, base, no_text},
    {50, "Burst Period", unit_str_time, decimal_time, no_fix, no_text},
    {51, "Cycles", unit_str_cycle, decimal_zero_cycle, base, no_text},
    {52, "Cycles", unit_str_cycle, decimal_zero_cycle, base, ui_lib_cycles_option_cb},
    {54, "Polarity", unit_str_none, decimal_zero, no_fix, ui_lib_burst_polarity_option_cb},
    {53, "Delay", unit_str_time, decimal_time, no_fix, no_text},
    {105, "Load", unit_str_ohm, decimal_zero_load, no_fix, ui_lib_load_option_cb},
    {106, "Output", unit_str_none, decimal_zero, no_fix, ui_lib_output_option_cb},
    {107, "DAC Code", unit_str_none, decimal_zero, base, no_text},
    {108, "Frequency", unit_str_frq, decimal_frq, no_fix, no_text},
    {99, "CH2:CH1  FreqRatio", unit_str_none, decimal_frq, base, no_text},
    {100, "CH2:CH1  AmplRatio", unit_str_none, decimal_vpp, base, no_text},
    {101, "CH2:CH1  PhaseRatio", unit_str_none, decimal_phase, base, no_text},
    {102, "CH2-CH1  FreqDev", unit_str_frq, decimal_frq, no_fix, no_text},
    {103, "CH2-CH1  AmplDev", unit_str_vpp, decimal_vpp, ampl, no_text},
    {104, "CH2-CH1  PhaseDev", unit_str_degree, decimal_phase, base, no_text},
};

// Placeholder values in base units: {first id, last id, value}.
struct placeholder_t {
    // Both ends are included, so a single id is written twice, as in {9, 9, 13.12}, while {23, 27,
    // 123.0} covers five ids.
    ui_lib_para_id_t first, last;
    double value;
};
// Each id here must also be in kTable, or setting its value fails and ui_lib_init_para_values
// answers 0. Ids not covered, such as 4, 22 and 55, get no placeholder. The ranges do not overlap,
// so their order has no effect.
const placeholder_t kPlaceholders[] = {
    {1, 1, 435.1234567890123}, {2, 2, 12.14502022}, {3, 3, 133.13456114}, {6, 6, 1.15},   {7, 7, 10.554},
    {8, 8, 2.324},             {9, 9, 13.12},       {10, 10, 50.0},        {11, 11, 3.5},  {12, 12, 42.0},
    {13, 13, 1.0},             {14, 14, 2.0},       {15, 15, 4.0},         {16, 16, 10.0}, {17, 17, 40.0},
    {18, 18, 80.0},            {19, 19, 40.0},      {20, 20, 3.0},         {21, 21, 123.0}, {23, 27, 123.0},
    {28, 36, 1.0},             {40, 43, 1.0},       {105, 105, 1230000.0}, {107, 107, 123456.0}, {63, 74, 0.0},
};

}  // namespace

// Hands its arguments unchanged to the shared data instance. The checks on the id, the name and
// the tables are made there, and its answer is passed back as it is.
int ui_lib_if_register_para(ui_lib_para_id_t id, const char* name, const char* const* unit_names,
                            const uint8_t* decimals, ui_lib_fix_value_unit_t fix, ui_lib_get_option_str_t option)
{
    return ui_lib_data_instance()->para.instance_register_para_name(id, name, unit_names, decimals, fix, option);
}

// Must run before any value is set, since it creates the records that the values go into.
int ui_lib_init_para_table()
{
    int all = 1;
    for (const para_row_t& row : kTable) {
        // The bitwise and-assignment always makes the call, so one failed row turns the result to
        // 0 while the rows after it are still registered. A short-circuit && in its place would
        // skip them. This relies on answers of exactly 0 or 1.
        all &= ui_lib_if_register_para(row.id, row.name, row.units, row.decimals, row.fix, row.option);
    }
    return all;
}

// Goes through the same call that later shows real values, so each placeholder gets its digits and
// unit text straight away. It needs the records of ui_lib_init_para_table and a working number
// format.
int ui_lib_init_para_values()
{
    int all = 1;
    for (const placeholder_t& p : kPlaceholders) {
        // For {63, 74, 0.0} this makes twelve calls, for {1, 1, ...} one. The loop counts in int
        // and casts only for the call.
        for (int id = p.first; id <= p.last; ++id) {
            all &= ui_lib_if_set_para_show_value(static_cast<ui_lib_para_id_t>(id), p.value);
        }
    }
    return all;
}

// Only the last step's answer is returned, and those of the earlier steps are dropped. A failed
// row or placeholder therefore neither stops the start-up nor shows in the result.
int ui_lib_init_ui_data()
{
    ui_lib_init_id_maps();
    ui_lib_num_input_instance();
    ui_lib_init_num_input_key_map();
    ui_lib_init_scpi_ui_menu_map();
    // The call is made for the instance alone. Registering parameters further down goes through
    // it.
    ui_lib_data_instance();
    // Has to come before the placeholders, because analysing a value writes its digits through the
    // number format.
    ui_lib_number_format_instance();
    ui_lib_register_patterns();
    ui_lib_if_set_wave_sketch_map_id(9);  // the sine preview
    // The next step depends on this one: a placeholder for an id without a record would be
    // refused.
    ui_lib_init_para_table();
    ui_lib_init_para_values();
    return channel_ui_create_coupling_data();
}

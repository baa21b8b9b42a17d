// The parameter setters (ui_lib_para_setter.h).
#include "ui/ui_lib/ui_lib_para_setter.h"

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "core/console_line.h"
#include "core/result.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_message_box.h"

namespace {

// The two flags keep the clamp state of the last offset and pulse-delay sends. Id 20 sets the same
// offset as id 7 but is a PLAIN row, so it leaves the flag alone.
int g_offset_limit = 0;
int g_delay_limit = 0;

// The client functions' several forms brought to one. A read that fails
// answers 0 and leaves the outputs alone: a value-and-unit read by its
// negative result, a unit-value read by a unit code it cannot hold (a
// failed request answers an all-zero value area).
template <int (*F)(int, double*, int*)>
int get_value_unit(int ch, double* value, int* unit)
{
    // The read goes into locals first, so a failed call that has already written something cannot
    // disturb the caller's values.
    double v = 0.0;
    int u = UNIT_CODE_BASE;
    if (F(ch, &v, &u) < 0) {
        return 0;
    }
    *value = v;
    *unit = u;
    return 1;
}

template <int (*F)(int, double*)>
int get_value(int ch, double* value, int* unit)
{
    double v = 0.0;
    if (F(ch, &v) < 0) {
        return 0;
    }
    *value = v;
    *unit = UNIT_CODE_BASE;
    return 1;
}

// All the unit-value getters end here, so the unit range test is the one place that tells a failed
// read from a good one.
int take_unit_value(const unit_value_t& v, double* value, int* unit)
{
    if (v.unit < UNIT_CODE_PICO || v.unit > UNIT_CODE_PETA) {
        return 0;
    }
    *value = v.value;
    *unit = v.unit;
    return 1;
}

template <unit_value_t (*F)(int)>
int get_unit_value(int ch, double* value, int* unit)
{
    return take_unit_value(F(ch), value, unit);
}

template <int (*F)(int, unit_value_t*)>
int get_unit_value_out(int ch, double* value, int* unit)
{
    // The unit starts at 0, so a call that reports success without filling the value is refused by
    // the range test as well.
    unit_value_t v{0.0, 0};
    return F(ch, &v) < 0 ? 0 : take_unit_value(v, value, unit);
}

// The channel is accepted but unused: device-wide values have none, yet the function must fit the
// table's getter type.
template <unit_value_t (*F)()>
int get_device_unit_value(int, double* value, int* unit)
{
    return take_unit_value(F(), value, unit);
}

// A negative answer means failure, so this form suits only quantities that are never negative
// themselves.
template <int (*F)(int)>
int get_int(int ch, double* value, int* unit)
{
    const int v = F(ch);
    if (v < 0) {
        return 0;
    }
    *value = v;
    *unit = UNIT_CODE_BASE;
    return 1;
}

template <int Type>
int get_coupling_ratio(int, double* value, int* unit)
{
    *value = cfg_if_get_coupling_ratio(Type);
    *unit = UNIT_CODE_BASE;
    return 1;
}

template <int Type>
int get_coupling_dev(int, double* value, int* unit)
{
    return take_unit_value(cfg_if_get_coupling_dev(Type), value, unit);
}

// Setters without a unit take the value in the base unit.
template <int (*F)(int, double)>
int set_value(int ch, double value, int unit)
{
    // The conversion works in place on the by-value parameter: 2 in kilo units is sent as 2000.
    unit_value_convert_double(unit, &value, UNIT_CODE_BASE);
    return F(ch, value);
}

template <int (*F)(int, const unit_value_t*)>
int set_unit_value_ptr(int ch, double value, int unit)
{
    // The configuration function gets the address of a local, which is valid only for the length
    // of the call.
    const unit_value_t v{value, unit};
    return F(ch, &v);
}

template <int (*F)(int, unit_value_t)>
int set_unit_value(int ch, double value, int unit)
{
    return F(ch, unit_value_t{value, unit});
}

template <int (*F)(unit_value_t)>
int set_device_unit_value(int, double value, int unit)
{
    return F(unit_value_t{value, unit});
}

template <int Type>
int set_coupling_ratio(int, double value, int unit)
{
    unit_value_convert_double(unit, &value, UNIT_CODE_BASE);
    return cfg_if_set_coupling_ratio(Type, value);
}

template <int Type>
int set_coupling_dev(int, double value, int unit)
{
    return cfg_if_set_coupling_dev(Type, unit_value_t{value, unit});
}

// Ids 37 and 38 have no table row, so this getter and the next are reached through the switch in
// ui_lib_para_cfg_getter.
int get_psk_key_frq(int ch, double* value, int* unit)
{
    return get_unit_value_out<cfg_if_get_mod_psk_key_frq>(ch, value, unit);
}

int get_psk_phase(int ch, double* value, int* unit)
{
    return get_unit_value_out<cfg_if_get_mod_psk_phase>(ch, value, unit);
}

int get_load(int ch, double* value, int* unit) { return get_int<cfg_if_get_input_load>(ch, value, unit); }

// The message groups and their second lines.
struct group_t {
    // Within a group only the first line varies with the parameter and the limit hit. The second
    // line's text is fixed here.
    void (*message)(int para_id, int text1, int text2);
    int text2;
};
const group_t kBasic{ui_lib_show_basic_wave_value_message, 48};
const group_t kMod{ui_lib_show_mod_value_message, 26};
const group_t kSweep{ui_lib_show_sweep_value_message, 10};
const group_t kBurst{ui_lib_show_burst_value_message, 8};
const group_t kCounter{ui_lib_show_frq_counter_value_message, 20};

// How a row's set goes beyond comparing, sending and reporting the clamp.
enum kind_t {
    PLAIN,
    OFFSET,    // also sets the offset limit flag
    DELAY,     // also sets the pulse-delay limit flag
    COUPLING,  // answers 0 when clamped
};

struct setter_row_t {
    uint16_t id;
    ui_lib_cfg_get_t get;
    ui_lib_cfg_set_t set;
    const group_t* group;
    // Rows give the maximum's text first, while ui_lib_check_limit_result takes the minimum's
    // first. Keep this in mind when adding a row or a call.
    int text_max;  // the first line's text when clamped to the maximum
    int text_min;  // ... to the minimum
    kind_t kind;
};

// One name fills both the get and the set column: VU(bswv_frq) gives
// get_value_unit<cfg_if_get_bswv_frq>, cfg_if_set_bswv_frq. It fits only setters that already take
// channel, value and unit; others need one of the set templates above.
#define VU(name) get_value_unit<cfg_if_get_##name>, cfg_if_set_##name

// Several ids share one pair of configuration functions and differ only in their texts: 28, 30 and
// 32 all set the modulation deviation. Ids 37, 38, 51, 52 and 105 need steps a row cannot express
// and are handled in the switch of ui_lib_set_para_to_cfg. Both text numbers are written out
// because their order varies: id 2 has 5 for the maximum and 4 for the minimum.
const setter_row_t kRows[] = {
    {1, VU(bswv_frq), &kBasic, 2, 3, PLAIN},
    {2, VU(bswv_prd), &kBasic, 5, 4, PLAIN},
    {3, VU(bswv_amp), &kBasic, 6, 7, PLAIN},
    {4, VU(bswv_amp_by_vrms), &kBasic, 34, 35, PLAIN},
    {5, VU(bswv_amp_by_dbm), &kBasic, 36, 37, PLAIN},
    {6, VU(bswv_hlevel), &kBasic, 12, 13, PLAIN},
    {7, VU(bswv_offset), &kBasic, 16, 17, OFFSET},
    {8, VU(bswv_llevel), &kBasic, 14, 15, PLAIN},
    {9, VU(bswv_phase), &kBasic, 18, 19, PLAIN},
    {10, VU(bswv_square_duty), &kBasic, 20, 21, PLAIN},
    {11, VU(bswv_sym), &kBasic, 22, 23, PLAIN},
    {12, VU(bswv_pulse_width), &kBasic, 24, 25, PLAIN},
    {13, VU(bswv_pulse_duty), &kBasic, 20, 21, PLAIN},
    {14, VU(bswv_pulse_rise), &kBasic, 26, 27, PLAIN},
    {15, VU(bswv_pulse_fall), &kBasic, 28, 29, PLAIN},
    {16, VU(bswv_pulse_delay), &kBasic, 0, 1, DELAY},
    {17, VU(bswv_noise_stdev), &kBasic, 30, 31, PLAIN},
    {18, VU(bswv_noise_mean), &kBasic, 32, 33, PLAIN},
    {19, VU(bswv_noise_bandwidth), &kBasic, 38, 39, PLAIN},
    {20, VU(bswv_offset), &kBasic, 8, 9, PLAIN},
    {21, VU(arb_sample_rate), &kBasic, 10, 11, PLAIN},
    {23, get_unit_value<cfg_if_get_harmonic_order>, set_unit_value<cfg_if_set_harmonic_order>, &kBasic, 40, 41,
     PLAIN},
    {25, VU(harmonic_amp), &kBasic, 42, 43, PLAIN},
    {26, VU(harmonic_dbc), &kBasic, 44, 45, PLAIN},
    {27, VU(harmonic_phase), &kBasic, 46, 47, PLAIN},
    {28, get_value<cfg_if_get_mod_deviation>, set_value<cfg_if_set_mod_deviation>, &kMod, 2, 3, PLAIN},
    {29, VU(mod_frq), &kMod, 0, 1, PLAIN},
    {30, get_value<cfg_if_get_mod_deviation>, set_value<cfg_if_set_mod_deviation>, &kMod, 8, 9, PLAIN},
    {31, VU(mod_frq), &kMod, 6, 7, PLAIN},
    {32, get_value<cfg_if_get_mod_deviation>, set_value<cfg_if_set_mod_deviation>, &kMod, 14, 15, PLAIN},
    {33, VU(mod_frq), &kMod, 12, 13, PLAIN},
    {34, VU(mod_fsk_jump_frq), &kMod, 10, 11, PLAIN},
    {35, VU(mod_fsk_key_frq), &kMod, 4, 5, PLAIN},
    {36, VU(mod_ask_key_frq), &kMod, 4, 5, PLAIN},
    {40, VU(mod_frq), &kMod, 22, 23, PLAIN},
    {41, VU(pwm_frq), &kMod, 16, 17, PLAIN},
    {42, VU(pwm_deviation_width), &kMod, 18, 19, PLAIN},
    {43, get_value<cfg_if_get_pwm_deviation_duty>, set_value<cfg_if_set_pwm_deviation_duty>, &kMod, 20, 21, PLAIN},
    {44, get_unit_value<cfg_if_get_sweep_time>, set_unit_value_ptr<cfg_if_set_sweep_time>, &kSweep, 8, 9, PLAIN},
    {45, get_unit_value<cfg_if_get_sweep_center_frq>, set_unit_value_ptr<cfg_if_set_sweep_center_frq>, &kSweep, 4, 5,
     PLAIN},
    {46, get_unit_value<cfg_if_get_sweep_span_frq>, set_unit_value_ptr<cfg_if_set_sweep_span_frq>, &kSweep, 6, 7,
     PLAIN},
    {47, get_unit_value<cfg_if_get_sweep_stop_frq>, set_unit_value_ptr<cfg_if_set_sweep_stop_frq>, &kSweep, 2, 3,
     PLAIN},
    {48, get_unit_value<cfg_if_get_sweep_start_frq>, set_unit_value_ptr<cfg_if_set_sweep_start_frq>, &kSweep, 0, 1,
     PLAIN},
    {49, get_unit_value<cfg_if_get_burst_start_phase>, set_unit_value<cfg_if_set_burst_start_phase>, &kBurst, 0, 1,
     PLAIN},
    {50, get_unit_value<cfg_if_get_burst_period>, set_unit_value<cfg_if_set_burst_period>, &kBurst, 4, 5, PLAIN},
    {53, get_unit_value<cfg_if_get_burst_delay>, set_unit_value<cfg_if_set_burst_delay>, &kBurst, 6, 7, PLAIN},
    {59, get_device_unit_value<cfg_if_get_frq_counter_refe_frq>, set_device_unit_value<cfg_if_set_frq_counter_refe_frq>,
     &kCounter, 0, 1, PLAIN},
    {60, get_device_unit_value<cfg_if_get_frq_counter_trig_lev>, set_device_unit_value<cfg_if_set_frq_counter_trig_lev>,
     &kCounter, 2, 3, PLAIN},
    {99, get_coupling_ratio<0>, set_coupling_ratio<0>, &kCounter, 4, 5, COUPLING},
    {100, get_coupling_ratio<1>, set_coupling_ratio<1>, &kCounter, 6, 7, COUPLING},
    {101, get_coupling_ratio<2>, set_coupling_ratio<2>, &kCounter, 8, 9, COUPLING},
    {102, get_coupling_dev<0>, set_coupling_dev<0>, &kCounter, 10, 11, COUPLING},
    {103, get_coupling_dev<1>, set_coupling_dev<1>, &kCounter, 12, 13, COUPLING},
    {104, get_coupling_dev<2>, set_coupling_dev<2>, &kCounter, 14, 15, COUPLING},
    {107, get_device_unit_value<cfg_if_get_time_base_dac_code>, set_device_unit_value<cfg_if_set_time_base_dac_code>,
     &kCounter, 16, 17, PLAIN},
};

#undef VU

// A null result is not an error: both public functions then try their own switch. The first match
// wins, so an id must appear in the table only once.
const setter_row_t* row_of(uint16_t id)
{
    for (const setter_row_t& row : kRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

bool clamped(int result) { return result == RESULT_ABOVE_MAX || result == RESULT_BELOW_MIN; }

void warning_line(const char* func, int line, const char* detail)
{
    console_line("\33[33m[WARNNING]:\33[0m%s():line=%d:%s\n", func, line, detail);
}

// Compares, sends and reports the clamp for one row.
int set_by_row(const setter_row_t& row, int ch, double value, int unit)
{
    double current = 0.0;
    int current_unit = UNIT_CODE_BASE;
    // The configuration answers in base units: only a value in base units
    // can be compared with it.
    if (unit == UNIT_CODE_BASE && row.get(ch, &current, &current_unit) == 1 && current == value) {
        // An equal value counts as success and nothing is sent, so no message appears and the
        // limit flags keep the state of the last real send. A failed read, or a value in another
        // unit, goes on to the send: 2 in kilo units is sent even when the configuration already
        // holds 2000.
        return 1;
    }
    const int result = row.set(ch, value, unit);
    int text = 0;
    const int in_range = ui_lib_check_limit_result(&text, row.text_min, row.text_max, result);
    if (in_range == 0) {
        // The message must follow the set, because it re-reads the parameter from the
        // configuration and so shows the value after the clamp.
        row.group->message(row.id, text, row.group->text2);
    }
    // The flag is written after each send of the row, so a later value within the limits clears it
    // again.
    if (row.kind == OFFSET) {
        ui_lib_set_offset_limit_flag(clamped(result) ? 1 : 0);
    } else if (row.kind == DELAY) {
        ui_lib_set_delay_limit_flag(clamped(result) ? 1 : 0);
    }
    // Only coupling rows tell the caller of a clamp. For other rows the message is the only sign
    // and the answer stays 1.
    return row.kind == COUPLING ? in_range : 1;
}

// Counted cycles: the counted mode first, then the whole count; never
// compared.
int set_cycles(int ch, double value)
{
    cfg_if_set_burst_cycles_mode(ch, 0);
    const int result = cfg_if_set_burst_cycles(ch, ui_lib_double_to_int(value));
    int text = 0;
    if (ui_lib_check_limit_result(&text, 3, 2, result) == 0) {
        // The id is written out because the count has no table row. It tells the message which
        // parameter's value to append.
        kBurst.message(51, text, kBurst.text2);
    }
    return 1;
}

// The load in whole ohms. A load above 1 MOhm becomes high impedance: the
// configuration answers that with 1000000, or as a clamp to its maximum.
int set_load(int ch, double value)
{
    // The value is made whole before the comparison, so an entry that converts to the load already
    // set sends nothing.
    const int ohms = ui_lib_double_to_int(value);
    if (cfg_if_get_input_load(ch) == ohms) {
        return 1;
    }
    const int result = cfg_if_set_input_load(ch, ohms);
    int text = 0;
    // This test comes before the limit check, because a load of 2000000 answered with
    // RESULT_ABOVE_MAX would otherwise bring up the maximum's message, text 18, in place of the
    // high-impedance one.
    if (result == 1000000 || (ohms > 1000000 && result == RESULT_ABOVE_MAX)) {
        ui_lib_show_utility_message(25, 30);
    } else if (ui_lib_check_limit_result(&text, 19, 18, result) == 0) {
        kCounter.message(105, text, kCounter.text2);
    }
    return 1;
}

}  // namespace

// The returned function answers 1 with value and unit filled, or 0 with both untouched. Ids such
// as 51 and 52 have no getter and give null, so callers must test the pointer before use.
ui_lib_cfg_get_t ui_lib_para_cfg_getter(uint16_t id)
{
    if (const setter_row_t* row = row_of(id)) {
        return row->get;
    }
    switch (id) {
    case 22:
        return get_int<cfg_if_get_arb_current_wave_points>;
    case 37:
        return get_psk_key_frq;
    case 38:
        return get_psk_phase;
    case 105:
        return get_load;
    case 108:
        return get_device_unit_value<cfg_if_get_frq_counter_frequency>;
    default:
        return nullptr;
    }
}

// The answer is -1 for an id that cannot be set, which includes 22 and 108 although they can be
// read. It is 0 when a coupling parameter or id 37 was clamped or, for id 37, no set function was
// given; otherwise it is 1.
int ui_lib_set_para_to_cfg(uint16_t id, int ch, double value, int unit)
{
    if (const setter_row_t* row = row_of(id)) {
        return set_by_row(*row, ch, value, unit);
    }
    switch (id) {
    case 37:
        // This route sends without comparing first and answers 0 on a clamp, unlike the PLAIN
        // rows.
        return ui_lib_set_to_cfg_and_check_limit(
            {ch, unit_value_t{value, unit}, cfg_if_set_mod_psk_key_frq, kMod.message, 37, kMod.text2, 25, 24});
    case 38: {
        const unit_value_t phase{value, unit};
        cfg_if_set_mod_psk_phase(ch, &phase);
        return 1;
    }
    case 51:
        // The unit is not passed on for the cycle count, nor for the load below, so both values
        // must arrive in the base unit.
        return set_cycles(ch, value);
    case 52:
        // The entered value plays no part: id 52 only switches the mode to 1, the counterpart of
        // the 0 that set_cycles writes before its count.
        cfg_if_set_burst_cycles_mode(ch, 1);
        return 1;
    case 105:
        return set_load(ch, value);
    default:
        return -1;
    }
}

// The text id is written only on a clamp and must not be null then. Callers start it at 0 and use
// it only when the answer is 0.
int ui_lib_check_limit_result(int* text_id, int text_min, int text_max, int result)
{
    if (result == RESULT_ABOVE_MAX) {
        *text_id = text_max;
        return 0;
    }
    if (result == RESULT_BELOW_MIN) {
        *text_id = text_min;
        return 0;
    }
    // Any result other than the two clamp codes counts as within the limits here.
    return 1;
}

int ui_lib_set_to_cfg_and_check_limit(ui_lib_set_limit_t request)
{
    if (request.set == nullptr) {
        warning_line(__func__, __LINE__, "cfg_if_set_pf == NULL!");
        return 0;
    }
    const int result = request.set(request.ch, &request.value);
    // The warning does not end the call; the limit check below decides the answer.
    if (result < 0) {
        warning_line(__func__, __LINE__, "return abnormal value!");
    }
    int text = 0;
    if (ui_lib_check_limit_result(&text, request.text_min, request.text_max, result) == 0) {
        // The message is optional: without one a clamp is still answered with 0, only silently.
        if (request.message != nullptr) {
            request.message(request.para_id, text, request.text2);
        }
        return 0;
    }
    return 1;
}

// The flag is stored as given. set_by_row writes 1 or 0 through this setter after each send of id
// 7, and the delay pair serves id 16 in the same way.
void ui_lib_set_offset_limit_flag(int flag) { g_offset_limit = flag; }
int ui_lib_get_offset_limit_flag() { return g_offset_limit; }
void ui_lib_set_delay_limit_flag(int flag) { g_delay_limit = flag; }
int ui_lib_get_delay_limit_flag() { return g_delay_limit; }

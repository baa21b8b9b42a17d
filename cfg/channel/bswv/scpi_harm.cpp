// "C1:HARM" / "C2:HARM": the harmonics of the sine wave, set and query, and
// the harmonic key handlers (also run by the basic-wave set).
#include <string>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/scpi/scpi_keys.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {


// The closing null marks the end of the table, since check_key_words gets the array without a
// length.
const char* const kHarmKeys[] = {"HARMSTATE", "HARMTYPE", "HARMORDER", "HARMAMP", "HARMDBC", "HARMPHASE", nullptr};
// The index is the type number itself: EVEN is 0, ODD is 1 and ALL is 2. Set and query both rely
// on this order, and both use 3 as the bound.
const char* const kTypeNames[] = {"EVEN", "ODD", "ALL"};

bool is_sine(int ch) { return scpi_param_parser_t().is_harm_allowed(ch); }

typedef int (*value_setter_t)(int ch, double value, int unit);

// Leaves the channel untouched unless the key is read successfully. The unit argument steers the
// reading of the text; the value then travels on in base units.
void set_harm_number(scpi_context_t* ctx, int ch, const std::string& list, const char* key, int unit,
                     value_setter_t setter)
{
    double value = 0;
    if (!is_sine(ch) || scpi_keys::read_number_or_zero(ctx, list, key, unit, value) != 1) {
        return;
    }
    // Naming a harmonic value also switches the harmonics on, before the value is sent.
    cfg_if_set_harmonic_switch(ch, 1);
    setter(ch, value, UNIT_CODE_BASE);
}

void put_double(scpi_context_t* ctx, const char* key, double value, const char* unit)
{
    std::string text = scpi_param_parser_t().double_to_string(value) + unit;
    scpi_result_string(ctx, key);
    scpi_result_string(ctx, text.c_str());
}

}  // namespace

void harm_state_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    int on = 0;
    if (is_sine(ch) && scpi_keys::read_switch(ctx, list, "HARMSTATE", on) == 1) {
        cfg_if_set_harmonic_switch(ch, on);
    }
}

void harm_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string word;
    if (!is_sine(ch) || scpi_keys::find_value(list, "HARMTYPE", word) != 1) {
        return;
    }
    // The comparison is exact. A word outside the table reaches the error push below with switch
    // and type unchanged.
    for (int type = 0; type < 3; ++type) {
        if (word == kTypeNames[type]) {
            cfg_if_set_harmonic_switch(ch, 1);
            cfg_if_set_harmonic_type(ch, type);
            return;
        }
    }
    scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
}

void harm_order_set_cmd(scpi_context_t*, int ch, const std::string& list)
{
    std::string token;
    // The lookup here just tests that the key is present, so a command without it neither changes
    // the order nor turns the harmonics on.
    if (!is_sine(ch) || scpi_keys::find_value(list, "HARMORDER", token) != 1) {
        return;
    }
    int order = 0;
    scpi_param_parser_t().get_int_value(list, "HARMORDER", order);
    cfg_if_set_harmonic_switch(ch, 1);
    cfg_if_set_harmonic_order(ch, unit_value_t{static_cast<double>(order), UNIT_CODE_BASE});
}

void harm_amp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    // When one command carries both keys, the volt value is sent first and the dBc value second.
    set_harm_number(ctx, ch, list, "HARMAMP", SCPI_UNIT_VOLT, cfg_if_set_harmonic_amp);
    set_harm_number(ctx, ch, list, "HARMDBC", SCPI_UNIT_DB, cfg_if_set_harmonic_dbc);
}

void harm_phase_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_harm_number(ctx, ch, list, "HARMPHASE", SCPI_UNIT_NONE, cfg_if_set_harmonic_phase);
}

void harm_state_get_cmd(scpi_context_t* ctx, int ch)
{
    scpi_result_string(ctx, cfg_if_get_harmonic_switch(ch) == 1 ? "HARMSTATE,ON" : "HARMSTATE,OFF");
}

void harm_type_get_cmd(scpi_context_t* ctx, int ch)
{
    int type = cfg_if_get_harmonic_type(ch);
    // Guards the table index; for a number outside 0..2, such as a negative error code, the type
    // is left out of the answer.
    if (type >= 0 && type < 3) {
        scpi_result_string(ctx, (std::string("HARMTYPE,") + kTypeNames[type]).c_str());
    }
}

void harm_order_get_cmd(scpi_context_t* ctx, int ch)
{
    unit_value_t order = cfg_if_get_harmonic_order(ch);
    scpi_result_string(ctx, "HARMORDER");
    scpi_result_string(ctx, scpi_param_parser_t().int_to_string(static_cast<int>(order.value)).c_str());
}

void harm_amp_get_cmd(scpi_context_t* ctx, int ch)
{
    double value = 0;
    int unit = 0;
    cfg_if_get_harmonic_amp(ch, &value, &unit);
    put_double(ctx, "HARMAMP", value, "V");
    cfg_if_get_harmonic_dbc(ch, &value, &unit);
    put_double(ctx, "HARMDBC", value, "dBc");
}

void harm_phase_get_cmd(scpi_context_t* ctx, int ch)
{
    double value = 0;
    int unit = 0;
    cfg_if_get_harmonic_phase(ch, &value, &unit);
    put_double(ctx, "HARMPHASE", value, "");
}

void scpi_harm_set_dispatch(scpi_context_t* ctx, int ch)
{
    std::string list = scpi_keys::read_list(ctx);
    scpi_keys::check_key_words(ctx, list, kHarmKeys);
    // The order of these calls decides, not the order of the keys in the command. The state goes
    // first and the later handlers switch the harmonics on, so "HARMSTATE,OFF,HARMTYPE,ODD" sends
    // 0, then 1, and ends with harmonics on.
    harm_state_set_cmd(ctx, ch, list);
    harm_type_set_cmd(ctx, ch, list);
    harm_order_set_cmd(ctx, ch, list);
    harm_amp_set_cmd(ctx, ch, list);
    harm_phase_set_cmd(ctx, ch, list);
}

void scpi_harm_query(scpi_context_t* ctx, int ch)
{
    if (!is_sine(ch)) {
        return;
    }
    // Header and state form one result string, so the first item already carries the channel
    // prefix.
    std::string head = std::string(ch == 0 ? "C1:HARM " : "C2:HARM ") +
                       (cfg_if_get_harmonic_switch(ch) == 1 ? "HARMSTATE,ON" : "HARMSTATE,OFF");
    scpi_result_string(ctx, head.c_str());
    // With the harmonics off the answer ends after the state; type, order, amplitude and phase are
    // not reported.
    if (cfg_if_get_harmonic_switch(ch) != 1) {
        return;
    }
    harm_type_get_cmd(ctx, ch);
    harm_order_get_cmd(ctx, ch);
    harm_amp_get_cmd(ctx, ch);
    harm_phase_get_cmd(ctx, ch);
}

int scpi_ch1_harm(scpi_context_t* ctx)
{
    // The set itself addresses channel 0 explicitly and runs whatever this selection answers; the
    // result decides just the menu refresh.
    int r = cfg_if_set_current_ch(0);
    scpi_harm_set_dispatch(ctx, 0);
    if (r >= 0) {
        scpi_lib_update_window_menu(0, 0);
    }
    return 1;
}

int scpi_ch2_harm(scpi_context_t* ctx)
{
    cfg_if_set_current_ch(1);
    scpi_harm_set_dispatch(ctx, 1);
    scpi_lib_update_window_menu(0, 0);
    return 1;
}

int scpi_ch1_harmq(scpi_context_t* ctx)
{
    scpi_harm_query(ctx, 0);
    return 1;
}

int scpi_ch2_harmq(scpi_context_t* ctx)
{
    scpi_harm_query(ctx, 1);
    return 1;
}

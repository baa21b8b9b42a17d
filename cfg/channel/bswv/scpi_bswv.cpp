// "C1:BSWV" / "C2:BSWV": the basic-wave set and query, and the key handlers.
#include "cfg/channel/bswv/scpi_bswv.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/combine/cfg_wave_combine_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {


// A key's rule: does it apply to the channel's current wave?
typedef bool (scpi_param_parser_t::*key_rule_t)(int ch) const;

// Calls the rule through a temporary parser, so the answer rests on the channel queries that
// scpi_bswv_register installs. Registration has to come before any key handler runs.
bool applies(int ch, key_rule_t rule) { return (scpi_param_parser_t().*rule)(ch); }

// Setters answer an int, which set_number drops, so a value the configuration turns down is not
// reported from here.
typedef int (*value_setter_t)(int ch, double value, int unit);
typedef int (*value_getter_t)(int ch, double* value, int* unit);

// Common path of the numeric set keys. The rule is asked first, and when it fails the key's text
// is not read at all, so a key that does not fit the current wave is passed over silently. The
// setter runs only when reading answers exactly 1; any other answer leaves the setting alone.
void set_number(scpi_context_t* ctx, int ch, const std::string& list, key_rule_t types, const char* key, int unit,
                value_setter_t setter)
{
    double value = 0;
    if (!applies(ch, types) || scpi_keys::read_number_or_zero(ctx, list, key, unit, value) != 1) {
        return;
    }
    // The setter is told that the number is in the base unit, so any unit prefix must already be
    // resolved by the reading step.
    setter(ch, value, UNIT_CODE_BASE);
}

// kFloat narrows the value to single precision before it is written, which keeps about seven
// significant digits; kDouble writes it in full. A frequency of 123456789 would become 123456792
// as a float, so FRQ needs kDouble.
enum number_format_t { kFloat, kDouble };

// Appends two results, the key and then the number with its unit, or nothing when the rule fails.
// A FRQ answer is thus "FRQ" followed by a text ending in "HZ".
void get_number(scpi_context_t* ctx, int ch, key_rule_t types, const char* key, value_getter_t getter,
                number_format_t format, const char* unit)
{
    if (!applies(ch, types)) {
        return;
    }
    double value = 0;
    int code = 0;
    // The unit code the getter hands back is not used. The text's unit is the fixed string from
    // the caller, so the two must agree.
    getter(ch, &value, &code);
    scpi_param_parser_t parser;
    std::string text = format == kFloat ? parser.float_to_string(static_cast<float>(value))
                                        : parser.double_to_string(value);
    text += unit;
    scpi_result_string(ctx, key);
    scpi_result_string(ctx, text.c_str());
}

// Every key word of the basic-wave command (the harmonic keys included).
const char* const kBswvKeys[] = {"WVTP",  "FRQ",   "PERI",  "AMP",       "AMPVRMS",   "AMPDBM",   "OFST",
                                 "HLEV",  "LLEV",  "PHSE",  "DUTY",      "SYM",       "WIDTH",    "RISE",
                                 "FALL",  "DLY",   "STDEV", "MEAN",      "HARMSTATE", "HARMTYPE", "HARMORDER",
                                 "HARMAMP", "HARMDBC", "HARMPHASE", "BANDSTATE", "BANDWIDTH", nullptr};

// The channel handlers' set.
int bswv_set(scpi_context_t* ctx, int ch)
{
    // The channel becomes the current one before its keys are applied. A negative answer does not
    // stop the keys; it only leaves out the menu update below.
    int r = cfg_if_set_current_ch(ch);
    scpi_bswv_set_dispatch(ctx, ch);
    if (r >= 0) {
        scpi_lib_update_window_menu(0, 0);
    }
    return 1;
}

}  // namespace

void scpi_str_toupper(char* text)
{
    // A null pointer or an empty text is left alone. The cast to unsigned char is needed because
    // toupper is undefined for negative char values other than EOF.
    for (; text != nullptr && *text != '\0'; ++text) {
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
    }
}

// ---------------------------------------------------------------------------
// Key handlers.

int bswv_wvtp_square_allowed()
{
    // A square wave is refused while a channel combines on a series that
    // cannot combine square waves.
    int on[2] = {0, 0};
    cfg_if_get_wave_combine_switch(0, &on[0]);
    cfg_if_get_wave_combine_switch(1, &on[1]);
    // Both channels count, whichever one is being set. With on = {0, 1} and no support the answer
    // is 0; with both switches off it is 1 regardless of support.
    const int combine_on = (on[0] == 1 || on[1] == 1) ? 1 : 0;
    return (cfg_if_get_square_wave_combine_support(1) == 1 || combine_on == 0) ? 1 : 0;
}

int bswv_wvtp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string name;
    int found = scpi_keys::find_value(list, "WVTP", name);
    // A negative answer means there is no wave type to set, which is no error: the other keys may
    // be given alone.
    if (found < 0) {
        return 0;
    }
    // Any non-negative answer other than 1 becomes type -1 and so ends in the same error as an
    // unknown wave name.
    int type = found == 1 ? scpi_param_parser_t().get_wave_type(name) : -1;
    if (type < 0) {
        console_line("WVTP parameter error!\n");
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return -1;
    }
    // A refused square answers 0 and queues no error here, so the caller cannot tell it from
    // success; the wave stays as it was.
    if (type == CFG_WAVE_SQUARE && bswv_wvtp_square_allowed() == 0) {
        return 0;
    }
    // Reached only with an accepted type, so a bad name or a refused square leaves the wave switch
    // untouched as well.
    cfg_if_set_wave_switch(ch, 3);
    console_line("pcBasicWave = %d\n", type);
    cfg_if_set_current_bswv(ch, type);
    return 0;
}

void bswv_frq_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_frq_allowed, "FRQ", SCPI_UNIT_HERTZ, cfg_if_set_bswv_frq);
}
// The dispatcher runs this after FRQ, so when a list holds both and both apply, the period is set
// last.
void bswv_peri_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_peri_allowed, "PERI", SCPI_UNIT_SECOND, cfg_if_set_bswv_prd);
}
// The three forms are tried in a fixed order, not in the order of the list. With both AMP and
// AMPVRMS given and allowed, both setters run and the Vrms value is applied last.
void bswv_amp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_amp_allowed, "AMP", SCPI_UNIT_VOLT, cfg_if_set_bswv_amp);
    set_number(ctx, ch, list, &scpi_param_parser_t::is_ampvrms_allowed, "AMPVRMS", SCPI_UNIT_VOLT, cfg_if_set_bswv_amp_by_vrms);
    if (scpi_param_parser_t().is_ampdbm_allowed(ch)) {
        set_number(ctx, ch, list, &scpi_param_parser_t::is_ampdbm_allowed, "AMPDBM", SCPI_UNIT_DBM, cfg_if_set_bswv_amp_by_dbm);
    }
}
void bswv_ofst_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_ofst_allowed, "OFST", SCPI_UNIT_VOLT, cfg_if_set_bswv_offset);
}
void bswv_hlev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_hlev_allowed, "HLEV", SCPI_UNIT_VOLT, cfg_if_set_bswv_hlevel);
}
// High and low level are two separate settings, not one pair. In a full command HLEV is applied
// first, so this setter works on the configuration that one left behind.
void bswv_llev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_llev_allowed, "LLEV", SCPI_UNIT_VOLT, cfg_if_set_bswv_llevel);
}
void bswv_phse_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_phse_allowed, "PHSE", SCPI_UNIT_NONE, cfg_if_set_bswv_phase);
}
// Shares the key word DUTY with the pulse handler. Both are run over the same list, and only their
// rules decide which setter gets the number.
void bswv_square_duty_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_square_duty_allowed, "DUTY", SCPI_UNIT_NONE, cfg_if_set_bswv_square_duty);
}
void bswv_sym_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_sym_allowed, "SYM", SCPI_UNIT_NONE, cfg_if_set_bswv_sym);
}
void bswv_pulse_duty_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_pulse_duty_allowed, "DUTY", SCPI_UNIT_NONE, cfg_if_set_bswv_pulse_duty);
}
// Comes after the pulse DUTY in the dispatcher, so a list with both sets the width last.
void bswv_width_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_width_allowed, "WIDTH", SCPI_UNIT_SECOND, cfg_if_set_bswv_pulse_width);
}
void bswv_rise_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_rise_allowed, "RISE", SCPI_UNIT_SECOND, cfg_if_set_bswv_pulse_rise);
}
void bswv_fall_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_fall_allowed, "FALL", SCPI_UNIT_SECOND, cfg_if_set_bswv_pulse_fall);
}
void bswv_dly_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_dly_allowed, "DLY", SCPI_UNIT_SECOND, cfg_if_set_bswv_pulse_delay);
}
void bswv_stdev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_stdev_allowed, "STDEV", SCPI_UNIT_VOLT, cfg_if_set_bswv_noise_stdev);
}
void bswv_mean_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    set_number(ctx, ch, list, &scpi_param_parser_t::is_mean_allowed, "MEAN", SCPI_UNIT_VOLT, cfg_if_set_bswv_noise_mean);
}

// Looks only at the wave rule, not at whether the model supports the bandwidth setting. The
// dispatcher checks that before calling, and any other caller has to do the same.
void bswv_bandstate_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    int on = 0;
    if (scpi_param_parser_t().is_band_allowed(ch) && scpi_keys::read_switch(ctx, list, "BANDSTATE", on) == 1) {
        cfg_if_set_bswv_noise_bandwidth_switch(ch, on);
    }
}

void bswv_bandwidth_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    double value = 0;
    if (!scpi_param_parser_t().is_band_allowed(ch) ||
        scpi_keys::read_number_or_zero(ctx, list, "BANDWIDTH", SCPI_UNIT_HERTZ, value) != 1) {
        return;
    }
    // Giving a bandwidth also turns the limit on. As BANDSTATE is handled earlier, a list with
    // BANDSTATE,OFF and a valid BANDWIDTH first sets the switch to 0 and then to 1, and ends with
    // it on.
    cfg_if_set_bswv_noise_bandwidth_switch(ch, 1);
    cfg_if_set_bswv_noise_bandwidth(ch, value, UNIT_CODE_BASE);
}

// This item carries the channel and command header of the whole answer, so it has to be the first
// one in a query. It has no rule and is given for every wave type.
void bswv_wvtp_get_cmd(scpi_context_t* ctx, int ch)
{
    std::string name = scpi_param_parser_t().get_wave_name(cfg_if_get_current_bswv(ch));
    scpi_result_string(ctx, ch == 0 ? "C1:BSWV WVTP" : "C2:BSWV WVTP");
    scpi_result_string(ctx, name.c_str());
}

void bswv_frq_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_frq_allowed, "FRQ", cfg_if_get_bswv_frq, kDouble, "HZ");
}
void bswv_peri_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_peri_allowed, "PERI", cfg_if_get_bswv_prd, kFloat, "S");
}
// Gives up to three items for the one amplitude, each under its own rule, so the number of items
// in the answer varies with the channel's state.
void bswv_amp_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_amp_allowed, "AMP", cfg_if_get_bswv_amp, kFloat, "V");
    get_number(ctx, ch, &scpi_param_parser_t::is_ampvrms_allowed, "AMPVRMS", cfg_if_get_bswv_amp_by_vrms, kFloat, "Vrms");
    if (scpi_param_parser_t().is_ampdbm_allowed(ch)) {
        get_number(ctx, ch, &scpi_param_parser_t::is_ampdbm_allowed, "AMPDBM", cfg_if_get_bswv_amp_by_dbm, kFloat, "dBm");
    }
}
void bswv_ofst_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_ofst_allowed, "OFST", cfg_if_get_bswv_offset, kFloat, "V");
}
void bswv_hlev_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_hlev_allowed, "HLEV", cfg_if_get_bswv_hlevel, kFloat, "V");
}
void bswv_llev_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_llev_allowed, "LLEV", cfg_if_get_bswv_llevel, kFloat, "V");
}
void bswv_phse_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_phse_allowed, "PHSE", cfg_if_get_bswv_phase, kFloat, "");
}
void bswv_square_duty_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_square_duty_allowed, "DUTY", cfg_if_get_bswv_square_duty, kFloat, "");
}
void bswv_sym_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_sym_allowed, "SYM", cfg_if_get_bswv_sym, kFloat, "");
}
void bswv_pulse_duty_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_pulse_duty_allowed, "DUTY", cfg_if_get_bswv_pulse_duty, kFloat, "");
}
void bswv_width_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_width_allowed, "WIDTH", cfg_if_get_bswv_pulse_width, kFloat, "");
}
void bswv_rise_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_rise_allowed, "RISE", cfg_if_get_bswv_pulse_rise, kDouble, "S");
}
void bswv_fall_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_fall_allowed, "FALL", cfg_if_get_bswv_pulse_fall, kDouble, "S");
}
void bswv_dly_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_dly_allowed, "DLY", cfg_if_get_bswv_pulse_delay, kFloat, "");
}
void bswv_stdev_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_stdev_allowed, "STDEV", cfg_if_get_bswv_noise_stdev, kFloat, "V");
}
void bswv_mean_get_cmd(scpi_context_t* ctx, int ch)
{
    get_number(ctx, ch, &scpi_param_parser_t::is_mean_allowed, "MEAN", cfg_if_get_bswv_noise_mean, kFloat, "V");
}

void bswv_bandstate_get_cmd(scpi_context_t* ctx, int ch)
{
    if (!scpi_param_parser_t().is_band_allowed(ch) || cfg_if_get_noise_bandset_support(ch) != 1) {
        return;
    }
    // Key and state go out as one string, where get_number appends two. Any switch value other
    // than 1 reads as OFF.
    scpi_result_string(ctx, cfg_if_get_bswv_noise_bandwidth_switch(ch) == 1 ? "BANDSTATE,ON" : "BANDSTATE,OFF");
}

void bswv_bandwidth_get_cmd(scpi_context_t* ctx, int ch)
{
    // While the switch is off the bandwidth is left out altogether, so such an answer ends with
    // BANDSTATE,OFF. The wave rule is still checked inside get_number.
    if (cfg_if_get_noise_bandset_support(ch) != 1 || cfg_if_get_bswv_noise_bandwidth_switch(ch) != 1) {
        return;
    }
    get_number(ctx, ch, &scpi_param_parser_t::is_band_allowed, "BANDWIDTH", cfg_if_get_bswv_noise_bandwidth, kDouble, "HZ");
}

// ---------------------------------------------------------------------------
// Dispatch, query and the command handlers.

void scpi_bswv_set_dispatch(scpi_context_t* ctx, int ch)
{
    // The parameters are read from the context once and the same list goes to every handler. Each
    // handler looks for its own key, so the calls below fix the order of the settings, not the
    // order in which the sender wrote them.
    std::string list = scpi_keys::read_list(ctx);
    int band_support = cfg_if_get_noise_bandset_support(ch);
    // The outcome is not looked at, so the handlers run whatever this check finds.
    scpi_keys::check_key_words(ctx, list, kBswvKeys);
    // The wave type has to come first because the later key rules ask for the current wave. A list
    // that switches to pulse and gives WIDTH would otherwise have WIDTH judged against the old
    // wave. The answer is dropped, so after a bad name the remaining keys are still applied to the
    // wave in force.
    bswv_wvtp_set_cmd(ctx, ch, list);
    bswv_frq_set_cmd(ctx, ch, list);
    bswv_peri_set_cmd(ctx, ch, list);
    bswv_amp_set_cmd(ctx, ch, list);
    bswv_ofst_set_cmd(ctx, ch, list);
    bswv_hlev_set_cmd(ctx, ch, list);
    bswv_llev_set_cmd(ctx, ch, list);
    bswv_phse_set_cmd(ctx, ch, list);
    bswv_square_duty_set_cmd(ctx, ch, list);
    bswv_sym_set_cmd(ctx, ch, list);
    bswv_pulse_duty_set_cmd(ctx, ch, list);
    bswv_width_set_cmd(ctx, ch, list);
    bswv_rise_set_cmd(ctx, ch, list);
    bswv_fall_set_cmd(ctx, ch, list);
    bswv_dly_set_cmd(ctx, ch, list);
    bswv_stdev_set_cmd(ctx, ch, list);
    bswv_mean_set_cmd(ctx, ch, list);
    harm_state_set_cmd(ctx, ch, list);
    harm_type_set_cmd(ctx, ch, list);
    harm_order_set_cmd(ctx, ch, list);
    harm_amp_set_cmd(ctx, ch, list);
    harm_phase_set_cmd(ctx, ch, list);
    // Without support the two band keys reach no handler, although they are in the key word list.
    if (band_support == 1) {
        bswv_bandstate_set_cmd(ctx, ch, list);
        bswv_bandwidth_set_cmd(ctx, ch, list);
    }
}

void scpi_bswv_query(scpi_context_t* ctx, int ch)
{
    // The calls fix the order of the answer, header first. Keys that do not apply add nothing, so
    // its length depends on the wave type. The harmonic settings are not part of it.
    bswv_wvtp_get_cmd(ctx, ch);
    bswv_frq_get_cmd(ctx, ch);
    bswv_peri_get_cmd(ctx, ch);
    bswv_amp_get_cmd(ctx, ch);
    bswv_ofst_get_cmd(ctx, ch);
    bswv_hlev_get_cmd(ctx, ch);
    bswv_llev_get_cmd(ctx, ch);
    bswv_phse_get_cmd(ctx, ch);
    bswv_square_duty_get_cmd(ctx, ch);
    bswv_sym_get_cmd(ctx, ch);
    bswv_pulse_duty_get_cmd(ctx, ch);
    bswv_width_get_cmd(ctx, ch);
    bswv_rise_get_cmd(ctx, ch);
    bswv_fall_get_cmd(ctx, ch);
    bswv_dly_get_cmd(ctx, ch);
    bswv_stdev_get_cmd(ctx, ch);
    bswv_mean_get_cmd(ctx, ch);
    bswv_bandstate_get_cmd(ctx, ch);
    bswv_bandwidth_get_cmd(ctx, ch);
}

int scpi_first_test(scpi_context_t* ctx)
{
    scpi_result_string(ctx, "just do a test");
    return 1;
}

int scpi_ch1_bswv(scpi_context_t* ctx) { return bswv_set(ctx, 0); }

int scpi_ch2_bswv(scpi_context_t* ctx)
{
    // While tracking, channel 2 follows channel 1: nothing changes.
    if (cfg_if_get_coupling_track() == 1) {
        // The list is read and dropped so that the command's parameters are consumed, and the
        // answer of 1 is the same as for a command that was carried out.
        scpi_keys::read_list(ctx);
        return 1;
    }
    return bswv_set(ctx, 1);
}

int scpi_ch1_bswvq(scpi_context_t* ctx)
{
    scpi_bswv_query(ctx, 0);
    return 1;
}

// Unlike the set command, the query is not held back by tracking and reports channel 2's own
// settings.
int scpi_ch2_bswvq(scpi_context_t* ctx)
{
    scpi_bswv_query(ctx, 1);
    return 1;
}

void scpi_bswv_register()
{
    // The key rules ask the configuration for the wave type and the load.
    scpi_param_parser_t::install_channel_queries(cfg_if_get_current_bswv, cfg_if_get_input_load);
    // One row per command: the function that builds the full pattern, the bare name and the
    // handler. A plain function pointer suffices because the lambdas below capture nothing; one
    // with a capture would not convert.
    struct entry_t {
        void (*make)(const char*, std::string&);
        const char* name;
        scpi_command_callback_t handler;
    };
    scpi_if_register_command("FIRST:TEST?", scpi_first_test, 1);
    auto c1 = [](const char* n, std::string& o) { scpi_lib_make_c1_name(n, o); };
    auto c2 = [](const char* n, std::string& o) { scpi_lib_make_c2_name(n, o); };
    auto c1q = [](const char* n, std::string& o) { scpi_lib_make_c1_query(n, o); };
    auto c2q = [](const char* n, std::string& o) { scpi_lib_make_c2_query(n, o); };
    // The capitals spell the short forms, BSWV and HARM, so the odd letter case matters and must
    // be kept.
    const entry_t with_short[] = {
        {c1, "BaSicWaVe", scpi_ch1_bswv},  {c2, "BaSicWaVe", scpi_ch2_bswv},  {c1q, "BaSicWaVe", scpi_ch1_bswvq},
        {c2q, "BaSicWaVe", scpi_ch2_bswvq}, {c1, "HARMonic", scpi_ch1_harm},  {c2, "HARMonic", scpi_ch2_harm},
        {c1q, "HARMonic", scpi_ch1_harmq},  {c2q, "HARMonic", scpi_ch2_harmq},
    };
    // The pattern string lives for one turn of the loop only, so its character pointer is valid
    // just for the registration call.
    for (const entry_t& e : with_short) {
        std::string pattern;
        e.make(e.name, pattern);
        scpi_lib_register_scpi_command(pattern.c_str(), e.handler);
    }
    // The spelling with an underscore is registered with its channel prefix written out, past the
    // name builders, and leads to the same four handlers.
    scpi_if_register_command("C1:BaSic_WaVe", scpi_ch1_bswv, 1);
    scpi_if_register_command("C1:BaSic_WaVe?", scpi_ch1_bswvq, 1);
    scpi_if_register_command("C2:BaSic_WaVe", scpi_ch2_bswv, 1);
    scpi_if_register_command("C2:BaSic_WaVe?", scpi_ch2_bswvq, 1);
}

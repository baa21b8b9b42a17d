// The calibration commands. Each reads its KEY,VALUE list to its own ';'.
// "FreqReSPAJusT", "AMPlitudeDBM" and "FeeDBacKAJusT" take their text as
// sent (keys and words in capitals); the counter and duty commands take it
// upper-cased. Before any action a handler reads every value it was given:
// a value that is no finite number or lies outside the float range, a
// sheet, index or register with a sign or a fraction, or a point outside
// the series' arrays refuses the command with -1, and nothing is sent or
// stored. A keyword value outside its words
// (STATE, MODE, STEP, WVTP) queues -224 and skips that action only. A
// failed save, clear or point store answers -1; the outputs and the
// feedback steps answer 1 (the procedure logs a step it refuses).
#include "cali/scpi/scpi_cali.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <glog/logging.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "cfg/instrument/counter/scpi_fcnt.h"
#include "cfg/instrument/flash/scpi_flash.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "core/unit_value.h"
#include "drv/drv_cali_ops.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

constexpr int kFailed = -1;
constexpr int kPulseWave = 3;
constexpr int kSquareWave = 1;

int answer(int posted) { return posted == 1 ? 1 : kFailed; }

// The parameter text as sent, blanks, CR and LF removed, marked consumed.
std::string read_text_as_sent(scpi_context_t* ctx)
{
    std::string text = scpi_keys::read_text_as_sent(ctx);
    scpi_param_parser_t().strip_blanks(text);
    return text;
}

// The values of one KEY,VALUE list. Each reader answers true with the value
// when the key is present and its value fits; a present key whose value
// does not fit marks the whole list refused.
class cali_params_t {
public:
    explicit cali_params_t(std::string list) : list_(std::move(list)) {}

    bool has(const char* key) const
    {
        std::string value;
        return scpi_keys::find_value(list_, key, value) >= 0;
    }
    // A finite number within the float range (the print and the queries
    // show the values as floats), with a suffix only of the key's unit.
    bool number(const char* key, int unit, double& out)
    {
        std::string text;
        if (!present(key, text)) {
            return false;
        }
        double value = 0;
        int got = SCPI_UNIT_NONE;
        if (scpi_read_checked_number(scpi_units_def, text.data(), text.size(), &value, &got) != SCPI_READ_OK ||
            (got != SCPI_UNIT_NONE && got != unit) || std::fabs(value) > std::numeric_limits<float>::max()) {
            return refuse(key, text);
        }
        out = value;
        return true;
    }
    // Plain decimal digits: a sign would be lost, so it is refused.
    bool count(const char* key, int& out)
    {
        std::string text;
        if (!present(key, text)) {
            return false;
        }
        long long value = 0;
        for (char c : text) {
            if (c < '0' || c > '9' || value > 100000000) {
                return refuse(key, text);
            }
            value = value * 10 + (c - '0');
        }
        if (text.empty()) {
            return refuse(key, text);
        }
        out = static_cast<int>(value);
        return true;
    }
    // A keyword value (possibly empty, which no word table holds).
    bool word(const char* key, std::string& out) const { return scpi_keys::find_value(list_, key, out) >= 0; }

    bool refused() const { return refused_; }
    const std::string& text() const { return list_; }

private:
    bool present(const char* key, std::string& text)
    {
        const int found = scpi_keys::find_value(list_, key, text);
        if (found == 0) {
            return refuse(key, "");
        }
        return found == 1;
    }
    bool refuse(const char* key, const std::string& text)
    {
        LOG(ERROR) << "[SCPI][CALI]" << key << "," << text << ": value refused";
        refused_ = true;
        return false;
    }

    std::string list_;
    bool refused_ = false;
};

bool tovan() { return hw().is_tovan(); }

// Whether sheet and index lie inside the series' response arrays.
bool point_fits(bool low, int sheet, int index)
{
    int sheets = tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS;
    int points = tovan() ? CALI_TOVAN_FRQ_SLOTS : CALI_MIREL_FRQ_POINTS;
    if (low) {
        sheets = tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_LOW_STATES;
        points = tovan() ? CALI_TOVAN_LOW_POINTS : CALI_MIREL_LOW_POINTS;
    }
    return sheet < sheets && index < points;
}

void item(scpi_context_t* ctx, const std::string& text) { scpi_result_string(ctx, text.c_str()); }

std::string short_form(const char* pattern)
{
    std::string out;
    scpi_short_form(pattern, out);
    return out;
}

// ----- "FreqReSPAJusT": signal output, multiplier compensation, response point.

int freq_resp(scpi_context_t* ctx, int ch)
{
    cali_params_t p(read_text_as_sent(ctx));
    cali_msg_data_t d{};
    d.ch = ch;
    const bool frq = p.number("OSIG_FRQ", SCPI_UNIT_HERTZ, d.frq);
    const bool amp = p.number("OSIG_AMP", SCPI_UNIT_VOLT, d.ampl);
    p.number("OSIG_OFFSET", SCPI_UNIT_VOLT, d.offset);
    double multi = 0;
    const bool multi_comp = p.number("MULTI_COMP", SCPI_UNIT_DB, multi);
    const bool sheet = p.count("STATE", d.sheet);
    const bool index = p.count("INDEX", d.index);
    double comp = 0;
    p.number("COMP", SCPI_UNIT_DB, comp);
    double low_comp = 0;
    const bool low = p.number("LOWFREQ_COMP", SCPI_UNIT_DB, low_comp);
    const bool point = sheet && index && frq;
    if (p.refused() || (point && !point_fits(low, d.sheet, d.index))) {
        return kFailed;
    }

    cali_if_t& cali = cali_if_t::get_instance();
    // Each output asked for answers its own result: a failed one fails the command.
    bool outputs_set = true;
    if (frq && amp) {
        outputs_set = cali.post_freq_output(d) == 1;
    }
    if (amp && multi_comp) {
        console_line("[SCPI]%s(%s, ch=%d)++++\n", "scpi_cali_freq_resp_comp_multi", p.text().c_str(), ch);
        cali_msg_data_t m = d;
        m.comp = multi;
        outputs_set = cali.post_freq_output_compensate(m) == 1 && outputs_set;
        console_line("[SCPI]%s(%s, ch=%d)----\n", "scpi_cali_freq_resp_comp_multi", p.text().c_str(), ch);
    }
    if (!point) {
        return outputs_set ? 1 : kFailed;
    }
    d.comp = low ? low_comp : comp;
    const int stored = low ? cali.post_low_freq_resp_comp(d) : cali.post_high_freq_resp_comp(d);
    return outputs_set ? answer(stored) : kFailed;
}

// ----- "AMPlitudeDBM".

int amp_dbm(scpi_context_t* ctx, int ch)
{
    const std::string text = read_text_as_sent(ctx);
    double dbm = 0;
    int unit = SCPI_UNIT_NONE;
    if (scpi_read_checked_number(scpi_units_def, text.data(), text.size(), &dbm, &unit) != SCPI_READ_OK ||
        (unit != SCPI_UNIT_NONE && unit != SCPI_UNIT_DBM)) {
        return kFailed;
    }
    return cfg_if_set_bswv_amp_by_dbm(ch, dbm, UNIT_CODE_BASE) >= 0 ? 1 : kFailed;
}

int amp_dbm_query(scpi_context_t* ctx, int ch)
{
    scpi_param_parser_t parser;
    if (!parser.is_ampdbm_allowed(ch)) {
        return kFailed;
    }
    double dbm = 0;
    int unit = UNIT_CODE_BASE;
    const int ret = cfg_if_get_bswv_amp_by_dbm(ch, &dbm, &unit);
    if (ret < 0) {
        console_line("[ERROR[SCPI][CALI]%s();ret = %d;\n", "scpi_cali_get_amp_dbm", ret);
        return kFailed;
    }
    std::string value = parser.float_to_string(static_cast<float>(dbm));
    parser.append_unit_dbm(value);
    item(ctx, "AMPDBM");
    item(ctx, value);
    return 1;
}

// ----- "FeeDBacKAJusT" (channel 1): DC level, then the step.

int feedback(scpi_context_t* ctx)
{
    static const scpi_keys::word_t kSteps[] = {
        {"INIT", 0}, {"FIRST", 1}, {"SECOND", 2}, {"THIRD", 3}, {"DONE", 4},
    };
    cali_params_t p(read_text_as_sent(ctx));
    cali_msg_data_t d{};
    const bool dc = p.number("DCOFST", SCPI_UNIT_VOLT, d.offset);
    if (p.refused()) {
        return kFailed;
    }
    // The DC level and the step each answer their result: a level that was
    // not set, a step the procedure refused (logged there), a failed reading
    // or a failed save fails the command.
    bool level_set = true;
    if (dc) {
        level_set = cali_if_t::get_instance().post_dc_output(d) == 1;
    }
    std::string word;
    if (!p.word("STEP", word)) {
        return level_set ? 1 : kFailed;
    }
    const int step = scpi_keys::id_of(kSteps, word);
    if (step < 0) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return level_set ? 1 : kFailed;
    }
    const bool step_done = cali_if_t::get_instance().post_feedback_step(step) == 1;
    return level_set && step_done ? 1 : kFailed;
}

// ----- Save, clear, self calibration, print.

int save(scpi_context_t*) { return answer(cali_if_t::get_instance().post_save_cali_data()); }
int clear(scpi_context_t*) { return answer(cali_if_t::get_instance().post_clear_cali_data()); }
int self_cali(scpi_context_t*) { return answer(cali_if_t::get_instance().post_self_adjust()); }

int self_cali_query(scpi_context_t* ctx)
{
    std::string name;
    if (scpi_short_form("SeLFCALIbration", name) != 1) {
        console_line("[ERROR]:%s():line=%d:get abbreviate command string command fail!\n", "scpi_cali_self_caliq",
                     __LINE__);
        return kFailed;
    }
    item(ctx, name);
    item(ctx, cali_get_cali_data()->cali_is_self_cali_complete() ? "complete" : "incomplete");
    return 1;
}

int print(scpi_context_t* ctx)
{
    std::string text;
    cali_get_cali_data()->cali_print_to_string(text);
    if (text.empty()) {
        console_line("[ERROR][SCPI]%s()p_str=%d\n", "scpi_cali_print_cali", 0);
    } else {
        console_line("scpi_cali_print_cali():str=%s", text.c_str());
    }
    std::fflush(stdout);
    item(ctx, text);
    return 1;
}

// ----- "FreqCouNTerCALIbration".

const scpi_keyword_map_t& on_off() { static const scpi_keyword_map_t map; return map; }
const scpi_keyword_map_t& ac_dc() { return scpi_fcnt_ac_dc_map(); }

// The word after key through the map: true and its number; false when the
// key is missing, or with -224 queued for a word the map does not hold.
bool read_word(scpi_context_t* ctx, const cali_params_t& p, const char* key, const scpi_keyword_map_t& map, int& out)
{
    std::string word;
    return p.word(key, word) && map.read_value(ctx, word, out) == 1;
}

void warn_line(const char* what)
{
    console_line(CONSOLE_WARN "Please check the command %s parameter;ret = %d.\n", "set_line_date", __LINE__, what, -1);
}

int counter(scpi_context_t* ctx)
{
    cali_params_t p(scpi_keys::read_list(ctx));
    double trg = 0;
    int reg = 0;
    cali_line_t line{};
    const bool has_trg = p.number("TRG", SCPI_UNIT_VOLT, trg);
    const bool has_reg = p.count("REG", reg);
    const bool delta = p.number("DELTA", SCPI_UNIT_NONE, line.delta);
    const bool slope = p.number("SLOPE", SCPI_UNIT_NONE, line.slope);
    if (p.refused()) {
        return kFailed;
    }
    int word = 0;
    if (read_word(ctx, p, "STATE", on_off(), word)) {
        cfg_if_set_frq_counter_switch(word);
        cfg_if_get_frq_counter_switch();
    }
    if (has_trg) {
        cfg_if_set_frq_counter_trig_lev(unit_value_t{trg, UNIT_CODE_BASE});
    }
    if (has_reg) {
        cfg_if_set_frq_counter_trig_lev_register(reg);
    }
    if (read_word(ctx, p, "MODE", ac_dc(), word)) {
        cfg_if_set_frq_counter_mode(word);
    }
    if (p.has("DEF")) {
        cali_get_cali_data()->cali_set_default_counter_line();
    }
    if (delta || slope) {
        if (!delta) {
            warn_line("delta");
        } else if (!slope) {
            warn_line("slope");
        } else {
            cali_get_cali_data()->cali_set_freq_counter_line(line.delta, line.slope);
        }
    }
    scpi_lib_update_ui();
    return 1;
}

int counter_query(scpi_context_t* ctx)
{
    scpi_param_parser_t parser;
    auto name = [](const scpi_keyword_map_t& map, int v) {
        std::string word;
        map.get_name(v, word);
        return word;
    };
    auto number = [&](double v) { return parser.float_to_string(static_cast<float>(v)); };
    cali_line_t line{};
    cali_get_cali_data()->cali_get_freq_counter_line(line);
    std::string head = "STATE";
    scpi_lib_prefix_space(head);
    item(ctx, short_form("FreqCouNTerCALIbration") + head);
    item(ctx, name(on_off(), cfg_if_get_frq_counter_switch()));
    item(ctx, "TRG");
    item(ctx, number(cfg_if_get_frq_counter_trig_lev().value));
    item(ctx, "REG");
    item(ctx, parser.int_to_string(cfg_if_get_frq_counter_trig_lev_register()));
    item(ctx, "DUTY");
    item(ctx, number(cfg_if_get_frq_counter_duty().value));
    item(ctx, "MODE");
    item(ctx, name(ac_dc(), cfg_if_get_frq_counter_mode()));
    item(ctx, "DELTA");
    item(ctx, number(line.delta));
    item(ctx, "SLOPE");
    item(ctx, number(line.slope));
    return 1;
}

// ----- "DUTYCALIbration": duty output, then the duty line.

int duty(scpi_context_t* ctx, int ch)
{
    cali_params_t p(scpi_keys::read_list(ctx));
    cali_msg_data_t d{};
    d.ch = ch;
    d.wave = kSquareWave;
    cali_line_t given{};
    const bool output = p.number("DUTY", SCPI_UNIT_NONE, d.duty);
    const bool delta = p.number("DELTA", SCPI_UNIT_NONE, given.delta);
    const bool slope = p.number("SLOPE", SCPI_UNIT_NONE, given.slope);
    if (p.refused()) {
        return kFailed;
    }
    std::string wave;
    bool wave_ok = true;
    if (p.word("WVTP", wave)) {
        const int type = scpi_param_parser_t().get_wave_type(wave);
        wave_ok = type >= 0;
        d.wave = type == kPulseWave ? kPulseWave : kSquareWave;
    }
    if (!wave_ok) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    } else if (output) {
        cali_if_t::get_instance().post_duty_output(d);
    }
    if (delta || slope) {
        cali_t* cali = cali_get_cali_data();
        cali_line_t line{};
        cali->cali_get_duty_line(static_cast<uint8_t>(ch), line);
        line.delta = delta ? given.delta : line.delta;
        line.slope = slope ? given.slope : line.slope;
        cali->cali_set_duty_line(static_cast<uint8_t>(ch), line);
    }
    return 1;
}

int duty_query(scpi_context_t* ctx, int ch)
{
    scpi_param_parser_t parser;
    cali_line_t line{};
    cali_get_cali_data()->cali_get_duty_line(static_cast<uint8_t>(ch), line);
    std::string head = "DELTA";
    scpi_lib_prefix_space(head);
    item(ctx, short_form("DUTYCALIbration") + head);
    item(ctx, parser.float_to_string(static_cast<float>(line.delta)));
    item(ctx, "SLOPE");
    item(ctx, parser.float_to_string(static_cast<float>(line.slope)));
    return 1;
}

// The channel commands' handlers, one per channel.
template <int (*F)(scpi_context_t*, int), int CH>
int on_channel(scpi_context_t* ctx)
{
    return F(ctx, CH);
}

using handler_t = int (*)(scpi_context_t*);
using make_name_t = int (*)(const char*, std::string&);

// "C1:" and "C2:" in front of the name, with "?" behind it for queries.
void register_channels(const char* name, handler_t ch1, handler_t ch2, bool query = false)
{
    const make_name_t makers[2] = {query ? scpi_lib_make_c1_query : scpi_lib_make_c1_name,
                                   query ? scpi_lib_make_c2_query : scpi_lib_make_c2_name};
    const handler_t handlers[2] = {ch1, ch2};
    std::string pattern;
    for (int ch = 0; ch < 2; ++ch) {
        if (makers[ch](name, pattern) == 1) {
            scpi_lib_register_scpi_command(pattern.c_str(), handlers[ch]);
        }
    }
}

void register_with_query(const char* name, handler_t set, handler_t query)
{
    std::string pattern;
    scpi_lib_register_scpi_command(name, set);
    if (scpi_lib_make_query(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), query);
    }
}

}  // namespace

void scpi_cali_register()
{
    register_channels("FreqReSPAJusT", on_channel<freq_resp, 0>, on_channel<freq_resp, 1>);
    register_channels("AMPlitudeDBM", on_channel<amp_dbm, 0>, on_channel<amp_dbm, 1>);
    register_channels("AMPlitudeDBM", on_channel<amp_dbm_query, 0>, on_channel<amp_dbm_query, 1>, true);
    scpi_lib_register_scpi_command("FeeDBacKAJusT", feedback);
    scpi_lib_register_scpi_command("SaVeAJusTDaTa", save);
    // The service words have no short form.
    scpi_lib_register_scpi_command("savecali", save);
    scpi_lib_register_scpi_command("selfcali", self_cali);
    scpi_lib_register_scpi_command("printcali", print);
    scpi_lib_register_scpi_command("clearcali", clear);
    register_with_query("SeLFCALIbration", self_cali, self_cali_query);
    register_with_query("FreqCouNTerCALIbration", counter, counter_query);
    register_channels("DUTYCALIbration", on_channel<duty, 0>, on_channel<duty, 1>);
    register_channels("DUTYCALIbration", on_channel<duty_query, 0>, on_channel<duty_query, 1>, true);
    scpi_lib_register_scpi_command("PRinTCALIbration", print);
    scpi_lib_register_scpi_command("CLeaRCALIbration", clear);
    scpi_flash_register();
}

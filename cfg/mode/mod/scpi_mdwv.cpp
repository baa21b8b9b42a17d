// MDWV. The set reads its parameter text to its own ';', upper-cased, with
// blanks kept inside the key tokens: "AM, FRQ,100" hides FRQ (see
// scpi_keys::read_mode_tokens). The tokens are read left to right: the
// first may be a modulation type word, CARR
// takes no value, every other key the next token. A word in a key's place
// that MDWV does not know, or a value word outside its key's words, queues
// -224 and changes nothing; keys that do not apply to the present type or
// source, clamps and refusals of the configuration stay silent.
#include "cfg/mode/mod/scpi_mdwv.h"

#include <cstdio>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/mod/cfg_mod.h"
#include "cfg/mode/scpi_carr.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

// Answer of the channel 2 set while coupling tracking is on.
constexpr int kRefusedWhileTracking = -1;
constexpr int kRunModeModulation = 0;
// The mode that STATE,OFF selects. The set and the query compare the channel's mode with
// kRunModeModulation alone, so any other mode counts as modulation off.
constexpr int kRunModeNone = 3;
constexpr int kMenuRefresh = 1;
constexpr int kArbModeSampex = 1;
constexpr int kSourceInt = 0;
constexpr int kSourceExt = 1;

using scpi_keys::id_of;
using scpi_keys::word_of;
using scpi_keys::word_t;

// Serves both directions: the set turns a word into its id, and the query turns the id back into
// the word.
const word_t kTypeWords[] = {{"AM", CFG_MOD_AM},   {"FM", CFG_MOD_FM},   {"PM", CFG_MOD_PM},
                             {"ASK", CFG_MOD_ASK}, {"FSK", CFG_MOD_FSK}, {"PSK", CFG_MOD_PSK},
                             {"DSBAM", CFG_MOD_DSB_AM}, {"PWM", CFG_MOD_PWM}};
const word_t kShapeWords[] = {{"SINE", CFG_MOD_WAVE_SINE},         {"SQUARE", CFG_MOD_WAVE_SQUARE},
                              {"NOISE", CFG_MOD_WAVE_NOISE},       {"ARB", CFG_MOD_WAVE_ARB},
                              {"TRIANGLE", CFG_MOD_WAVE_TRIANGLE}, {"UPRAMP", CFG_MOD_WAVE_UP_RAMP},
                              {"DNRAMP", CFG_MOD_WAVE_DOWN_RAMP}};
const word_t kSourceWords[] = {{"INT", kSourceInt}, {"EXT", kSourceExt}};
const word_t kPolarityWords[] = {{"NEG", 0}, {"POS", 1}};
const word_t kStateWords[] = {{"OFF", 0}, {"ON", 1}};

// MDWV's own keys, then the carrier's; CARR stands alone.
const char* const kKnownKeys[] = {"STATE", "MDSP", "SRC",  "FRQ",  "DEVI", "KFRQ",  "PLRT",  "HFRQ",
                                  "DEPTH", "WVTP", "AMP",  "AMPVRMS", "AMPDBM", "OFST", "PHSE", "SYM",
                                  "DUTY",  "WIDTH", "RISE", "FALL", "DLY",  "STDEV", "MEAN", nullptr};
const char* const kFlags[] = {carr_flag, nullptr};

// An unknown word gives a negative id, so a type is accepted only when its id is above zero.
bool is_type_word(const std::string& word) { return id_of(kTypeWords, word) > 0; }

using pair_t = scpi_keys::mode_pair_t;
using mdwv_text_t = scpi_keys::mode_tokens_t;

// Passes MDWV's vocabulary to the shared tokenizer. The carrier's keys have to be in that
// vocabulary too, since carr_set_cmd later works on the same parsed tokens.
mdwv_text_t parse(scpi_context_t* ctx, const std::string& text)
{
    return scpi_keys::read_mode_tokens(ctx, text, scpi_keys::mode_words_t{kFlags, kKnownKeys, is_type_word});
}

// The word of an enumerated key: its id, or -1 (-224 queued) for a word
// outside the table; -2 when the key has no value.
template <size_t N>
int read_word(scpi_context_t* ctx, const pair_t& p, const word_t (&table)[N])
{
    if (!p.has_value) {
        return -2;
    }
    int id = id_of(table, p.value);
    if (id < 0) {
        // Only this key is dropped. The caller sees -1 and skips its setter, while the handlers
        // after it still run.
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    }
    return id;
}

// A number with an optional suffix of the unit: true and the value.
bool read_number(scpi_context_t* ctx, const pair_t& p, int unit, double& value)
{
    if (!p.has_value) {
        return false;
    }
    // Any result other than 1 counts as no number, and the callers then leave the setting alone.
    return scpi_keys::read_number(ctx, p.text(), p.key.c_str(), unit, value) == 1;
}

// These types switch at a key frequency, so the query answers KFRQ for them in place of MDSP and
// FRQ.
bool keyed_type(int type) { return type == CFG_MOD_ASK || type == CFG_MOD_FSK || type == CFG_MOD_PSK; }

void state_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("STATE");
    if (p == nullptr) {
        return;
    }
    int wave = cfg_if_get_current_bswv(ch);
    // With a noise or DC carrier, or in this arbitrary mode, STATE is ignored for ON and OFF
    // alike. The value word is not looked up either, so a wrong one queues no error here.
    if (wave == CFG_WAVE_NOISE || wave == CFG_WAVE_DC || cfg_if_get_arb_mode(ch) == kArbModeSampex) {
        return;
    }
    int on = read_word(ctx, *p, kStateWords);
    // ON is also ignored while harmonics are switched on, but OFF still works then. The codes -1
    // and -2 of read_word match neither branch.
    if (on == 1 && cfg_if_get_harmonic_switch(ch) != 1) {
        cfg_if_set_wave_switch(ch, kRunModeModulation);
    } else if (on == 0) {
        cfg_if_set_wave_switch(ch, kRunModeNone);
    }
}

void wave_type_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("MDSP");
    if (p == nullptr) {
        return;
    }
    LOG(INFO) << "MDSP = " << p->value;
    int id = read_word(ctx, *p, kShapeWords);
    // Zero is a valid id. Both negative results, a wrong word and a missing value, leave the shape
    // as it is.
    if (id >= 0) {
        cfg_if_set_mod_wave_id(ch, id);
    }
}

void src_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("SRC");
    if (p == nullptr) {
        return;
    }
    int source = read_word(ctx, *p, kSourceWords);
    if (source >= 0) {
        cfg_if_set_mod_source(ch, source);
    } else if (source == -1) {
        console_line(CONSOLE_ERROR " Get mod_source = strValue=\"%s\".\n", err_lib_current_module_name(), "src_set_cmd",
                     __LINE__, p->value.c_str());
    }
}

void frq_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    // FRQ after CARR is the carrier's.
    const pair_t* p = t.find("FRQ", t.flag(carr_flag));
    // Asks the configuration, not the command text, so a type set earlier in the same command
    // already counts: "FM,FRQ,100" is judged as FM.
    int type = cfg_if_get_mod_type(ch);
    double value = 0;
    // The number is read last, so the text of a FRQ that does not apply to the type is never
    // parsed. The value comes back in hertz, hence the base unit code.
    if (p != nullptr && type != CFG_MOD_ASK && type != CFG_MOD_FSK && read_number(ctx, *p, SCPI_UNIT_HERTZ, value)) {
        cfg_if_set_mod_frq(ch, value, UNIT_CODE_BASE);
    }
}

void devi_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("DEVI");
    if (p == nullptr) {
        return;
    }
    int type = cfg_if_get_mod_type(ch);
    double value = 0;
    // The type decides the unit that is accepted: hertz for FM, none for PM, seconds for PWM,
    // which also has its own setter. If the number fails to read, the remaining type tests fail as
    // well, so it is read at most once. For the other types DEVI does nothing.
    if (type == CFG_MOD_FM && read_number(ctx, *p, SCPI_UNIT_HERTZ, value)) {
        cfg_if_set_mod_deviation(ch, value);
    } else if (type == CFG_MOD_PM && read_number(ctx, *p, SCPI_UNIT_NONE, value)) {
        cfg_if_set_mod_deviation(ch, value);
    } else if (type == CFG_MOD_PWM && read_number(ctx, *p, SCPI_UNIT_SECOND, value)) {
        cfg_if_set_pwm_deviation_width(ch, value, UNIT_CODE_BASE);
    }
}

void key_frq_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("KFRQ");
    if (p == nullptr) {
        return;
    }
    int type = cfg_if_get_mod_type(ch);
    double value = 0;
    // With an external source KFRQ is ignored. Type and source are tested before the number, so a
    // key that does not apply is not parsed.
    if (!keyed_type(type) || cfg_if_get_mod_source(ch) == kSourceExt || !read_number(ctx, *p, SCPI_UNIT_HERTZ, value)) {
        return;
    }
    if (type == CFG_MOD_ASK) {
        cfg_if_set_mod_ask_key_frq(ch, value, UNIT_CODE_BASE);
    } else if (type == CFG_MOD_FSK) {
        cfg_if_set_mod_fsk_key_frq(ch, value, UNIT_CODE_BASE);
    } else {
        // The PSK setter takes value and unit as one struct, unlike the ASK and FSK setters.
        unit_value_t v{value, UNIT_CODE_BASE};
        cfg_if_set_mod_psk_key_frq(ch, &v);
    }
}

void psk_polarity_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("PLRT");
    // The type is tested before the word is looked up, so a wrong PLRT word queues an error only
    // while the type is PSK.
    if (p == nullptr || cfg_if_get_mod_type(ch) != CFG_MOD_PSK) {
        return;
    }
    int polarity = read_word(ctx, *p, kPolarityWords);
    if (polarity >= 0) {
        cfg_if_set_mod_psk_polarity(ch, polarity);
    }
}

void hop_frq_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("HFRQ");
    double value = 0;
    // The jump frequency exists for FSK alone; under any other type the key is skipped without
    // parsing its number.
    if (p != nullptr && cfg_if_get_mod_type(ch) == CFG_MOD_FSK && read_number(ctx, *p, SCPI_UNIT_HERTZ, value)) {
        cfg_if_set_mod_fsk_jump_frq(ch, value, UNIT_CODE_BASE);
    }
}

void deep_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    const pair_t* p = t.find("DEPTH");
    double value = 0;
    // Depth needs AM and the internal source. A failed source request answers a negative code,
    // which differs from kSourceInt and so skips the key too.
    if (p != nullptr && cfg_if_get_mod_type(ch) == CFG_MOD_AM && cfg_if_get_mod_source(ch) == kSourceInt &&
        read_number(ctx, *p, SCPI_UNIT_NONE, value)) {
        cfg_if_set_mod_deviation(ch, value);
    }
}

// The type from the first field (PWM and other words leave it), then the
// keys in their fixed order.
void mod_type_set_cmd(scpi_context_t* ctx, int ch, const mdwv_text_t& t)
{
    int type = id_of(kTypeWords, t.leading);
    // A missing or unknown leading word has a negative id and fails this range test, so the
    // present type stays and the keys below apply to it.
    if (type >= CFG_MOD_AM && type <= CFG_MOD_DSB_AM) {
        cfg_if_set_mod_type(ch, type);
    }
    // This order, not the order in the text, decides the result. The type comes first because the
    // later handlers ask for it, and the source comes before KFRQ and DEPTH because both depend on
    // it. In "AM,DEPTH,50,SRC,INT" the source becomes internal first, and the depth of 50 is then
    // accepted.
    wave_type_set_cmd(ctx, ch, t);
    src_set_cmd(ctx, ch, t);
    frq_set_cmd(ctx, ch, t);
    devi_set_cmd(ctx, ch, t);
    key_frq_set_cmd(ctx, ch, t);
    psk_polarity_set_cmd(ctx, ch, t);
    hop_frq_set_cmd(ctx, ch, t);
    deep_set_cmd(ctx, ch, t);
}

int mdwv_set(scpi_context_t* ctx, int ch)
{
    // The channel becomes the current one before any text is read, so this holds even when the
    // parameters turn out to be wrong.
    cfg_if_set_current_ch(ch);
    std::string text = scpi_keys::read_text(ctx);
    mdwv_text_t parsed = parse(ctx, text);
    // STATE has to be handled before the mode is read back below. The setter waits for the Config
    // task, so "STATE,ON" already lets the other modulation keys of the same command through, and
    // "STATE,OFF" makes them ignored.
    state_set_cmd(ctx, ch, parsed);
    if (cfg_if_get_wave_switch(ch) == kRunModeModulation) {
        mod_type_set_cmd(ctx, ch, parsed);
    }
    // Carrier keys are passed on in every mode, also with modulation off.
    carr_set_cmd(ctx, ch, parsed);
    scpi_lib_update_window_menu(kMenuRefresh, 0);
    // The answer is 1 even if words were refused; those show only in the error queue.
    return 1;
}

void add_item(scpi_context_t* ctx, const std::string& item) { scpi_result_string(ctx, item.c_str()); }

// Writes two result items: the key, then the number with the unit attached without a blank.
void add_number(scpi_context_t* ctx, const char* key, double value, const char* unit)
{
    add_item(ctx, key);
    add_item(ctx, scpi_param_parser_t().double_to_string(value) + unit);
}

// Fits the getters that answer value and unit through two pointers. Their result code is not
// looked at, and the value starts at 0 for a getter that writes nothing.
double frq_value(int (*getter)(int, double*, int*), int ch)
{
    double value = 0;
    int unit = 0;
    getter(ch, &value, &unit);
    return value;
}

// Answers only the keys that apply to the present type and source, followed by the carrier's. FM
// with an internal sine gives STATE ON, FM, MDSP, SINE, SRC, INT, FRQ and DEVI; PSK with an
// external source gives STATE ON, PSK, SRC, EXT and PLRT. With modulation off the answer ends
// after OFF, without the carrier.
int mdwv_query(scpi_context_t* ctx, int ch)
{
    add_item(ctx, ch == 0 ? "C1:MDWV STATE" : "C2:MDWV STATE");
    if (cfg_if_get_wave_switch(ch) != kRunModeModulation) {
        add_item(ctx, "OFF");
        return 1;
    }
    add_item(ctx, "ON");
    const int type = cfg_if_get_mod_type(ch);
    const int source = cfg_if_get_mod_source(ch);
    // Whatever is not EXT counts as internal, including the negative code of a failed request.
    const bool internal = source != kSourceExt;
    const char* type_word = word_of(kTypeWords, type);
    add_item(ctx, type_word != nullptr ? type_word : "ModTypeError");
    int shape = cfg_if_get_mod_wave_id(ch);
    if (internal && !keyed_type(type)) {
        const char* shape_word = word_of(kShapeWords, shape);
        add_item(ctx, "MDSP");
        add_item(ctx, shape_word != nullptr ? shape_word : "");
    }
    add_item(ctx, "SRC");
    add_item(ctx, internal ? "INT" : "EXT");
    // Noise has no modulating frequency, so FRQ is left out for it although MDSP was answered.
    if (internal && !keyed_type(type) && shape != CFG_MOD_WAVE_NOISE) {
        add_number(ctx, "FRQ", frq_value(cfg_if_get_mod_frq, ch), "HZ");
    }
    double devi = 0;
    if (type == CFG_MOD_FM || type == CFG_MOD_PM) {
        cfg_if_get_mod_deviation(ch, &devi);
        add_number(ctx, "DEVI", devi, type == CFG_MOD_FM ? "HZ" : "");
    } else if (type == CFG_MOD_PWM) {
        devi = frq_value(cfg_if_get_pwm_deviation_width, ch);
        LOG(INFO) << "pwm deviation width = " << devi;
        add_number(ctx, "DEVI", devi, "S");
    }
    if (internal && keyed_type(type)) {
        double key_frq = 0;
        if (type == CFG_MOD_ASK) {
            key_frq = frq_value(cfg_if_get_mod_ask_key_frq, ch);
        } else if (type == CFG_MOD_FSK) {
            key_frq = frq_value(cfg_if_get_mod_fsk_key_frq, ch);
        } else {
            unit_value_t v{};
            cfg_if_get_mod_psk_key_frq(ch, &v);
            key_frq = v.value;
        }
        add_number(ctx, "KFRQ", key_frq, "HZ");
    }
    if (type == CFG_MOD_PSK) {
        int polarity = 0;
        cfg_if_get_mod_psk_polarity(ch, &polarity);
        // PLRT and its word go out as one item with the comma inside, unlike the other keys. A
        // polarity that fails this test leaves out the key as well as the word.
        if (cfg_is_bit(polarity)) {
            add_item(ctx, polarity == 0 ? "PLRT,NEG" : "PLRT,POS");
        }
    }
    if (type == CFG_MOD_FSK) {
        add_number(ctx, "HFRQ", frq_value(cfg_if_get_mod_fsk_jump_frq, ch), "HZ");
    }
    if (internal && type == CFG_MOD_AM) {
        // Depth and deviation share one getter, and the current type decides the meaning: for AM
        // it is a percentage, answered without a unit.
        cfg_if_get_mod_deviation(ch, &devi);
        add_number(ctx, "DEPTH", devi, "");
    }
    carr_get_cmd(ctx, ch);
    return 1;
}

}  // namespace

int scpi_ch1_mdwv(scpi_context_t* ctx) { return mdwv_set(ctx, CFG_CH1); }

int scpi_ch2_mdwv(scpi_context_t* ctx)
{
    // Tested before mdwv_set, so a refused command reads no parameters and does not change the
    // current channel. The channel 2 query has no such test and still answers while tracking.
    if (cfg_if_get_coupling_track() == 1) {
        return kRefusedWhileTracking;
    }
    return mdwv_set(ctx, CFG_CH2);
}

int scpi_ch1_mdwvq(scpi_context_t* ctx) { return mdwv_query(ctx, CFG_CH1); }
int scpi_ch2_mdwvq(scpi_context_t* ctx) { return mdwv_query(ctx, CFG_CH2); }

void scpi_mdwv_register()
{
    // The capitals of the name spell MDWV. One registration covers the set and the query of both
    // channels.
    const char* name = "MoDulateWaVe";
    scpi_keys::register_channel_command(name, scpi_ch1_mdwv, scpi_ch2_mdwv, scpi_ch1_mdwvq, scpi_ch2_mdwvq);
}

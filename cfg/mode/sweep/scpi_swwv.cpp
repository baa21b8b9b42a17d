// SWWV. The set reads its parameter text to its own ';', upper-cased with
// its blanks kept (a key written after a blank is no key, see
// scpi_keys::read_mode_tokens), and reads the tokens left to right: CARR
// and MTRIG stand alone, every other key takes the next token as its
// value. A word in a key's place that SWWV does not know, or a value word
// outside its key's words, queues -224 and changes nothing; the carrier's
// keys are known (and act only with CARR, see carr_set_cmd). Clamps and refusals of the configuration stay
// silent: they print a console line at most.
#include "cfg/mode/sweep/scpi_swwv.h"

#include <cstdio>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/scpi_carr.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "core/result.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

constexpr int kRefusedWhileTracking = -1;
constexpr int kMenuRefresh = 1;
constexpr int kArbModeSampex = 1;
constexpr int kRunModeSweep = 1;
constexpr int kRunModeNone = 3;
constexpr int kSourceExt = 1;

// The words of an enumeration, at the index of their value.
const char* const kStateWords[] = {"OFF", "ON", nullptr};
const char* const kModeWords[] = {"LINE", "LOG", nullptr};
const char* const kDirectionWords[] = {"UP", "DOWN", nullptr};
const char* const kEdgeWords[] = {"RISE", "FALL", nullptr};
const char* const kSourceWords[] = {"INT", "EXT", "MAN", nullptr};

// Keys that take a value: SWWV's own, then the carrier's.
const char* const kValueKeys[] = {"STATE", "SWMD",  "DIR",  "EDGE",  "START", "STOP",    "TIME",   "TRSR",
                                  "TRMD",  "WVTP",  "FRQ",  "AMP",   "AMPVRMS", "AMPDBM", "OFST",  "PHSE",
                                  "SYM",   "DUTY",  "WIDTH", "RISE", "FALL",  "DLY",     "STDEV",  "MEAN",
                                  nullptr};
const char* const kFlags[] = {carr_flag, "MTRIG", nullptr};

int index_in(const char* const* words, const std::string& word)
{
    for (int i = 0; words[i] != nullptr; ++i) {
        if (word == words[i]) {
            return i;
        }
    }
    return -1;
}

void debug_line(int line, const char* handler)
{
    console_line("[ Debug ]Run to:File name \"%s\", line = %d, %s().\n", "scpi_sweep_type", line, handler);
}

// The parameter text of one SWWV set, read left to right.
struct swwv_text_t {
    std::string list;  // the text as read
    scpi_keys::mode_tokens_t tokens;
    bool mtrig = false;

    swwv_text_t(scpi_context_t* ctx, std::string text)
        : list(std::move(text)), tokens(scpi_keys::read_mode_tokens(ctx, list, {kFlags, kValueKeys, nullptr})),
          mtrig(tokens.has("MTRIG"))
    {
    }

    // The value of the key's first pair; false when the key has none.
    bool find(const char* key, std::string& value) const
    {
        const scpi_keys::mode_pair_t* p = tokens.find(key);
        if (p == nullptr || !p->has_value) {
            return false;
        }
        value = p->value;
        return true;
    }

    // The key's word as its value: -1 when absent, -2 (-224 queued) for a
    // word outside its words.
    int word(scpi_context_t* ctx, const char* key, const char* const* words) const
    {
        std::string value;
        if (!find(key, value)) {
            return -1;
        }
        int id = index_in(words, value);
        if (id < 0) {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
            return -2;
        }
        return id;
    }

    // A number with an optional suffix of the unit.
    bool number(scpi_context_t* ctx, const char* key, int unit, double& out) const
    {
        std::string value;
        return find(key, value) && scpi_keys::read_number(ctx, std::string(key) + "," + value, key, unit, out) == 1;
    }
};

void state_set_cmd(scpi_context_t* ctx, int ch, const swwv_text_t& t)
{
    std::string value;
    if (!t.find("STATE", value)) {
        return;
    }
    const int wave = cfg_if_get_current_bswv(ch);
    if (wave == CFG_WAVE_PULSE || wave == CFG_WAVE_NOISE || wave == CFG_WAVE_DC ||
        cfg_if_get_arb_mode(ch) == kArbModeSampex) {
        return;
    }
    const int on = t.word(ctx, "STATE", kStateWords);
    if (on == 1 && cfg_if_get_harmonic_switch(ch) != 1) {
        cfg_if_set_wave_switch(ch, kRunModeSweep);
    } else if (on == 0) {
        cfg_if_set_wave_switch(ch, kRunModeNone);
    }
}

// An enumerated key: its client function with the value; a refusal prints
// the console line.
void word_set_cmd(scpi_context_t* ctx, int ch, const swwv_text_t& t, const char* key, const char* const* words,
                  int (*set)(int, int), const char* handler)
{
    const int id = t.word(ctx, key, words);
    if (id == -2 || (id >= 0 && set(ch, id) < 0)) {
        debug_line(__LINE__, handler);
    }
}

void frq_set_cmd(scpi_context_t* ctx, int ch, const swwv_text_t& t, const char* key,
                 int (*set)(int, const unit_value_t*), const char* handler)
{
    std::string text;
    if (!t.find(key, text)) {
        return;
    }
    double value = 0;
    if (!t.number(ctx, key, SCPI_UNIT_HERTZ, value)) {
        debug_line(__LINE__, handler);
        return;
    }
    unit_value_t v{value, UNIT_CODE_BASE};
    if (set(ch, &v) < 0) {
        debug_line(__LINE__, handler);
    }
}

int source_set(int ch, int source)
{
    cfg_if_set_sweep_source(ch, source);
    return 1;
}

void sweep_set(scpi_context_t* ctx, int ch, const swwv_text_t& t)
{
    state_set_cmd(ctx, ch, t);
    carr_set_cmd(ctx, ch, t.tokens);
    console_line("sweep_mode_set_cmd::cmd_parameters:%s\n", t.list.c_str());
    word_set_cmd(ctx, ch, t, "SWMD", kModeWords, cfg_if_set_sweep_mode, "sweep_mode_set_cmd");
    word_set_cmd(ctx, ch, t, "DIR", kDirectionWords, cfg_if_set_sweep_direction, "sweep_dir_set_cmd");
    word_set_cmd(ctx, ch, t, "EDGE", kEdgeWords, cfg_if_set_sweep_extern_trig_edge, "sweep_edge_set_cmd");
    if (t.mtrig) {
        cfg_if_set_sweep_manual_trg(ch);
    }
    frq_set_cmd(ctx, ch, t, "START", cfg_if_set_sweep_start_frq, "start_frq_set_cmd");
    std::string value;
    if (t.find("STOP", value)) {
        LOG(INFO) << "stop_frq_set_cmd::" << value;
    }
    frq_set_cmd(ctx, ch, t, "STOP", cfg_if_set_sweep_stop_frq, "stop_frq_set_cmd");
    double time = 0;
    if (t.find("TIME", value)) {
        if (t.number(ctx, "TIME", SCPI_UNIT_SECOND, time)) {
            unit_value_t v{time, UNIT_CODE_BASE};
            cfg_if_set_sweep_time(ch, &v);
        } else {
            debug_line(__LINE__, "time_set_cmd");
        }
    }
    if (t.find("TRSR", value)) {
        LOG(INFO) << "trig_src_set_cmd::" << value;
    }
    word_set_cmd(ctx, ch, t, "TRSR", kSourceWords, source_set, "trig_src_set_cmd");
    if (t.find("TRMD", value)) {
        LOG(INFO) << "trig_mode_set_cmd::" << value;
    }
    word_set_cmd(ctx, ch, t, "TRMD", kStateWords, cfg_if_set_sweep_trig_out, "trig_mode_set_cmd");
}

int swwv_set(scpi_context_t* ctx, int ch)
{
    cfg_if_set_current_ch(ch);
    const swwv_text_t text(ctx, scpi_keys::read_text(ctx));
    console_line("cmd_parameters = %s\n", text.list.c_str());
    sweep_set(ctx, ch, text);
    scpi_lib_update_window_menu(kMenuRefresh, 0);
    return 1;
}

void add_item(scpi_context_t* ctx, const std::string& item) { scpi_result_string(ctx, item.c_str()); }

void add_value(scpi_context_t* ctx, const char* key, double value, bool seconds)
{
    scpi_param_parser_t parser;
    std::string text = parser.float_to_string(static_cast<float>(value));
    if (seconds) {
        parser.append_unit_s(text);
    } else {
        parser.append_unit_hz(text);
    }
    add_item(ctx, key);
    add_item(ctx, text);
}

const char* word_or_empty(const char* const* words, int count, int id)
{
    return id >= 0 && id < count ? words[id] : "";
}

int swwv_query(scpi_context_t* ctx, int ch)
{
    add_item(ctx, ch == 0 ? "C1:SWWV STATE" : "C2:SWWV STATE");
    if (cfg_if_get_wave_switch(ch) != kRunModeSweep) {
        add_item(ctx, "OFF");
        return 1;
    }
    add_item(ctx, "ON");
    add_value(ctx, "TIME", cfg_if_get_sweep_time(ch).value, true);
    add_value(ctx, "STOP", cfg_if_get_sweep_stop_frq(ch).value, false);
    add_value(ctx, "START", cfg_if_get_sweep_start_frq(ch).value, false);
    const int source = cfg_if_get_sweep_source(ch);
    add_item(ctx, "TRSR");
    add_item(ctx, word_or_empty(kSourceWords, 3, source));
    if (source != kSourceExt) {
        add_item(ctx, "TRMD");
        add_item(ctx, word_or_empty(kStateWords, 2, cfg_if_get_sweep_trig_out(ch)));
    }
    add_item(ctx, "SWMD");
    add_item(ctx, word_or_empty(kModeWords, 2, cfg_if_get_sweep_mode(ch)));
    add_item(ctx, "DIR");
    add_item(ctx, word_or_empty(kDirectionWords, 2, cfg_if_get_sweep_direction(ch)));
    if (source == kSourceExt) {
        add_item(ctx, cfg_if_get_sweep_extern_trig_edge(ch) == 1 ? "EDGE,FALL" : "EDGE,RISE");
    }
    carr_get_cmd(ctx, ch);
    return 1;
}

}  // namespace

int scpi_ch1_swwv(scpi_context_t* ctx) { return swwv_set(ctx, CFG_CH1); }

int scpi_ch2_swwv(scpi_context_t* ctx)
{
    if (cfg_if_get_coupling_track() == 1) {
        return kRefusedWhileTracking;
    }
    return swwv_set(ctx, CFG_CH2);
}

int scpi_ch1_swwvq(scpi_context_t* ctx) { return swwv_query(ctx, CFG_CH1); }
int scpi_ch2_swwvq(scpi_context_t* ctx) { return swwv_query(ctx, CFG_CH2); }

void scpi_swwv_register()
{
    const struct {
        int (*make)(const char*, std::string&);
        int (*handler)(scpi_context_t*);
    } patterns[] = {{scpi_lib_make_c1_name, scpi_ch1_swwv},
                    {scpi_lib_make_c2_name, scpi_ch2_swwv},
                    {scpi_lib_make_c1_query, scpi_ch1_swwvq},
                    {scpi_lib_make_c2_query, scpi_ch2_swwvq}};
    for (const auto& p : patterns) {
        std::string pattern;
        if (p.make("SWeepWaVe", pattern) == 1) {
            scpi_lib_register_scpi_command(pattern.c_str(), p.handler);
        }
    }
}

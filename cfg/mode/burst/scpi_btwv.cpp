// BTWV. The set reads its parameter text to its own ';', upper-cased with
// its blanks kept (a key written after a blank is no key). The tokens are
// read left to right: MTRIG and CARR take no value, every other
// key the next token. A word in a key's place that BTWV does not know, or a
// value word outside its key's words, queues -224 and changes nothing for
// that key. The keys run in a fixed order, so a later key sees what an
// earlier one changed; a key whose condition fails prints a debug line and
// stays silent, as do the configuration's clamps and refusals.
#include "cfg/mode/burst/scpi_btwv.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/scpi_carr.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "core/result.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

// Each set selects its channel, splits the whole parameter text once, then hands each key found to
// its own step. The steps keep no state of their own: they read the channel through the cfg_if
// calls and write back through them, so the order of the calls in btwv_set is part of the
// behaviour. Most steps take a fresh burst_view_t and leave early when its rule fails. The query
// takes one view and uses the same rules to choose which settings it prints, so a setting that
// does not apply is left out of the answer.
constexpr int kRefusedWhileTracking = -1;
constexpr int kRunModeBurst = 2;
constexpr int kRunModeNone = 3;
constexpr int kMenuRefresh = 1;
constexpr int kArbModeSampex = 1;
constexpr int kNcycle = 0;
constexpr int kGated = 1;
constexpr int kInt = 0;
constexpr int kExt = 1;
constexpr int kMan = 2;

using scpi_keys::id_of;
using scpi_keys::word_t;

// The ids in these tables are the very values passed to the cfg_if setters, and add_word turns the
// same ids back into words for the query. Renumbering an entry therefore changes what is stored.
// The state and gate words serve the set only; the query writes those as literals.
const word_t kStateWords[] = {{"OFF", 0}, {"ON", 1}};
const word_t kSourceWords[] = {{"INT", kInt}, {"EXT", kExt}, {"MAN", kMan}};
// OFF is id 2 here, not 0 as in the state words, so a trigger output of 0 means RISE.
const word_t kTrigOutWords[] = {{"RISE", 0}, {"FALL", 1}, {"OFF", 2}};
const word_t kEdgeWords[] = {{"RISE", 0}, {"FALL", 1}};
const word_t kGateWords[] = {{"NCYC", kNcycle}, {"GATE", kGated}};
const word_t kPolarityWords[] = {{"NEG", 0}, {"POS", 1}};

// BTWV's keys that take a value, then the carrier's.
const char* const kValueKeys[] = {"STATE", "PRD",  "STPS",  "TRSR", "TRMD",    "TIME",    "DLAY",   "EDGE",
                                  "GATE_NCYC", "PLRT", "WVTP", "FRQ", "AMP", "AMPVRMS", "AMPDBM", "OFST",
                                  "PHSE",  "SYM",  "DUTY",  "WIDTH", "RISE",   "FALL",    "DLY",    "STDEV",
                                  "MEAN", nullptr};
// A new key needs an entry in one of the two null-terminated lists as well as a step in btwv_set.
// The list decides whether the next token is taken as its value, so a key in the wrong list shifts
// the reading of the tokens after it.
const char* const kFlags[] = {"MTRIG", carr_flag, nullptr};

void debug_line(int line, const char* step)
{
    // Only the part after the last slash is printed; a path without a slash is printed whole.
    const char* file = std::strrchr(__FILE__, '/');
    console_line("[ Debug ]Run to:File name \"%s\", line = %d, %s().\n", file ? file + 1 : __FILE__, line, step);
}

// The parameter text of one BTWV set, read left to right (see
// scpi_keys::read_mode_tokens).
struct btwv_text_t {
    scpi_keys::mode_tokens_t tokens;
    bool mtrig = false;

    // The value of the key's first pair; null when it has none.
    const std::string* find(const char* key) const
    {
        // A key written last with no value after it counts as absent, so its step does not run.
        // The pointer leads into tokens and is good only while this object lives.
        const scpi_keys::mode_pair_t* p = tokens.find(key);
        return p != nullptr && p->has_value ? &p->value : nullptr;
    }
};

btwv_text_t parse(scpi_context_t* ctx, const std::string& text)
{
    btwv_text_t parsed{scpi_keys::read_mode_tokens(ctx, text, {kFlags, kValueKeys, nullptr})};
    // MTRIG has no value, so find would return null for it even when present; has is the test that
    // works.
    parsed.mtrig = parsed.tokens.has("MTRIG");
    return parsed;
}

// The word's id, or -1 with -224 queued.
template <size_t N>
int read_word(scpi_context_t* ctx, const std::string& value, const word_t (&table)[N])
{
    // Callers test for the ids they accept, so the -1 of an unknown word passes through them
    // without a write.
    int id = id_of(table, value);
    if (id < 0) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    }
    return id;
}

bool read_number(scpi_context_t* ctx, const char* key, const std::string& value, int unit, double& out)
{
    // The shared reader expects the key in front of its value, so the pair is put together again,
    // as in "PRD,0.01". Only a result of 1 counts as a number; on false the callers leave out
    // unused.
    return scpi_keys::read_number(ctx, std::string(key) + "," + value, key, unit, out) == 1;
}

// What the validity rules read of the channel, once per command.
struct burst_view_t {
    int wave;
    bool gated;
    int source;

    // A view is a snapshot. Each step takes its own, because a view shared by the whole set would
    // miss a source or gating changed by an earlier key.
    static burst_view_t of(int ch)
    {
        return burst_view_t{cfg_if_get_current_bswv(ch), cfg_if_get_burst_ncycle_gated(ch) == kGated,
                            cfg_if_get_burst_source(ch)};
    }
    // Noise closes every rule below except the polarity.
    bool noise() const { return wave == CFG_WAVE_NOISE; }
    // For a sine with NCYC and source EXT, the start phase, source, cycles, delay, edge and gate
    // rules hold, while period, trigger output, manual trigger and polarity do not. Switching that
    // channel to GATE closes cycles, delay and edge, and opens polarity.
    bool period_valid() const { return !noise() && source == kInt; }
    bool start_phase_valid() const { return !noise() && wave != CFG_WAVE_PULSE; }
    bool trig_source_valid() const { return !noise(); }
    bool trig_mode_valid() const { return !noise() && !gated && source != kExt; }
    bool cycles_valid() const { return !noise() && !gated; }
    bool delay_valid() const { return !noise() && !gated; }
    bool edge_valid() const { return !noise() && !gated && source == kExt; }
    bool manual_trig_valid() const { return !noise() && !gated && source == kMan; }
    bool gate_ncycle_valid() const { return !noise(); }
    bool polarity_valid() const { return noise() || gated; }
};

// A step runs when its key is present; a failed rule prints the debug line.
#define BTWV_STEP(rule, name)            \
    if (!(rule)) {                       \
        debug_line(__LINE__, name);      \
        return;                          \
    }

void state_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    const int wave = cfg_if_get_current_bswv(ch);
    // This return comes before the word is read, so on such a channel even an unknown word queues
    // no error.
    if (wave == CFG_WAVE_DC || cfg_if_get_arb_mode(ch) == kArbModeSampex) {
        return;
    }
    const int on = read_word(ctx, v, kStateWords);
    // ON is dropped without an error while the harmonic switch is 1; OFF has no such condition.
    if (on == 1 && cfg_if_get_harmonic_switch(ch) != 1) {
        cfg_if_set_wave_switch(ch, kRunModeBurst);
    } else if (on == 0) {
        cfg_if_set_wave_switch(ch, kRunModeNone);
    }
}

void trig_src_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    const burst_view_t b = burst_view_t::of(ch);
    // BTWV_STEP has to be a macro: its return must leave the step itself, and __LINE__ must be the
    // line of the step that refused.
    BTWV_STEP(b.trig_source_valid(), "burst_trig_src_set_cmd");
    // MAN on a gated channel is a known word, so it queues no -224; it is just not stored.
    const int source = read_word(ctx, v, kSourceWords);
    // A gated burst has no manual trigger.
    if (source == kInt || source == kExt || (source == kMan && !b.gated)) {
        cfg_if_set_burst_source(ch, source);
    }
}

void gate_ncycle_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).gate_ncycle_valid(), "burst_gate_Ncycle_set_cmd");
    const int gated = read_word(ctx, v, kGateWords);
    if (gated >= 0) {
        cfg_if_set_burst_ncycle_gated(ch, gated);
    }
}

void recycle_time_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).cycles_valid(), "burst_recycle_time_set_cmd");
    // The text is already upper-cased, so one exact comparison is enough. INF must be caught
    // before read_number, which expects a number.
    if (v == "INF") {
        cfg_if_set_burst_cycles_mode(ch, 1);
        // Endless cycles also move the source to EXT. Later keys of the same command see that:
        // after "TIME,INF" a PRD fails its rule, and so does MTRIG.
        cfg_if_set_burst_source(ch, kExt);
        return;
    }
    // A count without a unit; its integer part counts (2.5 gives 2), and
    // one beyond the int range is the range's end, which the model clamps.
    double count = 0;
    if (!read_number(ctx, "TIME", v, SCPI_UNIT_NONE, count)) {
        return;
    }
    const int n = scpi_keys::int_part(count);
    // A count ends the endless mode, but the source that INF set stays as it is.
    cfg_if_set_burst_cycles_mode(ch, 0);
    cfg_if_set_burst_cycles(ch, n);
}

void manual_trig_set_cmd(int ch)
{
    BTWV_STEP(burst_view_t::of(ch).manual_trig_valid(), "burst_manual_trig_set_cmd");
    cfg_if_set_burst_mannual_trigger(ch);
}

void period_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).period_valid(), "burst_period_set_cmd");
    double s = 0;
    if (read_number(ctx, "PRD", v, SCPI_UNIT_SECOND, s)) {
        LOG(INFO) << "burst period = " << s;
        cfg_if_set_burst_period(ch, unit_value_t{s, UNIT_CODE_BASE});
    }
}

void start_phase_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).start_phase_valid(), "burst_start_phase_set_cmd");
    double degrees = 0;
    if (read_number(ctx, "STPS", v, SCPI_UNIT_NONE, degrees)) {
        cfg_if_set_burst_start_phase(ch, unit_value_t{degrees, UNIT_CODE_BASE});
    }
}

void polarity_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    // Unlike the cycle settings, polarity needs a gated burst or noise, so on an ungated sine it
    // is refused.
    BTWV_STEP(burst_view_t::of(ch).polarity_valid(), "burst_polarity_set_cmd");
    const int polarity = read_word(ctx, v, kPolarityWords);
    if (polarity >= 0) {
        cfg_if_set_burst_polarity(ch, polarity);
    }
}

void delay_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).delay_valid(), "burst_delay_set_cmd");
    double s = 0;
    if (read_number(ctx, "DLAY", v, SCPI_UNIT_SECOND, s)) {
        cfg_if_set_burst_delay(ch, unit_value_t{s, UNIT_CODE_BASE});
    }
}

void trig_mode_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    BTWV_STEP(burst_view_t::of(ch).trig_mode_valid(), "burst_trig_mode_set_cmd");
    const int mode = read_word(ctx, v, kTrigOutWords);
    if (mode >= 0) {
        cfg_if_set_burst_trig_out(ch, mode);
    }
}

void edge_set_cmd(scpi_context_t* ctx, int ch, const std::string& v)
{
    const int edge = read_word(ctx, v, kEdgeWords);
    if (edge >= 0) {
        cfg_if_set_burst_ext_trigger_edge(ch, edge);
    }
}

int btwv_set(scpi_context_t* ctx, int ch)
{
    // The channel becomes the current one before any text is read, so a set whose keys are all
    // refused still switches to it.
    cfg_if_set_current_ch(ch);
    const std::string text = scpi_keys::read_text(ctx);
    console_line("cmd_parameters = %s\n", text.c_str());
    const btwv_text_t t = parse(ctx, text);
    using step_t = void (*)(scpi_context_t*, int, const std::string&);
    // A key that is absent or has no value is skipped without a debug line. When a key is repeated
    // the first pair counts: "PRD,1,PRD,2" sets 1. Steps are plain function pointers, so each must
    // have this signature.
    auto run = [&](const char* key, step_t step) {
        if (const std::string* v = t.find(key)) {
            step(ctx, ch, *v);
        }
    };
    // STATE is judged by the wave in force before the carrier keys of the same command.
    run("STATE", state_set_cmd);
    // The carrier goes before the burst keys, so their rules are judged against the wave it leaves
    // behind.
    carr_set_cmd(ctx, ch, t.tokens);
    // The source comes before the gating, so MAN is tested against the old gating: on a gated
    // channel "GATE_NCYC,NCYC,TRSR,MAN" drops MAN, though the burst is ungated afterwards.
    run("TRSR", trig_src_set_cmd);
    run("GATE_NCYC", gate_ncycle_set_cmd);
    // TIME follows the gating, so a command can change to NCYC and give its count together.
    run("TIME", recycle_time_set_cmd);
    // The trigger comes after the source, so "TRSR,MAN,MTRIG" can select the manual source and
    // fire in one command.
    if (t.mtrig) {
        manual_trig_set_cmd(ch);
    }
    // PRD needs source INT, which a TRSR in the same command may have just selected.
    run("PRD", period_set_cmd);
    run("STPS", start_phase_set_cmd);
    run("PLRT", polarity_set_cmd);
    run("DLAY", delay_set_cmd);
    run("TRMD", trig_mode_set_cmd);
    run("EDGE", edge_set_cmd);
    // The menu is refreshed once after all the keys, and the set answers 1 even if every key was
    // refused.
    scpi_lib_update_window_menu(kMenuRefresh, 0);
    return 1;
}

void add_item(scpi_context_t* ctx, const std::string& item) { scpi_result_string(ctx, item.c_str()); }

// "KEY,WORD" of an enumerated setting; the key alone for a value without a word.
template <size_t N>
void add_word(scpi_context_t* ctx, const char* key, const word_t (&table)[N], int id)
{
    const char* word = scpi_keys::word_of(table, id);
    add_item(ctx, std::string(key) + "," + (word != nullptr ? word : ""));
}

int btwv_query(scpi_context_t* ctx, int ch)
{
    add_item(ctx, ch == 0 ? "C1:BTWV STATE" : "C2:BTWV STATE");
    // With another run mode or none the answer ends at OFF, without burst settings or carrier.
    if (cfg_if_get_wave_switch(ch) != kRunModeBurst) {
        add_item(ctx, "OFF");
        return 1;
    }
    add_item(ctx, "ON");
    const burst_view_t b = burst_view_t::of(ch);
    scpi_param_parser_t parser;
    if (b.period_valid()) {
        // The period is printed from the full double, while the start phase and the delay below
        // are narrowed to float first.
        const double prd = cfg_if_get_burst_period(ch).value;
        LOG(INFO) << "burst period = " << prd;
        std::string text = parser.double_to_string(prd);
        parser.append_unit_s(text);
        add_item(ctx, "PRD");
        add_item(ctx, text);
    }
    if (b.start_phase_valid()) {
        add_item(ctx, "STPS");
        add_item(ctx, parser.float_to_string(static_cast<float>(cfg_if_get_burst_start_phase(ch).value)));
    }
    if (b.trig_source_valid()) {
        add_word(ctx, "TRSR", kSourceWords, b.source);
    }
    if (b.trig_mode_valid()) {
        add_word(ctx, "TRMD", kTrigOutWords, cfg_if_get_burst_trig_out(ch));
    }
    if (b.cycles_valid()) {
        if (cfg_if_get_burst_cycles_mode(ch) == 1) {
            add_item(ctx, "TIME,INF");
        } else {
            add_item(ctx, "TIME");
            add_item(ctx, parser.int_to_string(cfg_if_get_burst_cycles(ch)));
        }
    }
    if (b.delay_valid()) {
        std::string text = parser.float_to_string(static_cast<float>(cfg_if_get_burst_delay(ch).value));
        parser.append_unit_s(text);
        add_item(ctx, "DLAY");
        add_item(ctx, text);
    }
    if (b.edge_valid()) {
        const int edge = cfg_if_get_burst_ext_trigger_edge(ch);
        // An edge other than 0 or 1 leaves the whole item out.
        if (cfg_is_bit(edge)) {
            add_word(ctx, "EDGE", kEdgeWords, edge);
        }
    }
    if (b.gate_ncycle_valid()) {
        add_item(ctx, b.gated ? "GATE_NCYC,GATE" : "GATE_NCYC,NCYC");
    } else {
        // Only the gate and polarity items print a debug line when their rule fails; the others
        // are skipped silently. An ungated sine therefore prints one for polarity at each query.
        debug_line(__LINE__, "burst_gate_Ncycle_get_cmd");
    }
    if (b.polarity_valid()) {
        add_word(ctx, "PLRT", kPolarityWords, cfg_if_get_burst_polarity(ch));
    } else {
        debug_line(__LINE__, "burst_polarity_get_cmd");
    }
    carr_get_cmd(ctx, ch);
    return 1;
}

}  // namespace

int scpi_ch1_btwv(scpi_context_t* ctx) { return btwv_set(ctx, CFG_CH1); }

int scpi_ch2_btwv(scpi_context_t* ctx)
{
    // The test comes before btwv_set, so a refused command neither reads its text nor changes the
    // current channel.
    if (cfg_if_get_coupling_track() == 1) {
        return kRefusedWhileTracking;
    }
    return btwv_set(ctx, CFG_CH2);
}

int scpi_ch1_btwvq(scpi_context_t* ctx) { return btwv_query(ctx, CFG_CH1); }
int scpi_ch2_btwvq(scpi_context_t* ctx) { return btwv_query(ctx, CFG_CH2); }

void scpi_btwv_register()
{
    // The capitals spell the short form, BTWV.
    const char* name = "BursTWaVe";
    scpi_keys::register_channel_command(name, scpi_ch1_btwv, scpi_ch2_btwv, scpi_ch1_btwvq, scpi_ch2_btwvq);
}

// "COUPling" and "MODE". The set commands read their KEY,VALUE list (to
// their own ';', blanks kept: a key written after a blank is no key, see
// scpi_keys::read_mode_tokens), queue -224 for a key word they do not know or a value
// word outside the key's words, and never report the Config task's
// refusals or clamps; keys that do not apply to the present state are
// silent.
#include "cfg/mode/coupling/scpi_coupling.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/console_line.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

constexpr int kCouplingMenu = 64;
constexpr int kChannelModeMenu = 68;

// scpi_coupling_set looks each key up by name, so neither the order here nor the order in the
// command decides which setting is applied first.
const char* const kCouplingKeys[] = {"TRACE", "FCOUP", "PCOUP", "ACOUP", "FDEV", "PDEV",
                                     "ADEV",  "FRAT",  "PRAT",  "ARAT",  nullptr};
// COUPling has no words that stand alone and MODE has no KEY,VALUE keys, so each passes this empty
// list in the slot it does not use.
const char* const kNoFlags[] = {nullptr};
// MODE's words stand alone.
const char* const kModeWords[] = {"PHASE-LOCKED", "INDEPENDENT", nullptr};

using tokens_t = scpi_keys::mode_tokens_t;

bool has_key(const tokens_t& t, const char* key) { return t.find(key) != nullptr; }

// The key's first pair as "KEY,VALUE", for the scpi_keys readers.
std::string pair_text(const tokens_t& t, const char* key)
{
    const scpi_keys::mode_pair_t* p = t.find(key);
    // An absent key gives an empty string; the callers here test has_key first, so that case does
    // not reach the readers.
    return p != nullptr ? p->text() : std::string();
}

bool phase_locked() { return cfg_if_get_channel_mode() == CFG_CHANNEL_MODE_PHASE_LOCKED; }

// The answer is compared with 1 instead of being tested for non-zero, so any other answer counts
// as off.
bool switch_on(int type) { return cfg_if_get_coupling_switch(type) == 1; }

// The first present of FCOUP, PCOUP and ACOUP; PCOUP,ON only when phase-locked.
void set_switches(scpi_context_t* ctx, const tokens_t& t)
{
    struct switch_key_t {
        const char* key;
        int type;
    };
    // The table order is the priority, whatever order the command uses: "PCOUP,OFF,FCOUP,ON"
    // handles FCOUP and leaves PCOUP alone.
    const switch_key_t keys[] = {{"FCOUP", CFG_COUPLING_FRQ}, {"PCOUP", CFG_COUPLING_PHASE}, {"ACOUP", CFG_COUPLING_AMP}};
    for (const switch_key_t& k : keys) {
        if (!has_key(t, k.key)) {
            continue;
        }
        int on = 0;
        // The test on == 0 comes before the phase test so that PCOUP,OFF still works while the
        // channels are independent.
        if (scpi_keys::read_switch(ctx, pair_text(t, k.key), k.key, on) == 1 &&
            (on == 0 || k.type != CFG_COUPLING_PHASE || phase_locked())) {
            cfg_if_set_coupling_switch(k.type, on);
        }
        // The search ends at the first key present, even if its value was bad or it was not
        // allowed, so one command changes at most one switch.
        return;
    }
}

// The value is read before anything is sent, so a bad value leaves both the mode and the old
// deviation untouched. The mode changes first, then the value is stored; unit tells the reader
// which unit the number may carry.
void set_dev(scpi_context_t* ctx, const tokens_t& t, const char* key, int type, int unit)
{
    double value = 0;
    if (scpi_keys::read_number(ctx, pair_text(t, key), key, unit, value) != 1) {
        return;
    }
    cfg_if_set_coupling_mode(type, CFG_COUPLING_MODE_DEVIATION);
    cfg_if_set_coupling_dev(type, unit_value_t{value, UNIT_CODE_BASE});
}

// Works like set_dev, but the number has no unit and the quantity ends up in ratio mode.
void set_ratio(scpi_context_t* ctx, const tokens_t& t, const char* key, int type)
{
    double value = 0;
    if (scpi_keys::read_number(ctx, pair_text(t, key), key, SCPI_UNIT_NONE, value) != 1) {
        return;
    }
    cfg_if_set_coupling_mode(type, CFG_COUPLING_MODE_RATIO);
    cfg_if_set_coupling_ratio(type, value);
}

}  // namespace

// Applies the keys in fixed stages: TRACE, then one switch, then deviations, then ratios. Each
// stage asks the Config task for the state the previous one left, so "FCOUP,ON,FDEV,100" can
// switch coupling on and set its deviation in one command. Moving a stage would make such commands
// lose their second half.
int scpi_coupling_set(scpi_context_t* ctx)
{
    const std::string text = scpi_keys::read_text(ctx);
    console_line("cmd_parameters = %s\n", text.c_str());
    const tokens_t list = scpi_keys::read_mode_tokens(ctx, text, {kNoFlags, kCouplingKeys, nullptr});
    if (has_key(list, "TRACE")) {
        int on = 0;
        if (scpi_keys::read_switch(ctx, pair_text(list, "TRACE"), "TRACE", on) == 1) {
            cfg_if_set_coupling_track(on);
        }
    }
    // The state is read back instead of taken from the TRACE value, because the key may be absent
    // or the set refused. While tracking is on, the switches, the other two deviations and all
    // ratios are skipped.
    const bool tracking = cfg_if_get_coupling_track() != 0;
    if (!tracking) {
        set_switches(ctx, list);
    }
    // This stands outside the tracking test on purpose of order as well as state: PDEV is accepted
    // while tracking is on, provided phase coupling is on and the channels are phase-locked.
    if (has_key(list, "PDEV") && switch_on(CFG_COUPLING_PHASE) && phase_locked()) {
        set_dev(ctx, list, "PDEV", CFG_COUPLING_PHASE, SCPI_UNIT_NONE);
    }
    if (!tracking) {
        if (has_key(list, "FDEV") && switch_on(CFG_COUPLING_FRQ)) {
            set_dev(ctx, list, "FDEV", CFG_COUPLING_FRQ, SCPI_UNIT_HERTZ);
        }
        if (has_key(list, "ADEV") && switch_on(CFG_COUPLING_AMP)) {
            set_dev(ctx, list, "ADEV", CFG_COUPLING_AMP, SCPI_UNIT_VOLT);
        }
        // Ratios come after deviations, so a command with both ends in ratio mode:
        // "FDEV,100,FRAT,2" stores 100, then switches the mode to ratio and stores 2.
        if (has_key(list, "FRAT") && switch_on(CFG_COUPLING_FRQ)) {
            set_ratio(ctx, list, "FRAT", CFG_COUPLING_FRQ);
        }
        if (has_key(list, "PRAT") && phase_locked() && switch_on(CFG_COUPLING_PHASE)) {
            set_ratio(ctx, list, "PRAT", CFG_COUPLING_PHASE);
        }
        if (has_key(list, "ARAT") && switch_on(CFG_COUPLING_AMP)) {
            set_ratio(ctx, list, "ARAT", CFG_COUPLING_AMP);
        }
    }
    // The menu is refreshed even when no key was applied.
    scpi_lib_update_window_menu(kCouplingMenu, 0);
    return 1;
}

// With tracking on, the answer is that single item. Otherwise the three switches come first,
// followed by a key and a value for each quantity whose switch is on.
int scpi_coupling_query(scpi_context_t* ctx)
{
    int track = cfg_if_get_coupling_track();
    if (track == 1) {
        scpi_result_string(ctx, "COUP TRACE,ON");
        return 1;
    }
    // An answer that is neither 0 nor 1 is no known state, so nothing is reported.
    if (track != 0) {
        return 1;
    }
    scpi_result_string(ctx, "COUP TRACE,OFF");
    struct quantity_t {
        int type;
        const char* coup;
        const char* dev;
        const char* rat;
        const char* unit;
    };
    const quantity_t quantities[] = {
        {CFG_COUPLING_FRQ, "FCOUP", "FDEV", "FRAT", "HZ"},
        {CFG_COUPLING_PHASE, "PCOUP", "PDEV", "PRAT", ""},
        {CFG_COUPLING_AMP, "ACOUP", "ADEV", "ARAT", "V"},
    };
    // The answers are kept so that the second loop reports values for the same switches the first
    // loop showed as on.
    int switches[3] = {};
    for (int i = 0; i < 3; ++i) {
        switches[i] = cfg_if_get_coupling_switch(quantities[i].type);
        if (switches[i] == 0 || switches[i] == 1) {
            std::string item = std::string(quantities[i].coup) + (switches[i] == 1 ? ",ON" : ",OFF");
            scpi_result_string(ctx, item.c_str());
        }
    }
    scpi_param_parser_t parser;
    for (int i = 0; i < 3; ++i) {
        if (switches[i] != 1) {
            continue;
        }
        const quantity_t& q = quantities[i];
        // Only the value of the mode in force is reported: the deviation for a non-zero mode, the
        // ratio for 0. The unit follows the number without a blank, and a ratio has none.
        if (cfg_if_get_coupling_mode(q.type) != 0) {
            std::string value = parser.double_to_string(cfg_if_get_coupling_dev(q.type).value) + q.unit;
            scpi_result_string(ctx, q.dev);
            scpi_result_string(ctx, value.c_str());
        } else {
            std::string value = parser.double_to_string(cfg_if_get_coupling_ratio(q.type));
            scpi_result_string(ctx, q.rat);
            scpi_result_string(ctx, value.c_str());
        }
    }
    return 1;
}

int scpi_mode_set(scpi_context_t* ctx)
{
    // Any other word queues -224 (and the word after it is skipped).
    const tokens_t list = scpi_keys::read_mode_tokens(ctx, scpi_keys::read_text(ctx), {kModeWords, kNoFlags, nullptr});
    // PHASE-LOCKED is tested first and wins if both words are given.
    if (list.has("PHASE-LOCKED")) {
        cfg_if_set_channel_mode(CFG_CHANNEL_MODE_PHASE_LOCKED);
        scpi_lib_update_window_menu(kChannelModeMenu, -1);
    } else if (list.has("INDEPENDENT")) {
        cfg_if_set_channel_mode(CFG_CHANNEL_MODE_INDEPENDENT);
        // Phase coupling needs phase-locked channels, the same rule set_switches applies to
        // PCOUP,ON, so leaving that mode also switches it off.
        if (switch_on(CFG_COUPLING_PHASE)) {
            cfg_if_set_coupling_switch(CFG_COUPLING_PHASE, 0);
        }
        scpi_lib_update_window_menu(kChannelModeMenu, -1);
    }
    return 1;
}

int scpi_mode_query(scpi_context_t* ctx)
{
    int mode = cfg_if_get_channel_mode();
    if (mode == CFG_CHANNEL_MODE_PHASE_LOCKED) {
        scpi_result_string(ctx, "MODE PHASE-LOCKED");
    } else if (mode == CFG_CHANNEL_MODE_INDEPENDENT) {
        scpi_result_string(ctx, "MODE INDEPENDENT");
    }
    return 1;
}

namespace {

// The set and the query form are built and registered separately; a form whose pattern cannot be
// made is left out without a report.
void register_pair(const char* name, scpi_command_callback_t set, scpi_command_callback_t query)
{
    std::string pattern;
    if (scpi_lib_make_name(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), set);
    }
    if (scpi_lib_make_query(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), query);
    }
}

}  // namespace

void scpi_coupling_register() { register_pair("COUPling", scpi_coupling_set, scpi_coupling_query); }

void scpi_mode_register() { register_pair("MODE", scpi_mode_set, scpi_mode_query); }

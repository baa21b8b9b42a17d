// The carrier section of the channel-mode commands.
#include "cfg/mode/scpi_carr.h"

#include <cstdio>

#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/console_line.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"

namespace {

// Run modes as cfg_if_get_wave_switch reports them; carr_width_get_cmd compares against both.
constexpr int kRunModeModulation = 0;
constexpr int kRunModeBurst = 2;

// The carrier's list for the bswv key handlers: the carrier pairs before
// CARR whose key does not follow it, then the pairs after CARR. No key
// stands in both parts, and a key without a value can only end the list.
// An empty value is no number here (the basic wave's own list reads it as
// 0): it queues -224 and its key is left out, so it changes nothing.
std::string carrier_list(scpi_context_t* ctx, const scpi_keys::mode_tokens_t& tokens, size_t carr)
{
    // Used only for lookups: a carrier key found in this text overrides the same key given before
    // CARR.
    const std::string after = tokens.list_after(carr);
    std::string before;
    std::string rest;
    for (const scpi_keys::mode_pair_t& p : tokens.pairs) {
        if (p.position > carr) {
            if (p.has_value && p.value.empty()) {
                scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
            } else {
                // The comma goes in only between pairs, so rest never starts with one.
                rest += rest.empty() ? p.text() : "," + p.text();
            }
            continue;
        }
        // The address comparison lets one pair through for a key given several times: the one
        // tokens.find returns. It works because p is a reference into tokens.pairs; with a copy
        // every pair would be skipped.
        if (p.key == "FRQ" || tokens.find(p.key.c_str()) != &p) {
            continue;
        }
        bool known = false;
        for (const char* const* k = carr_keys; *k != nullptr && !known; ++k) {
            known = p.key == *k;
        }
        std::string value;
        // A result of 0 or more means the key stands after CARR, even without a usable value, so
        // the earlier pair is dropped and does not stand in for it.
        if (!known || scpi_keys::find_value(after, p.key.c_str(), value) >= 0) {
            continue;
        }
        if (p.has_value && p.value.empty()) {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        } else {
            before += p.text() + ",";
        }
    }
    // Each pair in before ends with a comma that joins it to rest, so it is cut when nothing
    // follows: "AMP,2,CARR" gives "AMP,2", and "AMP,2,CARR,OFST,1" gives "AMP,2,OFST,1".
    return rest.empty() && !before.empty() ? before.substr(0, before.size() - 1) : before + rest;
}

}  // namespace

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header make these two visible to the mode commands.
const char* const carr_flag = "CARR";
const char* const carr_keys[] = {"WVTP", "FRQ", "AMP",  "AMPVRMS", "AMPDBM", "OFST",  "PHSE", "SYM",
                                 "DUTY", "WIDTH", "RISE", "FALL", "DLY",    "STDEV", "MEAN", nullptr};

void carr_wave_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string name;
    int found = scpi_keys::find_value(list, "WVTP", name);
    if (found < 0) {
        return;
    }
    console_line("carr_wave_type_set_cmd:cmd_parameters:%s\n", list.c_str());
    // Only a result of 1 carries a name to look up. A WVTP without a value gets -1, the same as an
    // unknown name, and ends in the same error.
    int type = found == 1 ? scpi_param_parser_t().get_wave_type(name) : -1;
    if (type < 0) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return;
    }
    cfg_if_set_current_bswv(ch, type);
}

void carr_set_cmd(scpi_context_t* ctx, int ch, const scpi_keys::mode_tokens_t& tokens)
{
    // Without CARR nothing is applied and no error is queued, even if the text holds carrier keys.
    const size_t carr = tokens.flag(carr_flag);
    if (carr == scpi_keys::mode_tokens_t::npos) {
        return;
    }
    const std::string list = carrier_list(ctx, tokens, carr);
    // The wave type is set before the other handlers run, so they work on the channel with its new
    // type. Each handler gets the whole list and picks out its own key.
    carr_wave_type_set_cmd(ctx, ch, list);
    bswv_frq_set_cmd(ctx, ch, list);
    bswv_amp_set_cmd(ctx, ch, list);
    bswv_ofst_set_cmd(ctx, ch, list);
    bswv_phse_set_cmd(ctx, ch, list);
    bswv_sym_set_cmd(ctx, ch, list);
    bswv_square_duty_set_cmd(ctx, ch, list);
    bswv_pulse_duty_set_cmd(ctx, ch, list);
    bswv_width_set_cmd(ctx, ch, list);
    bswv_rise_set_cmd(ctx, ch, list);
    bswv_fall_set_cmd(ctx, ch, list);
    bswv_dly_set_cmd(ctx, ch, list);
    bswv_stdev_set_cmd(ctx, ch, list);
    bswv_mean_set_cmd(ctx, ch, list);
}

void carr_wave_type_get_cmd(scpi_context_t* ctx, int ch)
{
    scpi_result_string(ctx, "CARR,WVTP");
    scpi_result_string(ctx, scpi_param_parser_t().get_wave_name(cfg_if_get_current_bswv(ch)).c_str());
}

void carr_width_get_cmd(scpi_context_t* ctx, int ch)
{
    // The run mode is asked for only with a pulse carrier; for the other wave types the width
    // handler decides alone.
    if (cfg_if_get_current_bswv(ch) == CFG_WAVE_PULSE) {
        int mode = cfg_if_get_wave_switch(ch);
        if (mode == kRunModeModulation || mode == kRunModeBurst) {
            return;
        }
    }
    bswv_width_get_cmd(ctx, ch);
}

// The reply's items follow the order of these calls, which differs from carr_set_cmd: SYM and
// WIDTH come after DLY here.
void carr_get_cmd(scpi_context_t* ctx, int ch)
{
    carr_wave_type_get_cmd(ctx, ch);
    bswv_frq_get_cmd(ctx, ch);
    bswv_amp_get_cmd(ctx, ch);
    bswv_ofst_get_cmd(ctx, ch);
    bswv_phse_get_cmd(ctx, ch);
    bswv_square_duty_get_cmd(ctx, ch);
    bswv_pulse_duty_get_cmd(ctx, ch);
    bswv_rise_get_cmd(ctx, ch);
    bswv_fall_get_cmd(ctx, ch);
    bswv_dly_get_cmd(ctx, ch);
    bswv_sym_get_cmd(ctx, ch);
    carr_width_get_cmd(ctx, ch);
    bswv_stdev_get_cmd(ctx, ch);
    bswv_mean_get_cmd(ctx, ch);
}

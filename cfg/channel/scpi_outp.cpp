// Output commands: OUTP, INVT / INVERT and PROD.
#include "cfg/channel/scpi_outp.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/scpi/scpi_keys.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

// Stands for the high-impedance load in both directions: HZ or HIZ is stored as this number, and a
// stored load equal to it is reported as HZ. It is also the threshold from which a numeric load
// counts as high impedance.
constexpr int kHighImpedance = 1000000;
constexpr int kOutputMenu = 35;

// The OUTP words: ON and OFF stand alone, LOAD and PLRT take the next
// token as their value. Any other word is refused with -224.
void check_outp_words(scpi_context_t* ctx, const std::string& list)
{
    // Each unknown word pushes its own error, but the walk goes on and the caller still applies
    // the rest. ON,FOO,LOAD,75 raises one error for FOO, then switches the output on and sets 75
    // ohms.
    std::vector<std::string> tokens = scpi_keys::split_list(list);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "LOAD" || t == "PLRT") {
            // Steps over the value so that it is not judged as a word; the LOAD and PLRT setters
            // check it themselves.
            ++i;
        } else if (t != "ON" && t != "OFF") {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        }
    }
}

// Accepts one optional sign followed by a digit or a point, so -5 and .5 pass while a lone + fails
// the size test. Only the start is looked at; the full parse comes later in outp_load_set_cmd. The
// cast matters because isdigit is undefined for negative char values.
bool starts_number(const std::string& text)
{
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    return i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.');
}

// Reads the parameter list once and hands the same text to the word check and to the three
// setters, each of which picks out its own keys and answers 0 when they are absent. The setters
// run in a fixed order, state, load, polarity, whatever the order of the words. Their results are
// dropped, so refusals reach the client through the error queue and not through the return value,
// which is always 1.
int outp_set(scpi_context_t* ctx, int ch)
{
    std::string list = scpi_keys::read_list(ctx);
    if (ch == 1) {
        console_line("cmd_parameters = %s\n", list.c_str());
    }
    cfg_if_set_current_ch(ch);
    check_outp_words(ctx, list);
    outp_state_set_cmd(ctx, ch, list);
    outp_load_set_cmd(ctx, ch, list);
    outp_plrt_set_cmd(ctx, ch, list);
    scpi_lib_update_window_menu(kOutputMenu, 0);
    return 1;
}

const char* prefix(int ch) { return ch == 0 ? "C1:" : "C2:"; }

// The current channel's bandwidth in whole MHz.
std::string bandwidth_mhz()
{
    // Integer division drops any fraction: 120000000 gives 120MHZ, and 62500000 would give 62MHZ.
    long long mhz = static_cast<long long>(cfg_if_get_bandwidth(cfg_if_get_current_ch()) / 1000000);
    return std::to_string(mhz) + "MHZ";
}

std::string model_name()
{
    // The record starts zeroed, so a call that fills in nothing yields an empty name. The last
    // byte is forced to zero below because the string constructor reads up to a terminator.
    dev_info_record_t rec{};
    rec.item = DEV_INFO_SERIES_NAME;
    rec.index = 0;
    dev_if_get_device_info(&rec);
    rec.value[sizeof(rec.value) - 1] = '\0';
    return std::string(rec.value).substr(0, 31);
}

}  // namespace

int outp_load_from_ohms(double ohms)
{
    // Written as a negated comparison so that NaN, like zero and negative values, also ends up at
    // 50.
    if (!(ohms > 50)) {
        return 50;
    }
    if (ohms < 100000) {
        return static_cast<int>(ohms);
    }
    // From 100000 up to just below 1000000 the load is held at 100000, and beyond that it becomes
    // high impedance. So 75.9 gives 75, 250000 gives 100000 and 2000000 gives 1000000.
    return ohms < 1000000 ? 100000 : kHighImpedance;
}

int outp_state_set_cmd(scpi_context_t*, int ch, const std::string& list)
{
    scpi_param_parser_t parser;
    // While tracking, channel 1 switches channel 2 with it.
    const bool both = ch == 0 && cfg_if_get_coupling_track() == 1;
    int on = -1;
    // ON is tested first, so it wins when both words are present. With neither word the switch is
    // left alone, as in a command that only sets the load.
    if (parser.has_key(list, "ON")) {
        on = 1;
    } else if (parser.has_key(list, "OFF")) {
        on = 0;
    } else {
        return 0;
    }
    // The addressed channel's result is the one returned; the result for the tracking channel is
    // not reported.
    int rc = cfg_if_set_ch_switch(ch, on);
    if (both) {
        cfg_if_set_ch_switch(1, on);
    }
    return rc;
}

int outp_load_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string token;
    // A missing LOAD key is no error, since the command may carry other words only.
    if (scpi_keys::find_value(list, "LOAD", token) < 0) {
        return 0;
    }
    int load = 0;
    if (token == "HZ" || token == "HIZ") {
        load = kHighImpedance;
    } else if (starts_number(token)) {
        double ohms = 0;
        // The number is read again from the whole list by key, this time with ohm as its unit. If
        // that fails, the stored load stays as it was.
        if (scpi_keys::read_number_or_zero(ctx, list, "LOAD", SCPI_UNIT_OHM, ohms) != 1) {
            return 0;
        }
        load = outp_load_from_ohms(std::trunc(ohms));
    } else {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 0;
    }
    return cfg_if_set_input_load(ch, load);
}

int outp_plrt_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string token;
    if (scpi_keys::find_value(list, "PLRT", token) < 0) {
        return 0;
    }
    // Polarity 1 is normal and 0 is inverted, the same coding that the INVT commands and the
    // queries use.
    if (token == "NOR") {
        return cfg_if_set_polarity(ch, 1);
    }
    if (token == "INVT") {
        return cfg_if_set_polarity(ch, 0);
    }
    scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    return 0;
}

void outp_state_get_cmd(scpi_context_t* ctx, int ch)
{
    int state = cfg_if_get_ch_switch(ch);
    // A failed get answers a negative code, which the expression below would otherwise print as
    // OFF.
    if (cfg_is_bit(state)) {
        scpi_result_string(ctx, (std::string(prefix(ch)) + (state == 1 ? "OUTP ON" : "OUTP OFF")).c_str());
    }
}

void outp_load_get_cmd(scpi_context_t* ctx, int ch)
{
    int load = cfg_if_get_input_load(ch);
    if (load == kHighImpedance) {
        scpi_result_string(ctx, "LOAD,HZ");
    } else if (load == 50) {
        scpi_result_string(ctx, "LOAD,50");
    } else {
        // Sixteen bytes hold any 32-bit int with its sign and terminator, at most 12 characters.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", load);
        scpi_result_string(ctx, "LOAD");
        scpi_result_string(ctx, text);
    }
}

void outp_plrt_get_cmd(scpi_context_t* ctx, int ch)
{
    int polarity = cfg_if_get_polarity(ch);
    // Any other value, such as a negative failure code, produces no polarity reply.
    if (polarity == 0) {
        scpi_result_string(ctx, "PLRT,INVT");
    } else if (polarity == 1) {
        scpi_result_string(ctx, "PLRT,NOR");
    }
}

int scpi_ch1_outp(scpi_context_t* ctx) { return outp_set(ctx, 0); }
int scpi_ch2_outp(scpi_context_t* ctx)
{
    // While tracking, channel 2 follows channel 1: refused with -1.
    if (cfg_if_get_coupling_track() == 1) {
        // The parameters are still read, then discarded, so that the refused command does not
        // leave them unread.
        scpi_keys::read_list(ctx);
        return -1;
    }
    return outp_set(ctx, 1);
}

int scpi_ch1_outpq(scpi_context_t* ctx)
{
    outp_state_get_cmd(ctx, 0);
    outp_load_get_cmd(ctx, 0);
    outp_plrt_get_cmd(ctx, 0);
    return 1;
}

int scpi_ch2_outpq(scpi_context_t* ctx)
{
    outp_state_get_cmd(ctx, 1);
    outp_load_get_cmd(ctx, 1);
    outp_plrt_get_cmd(ctx, 1);
    return 1;
}

int scpi_invert(scpi_context_t* ctx, int ch)
{
    // The channel that follows the base channel while tracking is refused.
    if (cfg_if_get_coupling_track() == 1 && cfg_if_get_coupling_basic_ch() != ch) {
        scpi_keys::read_list(ctx);
        return -1;
    }
    // The current channel moves before the word is checked, so even a command with a bad word
    // selects this channel.
    cfg_if_set_current_ch(ch);
    std::string list;
    scpi_param_parser_t parser;
    parser.read_all_params(ctx, list);
    if (parser.has_key(list, "ON")) {
        // The sense is reversed: INVT ON stores polarity 0, and INVT OFF stores 1.
        cfg_if_set_polarity(ch, 0);
    } else if (parser.has_key(list, "OFF")) {
        cfg_if_set_polarity(ch, 1);
    } else {
        // The polarity stays unchanged here, yet the menu is still refreshed and the command
        // answers 1; the failure shows only as the pushed error.
        err_lib_invalid_parameter("scpi_invert::" + list);
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    }
    scpi_lib_update_window_menu(kOutputMenu, 0);
    return 1;
}

int scpi_invert_query(scpi_context_t* ctx, int ch)
{
    int polarity = cfg_if_get_polarity(ch);
    if (cfg_is_bit(polarity)) {
        scpi_result_string(ctx, (std::string(prefix(ch)) + (polarity == 0 ? "INVT ON" : "INVT OFF")).c_str());
    }
    return 1;
}

int scpi_ch1_invt(scpi_context_t* ctx) { return scpi_invert(ctx, 0); }
int scpi_ch2_invt(scpi_context_t* ctx)
{
    if (cfg_if_get_coupling_track() == 1) {
        scpi_keys::read_list(ctx);
        return -1;
    }
    return scpi_invert(ctx, 1);
}
// Without a channel prefix the command acts on whichever channel is current, and scpi_invert
// applies the tracking check to it.
int scpi_invt(scpi_context_t* ctx) { return scpi_invert(ctx, cfg_if_get_current_ch()); }
int scpi_ch1_invtq(scpi_context_t* ctx) { return scpi_invert_query(ctx, 0); }
int scpi_ch2_invtq(scpi_context_t* ctx) { return scpi_invert_query(ctx, 1); }
int scpi_invtq(scpi_context_t* ctx) { return scpi_invert_query(ctx, cfg_if_get_current_ch()); }

int scpi_prod(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    // Strips tabs from both ends while keeping inner ones. A list that is empty or all tabs finds
    // no first character and becomes empty, which avoids calling substr with npos.
    size_t first = list.find_first_not_of('\t');
    size_t last = list.find_last_not_of('\t');
    list = first == std::string::npos ? std::string() : list.substr(first, last - first + 1);
    scpi_param_parser_t parser;
    // The question mark is part of the parameter here, so PROD BAND? arrives at this handler and
    // not at scpi_prodq. BAND? wins if both words are given, and an unknown word gets no reply and
    // no error.
    if (parser.has_key(list, "BAND?")) {
        scpi_result_string(ctx, "PROD BAND");
        scpi_result_string(ctx, bandwidth_mhz().c_str());
    } else if (parser.has_key(list, "MODEL?")) {
        scpi_result_string(ctx, "PROD MODEL");
        scpi_result_string(ctx, model_name().c_str());
    }
    return 1;
}

// Answers both items at once, model first and then band, whereas scpi_prod answers the one that
// was asked for.
int scpi_prodq(scpi_context_t* ctx)
{
    std::string band = bandwidth_mhz();
    std::string name = model_name();
    scpi_result_string(ctx, "PROD MODEL");
    scpi_result_string(ctx, name.c_str());
    scpi_result_string(ctx, "BAND");
    scpi_result_string(ctx, band.c_str());
    return 1;
}

void scpi_output_register()
{
    // One string is refilled before each registration, so every make call must come directly
    // before the register call that uses it.
    std::string pattern;
    scpi_lib_make_c1_name("OUTPut", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_ch1_outp);
    scpi_lib_make_c2_name("OUTPut", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_ch2_outp);
    scpi_lib_make_c1_query("OUTPut", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_ch1_outpq);
    scpi_lib_make_c2_query("OUTPut", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_ch2_outpq);
}

void scpi_invert_register()
{
    // Both spellings are registered in full, each with its query, for either channel and without a
    // prefix. A new spelling needs an entry in all three groups.
    scpi_if_register_command("C1:INVERT", scpi_ch1_invt, 1);
    scpi_if_register_command("C1:INVERT?", scpi_ch1_invtq, 1);
    scpi_if_register_command("C1:INVT", scpi_ch1_invt, 1);
    scpi_if_register_command("C1:INVT?", scpi_ch1_invtq, 1);
    scpi_if_register_command("C2:INVERT", scpi_ch2_invt, 1);
    scpi_if_register_command("C2:INVERT?", scpi_ch2_invtq, 1);
    scpi_if_register_command("C2:INVT", scpi_ch2_invt, 1);
    scpi_if_register_command("C2:INVT?", scpi_ch2_invtq, 1);
    scpi_if_register_command("INVT", scpi_invt, 1);
    scpi_if_register_command("INVT?", scpi_invtq, 1);
    scpi_if_register_command("INVERT", scpi_invt, 1);
    scpi_if_register_command("INVERT?", scpi_invtq, 1);
}

void scpi_prod_register()
{
    std::string pattern;
    scpi_lib_copy_name("PRODuct", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_prod);
    scpi_lib_copy_name("PRODuct?", pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_prodq);
}

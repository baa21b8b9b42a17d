// The system commands. A set command reads its parameter list to its own
// ';'. A word the command does not know (a key word, or a value outside its
// key's words) queues -224 "Illegal parameter value" and changes nothing of
// its own; the command's other words still apply. A refused command answers
// -1, which the engine queues as an error.
#include "cfg/instrument/system/scpi_system.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/mode/sync/cfg_sync_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/unit_value.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

constexpr int kIllegalValue = -224;
constexpr int kRefused = -1;

constexpr int kPacpMenu = 44;
constexpr int kSyncMenu = 40;
constexpr int kNbfmMenu = 49;
constexpr int kSystemMenu = 48;  // language, power-on source and beeper
constexpr int kArbDdsMenu = 10;
constexpr int kArbSampexMenu = 11;

// The minutes the screen saver offers.
const int kScreenSaverMinutes[] = {0, 1, 5, 15, 30, 60, 120, 300};

bool is_word(const std::string& token, const char* const* words)
{
    for (const char* const* w = words; *w != nullptr; ++w) {
        if (token == *w) {
            return true;
        }
    }
    return false;
}

// Queues -224 for every word of the list that is not one of words; true
// when all are known.
bool check_words(scpi_context_t* ctx, const std::vector<std::string>& tokens, const char* const* words)
{
    bool known = true;
    for (const std::string& t : tokens) {
        if (!is_word(t, words)) {
            scpi_error_push(ctx, kIllegalValue);
            known = false;
        }
    }
    return known;
}

bool has_token(const std::vector<std::string>& tokens, const char* word)
{
    for (const std::string& t : tokens) {
        if (t == word) {
            return true;
        }
    }
    return false;
}

// The list of a command that takes single words, written to the console.
std::vector<std::string> read_words(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    std::printf("cmd_parameters = %s\n", list.c_str());
    return scpi_keys::split_list(list);
}

// The value word after key, when it is one of values: its index; -1 when
// the key is missing; -2 (and -224 queued) for another word.
int read_choice(scpi_context_t* ctx, const std::string& list, const char* key, const char* const* values)
{
    std::string value;
    int found = scpi_keys::find_value(list, key, value);
    if (found < 0) {
        return -1;
    }
    for (int i = 0; values[i] != nullptr; ++i) {
        if (found == 1 && value == values[i]) {
            return i;
        }
    }
    scpi_error_push(ctx, kIllegalValue);
    return -2;
}

// ---- screen saver ----------------------------------------------------------

int scpi_scsv_set(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    if (list.empty()) {
        return 1;
    }
    // OFF, or a text that starts with a number of minutes ("5", "5MIN").
    int minutes = -1;
    if (list == "OFF") {
        minutes = 0;
    } else {
        size_t digits = 0;
        while (digits < list.size() && list[digits] >= '0' && list[digits] <= '9') {
            ++digits;
        }
        if (digits > 0 && digits <= 4) {
            minutes = std::stoi(list.substr(0, digits));
        }
    }
    for (int m : kScreenSaverMinutes) {
        if (m == minutes) {
            cfg_if_set_scrnsvr_time(minutes * 60);
            return 1;
        }
    }
    scpi_error_push(ctx, kIllegalValue);
    return 1;
}

int scpi_scsv_query(scpi_context_t* ctx)
{
    int seconds = cfg_if_get_scrnsvr_time();
    std::string answer = "SCSV ";
    answer += seconds == 0 ? std::string("OFF") : std::to_string(seconds / 60) + "MIN";
    scpi_result_string(ctx, answer.c_str());
    return 1;
}

// ---- parameter copy --------------------------------------------------------

int scpi_pacp_set(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    if (cfg_if_get_coupling_track() == 1) {
        return kRefused;
    }
    if (list == "C2,C1") {
        cfg_if_copy_ch_parameters(1, 0);
    } else if (list == "C1,C2") {
        cfg_if_copy_ch_parameters(0, 1);
    } else if (!list.empty()) {
        scpi_error_push(ctx, kIllegalValue);
        return 1;
    }
    scpi_lib_update_window_menu(kPacpMenu, -1);
    return 1;
}

// ---- sync output -----------------------------------------------------------

const char* const kOnOff[] = {"ON", "OFF", nullptr};

int sync_set(scpi_context_t* ctx, int ch)
{
    std::vector<std::string> words = scpi_keys::split_list(scpi_keys::read_list(ctx));
    if (ch == 1 && cfg_if_get_coupling_track() == 1) {
        return kRefused;
    }
    if (!check_words(ctx, words, kOnOff)) {
        return 1;
    }
    cfg_if_set_sync_ch(ch);
    if (has_token(words, "ON")) {
        cfg_if_set_sync_state(1);
    } else if (has_token(words, "OFF")) {
        cfg_if_set_sync_state(0);
    }
    scpi_lib_update_window_menu(kSyncMenu, -1);
    return 1;
}

int sync_query(scpi_context_t* ctx, int ch)
{
    const bool on = cfg_if_get_sync_ch() == ch && cfg_if_get_sync_state() == 1;
    std::string answer = ch == 0 ? "C1:SYNC " : "C2:SYNC ";
    answer += on ? "ON" : "OFF";
    scpi_result_string(ctx, answer.c_str());
    return 1;
}

int scpi_ch1_sync_set(scpi_context_t* ctx) { return sync_set(ctx, 0); }
int scpi_ch2_sync_set(scpi_context_t* ctx) { return sync_set(ctx, 1); }
int scpi_ch1_sync_query(scpi_context_t* ctx) { return sync_query(ctx, 0); }
int scpi_ch2_sync_query(scpi_context_t* ctx) { return sync_query(ctx, 1); }

// ---- number format ---------------------------------------------------------

const char* const kPointWords[] = {"COMMA", "DOT", nullptr};          // point 0, 1
const char* const kSeparatorWords[] = {"OFF", "ON", "SPACE", nullptr};  // separator 0, 1, 2

int scpi_nbfm_set(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    std::printf("cmd_parameters = %s\n", list.c_str());
    const char* const keys[] = {"PNT", "SEPT", nullptr};
    scpi_keys::check_key_words(ctx, list, keys);
    int point = read_choice(ctx, list, "PNT", kPointWords);
    if (point >= 0) {
        cfg_if_set_number_format_point(point);
    }
    int separator = read_choice(ctx, list, "SEPT", kSeparatorWords);
    if (separator >= 0) {
        cfg_if_set_number_format_seperator(separator);
    }
    scpi_lib_update_window_menu(kNbfmMenu, -1);
    return 1;
}

int scpi_nbfm_query(scpi_context_t* ctx)
{
    int point = cfg_if_get_number_format_point();
    int separator = cfg_if_get_number_format_seperator();
    scpi_result_string(ctx, point == 1 ? "NBFM PNT,DOT" : "NBFM PNT,COMMA");
    if (separator >= 0 && separator <= 2) {
        scpi_result_string(ctx, (std::string("SEPT,") + kSeparatorWords[separator]).c_str());
    }
    return 1;
}

// ---- language, power-on source, beeper -------------------------------------

const char* const kLanguageWords[] = {"EN", "CH", "RU", nullptr};  // codes 0, 1, 2
const char* const kPowerOnWords[] = {"DEFAULT", "LAST", nullptr};   // types 0, 1

// The first of words present in the list: its index, or -1.
int first_word(const std::vector<std::string>& tokens, const char* const* words)
{
    for (int i = 0; words[i] != nullptr; ++i) {
        if (has_token(tokens, words[i])) {
            return i;
        }
    }
    return -1;
}

int scpi_lagg_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = read_words(ctx);
    check_words(ctx, words, kLanguageWords);
    int language = first_word(words, kLanguageWords);
    if (language >= 0) {
        dev_if_set_language(language);
    }
    scpi_lib_update_window_menu(kSystemMenu, -1);
    return 1;
}

int scpi_lagg_query(scpi_context_t* ctx)
{
    int language = -1;
    if (dev_if_get_language(&language) == 1 && language >= 0 && language <= 2) {
        scpi_result_string(ctx, (std::string("LAGG ") + kLanguageWords[language]).c_str());
    }
    return 1;
}

int scpi_scfg_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = read_words(ctx);
    check_words(ctx, words, kPowerOnWords);
    int type = first_word(words, kPowerOnWords);
    if (type >= 0) {
        dev_if_set_power_on_type(type);
    }
    scpi_lib_update_window_menu(kSystemMenu, -1);
    return 1;
}

int scpi_scfg_query(scpi_context_t* ctx)
{
    int type = -1;
    if (dev_if_get_power_on_type(&type) == 1 && (type == DEV_POWER_ON_DEFAULT || type == DEV_POWER_ON_LAST)) {
        scpi_result_string(ctx, (std::string("SCFG ") + kPowerOnWords[type]).c_str());
    }
    return 1;
}

int scpi_buzz_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = scpi_keys::split_list(scpi_keys::read_list(ctx));
    check_words(ctx, words, kOnOff);
    if (has_token(words, "ON")) {
        cfg_if_set_beeper(1);
    } else if (has_token(words, "OFF")) {
        cfg_if_set_beeper(0);
    }
    scpi_lib_update_window_menu(kSystemMenu, -1);
    return 1;
}

int scpi_buzz_query(scpi_context_t* ctx)
{
    int on = cfg_if_get_beeper();
    if (on == 1 || on == 0) {
        scpi_result_string(ctx, on == 1 ? "BUZZ ON" : "BUZZ OFF");
    }
    return 1;
}

// ---- board test, DAC reset -------------------------------------------------

int scpi_board_test_query(scpi_context_t* ctx)
{
    std::map<std::string, std::string> results;
    cfg_if_board_test(&results);
    for (const auto& r : results) {
        scpi_result_string(ctx, r.first.c_str());
        scpi_result_string(ctx, r.second.c_str());
    }
    return 1;
}

int scpi_resetadc_set(scpi_context_t*)
{
    drv_if_t::get_instance().reset_wave_dac();
    return 1;
}

// ---- arbitrary-wave output mode and sample rate ----------------------------

const char* const kArbModeWords[] = {"DDS", "SMPX", nullptr};  // modes 0, 1

bool sampex_supported()
{
    if (cfg_if_get_sampex_support(0) == 1) {
        return true;
    }
    std::printf("[ Warning ]%s: Don't support Sampex mode!!!\n", __func__);
    return false;
}

int sample_rate_set(scpi_context_t* ctx, int ch)
{
    std::string list = scpi_keys::read_list(ctx);
    if (!sampex_supported()) {
        return kRefused;
    }
    if (cfg_if_get_coupling_track() == 1 && cfg_if_get_coupling_basic_ch() == 1 - ch) {
        return kRefused;
    }
    const char* const keys[] = {"MODE", "VALUE", nullptr};
    scpi_keys::check_key_words(ctx, list, keys);
    cfg_if_set_current_ch(ch);
    int mode_result = -1;
    int mode = read_choice(ctx, list, "MODE", kArbModeWords);
    if (mode >= 0) {
        mode_result = cfg_if_set_arb_mode(ch, mode);
        cfg_if_set_current_bswv(ch, CFG_WAVE_ARB);
    }
    int value_result = -1;
    if (cfg_if_get_arb_mode(ch) == 1) {
        double rate = 0;
        if (scpi_keys::read_number(ctx, list, "VALUE", SCPI_UNIT_NONE, rate) == 1) {
            value_result = cfg_if_set_arb_sample_rate(ch, rate, UNIT_CODE_BASE);
        }
    }
    if (mode_result >= 0 || value_result >= 0) {
        scpi_lib_update_window_menu(cfg_if_get_arb_mode(ch) == 1 ? kArbSampexMenu : kArbDdsMenu, 0);
    }
    return 1;
}

int sample_rate_query(scpi_context_t* ctx, int ch)
{
    if (!sampex_supported()) {
        return kRefused;
    }
    const std::string prefix = ch == 0 ? "C1:SRATE " : "C2:SRATE ";
    int mode = cfg_if_get_arb_mode(ch);
    if (mode == 0) {
        scpi_result_string(ctx, (prefix + "MODE,DDS").c_str());
    } else if (mode == 1) {
        double rate = 0;
        int unit = UNIT_CODE_BASE;
        cfg_if_get_arb_sample_rate(ch, &rate, &unit);
        scpi_result_string(ctx, (prefix + "MODE,SMPX").c_str());
        std::string value = "VALUE," + scpi_param_parser_t().double_to_string(rate) + "Sa/s";
        scpi_result_string(ctx, value.c_str());
    }
    return 1;
}

int scpi_ch1_sample_rate(scpi_context_t* ctx) { return sample_rate_set(ctx, 0); }
int scpi_ch2_sample_rate(scpi_context_t* ctx) { return sample_rate_set(ctx, 1); }
int scpi_ch1_sample_rateq(scpi_context_t* ctx) { return sample_rate_query(ctx, 0); }
int scpi_ch2_sample_rateq(scpi_context_t* ctx) { return sample_rate_query(ctx, 1); }

// ---- registration helpers --------------------------------------------------

using name_fn = int (*)(const char*, std::string&);

void register_named(name_fn make, const char* name, scpi_command_callback_t handler)
{
    std::string pattern;
    make(name, pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), handler);
}

// Set and query with the channel prefixes, in the order C1, C2, C1?, C2?.
void register_channel_pair(const char* name, scpi_command_callback_t set1, scpi_command_callback_t query1,
                           scpi_command_callback_t set2, scpi_command_callback_t query2)
{
    register_named(scpi_lib_make_c1_name, name, set1);
    register_named(scpi_lib_make_c2_name, name, set2);
    register_named(scpi_lib_make_c1_query, name, query1);
    register_named(scpi_lib_make_c2_query, name, query2);
}

}  // namespace

void scpi_pacp_register() { register_named(scpi_lib_copy_name, "PAraCoPy", scpi_pacp_set); }

void scpi_sync_register()
{
    register_channel_pair("SYNC", scpi_ch1_sync_set, scpi_ch1_sync_query, scpi_ch2_sync_set, scpi_ch2_sync_query);
}

void scpi_nbfm_register()
{
    register_named(scpi_lib_make_name, "NumBerForMat", scpi_nbfm_set);
    register_named(scpi_lib_make_query, "NumBerForMat", scpi_nbfm_query);
    scpi_if_register_command("NumBer_ForMat", scpi_nbfm_set, 1);
    scpi_if_register_command("NumBer_ForMat?", scpi_nbfm_query, 1);
}

void scpi_lagg_register()
{
    register_named(scpi_lib_make_name, "LAnGuaGe", scpi_lagg_set);
    register_named(scpi_lib_make_query, "LAnGuaGe", scpi_lagg_query);
}

void scpi_scfg_register()
{
    register_named(scpi_lib_make_name, "SystemConFiG", scpi_scfg_set);
    register_named(scpi_lib_make_query, "SystemConFiG", scpi_scfg_query);
    scpi_if_register_command("Sys_CFG", scpi_scfg_set, 1);
    scpi_if_register_command("Sys_CFG?", scpi_scfg_query, 1);
}

void scpi_buzz_register()
{
    register_named(scpi_lib_make_name, "BUZZer", scpi_buzz_set);
    register_named(scpi_lib_make_query, "BUZZer", scpi_buzz_query);
}

void scpi_srate_register()
{
    register_channel_pair("SampleRATE", scpi_ch1_sample_rate, scpi_ch1_sample_rateq, scpi_ch2_sample_rate,
                          scpi_ch2_sample_rateq);
}

void scpi_scsv_register()
{
    scpi_if_register_command("SCSV", scpi_scsv_set, 1);
    scpi_if_register_command("SCREEN_SAVE", scpi_scsv_set, 1);
    scpi_if_register_command("SCSV?", scpi_scsv_query, 1);
    scpi_if_register_command("SCREEN_SAVE?", scpi_scsv_query, 1);
}

void scpi_board_test_register() { scpi_if_register_command("BOARD_TEST?", scpi_board_test_query, 1); }

void scpi_resetadc_register() { scpi_if_register_command("RESETADC", scpi_resetadc_set, 1); }

// A set command reads its single words to its own ';'. A word the command
// does not know queues -224; the first known word still applies.
#include "cfg/instrument/system/scpi_system.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/scpi/scpi_keys.h"
#include "core/console_line.h"
#include "dev/dev_if.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"

namespace {

// The UI's system menu: language, power-on source and beeper.
constexpr int kSystemMenu = 48;

// The position is the language code in both directions: the set passes the index on and the query
// turns the code back into a word.
const char* const kLanguageWords[] = {"EN", "CH", "RU", nullptr};  // codes 0, 1, 2
const char* const kPowerOnWords[] = {"DEFAULT", "LAST", nullptr};   // types 0, 1

// The list of a command that takes single words, written to the console.
std::vector<std::string> read_words(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    console_line("cmd_parameters = %s\n", list.c_str());
    return scpi_keys::split_list(list);
}

// The first of words present in the list: its index, or -1.
int first_word(const std::vector<std::string>& tokens, const char* const* words)
{
    // The table's order decides, not the order in the command: for "RU,EN" the loop finds EN first
    // and returns 0.
    for (int i = 0; words[i] != nullptr; ++i) {
        if (scpi_keys::has_word(tokens, words[i])) {
            return i;
        }
    }
    return -1;
}

// Unknown words are reported first, then the known one is applied. With no known word the index is
// -1 and the language stays, but the menu is still updated.
int scpi_lagg_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = read_words(ctx);
    scpi_keys::check_words(ctx, words, kLanguageWords);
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
    // Both the call's result and the code are checked before the table is indexed; if either
    // fails, the query gives no answer. Code 2 answers "LAGG RU".
    if (dev_if_get_language(&language) == 1 && language >= 0 && language <= 2) {
        scpi_result_string(ctx, (std::string("LAGG ") + kLanguageWords[language]).c_str());
    }
    return 1;
}

// Works as the language set does: with "DEFAULT,LAST" the table order makes type 0 win.
int scpi_scfg_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = read_words(ctx);
    scpi_keys::check_words(ctx, words, kPowerOnWords);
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
    // The type is used directly as an index into kPowerOnWords, so the two DEV_POWER_ON constants
    // must match the positions of their words. A failed read or another type gives no answer.
    if (dev_if_get_power_on_type(&type) == 1 && (type == DEV_POWER_ON_DEFAULT || type == DEV_POWER_ON_LAST)) {
        scpi_result_string(ctx, (std::string("SCFG ") + kPowerOnWords[type]).c_str());
    }
    return 1;
}

int scpi_buzz_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = scpi_keys::split_list(scpi_keys::read_list(ctx));
    scpi_keys::check_words(ctx, words, scpi_keys::on_off_words);
    // ON is tested before OFF, so a list holding both switches the beeper on; a list with neither
    // leaves it unchanged.
    if (scpi_keys::has_word(words, "ON")) {
        cfg_if_set_beeper(1);
    } else if (scpi_keys::has_word(words, "OFF")) {
        cfg_if_set_beeper(0);
    }
    scpi_lib_update_window_menu(kSystemMenu, -1);
    return 1;
}

int scpi_buzz_query(scpi_context_t* ctx)
{
    int on = cfg_if_get_beeper();
    // A failed get returns a negative code. The value is checked first because the choice below
    // would turn anything other than 1 into "BUZZ OFF".
    if (cfg_is_bit(on)) {
        scpi_result_string(ctx, on == 1 ? "BUZZ ON" : "BUZZ OFF");
    }
    return 1;
}

}  // namespace

void scpi_lagg_register()
{
    scpi_keys::register_named(scpi_lib_make_name, "LAnGuaGe", scpi_lagg_set);
    scpi_keys::register_named(scpi_lib_make_query, "LAnGuaGe", scpi_lagg_query);
}

// Unlike the other two commands here, this one has a second spelling, registered as a separate
// pattern for the set and for the query with the same handlers.
void scpi_scfg_register()
{
    scpi_keys::register_named(scpi_lib_make_name, "SystemConFiG", scpi_scfg_set);
    scpi_keys::register_named(scpi_lib_make_query, "SystemConFiG", scpi_scfg_query);
    scpi_if_register_command("Sys_CFG", scpi_scfg_set, 1);
    scpi_if_register_command("Sys_CFG?", scpi_scfg_query, 1);
}

void scpi_buzz_register()
{
    scpi_keys::register_named(scpi_lib_make_name, "BUZZer", scpi_buzz_set);
    scpi_keys::register_named(scpi_lib_make_query, "BUZZer", scpi_buzz_query);
}

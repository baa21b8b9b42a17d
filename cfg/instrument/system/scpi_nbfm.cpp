// A key or value word the command does not know queues -224 and changes
// nothing of its own; the other key still applies.
#include "cfg/instrument/system/scpi_nbfm.h"

#include <cstdio>
#include <string>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "core/console_line.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"

namespace {

// The UI's number-format menu.
constexpr int kNbfmMenu = 49;

const char* const kPointWords[] = {"COMMA", "DOT", nullptr};          // point 0, 1
// A word's position is the code sent to the Config task, and the query indexes this table with the
// code it gets back, so the order must not change.
const char* const kSeparatorWords[] = {"OFF", "ON", "SPACE", nullptr};  // separator 0, 1, 2

// The two keys are looked up separately and a negative choice skips its set. "PNT,DOT,SEPT,SPACE"
// sets point 1 and separator 2; "SEPT,OFF" alone leaves the point as it was.
int scpi_nbfm_set(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    console_line("cmd_parameters = %s\n", list.c_str());
    const char* const keys[] = {"PNT", "SEPT", nullptr};
    scpi_keys::check_key_words(ctx, list, keys);
    int point = scpi_keys::read_choice(ctx, list, "PNT", kPointWords);
    if (point >= 0) {
        cfg_if_set_number_format_point(point);
    }
    int separator = scpi_keys::read_choice(ctx, list, "SEPT", kSeparatorWords);
    if (separator >= 0) {
        cfg_if_set_number_format_seperator(separator);
    }
    // Reached on every path, so the menu is updated even when no key was applied.
    scpi_lib_update_window_menu(kNbfmMenu, -1);
    return 1;
}

int scpi_nbfm_query(scpi_context_t* ctx)
{
    int point = cfg_if_get_number_format_point();
    int separator = cfg_if_get_number_format_seperator();
    scpi_result_string(ctx, point == 1 ? "NBFM PNT,DOT" : "NBFM PNT,COMMA");
    // The range check guards the table index: a failed get returns a negative code, and then the
    // SEPT part is left out of the answer.
    if (separator >= 0 && separator <= 2) {
        scpi_result_string(ctx, (std::string("SEPT,") + kSeparatorWords[separator]).c_str());
    }
    return 1;
}

}  // namespace

void scpi_nbfm_register()
{
    // Both spellings lead to the same two handlers, so they cannot differ in behaviour.
    scpi_keys::register_named(scpi_lib_make_name, "NumBerForMat", scpi_nbfm_set);
    scpi_keys::register_named(scpi_lib_make_query, "NumBerForMat", scpi_nbfm_query);
    scpi_if_register_command("NumBer_ForMat", scpi_nbfm_set, 1);
    scpi_if_register_command("NumBer_ForMat?", scpi_nbfm_query, 1);
}

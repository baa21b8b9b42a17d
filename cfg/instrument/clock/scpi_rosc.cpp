// "ROSC" selects INT or EXT by the words of its parameter (any case); a
// parameter with neither queues -224 and changes nothing, none changes
// nothing. The command succeeds also when EXT fell back to INT: the query
// then answers INT.
#include "cfg/instrument/clock/scpi_rosc.h"

#include <string>

#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/clock/cfg_clock_source_msg.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"

namespace {

constexpr int kClockMenu = 34;

bool has_word(const std::string& text, const char* word)
{
    for (const std::string& t : scpi_keys::split_list(text)) {
        if (t == word) {
            return true;
        }
    }
    return false;
}

}  // namespace

int scpi_rosc_set_cmd(scpi_context_t* ctx)
{
    const char* value = nullptr;
    int len = 0;
    if (scpi_param_string(ctx, &value, &len, 0) == 1 && len > 0) {
        std::string text(value, static_cast<size_t>(len));
        scpi_string_to_upper(text);
        if (has_word(text, "INT")) {
            cfg_if_set_clock_source(0);
        } else if (has_word(text, "EXT")) {
            cfg_if_set_clock_source(1);
        } else {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        }
    }
    scpi_lib_update_window_menu(kClockMenu, -1);
    return 1;
}

int scpi_rosc_query_cmd(scpi_context_t* ctx)
{
    int source = cfg_if_get_clock_source();
    if (source == 0) {
        scpi_result_string(ctx, "ROSC INT");
    } else if (source == 1) {
        scpi_result_string(ctx, "ROSC EXT");
    }
    return 1;
}

void scpi_rosc_register()
{
    // Each pattern as it stands, without a derived short form.
    scpi_if_register_command("ROSC", scpi_rosc_set_cmd, 1);
    scpi_if_register_command("ROSCILLATOR", scpi_rosc_set_cmd, 1);
    scpi_if_register_command("ROSC?", scpi_rosc_query_cmd, 1);
    scpi_if_register_command("ROSCILLATOR?", scpi_rosc_query_cmd, 1);
}

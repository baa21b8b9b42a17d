/*
 * Answers a SCPI query with the board test's map, as alternating name and result strings.
 */
#include "cfg/instrument/panel/scpi_board_test.h"

#include <map>
#include <string>

#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"

namespace {

int scpi_board_test_query(scpi_context_t* ctx)
{
    std::map<std::string, std::string> results;
    // The returned code is not needed: a failed chip shows in its own result string, and when no
    // chip answers the map stays empty and no string is sent.
    cfg_if_board_test(&results);
    for (const auto& r : results) {
        scpi_result_string(ctx, r.first.c_str());
        scpi_result_string(ctx, r.second.c_str());
    }
    return 1;
}

}  // namespace

void scpi_board_test_register() { scpi_if_register_command("BOARD_TEST?", scpi_board_test_query, 1); }

// "SCSV OFF" or "SCSV <minutes>" (decimal, "5" or "5MIN") sets the screen saver's delay to one of the minutes the screen
// saver offers; any other value queues -224 and changes nothing. The query
// answers "SCSV OFF" or "SCSV <n>MIN".
#include "cfg/instrument/system/scpi_scsv.h"

#include <string>

#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_status.h"

namespace {


// The minutes the screen saver offers.
const int kScreenSaverMinutes[] = {0, 1, 5, 15, 30, 60, 120, 300};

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
        // Whole minutes in decimal, with nothing after them but the unit
        // the query shows: "1E309", "5MS" or "1,2" are no minutes.
        const std::string rest = list.substr(digits);
        if (digits > 0 && digits <= 4 && (rest.empty() || rest == "MIN")) {
            minutes = std::stoi(list.substr(0, digits));
        }
    }
    for (int m : kScreenSaverMinutes) {
        if (m == minutes) {
            cfg_if_set_scrnsvr_time(minutes * 60);
            return 1;
        }
    }
    scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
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

}  // namespace

void scpi_scsv_register()
{
    scpi_if_register_command("SCSV", scpi_scsv_set, 1);
    scpi_if_register_command("SCREEN_SAVE", scpi_scsv_set, 1);
    scpi_if_register_command("SCSV?", scpi_scsv_query, 1);
    scpi_if_register_command("SCREEN_SAVE?", scpi_scsv_query, 1);
}

// "VOLTPRT ON|OFF" switches the protection (ON wins when both are given);
// a parameter that holds neither queues -224 and changes nothing; none
// changes nothing. "VOLTPRT?" answers ON or OFF.
#include "cfg/instrument/overload/scpi_voltprt.h"

#include <string>

#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/overload/cfg_voltage_overload_msg.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_status.h"

namespace {


bool has_word(const std::vector<std::string>& words, const char* word)
{
    for (const std::string& w : words) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

}  // namespace

int scpi_voltprt_set(scpi_context_t* ctx)
{
    std::vector<std::string> words = scpi_keys::split_list(scpi_keys::read_list(ctx));
    if (has_word(words, "ON")) {
        cfg_if_set_voltage_overload_switch_flag(1);
    } else if (has_word(words, "OFF")) {
        cfg_if_set_voltage_overload_switch_flag(0);
    } else if (!words.empty()) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    }
    return 1;
}

int scpi_voltprt_query(scpi_context_t* ctx)
{
    int flag = cfg_if_get_voltage_overload_switch_flag();
    if (flag == 1) {
        scpi_result_string(ctx, "ON");
    } else if (flag == 0) {
        scpi_result_string(ctx, "OFF");
    }
    return 1;
}

void scpi_voltprt_register()
{
    scpi_if_register_command("VOLTPRT", scpi_voltprt_set, 1);
    scpi_if_register_command("VOLTPRT?", scpi_voltprt_query, 1);
}

// "DACC <code>" sets the trim code from the integer part of its decimal
// parameter; codes outside the range are clamped by the configuration and
// the command still succeeds. A parameter that is no number alone (a text,
// "5MS") queues -224 and changes nothing. The code is not saved. "DACC?" answers the code as plain digits.
// Without time-base calibration (the smaller series) both do nothing.
#include "cfg/instrument/timebase/scpi_dacc.h"

#include <string>

#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

// The UI's time-base calibration menu.
constexpr int kTimeBaseMenu = 98;

bool supported() { return cfg_if_get_timebase_calib_support(CFG_CH1) == 1; }

}  // namespace

int scpi_dacc_set_cmd(scpi_context_t* ctx)
{
    // The parameter is taken in every case, so that it is never reported
    // as left over.
    const std::string text = scpi_keys::read_text(ctx);
    if (!supported()) {
        return 1;
    }
    // A decimal number and nothing else: its integer part counts (1234.9 is
    // 1234), and one beyond the int range is the range's end, which the
    // model clamps to its own. Anything else changes nothing.
    std::string number = text;
    scpi_param_parser_t().strip_blanks(number);
    double value = 0;
    const size_t used = scpi_scan_number(number.data(), number.size(), &value);
    if (used == 0 || used != number.size() || number[0] == '#') {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 1;
    }
    const int code = scpi_keys::int_part(value);
    cfg_if_set_time_base_dac_code(unit_value_t{static_cast<double>(code), UNIT_CODE_BASE});
    scpi_lib_update_window_menu(kTimeBaseMenu, -1);
    return 1;
}

int scpi_dacc_query_cmd(scpi_context_t* ctx)
{
    if (supported()) {
        const unit_value_t code = cfg_if_get_time_base_dac_code();
        scpi_result_string(ctx, scpi_param_parser_t().double_to_string(code.value).c_str());
    }
    return 1;
}

void scpi_dacc_register()
{
    // Each pattern as it stands, without a derived short form.
    scpi_if_register_command("DACC", scpi_dacc_set_cmd, 1);
    scpi_if_register_command("DAC_CODE", scpi_dacc_set_cmd, 1);
    scpi_if_register_command("DACC?", scpi_dacc_query_cmd, 1);
    scpi_if_register_command("DAC_CODE?", scpi_dacc_query_cmd, 1);
}

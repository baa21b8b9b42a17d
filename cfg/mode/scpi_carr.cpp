// The carrier section of the channel-mode commands.
#include "cfg/mode/scpi_carr.h"

#include <cstdio>

#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"

namespace {

constexpr int kIllegalValue = -224;
constexpr int kRunModeModulation = 0;
constexpr int kRunModeBurst = 2;

bool has_token(const std::string& list, const char* key)
{
    std::string value;
    return scpi_keys::find_value(list, key, value) >= 0;
}

// The list from the first CARR token on, so that its first FRQ is the
// carrier's.
std::string from_carr(const std::string& list)
{
    std::vector<std::string> tokens = scpi_keys::split_list(list);
    std::string tail;
    bool found = false;
    for (const std::string& t : tokens) {
        found = found || t == "CARR";
        if (found) {
            tail += tail.empty() ? t : "," + t;
        }
    }
    return tail;
}

}  // namespace

void carr_wave_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    std::string name;
    int found = scpi_keys::find_value(list, "WVTP", name);
    if (found < 0) {
        return;
    }
    std::printf("carr_wave_type_set_cmd:cmd_parameters:%s\n", list.c_str());
    int type = found == 1 ? scpi_param_parser_t().get_wave_type(name) : -1;
    if (type < 0) {
        scpi_error_push(ctx, kIllegalValue);
        return;
    }
    cfg_if_set_current_bswv(ch, type);
}

void carr_set_cmd(scpi_context_t* ctx, int ch, const std::string& list)
{
    if (!has_token(list, "CARR")) {
        return;
    }
    carr_wave_type_set_cmd(ctx, ch, list);
    bswv_frq_set_cmd(ctx, ch, from_carr(list));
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
    if (cfg_if_get_current_bswv(ch) == CFG_WAVE_PULSE) {
        int mode = cfg_if_get_wave_switch(ch);
        if (mode == kRunModeModulation || mode == kRunModeBurst) {
            return;
        }
    }
    bswv_width_get_cmd(ctx, ch);
}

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

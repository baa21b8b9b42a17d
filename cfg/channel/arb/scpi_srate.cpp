// On a series without the sample-point (SMPX) mode both are refused (-1).
// Setting is refused for the tracking channel while the channels track
// each other. MODE makes the channel's wave the arbitrary wave; VALUE
// applies in SMPX mode only. An unknown key or mode word queues -224.
#include "cfg/channel/arb/scpi_srate.h"

#include <cstdio>
#include <string>

#include <glog/logging.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "core/unit_value.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_units.h"

namespace {

// Returned instead of 1 when the command is not carried out at all; errors in single parameters
// are queued and still return 1.
constexpr int kRefused = -1;

// The UI's arbitrary-wave menus of the two output modes.
constexpr int kArbDdsMenu = 10;
constexpr int kArbSampexMenu = 11;

// The position in the list is the mode number, so the order must not change. The null pointer ends
// the list.
const char* const kArbModeWords[] = {"DDS", "SMPX", nullptr};  // modes 0, 1

bool sampex_supported()
{
    if (cfg_if_get_sampex_support(0) == 1) {
        return true;
    }
    LOG(WARNING) << __func__ << ": Don't support Sampex mode!!!";
    return false;
}

int sample_rate_set(scpi_context_t* ctx, int ch)
{
    // Read before the refusals below, so the parameters are taken from the context even when
    // nothing is set.
    std::string list = scpi_keys::read_list(ctx);
    if (!sampex_supported()) {
        return kRefused;
    }
    // The basic channel leads and the other one follows. With basic channel 0, setting channel 1
    // is refused since 1 - 1 is 0, while channel 0 may still be set.
    if (cfg_if_get_coupling_track() == 1 && cfg_if_get_coupling_basic_ch() == 1 - ch) {
        return kRefused;
    }
    const char* const keys[] = {"MODE", "VALUE", nullptr};
    scpi_keys::check_key_words(ctx, list, keys);
    cfg_if_set_current_ch(ch);
    // Stays negative unless the mode is really set, which the menu test at the end depends on.
    int mode_result = -1;
    int mode = scpi_keys::read_choice(ctx, list, "MODE", kArbModeWords);
    if (mode >= 0) {
        mode_result = cfg_if_set_arb_mode(ch, mode);
        cfg_if_set_current_bswv(ch, CFG_WAVE_ARB);
    }
    int value_result = -1;
    // The mode is read back after MODE was applied, so "MODE,SMPX,VALUE,1000" sets the rate in the
    // same command. In DDS mode a VALUE is passed over without an error.
    if (cfg_if_get_arb_mode(ch) == 1) {
        double rate = 0;
        if (scpi_keys::read_number_or_zero(ctx, list, "VALUE", SCPI_UNIT_NONE, rate) == 1) {
            value_result = cfg_if_set_arb_sample_rate(ch, rate, UNIT_CODE_BASE);
        }
    }
    // The menu is refreshed only if at least one setting was accepted, and it follows the mode now
    // in force.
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
    // DDS has no rate to report, so only the mode is sent. SMPX sends two results, the mode and
    // then the rate with its unit.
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

}  // namespace

void scpi_srate_register()
{
    // Each channel has its own pair of handlers because the callback gets only the context and not
    // the channel number.
    scpi_keys::register_channel_command("SampleRATE", scpi_ch1_sample_rate, scpi_ch2_sample_rate,
                                        scpi_ch1_sample_rateq, scpi_ch2_sample_rateq);
}

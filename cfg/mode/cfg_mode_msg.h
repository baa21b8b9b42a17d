// The set of a channel mode's message (modulation, burst, ...): the change
// replayed on the other channel first while the addressed channel is the
// tracking master, then applied to the addressed channel, whose result is
// answered; one take-effect strobe follows, whatever the result, and the
// whole may run inside the coupling's DDS-reset bracket.
#pragma once

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_request.h"
#include "core/result.h"
#include "drv/drv_if.h"

// -13 for a channel other than 0 or 1, before any model is touched.
template <typename model_t, typename set_t>
int cfg_mode_msg_set(const cfg_request_t* r, bool bracket, model_t* (*model)(int),
                     model_t* (cfg_coupling_main_t::*other)(int), set_t set)
{
    if (!cfg_valid_channel(r->channel)) {
        return RESULT_INVALID_PARAM;
    }
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (bracket) {
        coupling->change_begin();
    }
    if (coupling->is_track_master(r->channel) == 1) {
        set((coupling->*other)(r->channel));
    }
    int rc = set(model(r->channel));
    drv_if_t::get_instance().take_effect();
    if (bracket) {
        coupling->change_end();
    }
    return rc;
}

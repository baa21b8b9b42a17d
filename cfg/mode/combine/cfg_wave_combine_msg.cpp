// The wave combine's configuration message and its client functions. A
// change on the tracking master is made on the tracked channel first.
#include "cfg/mode/combine/cfg_wave_combine_msg.h"

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

CFG_MSG_ID_DEFINE(cfg_wave_combine_switch_msg)
class cfg_wave_combine_switch_msg_t : public cfg_msg_t {
public:
    // The returned code is the addressed channel's own; the tracked channel's code is dropped. An
    // invalid channel is refused before either channel is touched.
    int deal_set_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        const int on = r->value.get_int();
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        if (coupling->is_track_master(r->channel) == 1) {
            coupling->get_other_wv_main(r->channel)->get_wave_combine()->set_switch(on);
        }
        int rc = cfg_main_get_wave_combine(r->channel)->set_switch(on);
        // One commit covers the writes to both channels. It runs whatever set_switch answered,
        // because a refusal can itself turn the switch off, and that change has to take effect
        // too.
        drv_if_t::get_instance().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        // The switch travels back in the request's value area, so the return code is free to
        // report an invalid channel.
        r->value.set_int(cfg_main_get_wave_combine(r->channel)->get_switch());
        return RESULT_OK;
    }
};

void cfg_wave_combine_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_wave_combine_switch_msg_t>(receiver, cfg_wave_combine_switch_msg_store_id);
}

// ---------------------------------------------------------------------------
// Client functions.

int cfg_if_set_wave_combine_switch(int ch, int on)
{
    return cfg_if_set_int(cfg_wave_combine_switch_msg_wait_id, on, ch);
}

// A null pointer is refused here, before a request is sent.
int cfg_if_get_wave_combine_switch(int ch, int* on)
{
    if (on == nullptr) {
        return RESULT_NULL_POINTER;
    }
    return cfg_if_get_int(cfg_wave_combine_switch_msg_wait_id, on, ch);
}

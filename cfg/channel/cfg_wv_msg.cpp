// The configuration messages of the channel object and its basic wave, and
// their client functions. The handlers add what the models do not do
// themselves: the replay of a change on the tracking slave, the coupling
// brackets and the driver's take-effect strobe.
#include "cfg/channel/cfg_wv_msg.h"

#include <cstring>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/module.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

// [T]: on the tracking master the same operation first runs on the other
// channel (its result dropped), then on the addressed one, whose result is
// answered.
template <typename Op>
int track_bswv(int ch, Op op)
{
    // The operation may run twice, so it must not alter what it captured, or the second channel
    // would get a different value from the first. A failure on the other channel is not reported,
    // and it does not stop the run on the addressed one.
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (coupling->is_track_master(ch) == 1) {
        if (cfg_bswv_main_t* other = coupling->get_other_bswv(ch)) {
            op(other);
        }
    }
    cfg_bswv_main_t* model = cfg_main_get_bswv(ch);
    return model ? op(model) : RESULT_INVALID_PARAM;
}

// Does the same replay on the channel object instead of the basic-wave model. Run mode, polarity
// and the choice of the basic wave need it, because their setters belong to cfg_wv_main_t and
// cannot be reached through a cfg_bswv_main_t pointer.
template <typename Op>
int track_wv(int ch, Op op)
{
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (coupling->is_track_master(ch) == 1) {
        if (cfg_wv_main_t* other = coupling->get_other_wv_main(ch)) {
            op(other);
        }
    }
    cfg_wv_main_t* object = cfg_main_get_channel(ch);
    return object ? op(object) : RESULT_INVALID_PARAM;
}

// Value get: the model's getter writes the value area.
template <typename Get>
int value_get(cfg_request_t* r, Get get)
{
    cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
    if (model == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    // Starts at zero in base units so the answer is defined even when the getter writes nothing.
    // The value is stored in the request whatever the getter returns; a caller has to look at the
    // result code before using it.
    unit_value_t v{0.0, UNIT_CODE_BASE};
    int rc = get(model, &v);
    r->value.set_unit_value(v);
    return rc;
}

// Int get: the getter's int in the first word, 1.
template <typename Get>
int int_get_bswv(cfg_request_t* r, Get get)
{
    cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
    if (model == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    // The getter's number goes into the value area and the result code stays separate, so a getter
    // that answers 0 or a negative number is still a successful request.
    r->value.set_int(get(model));
    return RESULT_OK;
}

template <typename Get>
int int_get_wv(cfg_request_t* r, Get get)
{
    cfg_wv_main_t* object = cfg_main_get_channel(r->channel);
    if (object == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    r->value.set_int(get(object));
    return RESULT_OK;
}

}  // namespace

// A unit-value parameter of the model: [T] set then [E]; value get.
#define CFG_BSWV_UNIT_MSG(stem, setter, getter)                                                          \
    CFG_MSG_ID_DEFINE(stem)                                                                              \
    class stem##_t : public cfg_msg_t {                                                                  \
    public:                                                                                              \
        int deal_set_message(cfg_request_t* r) override                                                  \
        {                                                                                                \
            unit_value_t v = r->value.get_unit_value();                                                  \
            int rc = track_bswv(r->channel, [&](cfg_bswv_main_t* m) { return m->setter(v); });           \
            drv().take_effect();                                                                         \
            return rc;                                                                                   \
        }                                                                                                \
        int deal_get_message(cfg_request_t* r) override                                                  \
        {                                                                                                \
            return value_get(r, [](cfg_bswv_main_t* m, unit_value_t* out) { return m->getter(out); });   \
        }                                                                                                \
    };

// An int parameter of the model: [T] set then [E]; int get.
#define CFG_BSWV_INT_MSG(stem, setter, getter)                                                 \
    CFG_MSG_ID_DEFINE(stem)                                                                    \
    class stem##_t : public cfg_msg_t {                                                        \
    public:                                                                                    \
        int deal_set_message(cfg_request_t* r) override                                        \
        {                                                                                      \
            int v = r->value.get_int();                                                        \
            int rc = track_bswv(r->channel, [&](cfg_bswv_main_t* m) { return m->setter(v); }); \
            drv().take_effect();                                                               \
            return rc;                                                                         \
        }                                                                                      \
        int deal_get_message(cfg_request_t* r) override                                        \
        {                                                                                      \
            return int_get_bswv(r, [](cfg_bswv_main_t* m) { return m->getter(); });            \
        }                                                                                      \
    };

// A read-only int of the model.
#define CFG_BSWV_INT_GET_MSG(stem, getter)                                          \
    CFG_MSG_ID_DEFINE(stem)                                                         \
    class stem##_t : public cfg_msg_t {                                             \
    public:                                                                         \
        int deal_get_message(cfg_request_t* r) override                             \
        {                                                                           \
            return int_get_bswv(r, [](cfg_bswv_main_t* m) { return m->getter(); }); \
        }                                                                           \
    };

namespace {

// --- copied payloads -------------------------------------------------------

// Both are posted without a reply; they still suspend the overload
// detection around the change and mark the settings changed, as every
// other set does.
template <typename Change>
void as_set(Change change)
{
    // The order matters: detection goes off before the change and comes back after the settings
    // are marked. The change has to return normally, since the last line is what turns detection
    // on again. Early exits therefore belong before as_set, where both handlers do their checks.
    drv().set_overload_detect(0);
    change();
    cfg_main_set_settings_changed();
    drv().set_overload_detect(1);
}

// Overrides deal_message instead of the set handler, because the request arrives as a raw copied
// structure with no one waiting for an answer. The handler returns 0 on all its paths, so a
// refused request shows up at most in the log.
CFG_MSG_ID_DEFINE(cfg_set_arb_mode_msg)
class cfg_set_arb_mode_msg_t : public cfg_msg_t {
public:
    cfg_set_arb_mode_msg_t() { set_expected_length(sizeof(cfg_arb_mode_request_t)); }
    int deal_message(message_envelope_t* envelope) override
    {
        void* payload = get_payload(envelope);
        // A missing or short payload is dropped before anything is read from it. A longer one
        // passes, and the bytes after the structure are ignored.
        if (payload == nullptr || get_payload_length(envelope) < static_cast<int>(sizeof(cfg_arb_mode_request_t))) {
            return 0;
        }
        cfg_arb_mode_request_t req;
        // Copying into a local structure avoids any assumption about how the payload is aligned.
        std::memcpy(&req, payload, sizeof req);
        if (!cfg_valid_channel(req.channel)) {
            LOG(WARNING) << "arb mode: channel " << req.channel << " refused";
            return 0;
        }
        as_set([&] {
            cfg_coupling_main_t* coupling = cfg_main_get_coupling();
            // The bracket encloses both channels and the strobe, so the coupling sees the master's
            // and the slave's change as one.
            coupling->change_begin();
            if (coupling->is_track_master(req.channel) == 1) {
                coupling->get_other_bswv(req.channel)->set_arb_mode(req.mode);
            }
            cfg_main_get_bswv(req.channel)->set_arb_mode(req.mode);
            drv().take_effect();
            coupling->change_end();
        });
        return 0;
    }
};

// Takes the file path inside the message itself, so the sender's string need not outlive the call.
// Like the arbitrary mode above, it is posted without a reply.
CFG_MSG_ID_DEFINE(cfg_arb_usr_defined_wave_msg)
class cfg_arb_usr_defined_wave_msg_t : public cfg_msg_t {
public:
    cfg_arb_usr_defined_wave_msg_t() { set_expected_length(sizeof(cfg_usr_wave_request_t)); }
    int deal_message(message_envelope_t* envelope) override
    {
        void* payload = get_payload(envelope);
        if (payload == nullptr || get_payload_length(envelope) < static_cast<int>(sizeof(cfg_usr_wave_request_t))) {
            return 0;
        }
        cfg_usr_wave_request_t req;
        std::memcpy(&req, payload, sizeof req);
        // The path arrives as a fixed character array. Ending it here guarantees that building the
        // string below stops inside the array even if the sender filled it to the last byte.
        req.path[sizeof(req.path) - 1] = '\0';
        if (!cfg_valid_channel(req.channel)) {
            LOG(WARNING) << "user wave: channel " << req.channel << " refused";
            return 0;
        }
        // One string is made before the change and used for both channels, so master and slave
        // load the same file.
        const std::string path(req.path);
        as_set([&] {
            cfg_coupling_main_t* coupling = cfg_main_get_coupling();
            if (coupling->is_track_master(req.channel) == 1) {
                coupling->get_other_bswv(req.channel)->set_arb_file_with_info(path);
            }
            cfg_main_get_bswv(req.channel)->set_arb_file_with_info(path);
            drv().take_effect();
        });
        return 0;
    }
};

// --- arbitrary waves and support flags --------------------------------------

CFG_BSWV_INT_GET_MSG(cfg_arb_mode_msg, get_arb_mode)
CFG_BSWV_INT_MSG(cfg_arb_current_wave_msg, set_arb_current_wave, get_arb_current_wave)

CFG_MSG_ID_DEFINE(cfg_arb_get_usr_defined_wave_msg)
class cfg_arb_get_usr_defined_wave_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override
    {
        cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
        // The request carries the address of the caller's own string, which is filled in place.
        // That string must stay alive until the request has been answered. The vector and map
        // getters further down work in the same way.
        auto* out = r->value.get_ptr<std::string>();
        if (model == nullptr || out == nullptr) {
            return RESULT_INVALID_PARAM;
        }
        *out = model->get_arb_file();
        return RESULT_OK;
    }
};

// The sample rate can be set and is replayed on a tracking slave. The point count and the support
// flags after it are built with the read-only macro, which overrides just the get side and leaves
// a set to the base class.
CFG_BSWV_UNIT_MSG(cfg_arb_sample_rate_msg, set_arb_sample_rate, get_arb_sample_rate)
CFG_BSWV_INT_GET_MSG(cfg_arb_current_wave_points_msg, get_arb_current_wave_points)
CFG_BSWV_INT_GET_MSG(cfg_sampex_support, get_sampex_support)
CFG_BSWV_INT_GET_MSG(cfg_noise_bandset_support, get_noise_bandset_support)
CFG_BSWV_INT_GET_MSG(cfg_timebase_calib_support_msg, get_timebase_calib_support)
CFG_BSWV_INT_GET_MSG(cfg_square_wave_combine_support_msg, get_square_wave_combine_support)

// --- channel object ----------------------------------------------------------

CFG_MSG_ID_DEFINE(cfg_bandwidth_msg)
class cfg_bandwidth_msg_t : public cfg_msg_t {
public:
    // A set is answered as done but changes nothing; the bandwidth is a property that can merely
    // be read.
    int deal_set_message(cfg_request_t*) override { return RESULT_OK; }
    int deal_get_message(cfg_request_t* r) override
    {
        cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
        if (model == nullptr) {
            return RESULT_INVALID_PARAM;
        }
        // The client reads a signed 64-bit count of hertz.
        r->value.set_int64(model->get_bandwidth());
        return RESULT_OK;
    }
};

// The channel number is the value here, so it travels in the request's channel field in both
// directions and the value area stays unused. No model is looked up, and a set is neither replayed
// on a tracking slave nor strobed.
CFG_MSG_ID_DEFINE(cfg_current_ch_msg)
class cfg_current_ch_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override { return cfg_main_set_current_ch(r->channel); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->channel = cfg_main_get_current_ch();
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_ch_switch_msg)
class cfg_ch_switch_msg_t : public cfg_msg_t {
public:
    // The addressed channel only: no tracking replay, no strobe here.
    int deal_set_message(cfg_request_t* r) override
    {
        cfg_wv_main_t* object = cfg_main_get_channel(r->channel);
        int on = r->value.get_int();
        // The value is checked here because set_ch_switch stores what it gets without a check of
        // its own.
        if (object == nullptr || (!cfg_is_bit(on))) {
            return RESULT_INVALID_PARAM;
        }
        // The model opens the coupling bracket itself when the state changes and strobes the
        // driver itself, so adding either here would do it twice.
        object->set_ch_switch(on);
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return int_get_wv(r, [](cfg_wv_main_t* w) { return w->get_ch_switch(); });
    }
};

CFG_MSG_ID_DEFINE(cfg_wave_switch_msg)
class cfg_wave_switch_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        int mode = r->value.get_int();
        // Both channels check the mode for themselves, against their own wave type and harmonic
        // switch. With tracking on, the slave may therefore accept a mode that the addressed
        // channel refuses, and the answer then reports the refusal.
        int rc = track_wv(r->channel, [&](cfg_wv_main_t* w) { return w->set_wave_switch(mode); });
        // The strobe goes through the coupling instead of straight to the driver. It is sent even
        // after a refusal, since the slave or the stored run mode may have changed by then.
        cfg_main_get_coupling()->take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return int_get_wv(r, [](cfg_wv_main_t* w) { return w->get_wave_switch(); });
    }
};

CFG_MSG_ID_DEFINE(cfg_polarity_msg)
class cfg_polarity_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        int p = r->value.get_int();
        // Checked before the replay so that a bad value reaches neither channel; set_polarity
        // stores and outputs its argument unchecked.
        if (!cfg_is_bit(p)) {
            return RESULT_INVALID_PARAM;
        }
        // set_polarity returns nothing, so the lambda supplies the success code that track_wv
        // needs. An unknown channel still answers the invalid-parameter code, because the lambda
        // is then not run on it.
        int rc = track_wv(r->channel, [&](cfg_wv_main_t* w) {
            w->set_polarity(p);
            return RESULT_OK;
        });
        drv().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return int_get_wv(r, [](cfg_wv_main_t* w) { return w->get_polarity(); });
    }
};

CFG_MSG_ID_DEFINE(cfg_input_load_msg)
class cfg_input_load_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        int ohm = r->value.get_int();
        int rc = track_bswv(r->channel, [&](cfg_bswv_main_t* m) {
            // set_load takes a pointer and could write through it. A fresh copy for each run means
            // that whatever it does for the slave cannot alter the load given to the addressed
            // channel.
            int v = ohm;
            return m->set_load(&v);
        });
        drv().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return int_get_bswv(r, [](cfg_bswv_main_t* m) { return m->get_load(); });
    }
};

// The phases of the channels are set as one operation, so the channel in the request is not looked
// at and nothing is replayed. There is no get handler, as there is no stored value to report.
CFG_MSG_ID_DEFINE(cfg_equal_phase_msg)
class cfg_equal_phase_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        coupling->change_begin();
        cfg_main_set_equal_phase();
        coupling->change_end();
        return RESULT_OK;
    }
};

// The client and the handler share this layout through a pointer. The destination comes first: {1,
// 0} copies from channel 0 to channel 1.
struct cfg_copy_request_t {
    int32_t dst;
    int32_t src;
};

CFG_MSG_ID_DEFINE(cfg_copy_ch_parameters_msg)
class cfg_copy_ch_parameters_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        auto* copy = r->value.get_ptr<cfg_copy_request_t>();
        // The test stands before the bracket is opened, so leaving here cannot leave a
        // change_begin without its change_end.
        if (copy == nullptr) {
            return RESULT_NULL_POINTER;
        }
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        coupling->change_begin();
        // The result is kept and returned after the bracket closes, so a failed copy also ends the
        // change properly.
        int rc = cfg_main_copy_ch_parameters(copy->dst, copy->src);
        coupling->change_end();
        return rc;
    }
};

CFG_MSG_ID_DEFINE(cfg_current_bswv_msg)
class cfg_current_bswv_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        int type = r->value.get_int();
        // The model answers 1 for done and 0 for refused, and that number is passed on as the
        // result. A refusal is therefore not negative here. The slave judges the type by its own
        // run mode and may end up in a different state from the master.
        int rc = track_wv(r->channel, [&](cfg_wv_main_t* w) { return w->set_current_basic_wave(type); });
        drv().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return int_get_wv(r, [](cfg_wv_main_t* w) { return w->get_current_basic_wave(); });
    }
};

// --- basic-wave parameters ---------------------------------------------------

// Frequency and period strobe through the coupling's take effect with the
// track-or-special-coupling bit set.
#define CFG_BSWV_FRQ_MSG(stem, setter, getter)                                                         \
    CFG_MSG_ID_DEFINE(stem)                                                                            \
    class stem##_t : public cfg_msg_t {                                                                \
    public:                                                                                            \
        int deal_set_message(cfg_request_t* r) override                                                \
        {                                                                                              \
            unit_value_t v = r->value.get_unit_value();                                                \
            int rc = track_bswv(r->channel, [&](cfg_bswv_main_t* m) { return m->setter(v); });         \
            drv().set_track_or_special_coupling(1);                                                    \
            cfg_main_get_coupling()->take_effect();                                                    \
            drv().set_track_or_special_coupling(0);                                                    \
            return rc;                                                                                 \
        }                                                                                              \
        int deal_get_message(cfg_request_t* r) override                                                \
        {                                                                                              \
            return value_get(r, [](cfg_bswv_main_t* m, unit_value_t* out) { return m->getter(out); }); \
        }                                                                                              \
    };

// For frequency and period the coupling bit is raised after the setters have run and lowered right
// after the strobe, so it covers nothing else. Swapping these steps would strobe without the bit
// or leave it set for later messages. The amplitude and level messages below strobe the driver
// directly.
CFG_BSWV_FRQ_MSG(cfg_bswv_frq_msg, set_frq, get_frq)
CFG_BSWV_FRQ_MSG(cfg_bswv_prd_msg, set_prd, get_prd)
CFG_BSWV_UNIT_MSG(cfg_bswv_amp_msg, set_amp, get_amp)
CFG_BSWV_UNIT_MSG(cfg_bswv_vrms_msg, set_amp_by_vrms, get_amp_by_vrms)
CFG_BSWV_UNIT_MSG(cfg_bswv_dbm_msg, set_amp_by_dbm, get_amp_by_dbm)
CFG_BSWV_UNIT_MSG(cfg_bswv_offset_msg, set_offset, get_offset)
CFG_BSWV_UNIT_MSG(cfg_bswv_hlevel_msg, set_hlevel, get_hlevel)
CFG_BSWV_UNIT_MSG(cfg_bswv_llevel_msg, set_llevel, get_llevel)

CFG_MSG_ID_DEFINE(cfg_bswv_phase_msg)
class cfg_bswv_phase_msg_t : public cfg_msg_t {
public:
    // On the tracking master the coupling derives the slave's phase.
    int deal_set_message(cfg_request_t* r) override
    {
        unit_value_t v = r->value.get_unit_value();
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        if (coupling->is_track_master(r->channel) == 1) {
            // The coupling gets the address of the phase, and the same variable then goes to the
            // addressed channel's model. Anything the coupling writes into it therefore also takes
            // effect there. This is why the phase does not use track_bswv, which would give the
            // slave the identical value.
            coupling->couple_phase_if_master(r->channel, &v);
        }
        cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
        int rc = model ? model->set_phase(v) : RESULT_INVALID_PARAM;
        drv().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        return value_get(r, [](cfg_bswv_main_t* m, unit_value_t* out) { return m->get_phase(out); });
    }
};

// From here to the noise settings the messages follow one pattern: set on the slave if tracking,
// set on the addressed channel, strobe, answer the latter's result. The pulse duty/width mode and
// the noise bandwidth switch are plain ints; the others carry a value with its unit.
CFG_BSWV_UNIT_MSG(cfg_square_duty_msg, set_square_duty, get_square_duty)
CFG_BSWV_UNIT_MSG(cfg_bswv_sym_msg, set_sym, get_sym)
CFG_BSWV_INT_MSG(bswv_pulse_duty_width_mode_msg, set_pulse_duty_width_mode, get_pulse_duty_width_mode)
CFG_BSWV_UNIT_MSG(cfg_pulse_duty_msg, set_pulse_duty, get_pulse_duty)
CFG_BSWV_UNIT_MSG(cfg_pulse_width_msg, set_pulse_width, get_pulse_width)
CFG_BSWV_UNIT_MSG(cfg_pulse_rise_msg, set_pulse_rise, get_pulse_rise)
CFG_BSWV_UNIT_MSG(cfg_pulse_fall_msg, set_pulse_fall, get_pulse_fall)
CFG_BSWV_UNIT_MSG(cfg_pulse_delay_msg, set_pulse_delay, get_pulse_delay)
CFG_BSWV_UNIT_MSG(cfg_noise_stdev_msg, set_noise_stdev, get_noise_stdev)
CFG_BSWV_UNIT_MSG(cfg_noise_mean_msg, set_noise_mean, get_noise_mean)
CFG_BSWV_UNIT_MSG(cfg_noise_bandwidth_msg, set_noise_bandwidth, get_noise_bandwidth)
CFG_BSWV_INT_MSG(cfg_noise_bandwidth_switch_msg, set_noise_bandwidth_switch, get_noise_bandwidth_switch)

CFG_MSG_ID_DEFINE(cfg_current_basic_wave_data_msg)
class cfg_current_basic_wave_data_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override { return RESULT_OK; }
    int deal_get_message(cfg_request_t* r) override
    {
        cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
        // The samples are written straight into the caller's vector, whose address travels in the
        // request. The model's own result code is returned, so it can differ from the plain
        // success of the other getters.
        auto* out = r->value.get_ptr<std::vector<int16_t>>();
        if (model == nullptr || out == nullptr) {
            return RESULT_INVALID_PARAM;
        }
        return model->get_current_wave_data(out);
    }
};

// --- harmonics ---------------------------------------------------------------

CFG_BSWV_INT_MSG(cfg_harmonic_switch_msg, set_harmonic_switch, get_harmonic_switch)

CFG_MSG_ID_DEFINE(cfg_harmonic_order_msg)
class cfg_harmonic_order_msg_t : public cfg_msg_t {
public:
    // The order travels as a whole unit value.
    int deal_set_message(cfg_request_t* r) override
    {
        // The fraction is cut off and the unit is not looked at: 3.0 becomes order 3, and so does
        // 3.9. The range is left to set_harmonic_order, whose result is answered.
        int order = static_cast<int>(r->value.get_unit_value().value);
        int rc = track_bswv(r->channel, [&](cfg_bswv_main_t* m) { return m->set_harmonic_order(order); });
        drv().take_effect();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        // The model keeps the order as an int, so it is converted back for the shared value path:
        // order 3 is answered as 3.0 in base units.
        return value_get(r, [](cfg_bswv_main_t* m, unit_value_t* out) {
            *out = unit_value_t{static_cast<double>(m->get_harmonic_order()), UNIT_CODE_BASE};
            return RESULT_OK;
        });
    }
};

// The type is an index, so it travels as an int, while amplitude, dBc and phase carry units.
// Amplitude and dBc have separate setters on the model, so the message chosen tells it which form
// is meant.
CFG_BSWV_INT_MSG(cfg_harmonic_type_msg, set_harmonic_type, get_harmonic_type)
CFG_BSWV_UNIT_MSG(cfg_harmonic_amp_msg, set_harmonic_amp, get_harmonic_amp)
CFG_BSWV_UNIT_MSG(cfg_harmonic_dbc_msg, set_harmonic_dbc, get_harmonic_dbc)
CFG_BSWV_UNIT_MSG(cfg_harmonic_phase_msg, set_harmonic_phase, get_harmonic_phase)

CFG_MSG_ID_DEFINE(cfg_harmonic_amp_parameter_msg)
class cfg_harmonic_amp_parameter_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override { return RESULT_OK; }
    int deal_get_message(cfg_request_t* r) override
    {
        cfg_bswv_main_t* model = cfg_main_get_bswv(r->channel);
        // The caller's map is filled in place. The set above it is accepted and ignored, because
        // single amplitudes are changed through the order and amplitude messages.
        auto* out = r->value.get_ptr<std::map<int, double>>();
        if (model == nullptr || out == nullptr) {
            return RESULT_INVALID_PARAM;
        }
        return model->get_harmonic_amp_parameter(out);
    }
};

}  // namespace

// Builds the class name and the id function from one stem: cfg_polarity_msg gives
// cfg_polarity_msg_t and cfg_polarity_msg_store_id. A message's stem must therefore be identical
// in its id definition, its class and its line below.
#define CFG_WV_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

// The message classes sit in an unnamed namespace, so they can be registered from this source file
// alone. A new message needs a line here as well as its class, or the receiver is never given a
// handler for it. Registration uses the store side of the id, while the client functions below use
// the wait side.
void cfg_wv_register_messages(message_receive_t& receiver)
{
    CFG_WV_REGISTER(cfg_set_arb_mode_msg);
    CFG_WV_REGISTER(cfg_arb_mode_msg);
    CFG_WV_REGISTER(cfg_arb_current_wave_msg);
    CFG_WV_REGISTER(cfg_arb_usr_defined_wave_msg);
    CFG_WV_REGISTER(cfg_arb_get_usr_defined_wave_msg);
    CFG_WV_REGISTER(cfg_arb_sample_rate_msg);
    CFG_WV_REGISTER(cfg_arb_current_wave_points_msg);
    CFG_WV_REGISTER(cfg_sampex_support);
    CFG_WV_REGISTER(cfg_noise_bandset_support);
    CFG_WV_REGISTER(cfg_timebase_calib_support_msg);
    CFG_WV_REGISTER(cfg_square_wave_combine_support_msg);
    CFG_WV_REGISTER(cfg_bandwidth_msg);
    CFG_WV_REGISTER(cfg_current_ch_msg);
    CFG_WV_REGISTER(cfg_ch_switch_msg);
    CFG_WV_REGISTER(cfg_wave_switch_msg);
    CFG_WV_REGISTER(cfg_polarity_msg);
    CFG_WV_REGISTER(cfg_input_load_msg);
    CFG_WV_REGISTER(cfg_equal_phase_msg);
    CFG_WV_REGISTER(cfg_copy_ch_parameters_msg);
    CFG_WV_REGISTER(cfg_current_bswv_msg);
    CFG_WV_REGISTER(cfg_bswv_frq_msg);
    CFG_WV_REGISTER(cfg_bswv_prd_msg);
    CFG_WV_REGISTER(cfg_bswv_amp_msg);
    CFG_WV_REGISTER(cfg_bswv_vrms_msg);
    CFG_WV_REGISTER(cfg_bswv_dbm_msg);
    CFG_WV_REGISTER(cfg_bswv_offset_msg);
    CFG_WV_REGISTER(cfg_bswv_hlevel_msg);
    CFG_WV_REGISTER(cfg_bswv_llevel_msg);
    CFG_WV_REGISTER(cfg_bswv_phase_msg);
    CFG_WV_REGISTER(cfg_square_duty_msg);
    CFG_WV_REGISTER(cfg_bswv_sym_msg);
    CFG_WV_REGISTER(bswv_pulse_duty_width_mode_msg);
    CFG_WV_REGISTER(cfg_pulse_duty_msg);
    CFG_WV_REGISTER(cfg_pulse_width_msg);
    CFG_WV_REGISTER(cfg_pulse_rise_msg);
    CFG_WV_REGISTER(cfg_pulse_fall_msg);
    CFG_WV_REGISTER(cfg_pulse_delay_msg);
    CFG_WV_REGISTER(cfg_noise_stdev_msg);
    CFG_WV_REGISTER(cfg_noise_mean_msg);
    CFG_WV_REGISTER(cfg_noise_bandwidth_msg);
    CFG_WV_REGISTER(cfg_noise_bandwidth_switch_msg);
    CFG_WV_REGISTER(cfg_current_basic_wave_data_msg);
    CFG_WV_REGISTER(cfg_harmonic_switch_msg);
    CFG_WV_REGISTER(cfg_harmonic_order_msg);
    CFG_WV_REGISTER(cfg_harmonic_type_msg);
    CFG_WV_REGISTER(cfg_harmonic_amp_msg);
    CFG_WV_REGISTER(cfg_harmonic_dbc_msg);
    CFG_WV_REGISTER(cfg_harmonic_phase_msg);
    CFG_WV_REGISTER(cfg_harmonic_amp_parameter_msg);
}

// ---------------------------------------------------------------------------
// Client functions.

#define CFG_UNIT_CLIENTS(name, stem)                                                                 \
    int cfg_if_set_##name(int ch, double value, int unit)                                            \
    {                                                                                                \
        return cfg_if_set_value_unit(stem##_wait_id, value, unit, ch);                               \
    }                                                                                                \
    int cfg_if_get_##name(int ch, double* value, int* unit) { return cfg_if_get_value_unit(stem##_wait_id, value, unit, ch); }

// Passes the id function itself, not its result, so the id is looked up inside the called helper
// at the time of the request. The getter has a single return value for both data and failure, so a
// caller must tell a negative code from a real setting.
#define CFG_INT_CLIENTS(name, stem)                                                                         \
    int cfg_if_set_##name(int ch, int value) { return cfg_if_set_int(stem##_wait_id, value, ch); } \
    int cfg_if_get_##name(int ch) { return cfg_if_get_int_value(stem##_wait_id, ch); }

int64_t cfg_if_get_bandwidth(int ch) { return cfg_if_get_int64_value(cfg_bandwidth_msg_wait_id, ch); }

int cfg_if_set_current_ch(int n)
{
    cfg_request_t request{};
    // The channel number goes in as the addressed channel and the empty request carries no value,
    // matching the handler, which reads nothing but the channel field.
    return cfg_if_send_request(cfg_current_ch_msg_wait_id, &request, n, CFG_OP_SET);
}

// The answer travels in the channel field; a failed request answers its
// negative code, like the typed getters, never the "no channel" it was sent with.
int cfg_if_get_current_ch()
{
    cfg_request_t request{};
    const int result = cfg_if_send_request(cfg_current_ch_msg_wait_id, &request, CFG_CH_NONE, CFG_OP_GET);
    return result < 0 ? result : request.channel;
}

// These lines generate the set and get functions, so searching for a full name such as
// cfg_if_set_polarity finds no definition here; search for the part after the prefix.
CFG_INT_CLIENTS(ch_switch, cfg_ch_switch_msg)
CFG_INT_CLIENTS(wave_switch, cfg_wave_switch_msg)
CFG_INT_CLIENTS(polarity, cfg_polarity_msg)
CFG_INT_CLIENTS(input_load, cfg_input_load_msg)

int cfg_if_set_equal_phase()
{
    // The handler reads neither the pointer nor the channel, so null and channel 1 are mere
    // fillers.
    return cfg_if_set_ptr(cfg_equal_phase_msg_wait_id, nullptr, CFG_CH1);
}

int cfg_if_copy_ch_parameters(int dst, int src)
{
    // The request holds the address of this local structure, not a copy, so the call may not
    // return before the handler has read it. The channel argument is a filler; the handler works
    // from dst and src.
    cfg_copy_request_t copy{dst, src};
    return cfg_if_set_ptr(cfg_copy_ch_parameters_msg_wait_id, &copy, CFG_CH1);
}

// The wave type is a plain int, the parameters after it carry a unit. Function and message names
// are not always alike: bswv_amp_by_vrms sends cfg_bswv_vrms_msg, and bswv_sym sends
// cfg_bswv_sym_msg.
CFG_INT_CLIENTS(current_bswv, cfg_current_bswv_msg)
CFG_UNIT_CLIENTS(bswv_frq, cfg_bswv_frq_msg)
CFG_UNIT_CLIENTS(bswv_prd, cfg_bswv_prd_msg)
CFG_UNIT_CLIENTS(bswv_amp, cfg_bswv_amp_msg)
CFG_UNIT_CLIENTS(bswv_amp_by_vrms, cfg_bswv_vrms_msg)
CFG_UNIT_CLIENTS(bswv_amp_by_dbm, cfg_bswv_dbm_msg)
CFG_UNIT_CLIENTS(bswv_offset, cfg_bswv_offset_msg)
CFG_UNIT_CLIENTS(bswv_hlevel, cfg_bswv_hlevel_msg)
CFG_UNIT_CLIENTS(bswv_llevel, cfg_bswv_llevel_msg)
CFG_UNIT_CLIENTS(bswv_phase, cfg_bswv_phase_msg)
CFG_UNIT_CLIENTS(bswv_square_duty, cfg_square_duty_msg)
CFG_UNIT_CLIENTS(bswv_sym, cfg_bswv_sym_msg)

int cfg_if_set_bswv_pulse_duty_width_mode(int mode)
{
    // There is no channel argument: the mode is set through channel 1. The other channel receives
    // it just when channel 1 is the tracking master, through the replay in the handler.
    return cfg_if_set_int(bswv_pulse_duty_width_mode_msg_wait_id, mode, CFG_CH1);
}

int cfg_if_get_bswv_pulse_duty_width_mode()
{
    // Reads channel 1, the same one the setter addresses, so the pair stays consistent.
    return cfg_if_get_int_value(bswv_pulse_duty_width_mode_msg_wait_id, CFG_CH1);
}

CFG_UNIT_CLIENTS(bswv_pulse_duty, cfg_pulse_duty_msg)
CFG_UNIT_CLIENTS(bswv_pulse_width, cfg_pulse_width_msg)
CFG_UNIT_CLIENTS(bswv_pulse_rise, cfg_pulse_rise_msg)
CFG_UNIT_CLIENTS(bswv_pulse_fall, cfg_pulse_fall_msg)
CFG_UNIT_CLIENTS(bswv_pulse_delay, cfg_pulse_delay_msg)
CFG_UNIT_CLIENTS(bswv_noise_stdev, cfg_noise_stdev_msg)
CFG_UNIT_CLIENTS(bswv_noise_mean, cfg_noise_mean_msg)
CFG_UNIT_CLIENTS(bswv_noise_bandwidth, cfg_noise_bandwidth_msg)
CFG_INT_CLIENTS(bswv_noise_bandwidth_switch, cfg_noise_bandwidth_switch_msg)

int cfg_if_set_arb_mode(int ch, int mode)
{
    // Checked on the client side as well, because the message is posted: the handler could merely
    // log a bad channel, and the caller would not hear of it.
    if (!cfg_valid_channel(ch)) {
        return RESULT_INVALID_PARAM;
    }
    cfg_arb_mode_request_t request{ch, mode};
    int id = cfg_set_arb_mode_msg_wait_id();
    // The id is fetched here instead of in a helper, so the case that there is no usable id has to
    // be handled before sending.
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    message_send_t sender(MOD_ID_CONFIG);
    // Success means that the message was posted, not that the mode is already in force. The
    // sender's 0 is turned into the positive success code used by the other setters.
    return sender.send_async(id, &request, sizeof request) == 0 ? RESULT_OK : RESULT_INVALID_PARAM;
}

// Reading uses a different message from setting: the set is a posted structure, the get an
// ordinary request that waits for its answer.
int cfg_if_get_arb_mode(int ch) { return cfg_if_get_int_value(cfg_arb_mode_msg_wait_id, ch); }

CFG_INT_CLIENTS(arb_current_wave, cfg_arb_current_wave_msg)

int cfg_if_set_arb_usr_defined_wave(int ch, const std::string& path)
{
    // The limit counts characters without the terminator, and a path of exactly the maximum length
    // is accepted. The array in the request therefore needs room for one more byte than
    // CFG_USR_WAVE_PATH_MAX.
    if (path.size() > static_cast<size_t>(CFG_USR_WAVE_PATH_MAX) || !cfg_valid_channel(ch)) {
        return RESULT_INVALID_PARAM;
    }
    cfg_usr_wave_request_t request{};
    request.channel = ch;
    // The added byte copies the terminator too: a path of 5 characters takes 6 bytes. The length
    // test above is what keeps this copy inside the array.
    std::memcpy(request.path, path.c_str(), path.size() + 1);
    int id = cfg_arb_usr_defined_wave_msg_wait_id();
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_async(id, &request, sizeof request);
}

std::string cfg_if_get_arb_usr_defined_wave(int ch)
{
    std::string path;
    // The result code is not passed on. If the handler fills nothing, the caller receives an empty
    // string, which looks the same as a channel with no file name stored.
    cfg_if_get_into(cfg_arb_get_usr_defined_wave_msg_wait_id, &path, ch);
    return path;
}

CFG_UNIT_CLIENTS(arb_sample_rate, cfg_arb_sample_rate_msg)

int cfg_if_get_arb_current_wave_points(int ch)
{
    return cfg_if_get_int_value(cfg_arb_current_wave_points_msg_wait_id, ch);
}
// A failed request answers a negative code, which counts as true in a plain condition. Compare
// these support flags with 1 instead of testing them for non-zero.
int cfg_if_get_sampex_support(int ch) { return cfg_if_get_int_value(cfg_sampex_support_wait_id, ch); }
int cfg_if_get_noise_bandset_support(int ch) { return cfg_if_get_int_value(cfg_noise_bandset_support_wait_id, ch); }
int cfg_if_get_timebase_calib_support(int ch)
{
    return cfg_if_get_int_value(cfg_timebase_calib_support_msg_wait_id, ch);
}
int cfg_if_get_square_wave_combine_support(int ch)
{
    return cfg_if_get_int_value(cfg_square_wave_combine_support_msg_wait_id, ch);
}

int cfg_if_get_current_basic_wave_data(int ch, std::vector<int16_t>* samples)
{
    // The vector belongs to the caller and is filled by the handler, which refuses a null pointer
    // with the invalid-parameter code.
    return cfg_if_get_into(cfg_current_basic_wave_data_msg_wait_id, samples, ch);
}

// As with the other int settings, compare the answer with 1; a negative code would otherwise pass
// for harmonics being on.
CFG_INT_CLIENTS(harmonic_switch, cfg_harmonic_switch_msg)

int cfg_if_set_harmonic_order(int ch, unit_value_t order)
{
    // The order is handed over as a unit value although it is a whole number, because the handler
    // takes it from the value part and converts it there.
    return cfg_if_set_unit_value(cfg_harmonic_order_msg_wait_id, order, ch);
}

// Returns the value alone, with no result code beside it, so a caller cannot learn from this
// function whether the request failed.
unit_value_t cfg_if_get_harmonic_order(int ch) { return cfg_if_get_unit_value(cfg_harmonic_order_msg_wait_id, ch); }

// Amplitude and dBc setters send different messages for the same harmonic setting, so pass a dBc
// figure through harmonic_dbc and not as a unit of harmonic_amp.
CFG_INT_CLIENTS(harmonic_type, cfg_harmonic_type_msg)
CFG_UNIT_CLIENTS(harmonic_amp, cfg_harmonic_amp_msg)
CFG_UNIT_CLIENTS(harmonic_dbc, cfg_harmonic_dbc_msg)
CFG_UNIT_CLIENTS(harmonic_phase, cfg_harmonic_phase_msg)

int cfg_if_get_harmonic_amp_parameter(int ch, std::map<int, double>* amplitudes)
{
    // The map must stay valid until the call returns, as the handler writes into it directly; the
    // returned code tells whether its content can be used.
    return cfg_if_get_into(cfg_harmonic_amp_parameter_msg_wait_id, amplitudes, ch);
}

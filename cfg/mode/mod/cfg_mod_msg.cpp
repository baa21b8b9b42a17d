// The modulation's configuration messages and their client functions. A
// set replays the change on the other channel first while the addressed
// channel is the tracking master, then applies it to the addressed one and
// answers that result; one take-effect strobe follows, whatever the result.
// Changes that can disturb the channels' phase relation run inside the
// coupling's DDS-reset bracket. The rules themselves are the manager's.
#include "cfg/mode/mod/cfg_mod_msg.h"

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/mode/cfg_mode_msg.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

// One modulation message: the set and get operations on a channel's
// manager. The set gets its own copy of the request's value area, so the
// replay on the other channel and the addressed channel see the same value.
class cfg_mod_msg_t : public cfg_msg_t {
public:
    // The shared helper picks the channels, opens the bracket if brackets() says so and calls the
    // lambda for each manager concerned. The lambda holds r by reference, so it is valid only
    // while this call runs.
    int deal_set_message(cfg_request_t* r) override
    {
        return cfg_mode_msg_set(r, brackets(), cfg_main_get_mod, &cfg_coupling_main_t::get_other_mod,
                                [&](cfg_mod_main_t* m) { return set(m, r->value); });
    }

    int deal_get_message(cfg_request_t* r) override
    {
        // Checked before the channel is used to look up a manager; a get reads the addressed
        // channel only, with no tracking and no strobe.
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        return get(cfg_main_get_mod(r->channel), r);
    }

protected:
    // Off unless a message overrides it. Type, source, modulating frequency, deviation and the
    // FSK, ASK and PSK key or jump frequencies turn it on; the wave choices, PSK phase and
    // polarity and the PWM messages do not.
    virtual bool brackets() const { return false; }
    // The value arrives by copy, so a set that clamps its value changes neither the request nor
    // what the other channel receives.
    virtual int set(cfg_mod_main_t* mod, cfg_value_area_t value) = 0;
    // Writes the value into the request's value area; answers 1 unless the
    // operation has its own result.
    virtual int get(cfg_mod_main_t* mod, cfg_request_t* r) = 0;
};

// Answers 1 so that a get can store its value and return its result in one expression.
int put_unit_value(cfg_request_t* r, const unit_value_t& v)
{
    r->value.set_unit_value(v);
    return RESULT_OK;
}

int put_int(cfg_request_t* r, int v)
{
    r->value.set_int(v);
    return RESULT_OK;
}

}  // namespace

// One stem ties the parts of a message together: the class is the stem with _t, registration uses
// the stem with _store_id and the client functions the stem with _wait_id. A rename has to reach
// all of them.
CFG_MSG_ID_DEFINE(cfg_mod_type_msg)
class cfg_mod_type_msg_t : public cfg_mod_msg_t {
    // The overrides in these classes are private, as class members are by default; they are
    // reached through the virtual calls of cfg_mod_msg_t.
    bool brackets() const override { return true; }
    // Refused with -12 while modulation is off or when the carrier does not allow the type,
    // whereas the read below gives the current type in either state.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_type(v.get_int()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_int(r, m->get_type()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_build_in_arb_wave_msg)
class cfg_mod_build_in_arb_wave_msg_t : public cfg_mod_msg_t {
    // Refused for ASK, FSK and PSK, which have no modulating wave; otherwise the index becomes a
    // file name and goes through set_arb_wave.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_build_in_arb_wave(v.get_int()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_int(r, m->get_build_in_arb_wave()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_arb_wave_msg)
class cfg_mod_arb_wave_msg_t : public cfg_mod_msg_t {
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        // The request carries a pointer, so the caller's string has to live until the request is
        // answered. It is only read here, and a replay on the other channel therefore works from
        // the same path.
        auto* path = v.get_ptr<std::string>();
        return path == nullptr ? RESULT_NULL_POINTER : m->set_arb_wave(*path);
    }
    // The name is copied into the caller's string, which stays the caller's.
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        // The caller supplies the string to fill; without one there is nowhere to put the name,
        // and nothing is read.
        auto* name = r->value.get_ptr<std::string>();
        if (name == nullptr) {
            return RESULT_NULL_POINTER;
        }
        *name = m->get_arb_wave();
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_mod_wave_id_msg)
class cfg_mod_wave_id_msg_t : public cfg_mod_msg_t {
    // Beyond the manager's refusals, an id outside the built-in map gives -13 and changes nothing.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_wave_id(v.get_int()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_int(r, m->get_wave_id()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_source_msg)
class cfg_mod_source_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    // The manager opens a bracket of its own when the source really changes, so that pair lies
    // inside the one this message asks for.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_source(v.get_int()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_int(r, m->get_source()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_frq_msg)
class cfg_mod_frq_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        // The manager clamps through the pointer, so it gets a local variable. The clamped value
        // is not sent back with the set; a client that needs it has to read the frequency
        // afterwards.
        unit_value_t value = v.get_unit_value();
        return m->set_frq(&value);
    }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_unit_value(r, m->get_frq()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_deviation_msg)
class cfg_mod_deviation_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    // The range is that of the current type. AM accepts 0 to 120, so 150 is stored as 120, while
    // PM accepts 0 to 360 and keeps 150; ASK, FSK, PSK and DSB-AM answer -12.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_deviation(v.get_unit_value()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_unit_value(r, m->get_deviation()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_fsk_key_frq_msg)
class cfg_mod_fsk_key_frq_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        // Acts on the FSK object whatever type is current, and is refused only while modulation is
        // off.
        unit_value_t value = v.get_unit_value();
        return m->set_fsk_key_frq(&value);
    }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_unit_value(r, m->get_fsk_key_frq()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_fsk_jump_frq_msg)
class cfg_mod_fsk_jump_frq_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        unit_value_t value = v.get_unit_value();
        return m->set_fsk_jump_frq(&value);
    }
    // This read can change the setting: the FSK object first clamps the stored jump frequency to
    // the carrier wave's range and then answers it, so a carrier change shows here without a set.
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        unit_value_t value{};
        m->get_fsk_jump_frq(&value);
        return put_unit_value(r, value);
    }
};

CFG_MSG_ID_DEFINE(cfg_mod_ask_key_frq_msg)
class cfg_mod_ask_key_frq_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    // Passed by value, unlike the FSK key frequency, so no clamped value comes back to this
    // function.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_ask_key_frq(v.get_unit_value()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_unit_value(r, m->get_ask_key_frq()); }
};

CFG_MSG_ID_DEFINE(cfg_mod_psk_key_frq_msg)
class cfg_mod_psk_key_frq_msg_t : public cfg_mod_msg_t {
    bool brackets() const override { return true; }
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_psk_key_frq(v.get_unit_value()); }
    // The manager's read answers 1 in all cases, so its result is dropped and put_unit_value gives
    // the answer.
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        unit_value_t value{};
        m->get_psk_key_frq(&value);
        return put_unit_value(r, value);
    }
};

CFG_MSG_ID_DEFINE(cfg_mod_psk_phase_msg)
class cfg_mod_psk_phase_msg_t : public cfg_mod_msg_t {
    // Stored even while modulation is off or another type is current, since the manager does not
    // test state for the phase.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_psk_phase(v.get_unit_value()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        unit_value_t value{};
        m->get_psk_phase(&value);
        return put_unit_value(r, value);
    }
};

CFG_MSG_ID_DEFINE(cfg_mod_psk_polarity_msg)
class cfg_mod_psk_polarity_msg_t : public cfg_mod_msg_t {
    // Like the phase, accepted in any state; the PSK object passes it on to the hardware at once.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_psk_polarity(v.get_int()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_int(r, m->get_psk_polarity()); }
};

// The same stored frequency as cfg_mod_frq_msg_t, without the bracket.
CFG_MSG_ID_DEFINE(cfg_pwm_frq_msg)
class cfg_pwm_frq_msg_t : public cfg_mod_msg_t {
    // Despite the message's name, the value goes to the current type: with AM current, this sets
    // AM's modulating frequency. While modulation is off it is refused.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        unit_value_t value = v.get_unit_value();
        return m->set_frq(&value);
    }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override { return put_unit_value(r, m->get_frq()); }
};

CFG_MSG_ID_DEFINE(cfg_pwm_deviation_duty_msg)
class cfg_pwm_deviation_duty_msg_t : public cfg_mod_msg_t {
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override
    {
        // Only the number is used and its unit is ignored, because it is a percentage of the
        // carrier period. With a period of 1 ms, 10 stands for a width deviation of 0.1 ms.
        return m->set_pwm_deviation_duty(v.get_unit_value().value);
    }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        unit_value_t value{};
        m->get_pwm_deviation_duty(&value);
        return put_unit_value(r, value);
    }
};

CFG_MSG_ID_DEFINE(cfg_pwm_deviation_width_msg)
class cfg_pwm_deviation_width_msg_t : public cfg_mod_msg_t {
    // Goes to the PWM object without a test of state, so a width can be set ahead of switching
    // modulation on, where the duty message would be refused.
    int set(cfg_mod_main_t* m, cfg_value_area_t v) override { return m->set_pwm_deviation_width(v.get_unit_value()); }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        unit_value_t value{};
        m->get_pwm_deviation_width(&value);
        return put_unit_value(r, value);
    }
};

// A get fills the caller's sample container; a set changes nothing and
// keeps the base's answer.
CFG_MSG_ID_DEFINE(cfg_current_mod_wave_data_msg)
class cfg_current_mod_wave_data_msg_t : public cfg_mod_msg_t {
public:
    // Goes past the modulation's own set handling to the base class, so a set here brings no
    // replay on the other channel, no bracket and no strobe.
    int deal_set_message(cfg_request_t* r) override { return cfg_msg_t::deal_set_message(r); }

private:
    // Present because the base declares it pure virtual and the class could not be instantiated
    // without it; the override above keeps sets from arriving here.
    int set(cfg_mod_main_t*, cfg_value_area_t) override { return RESULT_REFUSED; }
    int get(cfg_mod_main_t* m, cfg_request_t* r) override
    {
        auto* samples = r->value.get_ptr<std::vector<int16_t>>();
        // The answer is the manager's own and not a fixed 1: -12 for a type without a modulating
        // wave, otherwise the driver's result.
        return samples == nullptr ? RESULT_NULL_POINTER : m->get_mod_wave_data(samples);
    }
};

// Pastes the class and id names from the stem, so cfg_mod_frq_msg registers cfg_mod_frq_msg_t
// under cfg_mod_frq_msg_store_id. It names receiver directly and so works only where a variable of
// that name is in scope.
#define CFG_MOD_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

// The order is fixed: a message put in the middle moves every later one by a place.
void cfg_mod_register_messages(message_receive_t& receiver)
{
    CFG_MOD_REGISTER(cfg_mod_type_msg);
    CFG_MOD_REGISTER(cfg_mod_build_in_arb_wave_msg);
    CFG_MOD_REGISTER(cfg_mod_arb_wave_msg);
    CFG_MOD_REGISTER(cfg_mod_wave_id_msg);
    CFG_MOD_REGISTER(cfg_mod_source_msg);
    CFG_MOD_REGISTER(cfg_mod_frq_msg);
    CFG_MOD_REGISTER(cfg_mod_deviation_msg);
    CFG_MOD_REGISTER(cfg_mod_fsk_key_frq_msg);
    CFG_MOD_REGISTER(cfg_mod_fsk_jump_frq_msg);
    CFG_MOD_REGISTER(cfg_mod_ask_key_frq_msg);
    CFG_MOD_REGISTER(cfg_mod_psk_key_frq_msg);
    CFG_MOD_REGISTER(cfg_mod_psk_phase_msg);
    CFG_MOD_REGISTER(cfg_mod_psk_polarity_msg);
    CFG_MOD_REGISTER(cfg_pwm_frq_msg);
    CFG_MOD_REGISTER(cfg_pwm_deviation_duty_msg);
    CFG_MOD_REGISTER(cfg_pwm_deviation_width_msg);
    CFG_MOD_REGISTER(cfg_current_mod_wave_data_msg);
}

// ---------------------------------------------------------------------------
// Client functions.

namespace {

// For values whose unit is settled by convention: the unit that comes back is received in a local
// and dropped, while the request's result is passed on.
int get_value_only(cfg_id_getter_t id, int ch, double* value)
{
    int unit = 0;
    return cfg_if_get_value_unit(id, value, &unit, ch);
}

// The PSK key frequency and phase reads answer 1 whatever the request gave:
// their client table fixes that, so they keep it.
int get_unit_value_into(cfg_id_getter_t id, int ch, unit_value_t* out)
{
    // The one case with an answer other than 1; the fields of out are addressed just below, so the
    // test has to come first.
    if (out == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_if_get_value_unit(id, &out->value, &out->unit, ch);
    return RESULT_OK;
}

int set_unit_value_from(cfg_id_getter_t id, int ch, const unit_value_t* value)
{
    // Tested here because the value is dereferenced to make the call.
    return value == nullptr ? RESULT_NULL_POINTER : cfg_if_set_unit_value(id, *value, ch);
}

}  // namespace

// The client functions take the channel first and the helpers take it last. Both arguments are
// ints, so a swapped pair would compile without a warning.
int cfg_if_set_mod_type(int ch, int type) { return cfg_if_set_int(cfg_mod_type_msg_wait_id, type, ch); }
// The return is the value itself, not a result code, unlike the reads that fill a pointer.
int cfg_if_get_mod_type(int ch) { return cfg_if_get_int_value(cfg_mod_type_msg_wait_id, ch); }

int cfg_if_set_mod_build_in_arb_wave(int ch, int index)
{
    return cfg_if_set_int(cfg_mod_build_in_arb_wave_msg_wait_id, index, ch);
}
int cfg_if_get_mod_build_in_arb_wave(int ch, int* index)
{
    return cfg_if_get_int(cfg_mod_build_in_arb_wave_msg_wait_id, index, ch);
}

int cfg_if_set_mod_arb_wave(int ch, std::string* path)
{
    // The pointer itself goes into the request, and the message's set reads the string through it
    // on the Config task.
    return path == nullptr ? RESULT_NULL_POINTER : cfg_if_set_ptr(cfg_mod_arb_wave_msg_wait_id, path, ch);
}
int cfg_if_get_mod_arb_wave(int ch, std::string* name)
{
    // The name is written into the caller's string by the message's get, which also answers for a
    // null pointer.
    return cfg_if_get_into(cfg_mod_arb_wave_msg_wait_id, name, ch);
}

int cfg_if_set_mod_wave_id(int ch, int id) { return cfg_if_set_int(cfg_mod_wave_id_msg_wait_id, id, ch); }
int cfg_if_get_mod_wave_id(int ch) { return cfg_if_get_int_value(cfg_mod_wave_id_msg_wait_id, ch); }

int cfg_if_set_mod_source(int ch, int source) { return cfg_if_set_int(cfg_mod_source_msg_wait_id, source, ch); }
int cfg_if_get_mod_source(int ch) { return cfg_if_get_int_value(cfg_mod_source_msg_wait_id, ch); }

int cfg_if_set_mod_frq(int ch, double value, int unit)
{
    return cfg_if_set_value_unit(cfg_mod_frq_msg_wait_id, value, unit, ch);
}
int cfg_if_get_mod_frq(int ch, double* value, int* unit)
{
    return cfg_if_get_value_unit(cfg_mod_frq_msg_wait_id, value, unit, ch);
}

int cfg_if_set_mod_deviation(int ch, double value)
{
    // The deviation has no unit parameter because its meaning depends on the current type, a depth
    // for AM or an angle for PM; the number is sent in the base unit.
    return cfg_if_set_value_unit(cfg_mod_deviation_msg_wait_id, value, UNIT_CODE_BASE, ch);
}
int cfg_if_get_mod_deviation(int ch, double* value) { return get_value_only(cfg_mod_deviation_msg_wait_id, ch, value); }

int cfg_if_set_mod_fsk_key_frq(int ch, double value, int unit)
{
    return cfg_if_set_value_unit(cfg_mod_fsk_key_frq_msg_wait_id, value, unit, ch);
}
int cfg_if_get_mod_fsk_key_frq(int ch, double* value, int* unit)
{
    return cfg_if_get_value_unit(cfg_mod_fsk_key_frq_msg_wait_id, value, unit, ch);
}

int cfg_if_set_mod_fsk_jump_frq(int ch, double value, int unit)
{
    return cfg_if_set_value_unit(cfg_mod_fsk_jump_frq_msg_wait_id, value, unit, ch);
}
int cfg_if_get_mod_fsk_jump_frq(int ch, double* value, int* unit)
{
    // Returns the jump frequency after its clamp to the carrier's range, which can differ from the
    // value last set.
    return cfg_if_get_value_unit(cfg_mod_fsk_jump_frq_msg_wait_id, value, unit, ch);
}

int cfg_if_set_mod_ask_key_frq(int ch, double value, int unit)
{
    return cfg_if_set_value_unit(cfg_mod_ask_key_frq_msg_wait_id, value, unit, ch);
}
int cfg_if_get_mod_ask_key_frq(int ch, double* value, int* unit)
{
    return cfg_if_get_value_unit(cfg_mod_ask_key_frq_msg_wait_id, value, unit, ch);
}

int cfg_if_set_mod_psk_key_frq(int ch, const unit_value_t* value)
{
    return set_unit_value_from(cfg_mod_psk_key_frq_msg_wait_id, ch, value);
}
int cfg_if_get_mod_psk_key_frq(int ch, unit_value_t* out)
{
    // Answers 1 even if the request failed, so the return tells the caller only that out was not
    // null.
    return get_unit_value_into(cfg_mod_psk_key_frq_msg_wait_id, ch, out);
}

int cfg_if_set_mod_psk_phase(int ch, const unit_value_t* value)
{
    return set_unit_value_from(cfg_mod_psk_phase_msg_wait_id, ch, value);
}
int cfg_if_get_mod_psk_phase(int ch, unit_value_t* out) { return get_unit_value_into(cfg_mod_psk_phase_msg_wait_id, ch, out); }

int cfg_if_set_mod_psk_polarity(int ch, int polarity)
{
    return cfg_if_set_int(cfg_mod_psk_polarity_msg_wait_id, polarity, ch);
}
int cfg_if_get_mod_psk_polarity(int ch, int* polarity)
{
    return cfg_if_get_int(cfg_mod_psk_polarity_msg_wait_id, polarity, ch);
}

int cfg_if_set_pwm_frq(int ch, double value, int unit)
{
    // Shares its stored value with cfg_if_set_mod_frq; the two differ in that this one runs
    // without the DDS-reset bracket.
    return cfg_if_set_value_unit(cfg_pwm_frq_msg_wait_id, value, unit, ch);
}
int cfg_if_get_pwm_frq(int ch, double* value, int* unit)
{
    return cfg_if_get_value_unit(cfg_pwm_frq_msg_wait_id, value, unit, ch);
}

int cfg_if_set_pwm_deviation_duty(int ch, double percent)
{
    // The percentage travels as a plain number with the base unit, which the message's set then
    // leaves out of account.
    return cfg_if_set_value_unit(cfg_pwm_deviation_duty_msg_wait_id, percent, UNIT_CODE_BASE, ch);
}
int cfg_if_get_pwm_deviation_duty(int ch, double* percent)
{
    return get_value_only(cfg_pwm_deviation_duty_msg_wait_id, ch, percent);
}

int cfg_if_set_pwm_deviation_width(int ch, double value, int unit)
{
    return cfg_if_set_value_unit(cfg_pwm_deviation_width_msg_wait_id, value, unit, ch);
}
int cfg_if_get_pwm_deviation_width(int ch, double* value, int* unit)
{
    return cfg_if_get_value_unit(cfg_pwm_deviation_width_msg_wait_id, value, unit, ch);
}

int cfg_if_get_current_mod_wave_data(int ch, std::vector<int16_t>* samples)
{
    // The container belongs to the caller and is filled through the pointer, so it has to stay
    // alive until the call returns.
    return cfg_if_get_into(cfg_current_mod_wave_data_msg_wait_id, samples, ch);
}

#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"

#include <cmath>

#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

void cfg_time_base_cali_main_t::init()
{
    drv_if_t& drv = drv_if_t::get_instance();
    int code = 0;
    if (drv.load_time_base_dac_code(&code) == 1) {
        // A stored code out of range is used clamped; the record stays as
        // it is until the next save.
        set_dac_code(code);
        return;
    }
    drv.save_time_base_dac_code(DEFAULT_CODE);
    apply_dac_code(DEFAULT_CODE);
}

int cfg_time_base_cali_main_t::check_dac_code(int code) const
{
    if (code < MIN_CODE) {
        return RESULT_BELOW_MIN;
    }
    if (code > MAX_CODE) {
        return RESULT_ABOVE_MAX;
    }
    return RESULT_OK;
}

int cfg_time_base_cali_main_t::set_dac_code(int code)
{
    int result = check_dac_code(code);
    if (result == RESULT_BELOW_MIN) {
        code = MIN_CODE;
    } else if (result == RESULT_ABOVE_MAX) {
        code = MAX_CODE;
    }
    apply_dac_code(code);
    return result;
}

void cfg_time_base_cali_main_t::apply_dac_code(int code)
{
    code_ = code;
    drv_if_t::get_instance().write_time_base_dac(code);
}

int cfg_time_base_cali_main_t::save()
{
    return drv_if_t::get_instance().save_time_base_dac_code(code_) == 1 ? RESULT_OK : RESULT_FAIL;
}

namespace {

cfg_time_base_cali_main_t* time_base_cali() { return cfg_main_get_time_base_cali(); }

// The value truncated to a whole code; values far outside the range become
// the nearest code outside it, so the conversion never overflows an int.
int code_of(double value)
{
    if (value <= static_cast<double>(cfg_time_base_cali_main_t::MIN_CODE) - 1.0) {
        return cfg_time_base_cali_main_t::MIN_CODE - 1;
    }
    if (value >= static_cast<double>(cfg_time_base_cali_main_t::MAX_CODE) + 1.0) {
        return cfg_time_base_cali_main_t::MAX_CODE + 1;
    }
    return static_cast<int>(value);
}

// The code: a set carries it as a double (base unit), a get answers it so.
class cfg_time_base_cali_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        const double value = r->value.get_double();
        if (std::isnan(value)) {
            return RESULT_INVALID_PARAM;
        }
        return time_base_cali()->set_dac_code(code_of(value));
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_unit_value(unit_value_t{static_cast<double>(time_base_cali()->get_dac_code()), UNIT_CODE_BASE});
        return RESULT_OK;
    }
};

// The save: a set without payload; it answers the save's result.
class cfg_save_time_base_cali_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override { return time_base_cali()->save(); }
    int deal_get_message(cfg_request_t*) override { return RESULT_FAIL; }
};

}  // namespace

CFG_MSG_ID_DEFINE(cfg_time_base_cali_msg)
CFG_MSG_ID_DEFINE(cfg_save_time_base_cali_msg)

void cfg_time_base_cali_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_time_base_cali_msg_t>(receiver, cfg_time_base_cali_msg_store_id);
    cfg_register_single<cfg_save_time_base_cali_msg_t>(receiver, cfg_save_time_base_cali_msg_store_id);
}

int cfg_if_set_time_base_dac_code(unit_value_t code)
{
    return cfg_if_set_unit_value(cfg_time_base_cali_msg_wait_id, code, CFG_CH1);
}

unit_value_t cfg_if_get_time_base_dac_code()
{
    return cfg_if_get_unit_value(cfg_time_base_cali_msg_wait_id, CFG_CH1);
}

int cfg_if_save_time_base_dac_code()
{
    return cfg_if_set_ptr(cfg_save_time_base_cali_msg_wait_id, nullptr, CFG_CH1);
}

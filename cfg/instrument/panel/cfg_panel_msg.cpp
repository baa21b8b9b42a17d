// The messages of the front-panel LEDs, the board test and the touch
// adjustment, and their client functions.
#include "cfg/instrument/panel/cfg_panel_msg.h"

#include "cfg/instrument/panel/cfg_board_test.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/instrument/panel/cfg_touch_adjust.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/panel/drv_panel.h"

CFG_MSG_ID_DEFINE(cfg_led_msg)
class cfg_led_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // The record lies on the stack of the client function, which waits for the answer, so the
        // pointer is good for the length of this call but must not be kept.
        auto* led = r->value.get_ptr<cfg_led_record_t>();
        if (led == nullptr) {
            return RESULT_NULL_POINTER;
        }
        drv_get_led()->set_led(led->led, led->state);
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_save_led_msg)
class cfg_save_led_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        // The saved states stay in the LED driver, not in the configuration; restore_state() takes
        // no argument and works from what the driver holds.
        drv_get_led()->save_state();
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_restore_led_msg)
class cfg_restore_led_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        drv_get_led()->restore_state();
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_board_test_msg)
class cfg_board_test_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // The code from run() becomes the result of the request. A null map is allowed here,
        // because run() tests it before filling it.
        return cfg_main_get_board_test()->run(r->value.get_ptr<cfg_board_test_map_t>());
    }
};

CFG_MSG_ID_DEFINE(cfg_touch_adjust_time_msg)
class cfg_touch_adjust_time_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        cfg_main_get_touch_adjust()->set_time(r->value.get_int());
        return RESULT_OK;
    }
    // Succeeds without setting a value, so the delay cannot be read back through this message.
    int deal_get_message(cfg_request_t*) override { return RESULT_OK; }
};

CFG_MSG_ID_DEFINE(cfg_touch_adjust_raw_coordinate_msg)
class cfg_touch_adjust_raw_coordinate_msg_t : public cfg_msg_t {
public:
    // The coordinates can only be read; a set is accepted and has no effect.
    int deal_set_message(cfg_request_t*) override { return RESULT_OK; }
    int deal_get_message(cfg_request_t* r) override
    {
        // The request carries a pair of out pointers instead of a value. Only the pair is tested
        // here; get_raw_coordinate() tests x and y themselves.
        auto* xy = r->value.get_ptr<cfg_touch_coordinate_t>();
        if (xy == nullptr) {
            return RESULT_NULL_POINTER;
        }
        return cfg_main_get_touch_adjust()->get_raw_coordinate(xy->x, xy->y);
    }
};

// Each class goes with the store id of its own definition, and the client functions use the wait
// id of the same name; a swapped pair would bring requests to the wrong handler.
void cfg_led_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_led_msg_t>(receiver, cfg_led_msg_store_id);
    cfg_register_single<cfg_save_led_msg_t>(receiver, cfg_save_led_msg_store_id);
    cfg_register_single<cfg_restore_led_msg_t>(receiver, cfg_restore_led_msg_store_id);
}

void cfg_board_test_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_board_test_msg_t>(receiver, cfg_board_test_msg_store_id);
}

void cfg_touch_adjust_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_touch_adjust_time_msg_t>(receiver, cfg_touch_adjust_time_msg_store_id);
    cfg_register_single<cfg_touch_adjust_raw_coordinate_msg_t>(receiver,
                                                               cfg_touch_adjust_raw_coordinate_msg_store_id);
}

int cfg_if_set_led(int led, int state)
{
    cfg_led_record_t record{led, state};
    // The record may be a local because the call waits until the request is answered.
    return cfg_if_set_ptr(cfg_led_msg_wait_id, &record, CFG_CH1);
}

// There is nothing to carry, so the pointer is null and the handler does not look at it. CFG_CH1
// only fills the channel argument: no handler here reads a channel.
int cfg_if_save_led() { return cfg_if_set_ptr(cfg_save_led_msg_wait_id, nullptr, CFG_CH1); }

int cfg_if_restore_led() { return cfg_if_set_ptr(cfg_restore_led_msg_wait_id, nullptr, CFG_CH1); }

int cfg_if_board_test(std::map<std::string, std::string>* out)
{
    // The Config task fills the caller's map directly, so no other thread may use the map during
    // the call.
    return cfg_if_set_ptr(cfg_board_test_msg_wait_id, out, CFG_CH1);
}

int cfg_if_set_touch_adjust_time(int ms) { return cfg_if_set_int(cfg_touch_adjust_time_msg_wait_id, ms, CFG_CH1); }

int cfg_if_get_touch_adjust_raw_coordinate(int* x, int* y)
{
    // Wraps the caller's two pointers, so the handler writes both coordinates in one request and
    // nothing needs copying afterwards.
    cfg_touch_coordinate_t xy{x, y};
    return cfg_if_get_into(cfg_touch_adjust_raw_coordinate_msg_wait_id, &xy, CFG_CH1);
}

/*
 * Client side of the configuration requests. Each typed helper zeroes a request on its own stack,
 * puts its input into the value area and calls cfg_if_send_request, which blocks until the Config
 * task has answered. The getters then read the answer from the same area. The record can live on
 * the stack only because the send is synchronous.
 */
#include "cfg/task/cfg_request.h"

#include <atomic>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/root/cfg_helpers.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/message.h"
#include "core/module.h"

namespace {

// Shared by all senders, so a missing id is logged once per process, not once per request.
std::atomic<bool> g_no_id_logged{false};

// A get whose answer is a T in the value area: that T, or the negative code.
template <typename T>
T get_value(cfg_id_getter_t get_id, int channel)
{
    cfg_request_t request{};
    const int result = cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
    // The cast keeps the sign: a refused channel gives -13 as int32_t and as int64_t alike.
    return result < 0 ? static_cast<T>(result) : request.value.take<T>();
}

}  // namespace

int cfg_if_check_channel(int channel)
{
    if (cfg_valid_channel(channel) || channel == CFG_CH_NONE) {
        return 1;
    }
    console_line("ch = %d\n", channel);
    console_line("CFG_CH1 = %d\n", CFG_CH1);
    console_line("CFG_CH2 = %d\n", CFG_CH2);
    err_lib_print_error("ch value in valid!");
    return 0;
}

int cfg_if_send_request(cfg_id_getter_t get_id, cfg_request_t* request, int channel, int op)
{
    message_send_t sender(MOD_ID_CONFIG);
    // The id is fetched before the channel is checked, so a call with a bad channel can still wait
    // here for the id.
    int id = get_id();
    request->op = op;
    request->channel = channel;
    if (!cfg_if_check_channel(channel)) {
        return RESULT_INVALID_PARAM;
    }
    if (id <= 0) {
        // Not sent, so no handler wrote a result.
        if (!g_no_id_logged.exchange(true)) {
            LOG(ERROR) << "configuration request not sent: no message id";
        }
        return RESULT_INVALID_PARAM;
    }
    // The Config task would block waiting for an answer that only it can produce.
    if (mod_if_current_id() == MOD_ID_CONFIG) {
        LOG(ERROR) << "configuration request from the Config task itself refused";
        return RESULT_REFUSED;
    }
    // A failed send returns its own code, since request->result was not written by a handler and
    // would still read 0.
    if (sender.send_sync(id, request, sizeof(*request)) != 0) {
        return RESULT_INVALID_PARAM;
    }
    return request->result;
}

int cfg_if_set_unit_value(cfg_id_getter_t get_id, const unit_value_t& value, int channel)
{
    cfg_request_t request{};
    unit_value_t base{};
    // Handlers therefore receive one base unit, whichever unit the caller used.
    request.value.set_unit_value(unit_value_to_base(base, value));
    return cfg_if_send_request(get_id, &request, channel, CFG_OP_SET);
}

int cfg_if_set_value_unit(cfg_id_getter_t get_id, double value, int unit, int channel)
{
    return cfg_if_set_unit_value(get_id, unit_value_t{value, unit}, channel);
}

int cfg_if_set_int(cfg_id_getter_t get_id, int value, int channel)
{
    cfg_request_t request{};
    request.value.set_int(value);
    return cfg_if_send_request(get_id, &request, channel, CFG_OP_SET);
}

int cfg_if_set_ptr(cfg_id_getter_t get_id, void* pointer, int channel)
{
    cfg_request_t request{};
    // Only the address travels, so the pointed-to data must stay valid until this call returns.
    request.value.set_ptr(pointer);
    return cfg_if_send_request(get_id, &request, channel, CFG_OP_SET);
}

unit_value_t cfg_if_get_unit_value(cfg_id_getter_t get_id, int channel)
{
    cfg_request_t request{};
    cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
    // If the request was never sent, this is the zeroed area, which the caller can't tell from a
    // real zero answer.
    return request.value.get_unit_value();
}

int cfg_if_get_value_unit(cfg_id_getter_t get_id, double* value, int* unit, int channel)
{
    if (value == nullptr || unit == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_request_t request{};
    int result = cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
    // Both outputs are overwritten even on failure, with zeros if nothing was sent, so check the
    // result before using them.
    unit_value_t v = request.value.get_unit_value();
    *value = v.value;
    *unit = v.unit;
    return result;
}

int cfg_if_get_int(cfg_id_getter_t get_id, int* value, int channel)
{
    if (value == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_request_t request{};
    // Seeding the area with the caller's int means a refused request hands the same number back:
    // 42 in, -13 returned, still 42.
    request.value.set_int(*value);
    int result = cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
    *value = request.value.get_int();
    return result;
}

int cfg_if_get_double(cfg_id_getter_t get_id, double* value, int channel)
{
    if (value == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_request_t request{};
    // Unlike the int getter, nothing is seeded here: an unsent request sets the caller's double to
    // 0.0.
    int result = cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
    *value = request.value.get_double();
    return result;
}

int cfg_if_get_into(cfg_id_getter_t get_id, void* buffer, int channel)
{
    if (buffer == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_request_t request{};
    // The answer bypasses the value area, so the buffer must be large enough for what this message
    // class's handler writes.
    request.value.set_ptr(buffer);
    return cfg_if_send_request(get_id, &request, channel, CFG_OP_GET);
}

int cfg_if_get_int_value(cfg_id_getter_t get_id, int channel)
{
    // A setting whose valid values can be negative can't be told from a failure here;
    // cfg_if_get_int keeps the two apart.
    return get_value<int32_t>(get_id, channel);
}

int64_t cfg_if_get_int64_value(cfg_id_getter_t get_id, int channel)
{
    return get_value<int64_t>(get_id, channel);
}

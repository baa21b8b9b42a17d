// Configuration requests. Every task other than "Config" reads or changes a
// setting by filling a cfg_request_t on its stack and sending its address
// synchronously to the Config task (module 4) under the message id of the
// parameter's message class; the Config task runs the class's handler and
// writes the result into the record before the sender goes on.
#pragma once

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "core/result.h"
#include "core/unit_value.h"

enum {
    CFG_OP_SET = 1,
    CFG_OP_GET = 2,
};

// The 16-byte value area of a request. It holds one of: a unit_value_t, an
// int in the first word, a pointer in the first word, a signed 64-bit
// integer or a double in the first 8 bytes. Values are copied in and out
// byte-wise, so any trivially copyable type of at most 16 bytes fits.
struct cfg_value_area_t {
    alignas(8) unsigned char bytes[16];

    template <typename T>
    void put(const T& v)
    {
        static_assert(sizeof(T) <= sizeof(bytes), "the value area holds 16 bytes");
        static_assert(std::is_trivially_copyable<T>::value, "values are copied byte-wise");
        memcpy(bytes, &v, sizeof(T));
    }
    template <typename T>
    T take() const
    {
        static_assert(sizeof(T) <= sizeof(bytes), "the value area holds 16 bytes");
        static_assert(std::is_trivially_copyable<T>::value, "values are copied byte-wise");
        T v;
        memcpy(&v, bytes, sizeof(T));
        return v;
    }

    void set_int(int v) { put<int32_t>(v); }
    int get_int() const { return take<int32_t>(); }
    void set_unit_value(const unit_value_t& v) { put(v); }
    unit_value_t get_unit_value() const { return take<unit_value_t>(); }
    void set_double(double v) { put(v); }
    double get_double() const { return take<double>(); }
    void set_int64(int64_t v) { put(v); }
    int64_t get_int64() const { return take<int64_t>(); }
    void set_ptr(void* p) { put(p); }
    template <typename T = void>
    T* get_ptr() const { return static_cast<T*>(take<void*>()); }
};

// One request. The handler reads the channel and the value area, writes a
// get's answer into the value area (one class answers in the channel field)
// and returns the result code, which the dispatcher stores in `result`.
struct cfg_request_t {
    int32_t op;       // CFG_OP_SET or CFG_OP_GET
    int32_t channel;  // CFG_CH1, CFG_CH2 or CFG_CH_NONE
    cfg_value_area_t value;
    int32_t result;
};

// The message class's wait function: its message id once the Config task
// has registered the class (see message_wait_for_id).
using cfg_id_getter_t = int (*)();

// 1 for channel 0, 1 or -100. Any other channel prints "ch = <n>",
// "CFG_CH1 = 0" and "CFG_CH2 = 1" on standard output, reports
// "ch value in valid!" and answers 0.
int cfg_if_check_channel(int channel);

// Fetches the id, writes op and channel into the request, refuses a bad
// channel with -13 without sending, then sends the request and waits until
// the Config task has handled it. Returns the request's result; -13 when no
// message id could be obtained or the message could not be delivered, and
// -12 when called from the Config task itself (it would wait for itself).
int cfg_if_send_request(cfg_id_getter_t get_id, cfg_request_t* request, int channel, int op);

// Typed senders: the id getter first, the channel last.
// The value is converted to unit code 14 before it is sent.
int cfg_if_set_unit_value(cfg_id_getter_t get_id, const unit_value_t& value, int channel);
int cfg_if_set_value_unit(cfg_id_getter_t get_id, double value, int unit, int channel);
int cfg_if_set_int(cfg_id_getter_t get_id, int value, int channel);
int cfg_if_set_ptr(cfg_id_getter_t get_id, void* pointer, int channel);
// The value area as a unit value; the result code is dropped.
unit_value_t cfg_if_get_unit_value(cfg_id_getter_t get_id, int channel);
// Each of these returns the result and copies the answer out of the value
// area; a null out pointer gives -14 and nothing is sent.
int cfg_if_get_value_unit(cfg_id_getter_t get_id, double* value, int* unit, int channel);
// The caller's int travels in the value area and comes back changed only
// when the handler wrote one.
int cfg_if_get_int(cfg_id_getter_t get_id, int* value, int channel);
int cfg_if_get_double(cfg_id_getter_t get_id, double* value, int channel);
// The handler fills the caller's buffer through the pointer.
int cfg_if_get_into(cfg_id_getter_t get_id, void* buffer, int channel);

// Typed getters, with one failure rule: the value the handler wrote, or the
// request's negative code when the request failed (the channel refused, no
// message id, a failed send, a request from the Config task itself, or the
// handler's own negative answer). A failed request never answers a value,
// so a caller tells a failure by the sign alone. The request carries 0 in.
int cfg_if_get_int_value(cfg_id_getter_t get_id, int channel);
int64_t cfg_if_get_int64_value(cfg_id_getter_t get_id, int channel);

/*
 * Lets code outside the Config task read or write one number of a wave's side-car file through a
 * message. A client function packs path and value into a record and sends its address under the
 * message's wait id; the handler registered under the matching store id opens an accessor on that
 * path and calls one of its members. For a get, the number travels back in the same record. The
 * two macros stamp out handlers and clients for each quantity, so both ends agree on the record
 * type.
 */
#include "cfg/instrument/files/cfg_bin_info_msg.h"

#include "cfg/instrument/files/cfg_bin_info_main.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"

namespace {

// One access through an accessor built for it.
template <int (cfg_bin_info_main_t::*store)(double)>
int set_value(cfg_request_t* r)
{
    // The payload must be the record that set_client or get_client sends; any other content that
    // yields no pointer is answered with an error before the path is touched.
    auto* rec = r->value.get_ptr<cfg_bin_info_value_t>();
    if (rec == nullptr || rec->path == nullptr) {
        return RESULT_NULL_POINTER;
    }
    // The accessor lives for this one request, so nothing read from a side-car is kept here
    // between messages.
    cfg_bin_info_main_t info(*rec->path);
    return (info.*store)(rec->value);
}

// Mirror of set_value: the member writes straight into rec->value, which is where get_client picks
// the number up.
template <int (cfg_bin_info_main_t::*read)(double&)>
int get_value(cfg_request_t* r)
{
    auto* rec = r->value.get_ptr<cfg_bin_info_value_t>();
    if (rec == nullptr || rec->path == nullptr) {
        return RESULT_NULL_POINTER;
    }
    cfg_bin_info_main_t info(*rec->path);
    return (info.*read)(rec->value);
}

int set_client(cfg_id_getter_t id, std::string* path, double value)
{
    if (path == nullptr) {
        return RESULT_NULL_POINTER;
    }
    // The record sits on this stack frame and only points at the caller's string, so the string
    // has to stay alive until the call returns.
    cfg_bin_info_value_t rec{path, value};
    return cfg_if_set_ptr(id, &rec, 0);
}

int get_client(cfg_id_getter_t id, std::string* path, double* out)
{
    if (path == nullptr || out == nullptr) {
        return RESULT_NULL_POINTER;
    }
    // The record starts with the caller's present number, so its value field is never
    // uninitialised when it is sent.
    cfg_bin_info_value_t rec{path, *out};
    int rc = cfg_if_get_into(id, &rec, 0);
    // A failed request leaves *out as it was, so a caller can preset a default and ignore the
    // failure.
    if (rc == RESULT_OK) {
        *out = rec.value;
    }
    return rc;
}

}  // namespace

// The member pointers are template arguments, so each handler class is bound to its accessor pair
// at compile time and needs no data of its own.
#define CFG_BIN_INFO_MSG(stem, setter, getter)                                                \
    CFG_MSG_ID_DEFINE(stem)                                                                   \
    namespace {                                                                               \
    class stem##_t : public cfg_msg_t {                                                       \
    public:                                                                                   \
        int deal_set_message(cfg_request_t* r) override { return set_value<setter>(r); }      \
        int deal_get_message(cfg_request_t* r) override { return get_value<getter>(r); }      \
    };                                                                                        \
    }

CFG_BIN_INFO_MSG(cfg_bin_info_file_amp_msg, &cfg_bin_info_main_t::set_amp, &cfg_bin_info_main_t::get_amp)
CFG_BIN_INFO_MSG(cfg_bin_info_file_frq_msg, &cfg_bin_info_main_t::set_frq, &cfg_bin_info_main_t::get_frq)
CFG_BIN_INFO_MSG(cfg_bin_info_file_offset_msg, &cfg_bin_info_main_t::set_offset, &cfg_bin_info_main_t::get_offset)
CFG_BIN_INFO_MSG(cfg_bin_info_file_phase_msg, &cfg_bin_info_main_t::set_phase, &cfg_bin_info_main_t::get_phase)

#define CFG_BIN_INFO_CLIENTS(name, stem)                                   \
    int cfg_if_set_bin_info_file_##name(std::string* path, double value)   \
    {                                                                      \
        return set_client(stem##_wait_id, path, value);                    \
    }                                                                      \
    int cfg_if_get_bin_info_file_##name(std::string* path, double* out)    \
    {                                                                      \
        return get_client(stem##_wait_id, path, out);                      \
    }

CFG_BIN_INFO_CLIENTS(amp, cfg_bin_info_file_amp_msg)
CFG_BIN_INFO_CLIENTS(frq, cfg_bin_info_file_frq_msg)
CFG_BIN_INFO_CLIENTS(offset, cfg_bin_info_file_offset_msg)
CFG_BIN_INFO_CLIENTS(phase, cfg_bin_info_file_phase_msg)

void cfg_bin_info_register_messages(message_receive_t& receiver)
{
    // Class and store id must share a stem, because the clients address the wait id of that same
    // stem.
    cfg_register_single<cfg_bin_info_file_amp_msg_t>(receiver, cfg_bin_info_file_amp_msg_store_id);
    cfg_register_single<cfg_bin_info_file_frq_msg_t>(receiver, cfg_bin_info_file_frq_msg_store_id);
    cfg_register_single<cfg_bin_info_file_offset_msg_t>(receiver, cfg_bin_info_file_offset_msg_store_id);
    cfg_register_single<cfg_bin_info_file_phase_msg_t>(receiver, cfg_bin_info_file_phase_msg_store_id);
}

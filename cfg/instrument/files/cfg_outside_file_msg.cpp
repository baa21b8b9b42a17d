/*
 * Carries conversion requests and two progress callbacks from client functions to handlers in the
 * Config task. A conversion request is filled into a fixed-size record and sent without waiting,
 * so the client learns only whether it was sent. The callbacks go by a synchronous send as bare
 * pointers, and their handlers store them for later use. Each client function and its handler
 * agree on a message id and a payload length, so both ends must change together.
 */
#include "cfg/instrument/files/cfg_outside_file_msg.h"

#include <cstring>
#include <string>

#include <glog/logging.h>

#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/err_lib_error.h"
#include "core/module.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/ui_hooks.h"

CFG_MSG_ID_DEFINE(cfg_outside_wave_data_msg)
CFG_MSG_ID_DEFINE(cfg_to_ui_outfile2bin_msg)
CFG_MSG_ID_DEFINE(cfg_to_ui_bin2fpga_msg)

namespace {

class cfg_outside_wave_data_msg_t : public cfg_msg_t {
public:
    // Must equal the size the client sends, the 208 bytes of the request record.
    cfg_outside_wave_data_msg_t() { set_expected_length(sizeof(cfg_outfile2bin_request_t)); }
    int deal_message(message_envelope_t* envelope) override
    {
        void* payload = get_payload(envelope);
        if (payload == nullptr) {
            return 0;
        }
        cfg_outfile2bin_request_t req;
        // Works on a local copy, so the terminators set below do not alter the message's own
        // payload.
        std::memcpy(&req, payload, sizeof req);
        // Index 100 is the last of the 101 bytes; ending the text there keeps the conversion to
        // std::string inside the array whatever the sender filled in.
        req.source_path[CFG_OUTFILE_NAME_MAX] = '\0';
        req.dest_dir[CFG_OUTFILE_NAME_MAX] = '\0';
        // Checked before the overload detection is switched off, so a refused request leaves
        // detection and settings as they were.
        if (!cfg_valid_channel(req.channel)) {
            LOG(WARNING) << "conversion: channel " << req.channel << " refused";
            return 0;
        }
        // A change of the channel's wave like any other set: the overload
        // detection rests meanwhile and the settings are saved next time.
        drv_if_t& drv = drv_if_t::get_instance();
        drv.set_overload_detect(0);
        // The result is not passed back, as the sender is not waiting. The settings count as
        // changed whatever the outcome, and a return added between here and the last call would
        // leave detection off.
        cfg_main_get_outside_file()->convert_for_channel(req.channel, req.source_path, req.dest_dir);
        cfg_main_set_settings_changed();
        drv.set_overload_detect(1);
        return 0;
    }
};

class cfg_to_ui_outfile2bin_msg_t : public cfg_msg_t {
public:
    cfg_to_ui_outfile2bin_msg_t() { set_expected_length(sizeof(void*)); }
    int deal_message(message_envelope_t* envelope) override
    {
        // The payload pointer is itself the callback and is not dereferenced, so unlike in the
        // conversion handler a null is no reason to stop: it is passed on as a null callback.
        ui_hooks_set(&ui_hooks_t::convert_progress,
                     reinterpret_cast<cfg_outfile2bin_progress_cb_t>(get_payload(envelope)));
        return 0;
    }
};

class cfg_to_ui_bin2fpga_msg_t : public cfg_msg_t {
public:
    cfg_to_ui_bin2fpga_msg_t() { set_expected_length(sizeof(void*)); }
    int deal_message(message_envelope_t* envelope) override
    {
        drv_set_block_transfer_progress_cb(reinterpret_cast<drv_block_progress_cb_t>(get_payload(envelope)));
        return 0;
    }
};

// Takes the id lookup as a function, so both callback setters share one path; an id of 0 or less
// means there is nothing to send to.
int send_pointer(int (*wait_id)(), void* pointer)
{
    int id = wait_id();
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    message_send_t sender(MOD_ID_CONFIG);
    // The length is that of a pointer, matching what the two callback handlers expect, not the
    // size of anything it points to.
    return sender.send_sync(id, pointer, sizeof(void*)) == 0 ? RESULT_OK : RESULT_INVALID_PARAM;
}

}  // namespace

int cfg_if_outfile2bin_request(int ch, const char* source_path, const char* dest_dir)
{
    if (source_path == nullptr || dest_dir == nullptr) {
        return RESULT_NULL_POINTER;
    }
    // 100 characters plus the terminator just fill the 101-byte fields; 101 characters are
    // refused. The two strcpy calls below rely on this check.
    if (std::strlen(source_path) > CFG_OUTFILE_NAME_MAX || std::strlen(dest_dir) > CFG_OUTFILE_NAME_MAX) {
        err_lib_print_error("file name too long");
        return RESULT_INVALID_PARAM;
    }
    // Zeroed first, so the bytes behind short names and the filler have defined values when the
    // whole record is sent.
    cfg_outfile2bin_request_t req{};
    req.channel = ch;
    std::strcpy(req.source_path, source_path);
    std::strcpy(req.dest_dir, dest_dir);
    int id = cfg_outside_wave_data_msg_wait_id();
    if (id <= 0) {
        LOG(ERROR) << "conversion request not sent: no message id";
        return RESULT_INVALID_PARAM;
    }
    message_send_t sender(MOD_ID_CONFIG);
    // The record is on this stack and the function returns without waiting, so the message has to
    // carry a copy of it.
    int rc = sender.send_async(id, &req, sizeof req);
    return rc == 0 ? RESULT_OK : RESULT_INVALID_PARAM;
}

int cfg_if_set_outfile2bin_progress_cb(cfg_outfile2bin_progress_cb_t cb)
{
    return send_pointer(cfg_to_ui_outfile2bin_msg_wait_id, reinterpret_cast<void*>(cb));
}

int cfg_if_set_bin2fpga_progress_cb(drv_block_progress_cb_t cb)
{
    return send_pointer(cfg_to_ui_bin2fpga_msg_wait_id, reinterpret_cast<void*>(cb));
}

// Each class must be paired with the store function of the id its client waits for, or a payload
// would reach a handler that reads it differently.
void cfg_outside_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_outside_wave_data_msg_t>(receiver, cfg_outside_wave_data_msg_store_id);
    cfg_register_single<cfg_to_ui_outfile2bin_msg_t>(receiver, cfg_to_ui_outfile2bin_msg_store_id);
    cfg_register_single<cfg_to_ui_bin2fpga_msg_t>(receiver, cfg_to_ui_bin2fpga_msg_store_id);
}

// The conversion messages: a CSV or DAT file converted and loaded for a
// channel in the Config task, and the progress callbacks of the conversion
// and of the wave download.
#pragma once

#include <stdint.h>

#include "cfg/instrument/files/cfg_outside_file.h"
#include "core/message.h"
#include "drv/fpga/drv_fpga_ops.h"

// Longest source path and destination folder a request carries.
enum { CFG_OUTFILE_NAME_MAX = 100 };

// The copied payload of a conversion request.
struct cfg_outfile2bin_request_t {
    int32_t channel;
    char source_path[CFG_OUTFILE_NAME_MAX + 1];
    char dest_dir[CFG_OUTFILE_NAME_MAX + 1];
    char filler[2];
};
static_assert(sizeof(cfg_outfile2bin_request_t) == 208, "the request travels as 208 bytes");

// Asks the Config task to convert source into dest_dir and load the wave
// on the channel; returns at once, the outcome comes through the progress
// callback. 1 when sent; -13 for a name longer than 100 characters ("file
// name too long" reported) or when the request could not be sent. The
// Config task refuses a channel other than 0 or 1 (logged, nothing
// converted).
int cfg_if_outfile2bin_request(int ch, const char* source_path, const char* dest_dir);
// Hand the callbacks to the Config task and wait until stored (as members
// of the front panel's hook table, platform/ui_hooks.h): 1, or -13 when the
// message has no id or could not be sent.
int cfg_if_set_outfile2bin_progress_cb(cfg_outfile2bin_progress_cb_t cb);
int cfg_if_set_bin2fpga_progress_cb(drv_block_progress_cb_t cb);

// Registers the request and the two callback messages, in this order.
void cfg_outside_register_messages(message_receive_t& receiver);

// The raw flash messages and their client functions. Each client sends the
// caller's cfg_flash_data_t by pointer to the Config task (channel 0) and
// answers the driver's result there: 1, or 0 when the driver refused.
#pragma once

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "core/message.h"

// Writes length bytes of p_buff at address, without an erase.
int cfg_if_write_flash(cfg_flash_data_t* data);
// Reads length bytes at address into p_buff.
int cfg_if_read_flash(cfg_flash_data_t* data);
// Erases block block_id.
int cfg_if_clear_flash(cfg_flash_data_t* data);

void cfg_flash_register_messages(message_receive_t& receiver);
void cfg_flash_clear_register_messages(message_receive_t& receiver);

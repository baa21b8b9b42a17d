// The raw flash service: the FPGA-attached serial flash (512 KiB in eight
// blocks of 64 KiB, block n from n x 65536) written, read and cleared from
// any task through the Config task, the calibration record's own access at
// address 0, and a write/read/compare test of one block.
//
// A write programs without erasing (a programmed bit only clears), so a
// block is cleared before it is written.
#pragma once

#include <stdint.h>

#include "core/message.h"

// The record the flash messages carry; the sender keeps it on its stack.
// Write and read use address, length and p_buff; a clear uses block_id.
struct cfg_flash_data_t {
    int address;
    int length;
    int block_id;
    uint8_t* p_buff;
};

// Registers the flash write/read message and then the clear message with
// the Config task's receiver; 1.
int cfg_flash_service_register_messages(message_receive_t& receiver);

// The calibration record, called directly in the caller's task (no message).
//
// Clears every block that covers [0, length) and then writes length bytes
// at address 0. 1 only when every clear succeeded and the bytes read back
// equal to the buffer; 0 otherwise. A null buffer, a length of 0, a negative
// length or one past the flash's end answer 0 and touch nothing; after a
// failed clear nothing is written.
int cfg_flash_write_cali_data(const void* buffer, int length);
// Reads length bytes from address 0 into the buffer: 1, or 0 for a null
// buffer or a request outside the flash (nothing read).
int cfg_flash_read_cali_data(void* buffer, int length);
// Erases one block (0 to 7) to 0xFF: 1, or 0 when the id is unknown or the
// erase did not complete.
int cfg_flash_clear_block(int block_id);

// Forwarders of the flash messages' client functions (cfg/instrument/flash/cfg_flash_msg.h),
// as the service commands call them.
int cfg_if_flash_write(cfg_flash_data_t* data);
int cfg_if_flash_read(cfg_flash_data_t* data);
int cfg_if_flash_clear(cfg_flash_data_t* data);

// Whether the service commands may write and clear the calibration blocks
// (0 and 1, addresses 0x00000 to 0x1FFFF): Device/Flash_Service_Unlock of
// "usr/config/VEK_usr_system_info.xml" is "1". Anything else, or a missing
// element, keeps them locked. Read anew at every call.
bool cfg_flash_service_unlocked();
// The first address after the calibration blocks.
constexpr int CFG_FLASH_CALI_END = 0x20000;

// The flash service's dump of bytes on the console: "<name>[0 ~ <n-1>]={",
// ten "[i]=v," items a line, then "}".
void cfg_flash_dump(const char* name, const uint8_t* bytes, int count);

// Writes a 1024-byte pattern of the low 8 bits of value over the whole
// block, piece by piece through the messages, reading each piece back: 1
// when every byte compares equal, 0 otherwise (also for an id above 7). Runs
// in any task but the Config task.
int cfg_if_write_read_flash_block(int block_id, int value);
// The same block test over any pair of write and read functions; name and
// dump_name label its console lines.
using cfg_flash_access_fn = int (*)(cfg_flash_data_t* data);
int cfg_flash_block_test(const char* name, const char* dump_name, int block_id, int value, cfg_flash_access_fn write,
                         cfg_flash_access_fn read);

// The serial flash behind the FPGA: 512 KiB in eight blocks of 64 KiB,
// written without erasing (a programmed bit only clears) and erased block by
// block. The calibration records start at address 0.
#pragma once

#include <stdint.h>

// Writes count bytes at address in pieces of the largest program size, the
// last one filled up with 0xFF; no erase. 1, or 0 with nothing written for a
// null buffer or a request outside 0 ... 0x7FFFF.
int drv_write_flash(int address, int count, const uint8_t* buffer);
// Reads count bytes from address in pieces of the largest read size. 1, or
// 0 with nothing read for a null buffer or a request outside the flash.
int drv_read_flash(int address, int count, uint8_t* buffer);
// Erases one block (0 to 7): the result of drv_fpga_t::fpga_clear_flash_sector.
int drv_clear_flash_sector(int block_id);

// The serial flash behind the FPGA: 512 KiB in eight blocks of 64 KiB,
// written without erasing (a programmed bit only clears) and erased block by
// block. The calibration records start at address 0. The operations of the
// flash area for callers above the drivers; no driver object is named here.
#pragma once

#include <stdint.h>

// The flash's geometry in bytes: size, block size, blocks, and the piece the
// raw flash service moves at a time (the data port's largest).
struct drv_flash_geometry_t {
    int size;
    int block_size;
    int blocks;
    int piece_bytes;
};
constexpr drv_flash_geometry_t DRV_FLASH_GEOMETRY = {512 * 1024, 64 * 1024, 8, 256};

// Writes count bytes at address in pieces of the largest program size, the
// last one filled up with 0xFF; no erase. 1, or 0 with nothing written for a
// null buffer or a request outside 0 ... 0x7FFFF.
int drv_write_flash(int address, int count, const uint8_t* buffer);
// Reads count bytes from address in pieces of the largest read size. 1, or
// 0 with nothing read for a null buffer or a request outside the flash.
int drv_read_flash(int address, int count, uint8_t* buffer);
// Erases one block (0 to 7) to 0xFF: 1, or 0 for another block or an erase
// that did not complete.
int drv_clear_flash_sector(int block_id);
// 1 with the first address of block 0 to 7; else 0, address kept.
int drv_flash_block_address(int block_id, int& address);
// Erases every block that covers [0, length), then writes length bytes at
// address 0 and reads them back. 1 only when every erase succeeded and the
// bytes read back equal the buffer; 0 otherwise. A null buffer or a length
// of 0, below 0 or past the flash's end answer 0 and touch nothing; after a
// failed erase nothing is written.
int drv_rewrite_flash_from_start(const uint8_t* bytes, int length);

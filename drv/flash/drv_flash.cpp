// The serial flash behind the FPGA: erase, program and read through the
// flash registers (platform/fpga_regs.h), in pieces of the size the FPGA reports.
#include "drv/flash/drv_flash_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <glog/logging.h>

#include "core/console_line.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "platform/board_io.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

// The geometry callers above see is the register map's.
static_assert(DRV_FLASH_GEOMETRY.size == DRV_FLASH_SIZE && DRV_FLASH_GEOMETRY.block_size == DRV_FLASH_BLOCK_SIZE &&
                  DRV_FLASH_GEOMETRY.blocks == DRV_FLASH_BLOCKS &&
                  DRV_FLASH_GEOMETRY.piece_bytes == DRV_FLASH_PIECE_BYTES,
              "flash geometry of drv_flash_ops.h against platform/fpga_regs.h");

namespace {

constexpr int kEraseWaits = 11;
constexpr double kEraseWaitMs = 500;

bool inside_flash(int address, int count)
{
    return address >= 0 && count >= 0 && address <= DRV_FLASH_SIZE && count <= DRV_FLASH_SIZE - address;
}

// A piece size the data port can carry: the reported size, 1 ... 256 bytes.
int piece_size(int reported)
{
    return reported > 0 && reported <= DRV_FLASH_PIECE_BYTES ? reported : DRV_FLASH_PIECE_BYTES;
}

std::string flash_args(int address, int count)
{
    return args_t()("addr", address)("count", count).str();
}

// Clears the command and the data port and sets the piece's address and
// size; false for a piece the data port cannot carry or outside the flash.
bool begin_piece(drv_fpga_t& fpga, int address, const uint8_t* data, int count)
{
    if (!data || count <= 0 || count > DRV_FLASH_PIECE_BYTES || !inside_flash(address, count)) {
        return false;
    }
    fpga.reg_write(DRV_REG_FLASH_CMD, 0);
    fpga.reg_write(DRV_REG_FLASH_ADDR_LOW, static_cast<uint16_t>(address & 0xFFFF));
    fpga.reg_write(DRV_REG_FLASH_ADDR_HIGH, static_cast<uint16_t>(address >> 16));
    fpga.reg_write(DRV_REG_FLASH_COUNT, static_cast<uint16_t>(count));
    return true;
}

// The FPGA object for a transfer of count bytes at address, or null (with
// the warning for a null buffer) when the request is refused.
drv_fpga_t* transfer_fpga(const char* op, int address, int count, const void* buffer)
{
    if (!buffer) {
        console_line(CONSOLE_WARN "p_src = %p\n", op, __LINE__, buffer);
        return nullptr;
    }
    return inside_flash(address, count) ? drv_get_fpga() : nullptr;
}

}  // namespace

drv_fpga_t::flash_attr_t drv_fpga_t::fpga_get_flash_attr()
{
    return flash_attr_t{piece_size(reg_read(DRV_REG_FLASH_MAX_READ)), piece_size(reg_read(DRV_REG_FLASH_MAX_WRITE))};
}

int drv_fpga_t::fpga_clear_flash_sector(int block_id)
{
    reg_write(DRV_REG_FLASH_CMD, 0);
    if (block_id < 0 || block_id >= DRV_FLASH_BLOCKS) {
        LOG(WARNING) << "fpga_clear_flash_sector: block_id = " << block_id << ", no such block, nothing erased";
        return 0;
    }
    if (reg_write(DRV_REG_FLASH_ERASE_FIRST + 2 * block_id, 1) < 0) {
        return 0;
    }
    for (int waits = 0; reg_read(DRV_REG_FLASH_STATUS) & DRV_FLASH_STATUS_BUSY;) {
        console_line("Wait for cleaning up the %d block of flash ...\n", block_id);
        drv_delay_ms(kEraseWaitMs);
        if (++waits == kEraseWaits) {
            return 0;
        }
    }
    console_line("clean flash the %d block OK!\n", block_id);
    return 1;
}

int drv_fpga_t::fpga_get_flash_block_addr(int block_id, int& address)
{
    if (block_id < 0 || block_id >= DRV_FLASH_BLOCKS) {
        return 0;
    }
    address = block_id * DRV_FLASH_BLOCK_SIZE;
    return 1;
}

int drv_fpga_t::fpga_get_flash_block_range(int start, int length, int& first, int& count)
{
    if (start < 0 || start >= DRV_FLASH_SIZE) {
        return 0;
    }
    first = start / DRV_FLASH_BLOCK_SIZE;
    const long long end = static_cast<long long>(start) + std::max(length, 0);
    count = static_cast<int>((end + DRV_FLASH_BLOCK_SIZE - 1) / DRV_FLASH_BLOCK_SIZE) - first;
    return 1;
}

int drv_fpga_t::fpga_program_flash_piece(int address, const uint8_t* data, int count)
{
    if (!begin_piece(*this, address, data, count)) {
        return 0;
    }
    for (int i = 0; i < count; i += 2) {
        const uint8_t high = i + 1 < count ? data[i + 1] : 0xFF;
        reg_write(DRV_REG_FLASH_DATA, static_cast<uint16_t>(data[i] | (high << 8)));
    }
    return reg_write(DRV_REG_FLASH_CMD, DRV_FLASH_CMD_PROGRAM) < 0 ? 0 : 1;
}

int drv_fpga_t::fpga_read_flash_piece(int address, uint8_t* data, int count)
{
    if (!begin_piece(*this, address, data, count)) {
        return 0;
    }
    if (reg_write(DRV_REG_FLASH_CMD, DRV_FLASH_CMD_READ) < 0) {
        return 0;
    }
    for (int i = 0; i < count; i += 2) {
        const uint16_t word = reg_read(DRV_REG_FLASH_DATA);
        data[i] = static_cast<uint8_t>(word & 0xFF);
        if (i + 1 < count) {
            data[i + 1] = static_cast<uint8_t>(word >> 8);
        }
    }
    return 1;
}

int drv_write_flash(int address, int count, const uint8_t* buffer)
{
    op_scope_t op("drv_write_flash", -1, [&] { return flash_args(address, count); });
    drv_fpga_t* fpga = transfer_fpga("drv_write_flash", address, count, buffer);
    if (!fpga) {
        return 0;
    }
    const drv_fpga_t::flash_attr_t attr = fpga->fpga_get_flash_attr();
    console_line("attr.max_read_bytes =%d, attr.max_write_bytes=%d\n", attr.max_read_bytes, attr.max_write_bytes);
    std::vector<uint8_t> piece(static_cast<size_t>(attr.max_write_bytes));
    for (int done = 0; done < count; done += attr.max_write_bytes) {
        const int n = std::min(attr.max_write_bytes, count - done);
        // The last piece is filled up with 0xFF, which leaves the flash's
        // bits as they are, up to the flash's end.
        std::fill(piece.begin(), piece.end(), 0xFF);
        std::copy_n(buffer + done, n, piece.begin());
        const int whole = std::min(attr.max_write_bytes, DRV_FLASH_SIZE - (address + done));
        if (!fpga->fpga_program_flash_piece(address + done, piece.data(), whole)) {
            return 0;
        }
    }
    return 1;
}

int drv_read_flash(int address, int count, uint8_t* buffer)
{
    op_scope_t op("drv_read_flash", -1, [&] { return flash_args(address, count); });
    drv_fpga_t* fpga = transfer_fpga("drv_read_flash", address, count, buffer);
    if (!fpga) {
        return 0;
    }
    const int size = fpga->fpga_get_flash_attr().max_read_bytes;
    for (int done = 0; done < count; done += size) {
        if (!fpga->fpga_read_flash_piece(address + done, buffer + done, std::min(size, count - done))) {
            return 0;
        }
    }
    return 1;
}

int drv_clear_flash_sector(int block_id)
{
    op_scope_t op("drv_clear_flash_sector", -1, [&] { return args_t()("block", block_id).str(); });
    drv_fpga_t* fpga = drv_get_fpga();
    return fpga ? fpga->fpga_clear_flash_sector(block_id) : 0;
}

int drv_flash_block_address(int block_id, int& address)
{
    drv_fpga_t* fpga = drv_get_fpga();
    return fpga && fpga->fpga_get_flash_block_addr(block_id, address) ? 1 : 0;
}

int drv_rewrite_flash_from_start(const uint8_t* bytes, int length)
{
    drv_fpga_t* fpga = drv_get_fpga();
    if (!bytes || !fpga || length <= 0 || length > DRV_FLASH_SIZE) {
        return 0;
    }
    int first = 0, count = 0;
    if (!fpga->fpga_get_flash_block_range(0, length, first, count)) {
        return 0;
    }
    // Every block must be clear before anything is written: programming
    // over old bytes would keep their cleared bits.
    for (int b = first; b < first + count; ++b) {
        if (fpga->fpga_clear_flash_sector(b) != 1) {
            return 0;
        }
    }
    if (drv_write_flash(0, length, bytes) != 1) {
        return 0;
    }
    // A write can fail without a word from the flash: only the read-back tells.
    std::vector<uint8_t> back(static_cast<size_t>(length));
    if (drv_read_flash(0, length, back.data()) != 1) {
        return 0;
    }
    return std::memcmp(back.data(), bytes, back.size()) == 0 ? 1 : 0;
}

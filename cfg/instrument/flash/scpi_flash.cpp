// The raw flash service commands. Each reads its KEY,VALUE list (to its own
// ';'); values are plain unsigned decimals. A missing ADDR or BLOCK, a value
// that is no plain decimal, an address whose 256 bytes leave the flash, a
// block outside 0 to 7 and a failed flash operation end the command with
// -1, which the engine queues as an error. While the service unlock is off,
// writes and clears that touch the calibration blocks (0 and 1) are refused
// the same way; reads never are.
#include "cfg/instrument/flash/scpi_flash.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "core/console_line.h"
#include "core/vek_os.h"
#include "drv/flash/drv_flash_ops.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"

namespace {

constexpr int kFailed = -1;
constexpr int kPiece = DRV_FLASH_GEOMETRY.piece_bytes;
constexpr int kBlockSize = DRV_FLASH_GEOMETRY.block_size;
constexpr int kPiecesPerBlock = kBlockSize / kPiece;
constexpr unsigned kPassPauseSeconds = 2;

enum class value_t { missing, bad, ok };

// The value after key: ok and the number for a plain unsigned decimal that
// fits an int; missing when the key is absent or has no value; bad else.
value_t read_decimal(const std::string& list, const char* key, int& out)
{
    std::string text;
    if (scpi_keys::find_value(list, key, text) != 1) {
        return value_t::missing;
    }
    if (text.empty() || text.size() > 10) {
        return value_t::bad;
    }
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return value_t::bad;
        }
        v = v * 10 + (c - '0');
    }
    if (v > INT_MAX) {
        return value_t::bad;
    }
    out = static_cast<int>(v);
    return value_t::ok;
}

// The entry and leaving lines of a handler, and its result.
class handler_scope_t {
public:
    explicit handler_scope_t(const char* name) : name_(name)
    {
        console_line(CONSOLE_INFO "++++++++++++++++++++++++\n", name_, __LINE__);
    }
    ~handler_scope_t() { console_line(CONSOLE_INFO "------------------------\n", name_, __LINE__); }
    const char* name() const { return name_; }

private:
    const char* name_;
};

// The optional byte VALUE (0 when missing); false for a bad one, and for
// one above 255, which no byte holds (its low bits would be written).
bool read_byte(const handler_scope_t& h, const std::string& list, uint8_t& byte)
{
    int value = 0;
    const value_t got = read_decimal(list, "VALUE", value);
    if (got == value_t::bad || value > 0xFF) {
        return false;
    }
    if (got == value_t::missing) {
        console_line(CONSOLE_WARN "value = 0x%x = %d;\n", h.name(), __LINE__, value, value);
    } else {
        console_line(CONSOLE_INFO "value = 0x%x = %d;\n", h.name(), __LINE__, value, value);
    }
    byte = static_cast<uint8_t>(value);
    return true;
}

// The BLOCK, 0 to 7; false when missing or bad.
bool read_block(const handler_scope_t& h, const std::string& list, int& block)
{
    if (read_decimal(list, "BLOCK", block) != value_t::ok || block >= DRV_FLASH_GEOMETRY.blocks) {
        return false;
    }
    console_line(CONSOLE_INFO "block_id = 0x%x = %d;\n", h.name(), __LINE__, block, block);
    return true;
}

// The ADDR whose piece of 256 bytes lies inside the flash.
bool read_address(const handler_scope_t& h, const std::string& list, int& address)
{
    if (read_decimal(list, "ADDR", address) != value_t::ok || address > DRV_FLASH_GEOMETRY.size - kPiece) {
        return false;
    }
    console_line(CONSOLE_INFO "address = 0x%x = %d;\n", h.name(), __LINE__, address, address);
    return true;
}

// Writes and clears of the calibration blocks need the service unlock.
bool may_change(const handler_scope_t& h, int first_address)
{
    if (first_address >= CFG_FLASH_CALI_END || cfg_flash_service_unlocked()) {
        return true;
    }
    LOG(WARNING) << h.name() << ": address 0x" << std::hex << first_address
                 << " lies in the calibration blocks: service unlock off";
    return false;
}

void reply_bytes(scpi_context_t* ctx, const uint8_t* bytes, int count)
{
    char number[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(number, sizeof(number), "%d", bytes[i]);
        scpi_result_string(ctx, number);
    }
}

}  // namespace

int scpi_write_flash(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_write_flash");
    const std::string list = scpi_keys::read_list(ctx);
    int address = 0;
    uint8_t byte = 0;
    if (!read_address(h, list, address) || !read_byte(h, list, byte) || !may_change(h, address)) {
        return kFailed;
    }
    std::vector<uint8_t> data(kPiece, byte);
    cfg_flash_dump("data", data.data(), kPiece);
    cfg_flash_data_t record{address, kPiece, 0, data.data()};
    return cfg_if_flash_write(&record) == 1 ? 1 : kFailed;
}

int scpi_read_flash(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_read_flash");
    const std::string list = scpi_keys::read_list(ctx);
    int address = 0;
    if (!read_address(h, list, address)) {
        return kFailed;
    }
    std::vector<uint8_t> data(kPiece, 0);
    cfg_flash_data_t record{address, kPiece, 0, data.data()};
    if (cfg_if_flash_read(&record) != 1) {
        return kFailed;
    }
    cfg_flash_dump("data", data.data(), kPiece);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%x", address);
    scpi_result_string(ctx, "ReadFLASH");
    scpi_result_string(ctx, "ADDR");
    scpi_result_string(ctx, hex);
    reply_bytes(ctx, data.data(), kPiece);
    return 1;
}

int scpi_clear_flash(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_clear_flash");
    const std::string list = scpi_keys::read_list(ctx);
    int block = 0;
    if (!read_block(h, list, block) || !may_change(h, block * kBlockSize)) {
        return kFailed;
    }
    cfg_flash_data_t record{0, 0, block, nullptr};
    return cfg_if_flash_clear(&record) == 1 ? 1 : kFailed;
}

int scpi_write_flash_block(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_write_flash_block");
    const std::string list = scpi_keys::read_list(ctx);
    int block = 0;
    uint8_t byte = 0;
    if (!read_block(h, list, block) || !read_byte(h, list, byte) || !may_change(h, block * kBlockSize)) {
        return kFailed;
    }
    std::vector<uint8_t> data(kPiece, byte);
    cfg_flash_dump("data", data.data(), kPiece);
    for (int i = 0; i < kPiecesPerBlock; ++i) {
        const int address = block * kBlockSize + i * kPiece;
        console_line(CONSOLE_INFO "address = 0x%x; page_sum = %d; i = %d\n", h.name(), __LINE__, address,
                     kPiecesPerBlock, i);
        cfg_flash_data_t record{address, kPiece, 0, data.data()};
        if (cfg_if_flash_write(&record) != 1) {
            return kFailed;
        }
    }
    return 1;
}

int scpi_read_flash_block(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_read_flash_block");
    const std::string list = scpi_keys::read_list(ctx);
    int block = 0;
    if (!read_block(h, list, block)) {
        return kFailed;
    }
    std::vector<uint8_t> data(kBlockSize, 0);
    for (int i = 0; i < kPiecesPerBlock; ++i) {
        const int address = block * kBlockSize + i * kPiece;
        uint8_t* into = data.data() + i * kPiece;
        cfg_flash_data_t record{address, kPiece, 0, into};
        if (cfg_if_flash_read(&record) != 1) {
            return kFailed;
        }
        if (i == 250) {
            console_line(CONSOLE_WARN "address = 0x%x; sum = %d; i = %d; p = %p; [0] = %d\n", h.name(), __LINE__,
                         address, kPiecesPerBlock, i, static_cast<void*>(into), into[0]);
        } else {
            console_line(CONSOLE_INFO "address = 0x%x; sum = %d; i = %d; p = %p; [0] = %d\n", h.name(), __LINE__,
                         address, kPiecesPerBlock, i, static_cast<void*>(into), into[0]);
        }
    }
    for (int i = 0; i < kPiecesPerBlock; ++i) {
        console_line("\n[page =%d]\n", i);
        cfg_flash_dump("data", data.data() + i * kPiece, kPiece);
    }
    scpi_result_string(ctx, "ReadFLASHBLocK");
    scpi_result_string(ctx, "BLOCK");
    scpi_result_string(ctx, "VALUE");
    reply_bytes(ctx, data.data(), kBlockSize);
    scpi_result_string(ctx, "...");
    return 1;
}

int scpi_write_read_flash_block(scpi_context_t* ctx)
{
    handler_scope_t h("scpi_write_read_flash_block");
    const std::string list = scpi_keys::read_list(ctx);
    int block = 0;
    uint8_t byte = 0;
    if (!read_block(h, list, block) || !read_byte(h, list, byte) || !may_change(h, block * kBlockSize)) {
        return kFailed;
    }
    int passes = 1;
    const value_t got = read_decimal(list, "NUM", passes);
    if (got == value_t::bad) {
        return kFailed;
    }
    if (got == value_t::missing) {
        passes = 1;
        console_line(CONSOLE_WARN "num = 0x%x = %d;\n", h.name(), __LINE__, passes, passes);
    } else {
        console_line(CONSOLE_INFO "num = 0x%x = %d;\n", h.name(), __LINE__, passes, passes);
    }
    for (int i = 0; i < passes; ++i) {
        if (cfg_if_write_read_flash_block(block, byte) != 1) {
            console_line(CONSOLE_WARN "value = 0x%x = %d;i=%d##################\n", h.name(), __LINE__, byte, byte, i);
            cfg_if_set_beeping(0);  // the alarm: one key click
            return kFailed;
        }
        console_line(CONSOLE_INFO "##############i=%d##################\n", h.name(), __LINE__, i);
        gos_sleep(kPassPauseSeconds);
    }
    return 1;
}

void scpi_flash_register()
{
    scpi_lib_register_scpi_command("WriteFLASH", scpi_write_flash);
    scpi_lib_register_scpi_command("ReadFLASH", scpi_read_flash);
    scpi_lib_register_scpi_command("ClearFLASH", scpi_clear_flash);
    scpi_lib_register_scpi_command("WriteFLASHBLocK", scpi_write_flash_block);
    scpi_lib_register_scpi_command("ReadFLASHBLocK", scpi_read_flash_block);
    scpi_lib_register_scpi_command("WriteReadFLASHBLocK", scpi_write_read_flash_block);
}

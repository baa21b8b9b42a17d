// The raw flash service: the calibration record's direct access to the
// flash, the forwarders of the flash messages, the block test, the service
// unlock and the service's console lines.
#include "cfg/instrument/flash/cfg_flash_service.h"

#include <cstring>
#include <string>
#include <vector>

#include "cfg/instrument/flash/cfg_flash_msg.h"
#include "core/console_line.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "drv/flash/drv_flash_ops.h"

namespace {

const char* const kSystemInfoFile = VEK_FILE_USER_SYSTEM_INFO;
// Has to divide the block size without a remainder, or the block test would leave the end of the
// block untested.
constexpr int kPatternBytes = 1024;

}  // namespace

void cfg_flash_dump(const char* name, const uint8_t* bytes, int count)
{
    std::string text = name + std::string("[0 ~ ") + std::to_string(count - 1) + "]={\n";
    for (int i = 0; i < count; ++i) {
        text += "[" + std::to_string(i) + "]=" + std::to_string(bytes[i]) + ",";
        // Breaks the line after items 9, 19, 29 and so on, which gives ten items a line.
        if (i % 10 == 9) {
            text += "\n";
        }
    }
    text += "}\n";
    // The text goes in as an argument, not as the format, so a percent sign in the name is printed
    // as it is.
    console_line("%s", text.c_str());
}

int cfg_flash_service_register_messages(message_receive_t& receiver)
{
    cfg_flash_register_messages(receiver);
    cfg_flash_clear_register_messages(receiver);
    return 1;
}

int cfg_flash_write_cali_data(const void* buffer, int length)
{
    return drv_rewrite_flash_from_start(static_cast<const uint8_t*>(buffer), length);
}

int cfg_flash_read_cali_data(void* buffer, int length)
{
    return drv_read_flash(0, length, static_cast<uint8_t*>(buffer));
}

int cfg_flash_clear_block(int block_id)
{
    return drv_clear_flash_sector(block_id);
}

int cfg_if_flash_write(cfg_flash_data_t* data) { return cfg_if_write_flash(data); }
int cfg_if_flash_read(cfg_flash_data_t* data) { return cfg_if_read_flash(data); }
int cfg_if_flash_clear(cfg_flash_data_t* data) { return cfg_if_clear_flash(data); }

// Each lookup passes a null on to the next, so a missing file root, element or content all end in
// the one check below and answer false.
bool cfg_flash_service_unlocked()
{
    void* node = dev_if_xml_get_root_node(kSystemInfoFile);
    node = node ? dev_if_xml_get_child_node(node, "Device") : nullptr;
    node = node ? dev_if_xml_get_child_node(node, "Flash_Service_Unlock") : nullptr;
    char* text = node ? dev_if_xml_get_node_content(node) : nullptr;
    if (!text) {
        return false;
    }
    // The comparison is kept before the content is freed, as the text must not be read afterwards.
    // The match is exact: "1 " or "01" stays locked.
    const bool on = std::strcmp(text, "1") == 0;
    dev_if_xml_free_node_content(text);
    return on;
}

// Does not erase: the block must be cleared beforehand. Programming only clears bits, so an old
// 0x0F written with 0xF0 would read back 0x00 and fail the compare.
int cfg_flash_block_test(const char* name, const char* dump_name, int block_id, int value, cfg_flash_access_fn write,
                         cfg_flash_access_fn read)
{
    std::vector<uint8_t> pattern(kPatternBytes, static_cast<uint8_t>(value & 0xFF));
    cfg_flash_dump(dump_name, pattern.data(), kPatternBytes);
    int start = 0;
    // Block 2 starts at 2 x 65536 = 0x20000. An unknown id ends here, after the pattern dump but
    // before a write.
    if (!drv_flash_block_address(block_id, start)) {
        return 0;
    }
    console_line("start_address = %d = 0x%x\n", start, start);
    console_line("@@[Begin]address = %d = 0x%x\n", start, start);
    // 65536 / 1024 = 64 pieces; the last, i = 63, starts 64512 bytes into the block.
    constexpr int kPieces = DRV_FLASH_GEOMETRY.block_size / kPatternBytes;
    std::vector<uint8_t> back(kPatternBytes, 0);
    int address = start;
    for (int i = 0; i < kPieces; ++i) {
        address = start + i * kPatternBytes;
        cfg_flash_data_t w{address, kPatternBytes, 0, pattern.data()};
        cfg_flash_data_t r{address, kPatternBytes, 0, back.data()};
        // The read runs only after a write that answered 1. A failed access and a mismatch share
        // the branch below, which stops at the first bad piece and leaves the pieces already
        // written in place.
        const bool moved = write(&w) == 1 && read(&r) == 1;
        if (!moved || back != pattern) {
            console_line(CONSOLE_WARN "address = %d = 0x%x; sum = %d; i = %d\n", name, __LINE__, address, address,
                         kPieces, i);
            cfg_flash_dump("read_data", back.data(), kPatternBytes);
            return 0;
        }
        console_line(CONSOLE_INFO "address = %d = 0x%x; sum = %d; i = %d\n", name, __LINE__, address, address, kPieces,
                     i);
        // Without this, a read that answered 1 but stored nothing would pass on the previous
        // piece's bytes, for any pattern other than 0.
        std::fill(back.begin(), back.end(), 0);
    }
    // address still holds the last piece's start, so this prints the block's last byte: 0x2FFFF
    // for block 2.
    console_line("@@[End]address = %d = 0x%x\n", address + kPatternBytes - 1, address + kPatternBytes - 1);
    return 1;
}

// Runs the test over the message clients, so a full pass makes 128 calls to the Config task, a
// write and a read for each of the 64 pieces.
int cfg_if_write_read_flash_block(int block_id, int value)
{
    return cfg_flash_block_test("cfg_if_write_read_flash_block", "data", block_id, value, cfg_if_flash_write,
                                cfg_if_flash_read);
}

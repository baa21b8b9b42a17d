#include "cali/record/cali_record.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "core/console_line.h"
#include "core/crc_lib.h"

namespace {

int config_flash_read(uint8_t* buffer, int length)
{
    return cfg_flash_read_cali_data(buffer, length);
}

int config_flash_write(const uint8_t* buffer, int length)
{
    return cfg_flash_write_cali_data(buffer, length);
}

const cali_flash_io_t kConfigFlash = {config_flash_read, config_flash_write};
std::atomic<const cali_flash_io_t*> g_io{&kConfigFlash};

}  // namespace

cali_record_flags_t cali_record_check(const uint8_t* rec, uint32_t record_len)
{
    cali_record_header_t head;
    std::memcpy(&head, rec, sizeof(head));
    cali_record_flags_t f;
    // The checksum covers the record's own length, whatever data_len says
    // above its low 16 bits.
    f.flag1 = static_cast<int16_t>(crc_lib_verify(rec + 4, record_len - 4, head.crc_num));
    int name = std::memcmp(head.name, CALI_RECORD_NAME, CALI_RECORD_NAME_BYTES);
    f.flag2 = static_cast<int16_t>(name < 0 ? -1 : (name > 0 ? 1 : 0));
    f.flag3 = static_cast<int16_t>(static_cast<uint16_t>(head.data_len & 0xFFFFu) - static_cast<uint16_t>(record_len));
    return f;
}

void cali_record_seal(uint8_t* rec, uint32_t record_len, const void* payload)
{
    cali_record_header_t head;
    std::memcpy(&head, rec, sizeof(head));
    head.data_len = record_len;
    std::memcpy(head.name, CALI_RECORD_NAME, CALI_RECORD_NAME_BYTES);
    std::memcpy(rec, &head, sizeof(head));
    std::memcpy(rec + sizeof(head), payload, record_len - sizeof(head));
    uint32_t crc = 0;
    crc_lib_checksum(&crc, rec + 4, record_len - 4);
    std::memcpy(rec, &crc, sizeof(crc));
}

void cali_set_flash_io(const cali_flash_io_t* io)
{
    g_io = io != nullptr ? io : &kConfigFlash;
}

bool cali_flash_read_image(const char* who, std::vector<uint8_t>& image, uint32_t length)
{
    image.assign(length, 0);
    int ret = g_io.load()->read(image.data(), static_cast<int>(length));
    if (ret != 1) {
        console_line(CONSOLE_WARN "ret = %d; &data = %p; all_data_length=%d\n", who, __LINE__, ret,
                     static_cast<void*>(image.data()), static_cast<int>(length));
        return false;
    }
    return true;
}

bool cali_flash_write_image(const char* who, const std::vector<uint8_t>& image)
{
    const int length = static_cast<int>(image.size());
    int ret = g_io.load()->write(image.data(), length);
    if (ret != 1) {
        console_line(CONSOLE_WARN "ret=%d; &data=%p; length=%d;  <<Unsuccessful!>>\n", who, __LINE__, ret,
                  static_cast<const void*>(image.data()), length);
        return false;
    }
    console_line(CONSOLE_INFO "ret=%d; &data=%p; length=%d;   <<Successful!>>\n", who, __LINE__, ret,
                 static_cast<const void*>(image.data()), length);
    return true;
}

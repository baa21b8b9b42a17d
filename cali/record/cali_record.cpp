/*
 * Checks, seals and repairs calibration records inside a byte image, and moves whole images
 * between memory, flash and a backup file. Flash access goes through a replaceable pair of
 * functions, while the backup goes straight to the file system. Repair works purely in memory on
 * an image and its kept copy, both read beforehand, and writing the repaired image back is left to
 * the caller.
 */
#include "cali/record/cali_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "core/atomic_file.h"
#include "core/console_line.h"
#include "core/crc_lib.h"
#include "dev/dev_files.h"
#include "platform/plat.h"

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
    // Copied out because rec is a plain byte pointer that may not be aligned for the header. The
    // record must be at least 24 bytes long.
    cali_record_header_t head;
    std::memcpy(&head, rec, sizeof(head));
    cali_record_flags_t f;
    // The checksum covers the record's own length, whatever data_len says
    // above its low 16 bits.
    f.flag1 = static_cast<int16_t>(crc_lib_verify(rec + 4, record_len - 4, head.crc_num));
    int name = std::memcmp(head.name, CALI_RECORD_NAME, CALI_RECORD_NAME_BYTES);
    f.flag2 = static_cast<int16_t>(name < 0 ? -1 : (name > 0 ? 1 : 0));
    // Only the low 16 bits are compared: a data_len of 0x10010 for a record of 16 bytes gives 0.
    f.flag3 = static_cast<int16_t>(static_cast<uint16_t>(head.data_len & 0xFFFFu) - static_cast<uint16_t>(record_len));
    return f;
}

void cali_record_seal(uint8_t* rec, uint32_t record_len, const void* payload)
{
    cali_record_header_t head;
    // The old header is read first so that the last four name bytes survive the rewrite.
    std::memcpy(&head, rec, sizeof(head));
    head.data_len = record_len;
    std::memcpy(head.name, CALI_RECORD_NAME, CALI_RECORD_NAME_BYTES);
    std::memcpy(rec, &head, sizeof(head));
    std::memcpy(rec + sizeof(head), payload, record_len - sizeof(head));
    uint32_t crc = 0;
    // Runs last, since it covers the length, name and payload written above.
    crc_lib_checksum(&crc, rec + 4, record_len - 4);
    std::memcpy(rec, &crc, sizeof(crc));
}

void cali_set_flash_io(const cali_flash_io_t* io)
{
    // Only the pointer is kept, so io must stay valid until another one is set.
    g_io = io != nullptr ? io : &kConfigFlash;
}

bool cali_flash_read_image(const char* who, std::vector<uint8_t>& image, uint32_t length)
{
    // The buffer keeps its full length even when the read fails, so callers must go by the result
    // and not by the size.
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

bool cali_keep_image(const char* who, const std::vector<uint8_t>& image)
{
    const std::string path = plat_app_path(VEK_FILE_CALI_BACKUP);
    atomic_file_options_t options;
    options.sync_dir = true;
    if (!plat_make_dirs(plat_app_path("usr/config")) ||
        !atomic_file_write(path, image.data(), image.size(), options)) {
        LOG(ERROR) << who << ": the calibration image could not be kept in " << path;
        return false;
    }
    return true;
}

bool cali_kept_image(std::vector<uint8_t>& image, uint32_t length)
{
    image.clear();
    const int fd = ::open(plat_app_path(VEK_FILE_CALI_BACKUP).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // A copy of any other length is refused, because the records would not lie at the expected
    // places.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(length);
    if (ok) {
        image.resize(length);
        ok = ::pread(fd, image.data(), length, 0) == static_cast<ssize_t>(length);
    }
    ::close(fd);
    if (!ok) {
        image.clear();
    }
    return ok;
}

int cali_repair_image(std::vector<uint8_t>& image, const std::vector<uint8_t>& kept,
                      const std::vector<cali_record_place_t>& places)
{
    int taken = 0;
    for (const cali_record_place_t& p : places) {
        // A place outside the image ends the loop; records already taken stay and are counted.
        if (kept.size() != image.size() || p.offset + p.length > image.size()) {
            break;
        }
        // An intact record is never overwritten, and one damaged in both images is left as it is.
        if (!cali_record_check(image.data() + p.offset, p.length).intact() &&
            cali_record_check(kept.data() + p.offset, p.length).intact()) {
            std::memcpy(image.data() + p.offset, kept.data() + p.offset, p.length);
            ++taken;
        }
    }
    return taken;
}

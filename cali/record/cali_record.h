// The calibration flash record: a 24-byte header (checksum, length, name)
// in front of a series' payload, little-endian and packed. The records lie
// at fixed places of the image that starts at flash address 0: the main
// record at 0 and, on the larger series, the time-base record behind it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are stored as the host lays them out");

struct cali_record_header_t {
    uint32_t crc_num;   // checksum of the record from data_len to its end
    uint32_t data_len;  // the whole record's length
    char name[16];      // "new forever" and its NUL; bytes 12 to 15 not interpreted
};
static_assert(sizeof(cali_record_header_t) == 24, "record header layout");

constexpr char CALI_RECORD_NAME[] = "new forever";
constexpr size_t CALI_RECORD_NAME_BYTES = sizeof(CALI_RECORD_NAME);  // 12, the NUL included

// The three tests of a record, as 16-bit values: flag1 1 when the checksum
// holds, flag2 0 when the name matches, flag3 0 when the low 16 bits of
// data_len equal the record's length.
struct cali_record_flags_t {
    int16_t flag1;
    int16_t flag2;
    int16_t flag3;
    bool intact() const { return flag1 == 1 && flag2 == 0 && flag3 == 0; }
};

// Tests the record of record_len bytes at rec.
cali_record_flags_t cali_record_check(const uint8_t* rec, uint32_t record_len);
// Fills the record at rec: data_len, the name (bytes 12 to 15 keep what
// they held), the payload of record_len - 24 bytes, then the checksum.
void cali_record_seal(uint8_t* rec, uint32_t record_len, const void* payload);

// The flash the records are read from and written to. The default is the
// configuration's calibration flash; tests may put another in its place.
struct cali_flash_io_t {
    // Reads length bytes from address 0: 1 on success.
    int (*read)(uint8_t* buffer, int length);
    // Erases what covers the length bytes from address 0 and writes them:
    // 1 only when the flash then holds them.
    int (*write)(const uint8_t* buffer, int length);
};
// Null puts the configuration's calibration flash back.
void cali_set_flash_io(const cali_flash_io_t* io);

// Reads the image of length bytes from address 0: true with image filled;
// a failed read is logged as who's.
bool cali_flash_read_image(const char* who, std::vector<uint8_t>& image, uint32_t length);
// Writes the whole image: true only when the flash holds it. Logged as
// who's.
bool cali_flash_write_image(const char* who, const std::vector<uint8_t>& image);

// The kept copy of the image, "usr/config/cali_backup.bin" of the
// application directory: the image as the flash held it before the last
// erase of a save or a clear. A record that a cut save leaves erased or
// half-written is put back from it at the next start.
//
// Writes image as the kept copy: a temporary file, flushed, renamed over
// the copy, and the folder flushed, so a power cut leaves the old or the
// new copy whole. True when it is in place; a failure is logged as who's.
bool cali_keep_image(const char* who, const std::vector<uint8_t>& image);
// The kept copy when it holds exactly length bytes: true with image filled.
bool cali_kept_image(std::vector<uint8_t>& image, uint32_t length);

// Where one record lies in an image.
struct cali_record_place_t {
    uint32_t offset;
    uint32_t length;
};
// Each record of image at places that is not intact takes the bytes of
// the same record of kept (an image of the same length) when that one is
// intact. The number of records taken.
int cali_repair_image(std::vector<uint8_t>& image, const std::vector<uint8_t>& kept,
                      const std::vector<cali_record_place_t>& places);

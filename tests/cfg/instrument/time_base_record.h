// Test support for the reference-oscillator trim: the time-base record of a
// flash image, read and built by the tests' own reading of the layout (24-byte
// header, then the code; the checksum makes the byte sum from offset 4 to
// the record's end 0).
#pragma once

#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/cali/cali_fixture.h"

namespace trim_test {

constexpr size_t kRecordAt = 34616;
constexpr size_t kRecordBytes = 1308;

// The stored code when the image holds an intact time-base record.
inline bool stored_code(const std::vector<uint8_t>& image, int32_t& code)
{
    if (image.size() < kRecordAt + kRecordBytes) {
        return false;
    }
    std::vector<uint8_t> rec(image.begin() + kRecordAt, image.begin() + kRecordAt + kRecordBytes);
    uint32_t body = 0;
    for (size_t i = 4; i < rec.size(); ++i) {
        body += rec[i];
    }
    const uint32_t crc = cali_test::get_u32(rec, 0);
    if (crc + body != 0 || cali_test::get_u32(rec, 4) != kRecordBytes || std::memcmp(&rec[8], "new forever", 12) != 0) {
        return false;
    }
    std::memcpy(&code, &rec[24], 4);
    return true;
}

// A blank 512 KiB image holding only a time-base record with the code.
inline std::string image_with_code(int32_t code)
{
    std::vector<uint8_t> rec(kRecordBytes, 0);
    cali_test::put_u32(rec, 4, kRecordBytes);
    std::memcpy(&rec[8], "new forever", 12);
    std::memcpy(&rec[24], &code, 4);
    cali_test::reseal(rec);
    std::string image(512 * 1024, '\xFF');
    std::memcpy(&image[kRecordAt], rec.data(), rec.size());
    return image;
}

}  // namespace trim_test

// Random byte streams through the VXI-11 record decoding and the
// command-text append: the stream is cut into records (fed in pieces of
// varying size, and partly received straight into the record), each record
// is decoded as device_write arguments, and the data are appended to a
// bounded command text. A record never exceeds its bound, decoded data lie
// inside their record, and the text never exceeds its cap.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote/vxi11_wire.h"

namespace {

constexpr size_t kMaxRecord = 64 * 1024;
constexpr size_t kMaxText = 16 * 1024;

void check(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

void take_record(vxi11_buffer_t& record, std::string& text)
{
    check(record.size() <= kMaxRecord);
    vxi11_write_head_t head{};
    if (vxi11_decode_write(record.data(), record.size(), &head)) {
        check(head.data >= record.data() && head.length <= record.size() &&
              head.data + head.length <= record.data() + record.size());
        const size_t before = text.size();
        if (vxi11_append_text(text, head.data, head.length, kMaxText)) {
            check(text.size() == before + head.length);
        } else {
            check(text.size() == before);
        }
        check(text.size() <= kMaxText);
        if (head.flags & 8) {
            text.clear();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte sets the piece sizes of the stream.
    const size_t piece = 1 + data[0] % 61;
    const char* at = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    vxi11_record_reader_t reader(kMaxRecord);
    std::string text;
    bool direct = (data[0] & 0x80) != 0;
    while (at < end) {
        vxi11_record_reader_t::result_t result;
        size_t room = 0;
        char* space = direct ? reader.space(&room) : nullptr;
        if (space != nullptr) {
            const size_t n = std::min({room, piece, static_cast<size_t>(end - at)});
            std::memcpy(space, at, n);
            at += n;
            result = reader.filled(n);
        } else {
            size_t used = 0;
            const size_t n = std::min(piece, static_cast<size_t>(end - at));
            result = reader.feed(at, n, &used);
            check(used <= n);
            at += used;
            if (result == vxi11_record_reader_t::need_more) {
                check(used == n || reader.space(&room) != nullptr);
            }
        }
        if (result == vxi11_record_reader_t::too_large) {
            return 0;  // the connection would end here
        }
        if (result == vxi11_record_reader_t::record_done) {
            take_record(reader.record(), text);
            reader.reset();
        }
        direct = !direct;
    }
    return 0;
}

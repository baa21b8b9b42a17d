// Random byte streams through the VXI-11 record decoding and the
// command-text append: the stream is cut into records (fed in pieces of
// varying size, and partly received straight into the record), each record
// is decoded as device_write arguments, and the data are appended to a
// bounded command text. A record never exceeds its bound, decoded data lie
// inside their record, and the text never exceeds its cap. A second reader
// diverts the data of device_write calls into a text of their own as the
// server does; what it keeps and diverts together is the first reader's record.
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
    vxi11_record_reader_t diverting(kMaxRecord);
    std::string text;
    std::string diverted = "kept";
    size_t diverted_at = 0;
    bool decided = false;
    bool direct = (data[0] & 0x80) != 0;
    const char* diverting_at = at;
    while (at < end) {
        // The diverting reader takes the same bytes, received straight
        // wherever it offers space.
        while (diverting_at < at) {
            size_t room = 0;
            vxi11_record_reader_t::result_t r;
            if (char* space = diverting.space(&room)) {
                const size_t n = std::min({room, piece, static_cast<size_t>(at - diverting_at)});
                std::memcpy(space, diverting_at, n);
                diverting_at += n;
                r = diverting.filled(n);
            } else {
                size_t used = 0;
                r = diverting.feed(diverting_at, static_cast<size_t>(at - diverting_at), &used);
                diverting_at += used;
            }
            check(r != vxi11_record_reader_t::too_large);
            if (r == vxi11_record_reader_t::record_done) {
                // Compared with the plain reader's record when it ends.
                check(diverting_at == at);
                break;
            }
            size_t data_at = 0;
            size_t length = 0;
            int32_t lid = 0;
            if (!decided && vxi11_peek_call(diverting.record().data(), diverting.record().size(), &data_at, &lid,
                                            &length) != vxi11_peek_more) {
                decided = true;
                if (vxi11_peek_call(diverting.record().data(), diverting.record().size(), &data_at, &lid,
                                    &length) == vxi11_peek_write) {
                    check(data_at <= diverting.record().size());
                    diverted_at = data_at;
                    diverting.divert(data_at, &diverted, length);
                }
            }
        }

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
            // Bring the diverting reader to the same point; it must end the
            // same record, split at the data.
            while (diverting_at < at) {
                size_t used = 0;
                size_t room = 0;
                vxi11_record_reader_t::result_t r;
                if (char* space = diverting.space(&room)) {
                    const size_t n = std::min(room, static_cast<size_t>(at - diverting_at));
                    std::memcpy(space, diverting_at, n);
                    diverting_at += n;
                    r = diverting.filled(n);
                } else {
                    r = diverting.feed(diverting_at, static_cast<size_t>(at - diverting_at), &used);
                    diverting_at += used;
                }
                check(r != vxi11_record_reader_t::too_large);
                if (r == vxi11_record_reader_t::record_done) {
                    break;
                }
            }
            check(diverting_at == at);
            const vxi11_buffer_t& whole = reader.record();
            const vxi11_buffer_t& kept = diverting.record();
            const size_t moved = diverting.diverted();
            check(diverted.size() == 4 + moved && diverting.held() == whole.size());
            const std::string joined = std::string(kept.data(), std::min(diverted_at, kept.size())) +
                                       diverted.substr(4) +
                                       std::string(kept.data() + std::min(diverted_at, kept.size()),
                                                   kept.size() - std::min(diverted_at, kept.size()));
            check(joined == std::string(whole.data(), whole.size()));
            reader.reset();
            diverting.reset();
            diverted.resize(4);
            decided = false;
            diverted_at = 0;
        }
        direct = !direct;
    }
    return 0;
}

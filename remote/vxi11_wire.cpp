/*
 * Reassembles RPC calls from a TCP byte stream and decodes write calls. feed() reads the 4-byte
 * fragment headers and can copy data too; once a header is in, space() and filled() let the caller
 * receive that fragment's data in place. vxi11_peek_call() examines the bytes held so far, and its
 * offset and length fit divert(), which sends write data into a text instead of the record.
 * reset() must come before the next record, or that one is appended to the old.
 */
#include "remote/vxi11_wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The step by which a diversion's text grows while bytes are received into it.
constexpr size_t kSinkStep = 256 * 1024;

}  // namespace

// Makes room for n more bytes without changing size_. Capacity at least doubles until that would
// overflow: size 90, capacity 100 and n 20 give 200. On failure the old bytes stay.
bool vxi11_buffer_t::grow_by(size_t n)
{
    if (n <= capacity_ - size_) {
        return true;
    }
    if (n > SIZE_MAX - size_) {
        return false;
    }
    size_t want = size_ + n;
    size_t cap = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : std::max(want, capacity_ * 2);
    // Only capacity beyond free_ is charged to share_: free_ 64 and cap 200 ask for 136.
    if (share_ != nullptr && cap > free_ && !share_->resize(cap - free_)) {
        return false;
    }
    std::unique_ptr<char[]> bigger(new (std::nothrow) char[cap]);
    if (!bigger) {
        return false;
    }
    if (size_ > 0) {
        std::memcpy(bigger.get(), data_.get(), size_);
    }
    data_ = std::move(bigger);
    capacity_ = cap;
    return true;
}

// Empties the buffer, keeping its memory for reuse unless it exceeds keep.
void vxi11_buffer_t::release_above(size_t keep)
{
    size_ = 0;
    if (capacity_ > keep) {
        data_.reset();
        capacity_ = 0;
        if (share_ != nullptr) {
            share_->resize(0);
        }
    }
}

// The top bit marks the last fragment, the low 31 bits its length: 0x80000010 is a final fragment
// of 16 bytes. Both outputs are set even when the result is false.
bool vxi11_fragment_header(uint32_t raw_network_order, size_t held, size_t max_record, size_t* length,
                           bool* last)
{
    const uint32_t header = ntohl(raw_network_order);
    *last = (header & 0x80000000u) != 0;
    *length = header & 0x7fffffffu;
    return held <= max_record && *length <= max_record - held;
}

// Null means that feed() must first read a fragment header, or that the record could not grow.
// Otherwise the caller stores up to *n bytes and reports the count to filled().
char* vxi11_record_reader_t::space(size_t* n)
{
    if (!in_fragment_ || fragment_left_ == 0) {
        return nullptr;
    }
    if (sink_left_ > 0) {
        // Diverted bytes are received into the text, which grows a step at
        // a time beyond its contents (filled so that the step stays in the
        // cache until the bytes arrive).
        const size_t step = std::min({fragment_left_, sink_left_, kSinkStep});
        if (dropping_) {
            if (!scratch_) {
                scratch_.reset(new char[kSinkStep]);
            }
            sink_offered_ = step;
            *n = step;
            return scratch_.get();
        }
        if (sink_->size() - sink_end_ < step) {
            sink_->resize(sink_end_ + step);
        }
        sink_offered_ = step;
        *n = step;
        return &(*sink_)[sink_end_];
    }
    // The record grows with what arrives (doubling), not by what a header
    // announces.
    const size_t step = std::min(fragment_left_, std::max<size_t>(64 * 1024, record_.size()));
    if (!record_.grow_by(step)) {
        return nullptr;
    }
    *n = step;
    return record_.data() + record_.size();
}

vxi11_record_reader_t::result_t vxi11_record_reader_t::filled(size_t n)
{
    n = std::min(n, fragment_left_);
    // Nonzero when space() handed out the text or the scratch area, so the bytes count against the
    // diversion, not the record.
    if (sink_offered_ > 0) {
        n = std::min(n, sink_offered_);
        sink_offered_ = 0;
        sink_end_ += n;
        sink_left_ -= n;
        diverted_ += n;
        if (sink_left_ == 0 && sink_ != nullptr) {
            sink_->resize(sink_end_);
        }
    } else {
        record_.commit(n);
    }
    fragment_left_ -= n;
    if (fragment_left_ == 0) {
        in_fragment_ = false;
        if (last_) {
            return record_done;
        }
    }
    return need_more;
}

// Callers keep n within sink_left_, which would wrap otherwise.
void vxi11_record_reader_t::sink_put(const char* data, size_t n)
{
    if (dropping_) {
        sink_left_ -= n;
        diverted_ += n;
        return;
    }
    if (sink_->size() < sink_end_ + n) {
        sink_->resize(sink_end_ + n);
    }
    std::memcpy(&(*sink_)[sink_end_], data, n);
    sink_end_ += n;
    sink_left_ -= n;
    diverted_ += n;
    if (sink_left_ == 0) {
        sink_->resize(sink_end_);
    }
}

// Sends length bytes from offset at into text, or discards them when text is null. A record takes
// one diversion, as sink_ or dropping_ stays set until reset(); the text must live that long.
void vxi11_record_reader_t::divert(size_t at, std::string* text, size_t length)
{
    if (at > record_.size() || sink_ != nullptr || dropping_) {
        return;
    }
    dropping_ = text == nullptr;
    sink_ = text;
    sink_end_ = text != nullptr ? text->size() : 0;
    sink_left_ = length;
    sink_offered_ = 0;
    diverted_ = 0;
    // What the record already holds of them moves to the text.
    const size_t have = std::min(length, record_.size() - at);
    // With 100 bytes held, at 80 and length 12, bytes 80 to 91 move out and the 8 behind them
    // close the gap, leaving 88. With length 50, 20 move and 30 are still awaited.
    if (have > 0) {
        const size_t keep = record_.size() - have;
        sink_put(record_.data() + at, have);
        std::memmove(record_.data() + at, record_.data() + at + have, keep - at);
        record_.clear();
        record_.commit(keep);
    }
}

void vxi11_record_reader_t::reset()
{
    // A record abandoned midway can leave filler from space() at the end of the text.
    if (sink_ != nullptr && sink_->size() > sink_end_) {
        sink_->resize(sink_end_);
    }
    sink_ = nullptr;
    sink_end_ = 0;
    sink_left_ = 0;
    sink_offered_ = 0;
    diverted_ = 0;
    dropping_ = false;
    scratch_.reset();
    record_.clear();
    header_held_ = 0;
    fragment_left_ = 0;
    last_ = false;
    in_fragment_ = false;
}

vxi11_record_reader_t::result_t vxi11_record_reader_t::feed(const char* data, size_t len, size_t* used)
{
    *used = 0;
    while (*used < len || (in_fragment_ && fragment_left_ == 0)) {
        if (!in_fragment_) {
            // A header may be split between calls; header_ collects its parts.
            size_t n = std::min(len - *used, 4 - header_held_);
            std::memcpy(header_ + header_held_, data + *used, n);
            header_held_ += n;
            *used += n;
            if (header_held_ < 4) {
                return need_more;
            }
            uint32_t raw;
            std::memcpy(&raw, header_, 4);
            header_held_ = 0;
            if (!vxi11_fragment_header(raw, held(), max_record_, &fragment_left_, &last_)) {
                return too_large;
            }
            in_fragment_ = true;
        }
        size_t n = std::min(len - *used, fragment_left_);
        // The diversion may end inside this input: of 10 bytes with sink_left_ 6, six go to the
        // text and four to the record.
        if (n > 0 && sink_left_ > 0) {
            const size_t k = std::min(n, sink_left_);
            sink_put(data + *used, k);
            fragment_left_ -= k;
            *used += k;
            n -= k;
        }
        if (n > 0 && !record_.grow_by(n)) {
            return too_large;
        }
        if (n > 0) {
            std::memcpy(record_.data() + record_.size(), data + *used, n);
            record_.commit(n);
            fragment_left_ -= n;
            *used += n;
        }
        if (fragment_left_ > 0) {
            return need_more;
        }
        in_fragment_ = false;
        // Input past *used belongs to the next record. An empty last fragment also ends here.
        if (last_) {
            return record_done;
        }
    }
    return need_more;
}

namespace {

bool take_u32(const char*& at, const char* end, uint32_t* v)
{
    if (end - at < 4) {
        return false;
    }
    uint32_t raw;
    std::memcpy(&raw, at, 4);
    *v = ntohl(raw);
    at += 4;
    return true;
}

}  // namespace

// head is written only once everything fits. Its data points into args and is valid only as long
// as they are.
bool vxi11_decode_write(const char* args, size_t len, vxi11_write_head_t* head)
{
    const char* at = args;
    const char* end = args + len;
    uint32_t lid, io, lock, flags, n;
    if (!take_u32(at, end, &lid) || !take_u32(at, end, &io) || !take_u32(at, end, &lock) ||
        !take_u32(at, end, &flags) || !take_u32(at, end, &n)) {
        return false;
    }
    const size_t left = static_cast<size_t>(end - at);
    if (n > left) {
        return false;
    }
    head->lid = static_cast<int32_t>(lid);
    head->io_timeout = io;
    head->lock_timeout = lock;
    head->flags = static_cast<int32_t>(flags);
    head->data = at;
    head->length = n;
    return true;
}

// Starts over from the first byte, so it can be repeated as the record grows. Outputs are set only
// for vxi11_peek_write; with empty credentials and verifier, data_at is 24 + 16 + 20 = 60. The
// data need not have arrived, so length is not compared with len.
vxi11_peek_t vxi11_peek_call(const char* record, size_t len, size_t* data_at, int32_t* lid, size_t* length)
{
    // xid, direction, RPC version, program, version, procedure; then the
    // credentials and the verifier (flavor, length, padded bytes); then
    // link id, io_timeout, lock_timeout, flags and the data length.
    constexpr uint32_t kCall = 0, kRpcVersion = 2, kCoreProgram = 0x0607AF, kCoreVersion = 1, kWrite = 11;
    constexpr uint32_t kMaxAuthBytes = 400;
    const char* at = record;
    const char* end = record + len;
    uint32_t v[6];
    for (uint32_t& x : v) {
        if (!take_u32(at, end, &x)) {
            return vxi11_peek_more;
        }
    }
    if (v[1] != kCall || v[2] != kRpcVersion || v[3] != kCoreProgram || v[4] != kCoreVersion || v[5] != kWrite) {
        return vxi11_peek_other;
    }
    for (int auth = 0; auth < 2; ++auth) {
        uint32_t flavor, bytes;
        if (!take_u32(at, end, &flavor) || !take_u32(at, end, &bytes)) {
            return vxi11_peek_more;
        }
        if (bytes > kMaxAuthBytes) {
            return vxi11_peek_other;
        }
        // Padding fills up to a multiple of four: 5 bytes occupy 8.
        const size_t padded = (static_cast<size_t>(bytes) + 3) & ~static_cast<size_t>(3);
        if (static_cast<size_t>(end - at) < padded) {
            return vxi11_peek_more;
        }
        at += padded;
    }
    uint32_t id, io, lock, flags, n;
    if (!take_u32(at, end, &id) || !take_u32(at, end, &io) || !take_u32(at, end, &lock) ||
        !take_u32(at, end, &flags) || !take_u32(at, end, &n)) {
        return vxi11_peek_more;
    }
    *data_at = static_cast<size_t>(at - record);
    *lid = static_cast<int32_t>(id);
    *length = n;
    return vxi11_peek_write;
}

// All or nothing: with max 10 and 7 bytes held, 3 more fit, while 4 leave text unchanged.
bool vxi11_append_text(std::string& text, const char* data, size_t len, size_t max)
{
    if (text.size() > max || len > max - text.size()) {
        return false;
    }
    text.append(data, len);
    return true;
}

#include "remote/vxi11_wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <new>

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

void vxi11_buffer_t::release_above(size_t keep)
{
    size_ = 0;
    if (capacity_ > keep) {
        data_.reset();
        capacity_ = 0;
    }
}

bool vxi11_fragment_header(uint32_t raw_network_order, size_t held, size_t max_record, size_t* length,
                           bool* last)
{
    const uint32_t header = ntohl(raw_network_order);
    *last = (header & 0x80000000u) != 0;
    *length = header & 0x7fffffffu;
    return held <= max_record && *length <= max_record - held;
}

char* vxi11_record_reader_t::space(size_t* n)
{
    if (!in_fragment_ || fragment_left_ == 0) {
        return nullptr;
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
    record_.commit(n);
    fragment_left_ -= n;
    if (fragment_left_ == 0) {
        in_fragment_ = false;
        if (last_) {
            return record_done;
        }
    }
    return need_more;
}

void vxi11_record_reader_t::reset()
{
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
            if (!vxi11_fragment_header(raw, record_.size(), max_record_, &fragment_left_, &last_)) {
                return too_large;
            }
            in_fragment_ = true;
        }
        size_t n = std::min(len - *used, fragment_left_);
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

bool vxi11_append_text(std::string& text, const char* data, size_t len, size_t max)
{
    if (text.size() > max || len > max - text.size()) {
        return false;
    }
    text.append(data, len);
    return true;
}

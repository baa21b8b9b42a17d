// VXI-11 wire checks: the record marking of ONC RPC over TCP and the append
// of device_write data to a link's command text. Every size from the wire
// is checked here, with arithmetic that cannot wrap on a 32-bit size_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "remote/wire_budget.h"

// A byte buffer that grows with what is put in it and is not zero-filled.
class vxi11_buffer_t {
public:
    // Its memory above free bytes is drawn from the share (none: no bound
    // but the record's own).
    void set_budget(wire_budget_share_t* share, size_t free)
    {
        share_ = share;
        free_ = free;
    }
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    // Room for n more bytes after the current ones; false when it cannot grow.
    bool grow_by(size_t n);
    // Counts n bytes written at data() + size() as held.
    void commit(size_t n) { size_ += n; }
    // Lets the memory go when it is above keep bytes.
    void release_above(size_t keep);

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    wire_budget_share_t* share_ = nullptr;
    size_t free_ = 0;
};

// One fragment header of a record: the length and whether it ends the
// record. False when the fragment would take the record above max_record
// bytes (held: the bytes of the record so far).
bool vxi11_fragment_header(uint32_t raw_network_order, size_t held, size_t max_record, size_t* length,
                           bool* last);

// Appends a record that arrives as a byte stream: feed bytes until it
// reports a whole record (or an error).
class vxi11_record_reader_t {
public:
    enum result_t { need_more, record_done, too_large };
    explicit vxi11_record_reader_t(size_t max_record) : max_record_(max_record) {}
    // Takes bytes from data (at most len); used receives how many were taken.
    result_t feed(const char* data, size_t len, size_t* used);
    // Inside a fragment: where its next bytes go (n receives how many, at
    // most what remains of it), so they can be received straight into the
    // record; else null.
    char* space(size_t* n);
    // Counts n bytes (at most those space() offered) received there as held.
    result_t filled(size_t n);
    // The whole record after record_done; reset() starts the next.
    vxi11_buffer_t& record() { return record_; }
    void reset();
    // The next length bytes of the record from offset at on (at <= the
    // bytes in record()) go to the end of text instead, those already held
    // included; the bytes after them stay in the record. Until reset();
    // text may be larger than its contents while a fragment is received
    // into it, and is cut to them when the diverted bytes are complete.
    // A null text drops the bytes: they are counted, not kept.
    void divert(size_t at, std::string* text, size_t length);
    // Bytes put into the text so far.
    size_t diverted() const { return diverted_; }
    // Bytes of the record so far, the diverted ones included.
    size_t held() const { return record_.size() + diverted_; }
    // Bytes still missing of the fragment header being read (4 between fragments).
    size_t header_missing() const { return 4 - header_held_; }
    bool in_record() const { return header_held_ > 0 || record_.size() > 0 || fragment_left_ > 0; }

private:
    size_t max_record_;
    vxi11_buffer_t record_;
    unsigned char header_[4] = {};
    size_t header_held_ = 0;
    size_t fragment_left_ = 0;
    bool last_ = false;
    bool in_fragment_ = false;
    // The diversion: its text, where its bytes end there, how many are
    // still to come and how many space() offered in the text.
    std::string* sink_ = nullptr;
    size_t sink_end_ = 0;
    size_t sink_left_ = 0;
    size_t sink_offered_ = 0;
    size_t diverted_ = 0;
    bool dropping_ = false;             // a diversion without a text
    std::unique_ptr<char[]> scratch_;   // where dropped bytes are received
    void sink_put(const char* data, size_t n);
};

// The fixed part of device_write arguments, and where its data lie in the
// call's body.
struct vxi11_write_head_t {
    int32_t lid;
    uint32_t io_timeout;
    uint32_t lock_timeout;
    int32_t flags;
    const char* data;
    size_t length;
};

// Decodes device_write arguments in place from the bytes after the call
// header; false when they are short or the data run past the end.
bool vxi11_decode_write(const char* args, size_t len, vxi11_write_head_t* head);

// Looks at the start of a call record for a device_write of the core
// program (version 1): write when it is one, with the offset of its data in
// the record, its link id and its data length; more while too few bytes are
// there to tell; other for any other record.
enum vxi11_peek_t { vxi11_peek_more, vxi11_peek_other, vxi11_peek_write };
vxi11_peek_t vxi11_peek_call(const char* record, size_t len, size_t* data_at, int32_t* lid, size_t* length);

// Appends len bytes to text unless that takes it above max; false (and text
// untouched) when it would.
bool vxi11_append_text(std::string& text, const char* data, size_t len, size_t max);

// One memory budget for what controllers send: the bytes every transport
// holds of messages still arriving (the VXI-11 links' command texts and call
// records, the USBTMC transfers and texts, the GPIB text) draw on it
// together, so many links at once cannot take more memory than one large
// upload needs. A holder that the budget refuses drops its message and
// queues -223 "Too much data" at its end; the other holders go on.
#pragma once

#include <stddef.h>

// The largest wave (8388608 samples of 2 bytes) with the text around it,
// and room beside it for the other links' commands and one VXI-11 call
// record of the largest size (8 MiB) on the way in.
constexpr size_t WIRE_BUDGET_BYTES = (16u << 20) + (8u << 20);

// The bytes one buffer holds of the budget; given back as the buffer
// shrinks and when the share ends.
class wire_budget_share_t {
public:
    wire_budget_share_t() = default;
    ~wire_budget_share_t() { resize(0); }
    wire_budget_share_t(const wire_budget_share_t&) = delete;
    wire_budget_share_t& operator=(const wire_budget_share_t&) = delete;

    // Makes the share n bytes: true, or false with the share as it was
    // when the budget has not that much left. Shrinking always succeeds.
    bool resize(size_t n);
    size_t held() const { return held_; }
    // The two shares trade what they hold (bytes moved from one buffer to another).
    void swap(wire_budget_share_t& other)
    {
        const size_t mine = held_;
        held_ = other.held_;
        other.held_ = mine;
    }

private:
    size_t held_ = 0;
};


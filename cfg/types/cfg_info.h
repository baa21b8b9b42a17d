// The notices the configuration gives the UI: the record, its kinds and the
// handler's type.
#pragma once

#include <stdint.h>

// One UI notice: kind, two details, then words that are 0 unless the kind
// says otherwise (kind 4 carries a double in words 4 and 5).
struct cfg_info_record_t {
    int32_t kind;
    int32_t detail1;
    int32_t detail2;
    int32_t words[9];
};
static_assert(sizeof(cfg_info_record_t) == 48, "a notice is twelve 32-bit words");

enum cfg_info_kind_t {
    CFG_INFO_OVERLOAD = 0,          // output overload, the output was switched off
    CFG_INFO_EXT_CLOCK = 1,         // external reference clock lost or not reached
    CFG_INFO_SYNC_REFUSED = 2,      // detail1 1: wave type, 0: above the limit (detail2 Hz)
    CFG_INFO_COUNTER = 3,           // new frequency-counter values
    CFG_INFO_SAMPEX_FRQ = 4,        // frequency raised to the arbitrary wave's minimum
    CFG_INFO_MOD_SOURCE_OFF = 5,    // interlock notices 5 to 10: detail1 is the channel
    CFG_INFO_SYNC_OFF = 6,
    CFG_INFO_SWEEP_SOURCE_OFF = 7,
    CFG_INFO_SWEEP_TRIG_OFF = 8,
    CFG_INFO_BURST_SOURCE_OFF = 9,
    CFG_INFO_BURST_TRIG_OFF = 10,
};

// The UI's notice handler; called in the Config task's thread.
using cfg_info_callback_t = void (*)(cfg_info_record_t);

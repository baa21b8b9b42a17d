// Result codes shared by every part of the instrument.
#pragma once

enum {
    RESULT_OK = 1,
    RESULT_FAIL = 0,
    RESULT_NO_MEMORY = -9,
    RESULT_ABOVE_MAX = -10,
    RESULT_BELOW_MIN = -11,
    RESULT_REFUSED = -12,
    RESULT_INVALID_PARAM = -13,
    RESULT_NULL_POINTER = -14,
    RESULT_NOT_FOUND = -51,
};

// Channel ids.
enum {
    CFG_CH1 = 0,
    CFG_CH2 = 1,
    CFG_CH_NONE = -100,
};

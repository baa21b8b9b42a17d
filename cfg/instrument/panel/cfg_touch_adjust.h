// The touch adjustment: the touch-panel calibration screen changes the
// touch reader's settling delay and reads raw coordinates through the
// Config task. Holds no data.
#pragma once

#include "core/message.h"

class cfg_touch_adjust_t {
public:
    // The delay after a pen-down before the coordinates are read (ms).
    void set_time(int ms);
    // The controller's current raw X and Y (12 bits each).
    int get_raw_coordinate(int* x, int* y);
};

// The pair of out pointers a raw-coordinate request carries.
struct cfg_touch_coordinate_t {
    int* x;
    int* y;
};

void cfg_touch_adjust_register_messages(message_receive_t& receiver);

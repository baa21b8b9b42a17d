// Stand-in: the calibration interface; no calibration message is registered,
// and the drivers read the uncalibrated counter line.
#pragma once

#include "core/message.h"
#include "drv/drv_cali_if.h"

class cali_if_t {
public:
    static cali_if_t& get_instance();
    void register_progress_messages(message_receive_t* receiver);
    void register_messages(message_receive_t* receiver);

    // The frequency counter's trigger line (the default line until the
    // calibration data are built): 1.
    int get_freq_counter_line(drv_counter_line_t* out) const;
    // Hands the drivers the readers of the calibration data they use.
    void install_driver_readers();
};

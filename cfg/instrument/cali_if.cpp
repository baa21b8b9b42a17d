// Stand-in: the calibration interface; no calibration message is registered,
// and the drivers read the uncalibrated counter line.
#include "cfg/instrument/cali_if.h"

cali_if_t& cali_if_t::get_instance()
{
    static cali_if_t instance;
    return instance;
}

void cali_if_t::register_progress_messages(message_receive_t*) {}
void cali_if_t::register_messages(message_receive_t*) {}

int cali_if_t::get_freq_counter_line(drv_counter_line_t* out) const
{
    if (out == nullptr) {
        return 0;
    }
    *out = DRV_COUNTER_LINE_DEFAULT;
    return 1;
}

void cali_if_t::install_driver_readers()
{
    drv_cali_set_counter_line_reader(
        [](drv_counter_line_t* out) { return cali_if_t::get_instance().get_freq_counter_line(out); });
}

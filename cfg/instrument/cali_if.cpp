// Stand-in: the calibration messages; none is registered.
#include "cfg/instrument/cali_if.h"

cali_if_t& cali_if_t::get_instance()
{
    static cali_if_t instance;
    return instance;
}

void cali_if_t::register_progress_messages(message_receive_t*) {}
void cali_if_t::register_messages(message_receive_t*) {}

// Stand-in: the beeper and number format; no key is kept and the buzzer is left as it is.
#include "cfg/instrument/cfg_beeper_format.h"

void cfg_beeper_format_register_messages(message_receive_t&) {}

// Stand-in: the front-panel LEDs; nothing is shown.
#include "cfg/instrument/cfg_led.h"

void cfg_led_register_messages(message_receive_t&) {}

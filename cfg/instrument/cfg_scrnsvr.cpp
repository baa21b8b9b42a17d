// Stand-in: the screen saver; no timer runs and no key is kept.
#include "cfg/instrument/cfg_scrnsvr.h"

void cfg_scrnsvr_register_messages(message_receive_t&) {}

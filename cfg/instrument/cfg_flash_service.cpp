// Stand-in: the raw flash service messages; the flash is not reached through the Config task.
#include "cfg/instrument/cfg_flash_service.h"

int cfg_flash_service_register_messages(message_receive_t&) { return 1; }

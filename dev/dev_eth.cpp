// Stand-in: the LAN service's getters (dev_if.h) answer "not read" until
// the LAN service is built.
#include "dev/dev_if.h"

int dev_if_get_ip_address(int, int[4]) { return 0; }
int dev_if_get_gateway(int, int[4]) { return 0; }
int dev_if_get_subnet_mask(int, int[4]) { return 0; }

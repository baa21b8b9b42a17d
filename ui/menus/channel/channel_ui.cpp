// Stand-in: the coupling and tracking menus' UI data (channel_ui.h).
#include "ui/menus/channel/channel_ui.h"

int channel_ui_create_coupling_data() { return 0; }

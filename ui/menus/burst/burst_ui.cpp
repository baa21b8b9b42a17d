// Stand-in: the burst menu logic (burst_ui.h).
#include "ui/menus/burst/burst_ui.h"

void burst_ui_init_id_maps() {}

int burst_ui_get_para_polarity_string(std::string*) { return 0; }

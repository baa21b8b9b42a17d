// Stand-in: no message box is ever up (ui_lib_message_box.h).
#include "ui/ui_lib/ui_lib_message_box.h"

int ui_lib_get_message_box_flag() { return 0; }

// Stand-in: the keypad's number entry (ui_lib_num_input.h).
#include "ui/ui_lib/ui_lib_num_input.h"

ui_lib_num_input_t* ui_lib_num_input_instance() { return nullptr; }

// Stand-in: the keypad's number entry until it is built. There is no entry
// object yet, so none is made.
#pragma once

struct ui_lib_num_input_t;

// The keypad's one entry object, made on first use; null while there is none.
ui_lib_num_input_t* ui_lib_num_input_instance();

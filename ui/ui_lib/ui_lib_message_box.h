// Stand-in: the message boxes until they are built. No box is ever up, so
// the input handlers go on as without one.
#pragma once

// 1 while a message box is up.
int ui_lib_get_message_box_flag();

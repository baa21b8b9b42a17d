// Stand-in: the UI task's message senders record what they would send
// (ui_lib_msg.h).
#include "ui/ui_lib/ui_lib_msg.h"

#include <string>

#include "core/result.h"
#include "platform/panel_io.h"

int ui_key_message_send(int ui_key_id)
{
    panel_io().ui_message_sent("key " + std::to_string(ui_key_id));
    return RESULT_NULL_POINTER;
}

int ui_long_key_message_send(int ui_key_id)
{
    panel_io().ui_message_sent("long " + std::to_string(ui_key_id));
    return RESULT_NULL_POINTER;
}

void ui_touch_message_post(int x, int y)
{
    const unsigned payload = (static_cast<unsigned>(x) & 0xFFFFu) | static_cast<unsigned>(y) << 16;
    panel_io().ui_message_sent("touch " + std::to_string(payload & 0xFFFFu) + " " + std::to_string(payload >> 16));
}

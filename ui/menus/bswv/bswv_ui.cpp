// The harmonic type's text (bswv_ui.h).
#include "ui/menus/bswv/bswv_ui.h"

#include "cfg/channel/cfg_wv_msg.h"

const char* bswv_ui_get_harmonic_type_str(int ch)
{
    switch (cfg_if_get_harmonic_type(ch)) {
    case 0:
        return "Even";
    case 1:
        return "Odd";
    case 2:
        return "All";
    default:
        return "";
    }
}

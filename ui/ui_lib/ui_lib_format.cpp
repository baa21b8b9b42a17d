// Stand-in: the value formatting's newline check (ui_lib_format.h).
#include "ui/ui_lib/ui_lib_format.h"

#include <cstring>

int ui_lib_check_string_has_newline(const char* text)
{
    return text != nullptr && std::strchr(text, '\n') != nullptr ? 1 : 0;
}

int ui_lib_scpi_ui_menu_find(uint16_t, uint16_t*) { return 0; }

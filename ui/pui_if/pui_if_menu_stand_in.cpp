// Stand-in: the stood-in menus' common body (pui_if_menu_stand_in.h).
#include "ui/pui_if/pui_if_menu_stand_in.h"

#include "ui/pui_if/pui_if_menu_wm.h"

void pui_menu_stand_in(unsigned menu_id, uint8_t pitch_on_button, const char* key_word)
{
    // The menu comes first: a button is created in the window that its menu id looks up.
    ui_lib_if_creat_menu(menu_id, pitch_on_button, nullptr, key_word);
    for (unsigned b = 0; b < PUI_BUTTON_COUNT; ++b) {
        ui_lib_if_create_blank_button(menu_id, b);
    }
}

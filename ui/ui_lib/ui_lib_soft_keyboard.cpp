// Stand-in: the on-screen keyboard's menu (ui_lib_soft_keyboard.h).
#include "ui/ui_lib/ui_lib_soft_keyboard.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void soft_keyboard_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "soft_keyboard_menu"); }

int ui_lib_soft_keyboard_deal_num_key(int key) { return ui_lib_stand_in_pass_key("ui_lib_soft_keyboard_deal_num_key", key); }
int ui_lib_soft_keyboard_deal_arrow_key(int key)
{
    return ui_lib_stand_in_pass_key("ui_lib_soft_keyboard_deal_arrow_key", key);
}

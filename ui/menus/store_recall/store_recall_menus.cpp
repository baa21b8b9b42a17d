// Stand-in: the store/recall menus (store_recall_menus.h).
#include "ui/menus/store_recall/store_recall_menus.h"

#include <string>

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

class outfile2bin_ui_progress_bar_t : public ui_msg_class_t<outfile2bin_ui_progress_bar_t> {
public:
    int deal_message(message_envelope_t*) override { return 0; }
};

class bin2fpga_ui_progress_bar_t : public ui_msg_class_t<bin2fpga_ui_progress_bar_t> {
public:
    int deal_message(message_envelope_t*) override { return 0; }
};

}  // namespace

void store_recall_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "store_recall_menu"); }
void store_recall_delete_state_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 4, "store_recall_delete_state_menu"); }
void store_recall_copy_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "store_recall_copy_menu"); }

void file_browser_set_usb_present(int present)
{
    ui_lib_stand_in_note("file_browser_set_usb_present " + std::to_string(present));
}
void file_browser_update_drives() { ui_lib_stand_in_note("file_browser_update_drives"); }
void file_browser_init() { ui_lib_stand_in_note("file_browser_init"); }

void outfile2bin_ui_progress_bar_register(message_receive_t& receiver)
{
    outfile2bin_ui_progress_bar_t::register_with(receiver);
}

void bin2fpga_ui_progress_bar_register(message_receive_t& receiver)
{
    bin2fpga_ui_progress_bar_t::register_with(receiver);
}

// Stand-in: the frequency counter menus (counter_menus.h).
#include "ui/menus/counter/counter_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Passes itself as the template argument to its base, so that register_with, called on this class,
// knows the concrete message type.
class freq_counter_ui_update_msg_t : public ui_msg_class_t<freq_counter_ui_update_msg_t> {
public:
    int deal_message(message_envelope_t*) override { return 0; }
};

}  // namespace

void utility_counter_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_counter_menu"); }
void utility_counter_setup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_counter_setup_menu"); }

void counter_ui_update_counter_window() { ui_lib_stand_in_note("update_counter_window"); }

// The message class is local to this source, so callers outside can only register it through this
// function.
void freq_counter_ui_update_msg_register(message_receive_t& receiver)
{
    freq_counter_ui_update_msg_t::register_with(receiver);
}

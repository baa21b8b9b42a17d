// Stand-in: the store/recall menus (store_recall_menus.h).
#include "ui/menus/store_recall/store_recall_menus.h"

#include <string>

#include "platform/plat.h"
#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Body of both progress messages. The send functions fill it by position, fraction then value, and
// deal_message reads it back as the same type, so a change of field order must be made in the
// senders too.
struct progress_payload_t {
    float fraction;
    int value;
};

// Notes the progress as a whole percentage and the value given with it.
template <class Self>
class progress_note_msg_t : public ui_msg_class_t<Self> {
public:
    explicit progress_note_msg_t(const char* name) : name_(name)
    {
        // Declares the payload size the message expects, taken from the struct so that both change
        // together. The this-> is needed because the base class depends on Self.
        this->set_expected_length(static_cast<int>(sizeof(progress_payload_t)));
    }
    int deal_message(message_envelope_t* envelope) override
    {
        progress_payload_t p{};
        // A payload that cannot be read gives 0 and no note, so the zeros from the initialiser are
        // not reported as progress.
        if (!ui_msg_read_payload(envelope, &p)) {
            return 0;
        }
        // The cast drops the decimals: 0.5 with value 7 is noted as "outfile2bin_progress 50 7",
        // and a fraction of 0.999 as 99.
        ui_lib_stand_in_note(std::string(name_) + " " + std::to_string(static_cast<int>(p.fraction * 100.0f)) + " " +
                             std::to_string(p.value));
        return 1;
    }

private:
    // Keeps the pointer and not a copy, so the name must outlive the message; the two subclasses
    // pass string literals.
    const char* name_;
};

// Gives its own type to the shared base, so that register_with and ui_msg_post keep the two
// progress messages apart.
class outfile2bin_ui_progress_bar_t : public progress_note_msg_t<outfile2bin_ui_progress_bar_t> {
public:
    outfile2bin_ui_progress_bar_t() : progress_note_msg_t("outfile2bin_progress") {}
};

class bin2fpga_ui_progress_bar_t : public progress_note_msg_t<bin2fpga_ui_progress_bar_t> {
public:
    bin2fpga_ui_progress_bar_t() : progress_note_msg_t("bin2fpga_progress") {}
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

int file_browser_get_curr_real_dir(std::string* path)
{
    if (path == nullptr) {
        return 0;
    }
    *path = plat_app_path("usr/usr");
    return 1;
}

void file_browser_set_file_type(int type) { ui_lib_stand_in_note("file_browser_set_file_type " + std::to_string(type)); }
void file_browser_set_mode(int mode) { ui_lib_stand_in_note("file_browser_set_mode " + std::to_string(mode)); }
void file_browser_list(const char* entry)
{
    // A null entry is written as (null), since joining a null pointer to a string is undefined.
    ui_lib_stand_in_note(std::string("file_browser_list ") + (entry != nullptr ? entry : "(null)"));
}

// The target is 0 whatever file_browser_set_arb_target was given, as that call only leaves a note.
int file_browser_get_arb_target(int* target)
{
    if (target == nullptr) {
        return 0;
    }
    *target = 0;
    return 1;
}

void store_recall_check_progress_load(int ch, const char* path)
{
    ui_lib_stand_in_note("store_recall_check_progress_load " + std::to_string(ch) + " " +
                         (path != nullptr ? path : "(null)"));
}

void store_recall_set_progress_load(int flag)
{
    ui_lib_stand_in_note("store_recall_set_progress_load " + std::to_string(flag));
}

void outfile2bin_ui_progress_bar_register(message_receive_t& receiver)
{
    outfile2bin_ui_progress_bar_t::register_with(receiver);
}

void bin2fpga_ui_progress_bar_register(message_receive_t& receiver)
{
    bin2fpga_ui_progress_bar_t::register_with(receiver);
}

int outfile2bin_ui_progress_bar_send(float fraction, int value)
{
    return ui_msg_post<outfile2bin_ui_progress_bar_t>(progress_payload_t{fraction, value});
}

// Unlike the sender above, this drops the result of the post, so its caller cannot tell whether it
// succeeded.
void bin2fpga_ui_progress_bar_send(float fraction, int state)
{
    ui_msg_post<bin2fpga_ui_progress_bar_t>(progress_payload_t{fraction, state});
}

void file_browser_set_arb_target(int target) { ui_lib_stand_in_note("file_browser_set_arb_target " + std::to_string(target)); }

// The UI task's messages other than the input ones (ui_lib_ui_msg.h).
#include "ui/ui_lib/ui_lib_ui_msg.h"

#include <algorithm>
#include <string>

#include "cfg/types/cfg_info.h"
#include "core/console_line.h"
#include "dev/dev_if.h"
#include "remote/scpi_lib.h"
#include "ui/menus/counter/counter_menus.h"
#include "ui/menus/interface/interface_menus.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/menus/system/system_menus.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"

namespace {

// The LAN settings menu: the only one whose page refreshes its addresses.
constexpr uint16_t kLanMenu = 37;
// Windows the notices redraw: the store/recall address bar and its
// drive line, and the LAN logo.
constexpr unsigned kAddressBarWm = 16;
constexpr unsigned kDriveWm = 17;
constexpr unsigned kLanLogoWm = 35;
// The address bar's texts while no stick is present.
constexpr unsigned kAddressDirText = 271;
constexpr unsigned kAddressDriveText = 270;
// The highest menu id a SCPI menu code may switch to.
constexpr uint16_t kMaxMenuId = 97;

// Sender and handler share this layout, and its size is the expected message length, so a field
// added here changes both ends together.
struct usb_payload_t {
    int kind;
    int state;
    int value;
};

struct update_ui_payload_t {
    float fraction;
    int code;
};

// Only the pointer travels, not the characters, so the text must outlive the message. The string
// literals sent from this file do.
struct progress_info_payload_t {
    const void* unused;
    const char* text;
};

void redraw_func_wm(unsigned id) { pui_display_wm(pui_get_func_wm_hwnd(id)); }

// The constructor is private and the base class a friend, which leaves creating the object to the
// base. The other message classes here follow the same pattern: set the expected length, read the
// payload in deal_message, return 0.
class ui_usb_message_t : public ui_msg_class_t<ui_usb_message_t> {
    friend class ui_msg_class_t<ui_usb_message_t>;
    ui_usb_message_t() { set_expected_length(static_cast<int>(sizeof(usb_payload_t))); }
    // A stick notice was seen since start: the first one's removal report
    // asks for no message box (it only tells the state at start).
    bool stick_seen_ = false;

public:
    int deal_message(message_envelope_t* envelope) override
    {
        usb_payload_t usb{};
        if (!ui_msg_read_payload(envelope, &usb)) {
            return 0;
        }
        // Done before the kind is looked at, so a LAN notice wakes the screen as well as a stick
        // notice.
        ui_lib_wake_screen_saver();
        if (usb.kind == UI_USB_KIND_STICK) {
            if (usb.state == 1) {
                // The presence flag is set before the drive list is updated, so the update runs
                // with the stick marked present.
                file_browser_set_usb_present(1);
                file_browser_update_drives();
                ui_lib_show_utility_message(2, 30);
            } else if (usb.state == 0) {
                // Removal clears the flag first, then resets the browser and puts the local texts
                // back in the address bar, so that the redraws below no longer show the stick's
                // path.
                file_browser_set_usb_present(0);
                file_browser_init();
                pui_set_child_wm_str(kAddressDirText, "/Local");
                pui_set_child_wm_str(kAddressDriveText, "Addr(C)||");
                // With notices of state 0, 1, 0 in that order, the first shows no message, the
                // second shows message 2 and the third shows message 3.
                if (stick_seen_) {
                    ui_lib_show_utility_message(3, 30);
                }
            }
            redraw_func_wm(kDriveWm);
            redraw_func_wm(kAddressBarWm);
            // Set after the test above, so the first notice still sees false. A state other than 0
            // or 1 changes no drive but also counts as seen.
            stick_seen_ = true;
        } else if (usb.kind == UI_USB_KIND_LAN) {
            redraw_func_wm(kLanLogoWm);
        }
        return 0;
    }
};

class ui_lib_update_msg_t : public ui_msg_class_t<ui_lib_update_msg_t> {
    friend class ui_msg_class_t<ui_lib_update_msg_t>;
    ui_lib_update_msg_t() { set_expected_length(8); }

public:
    int deal_message(message_envelope_t*) override
    {
        // The envelope is not read: the message's arrival alone asks for the refresh.
        ui_lib_refresh_curr_menu();
        return 0;
    }
};

class ui_lib_message_dialog_cfg_to_ui_msg_t : public ui_msg_class_t<ui_lib_message_dialog_cfg_to_ui_msg_t> {
    friend class ui_msg_class_t<ui_lib_message_dialog_cfg_to_ui_msg_t>;
    ui_lib_message_dialog_cfg_to_ui_msg_t() { set_expected_length(static_cast<int>(sizeof(cfg_info_record_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        cfg_info_record_t record{};
        // A record that cannot be read is dropped, so no dialog is opened from the zeroed one.
        if (ui_msg_read_payload(envelope, &record)) {
            ui_lib_deal_cfg_dialog_msg(record);
        }
        return 0;
    }
};

class ui_progress_bar_info_msg_t : public ui_msg_class_t<ui_progress_bar_info_msg_t> {
    friend class ui_msg_class_t<ui_progress_bar_info_msg_t>;
    ui_progress_bar_info_msg_t() { set_expected_length(static_cast<int>(sizeof(progress_info_payload_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        progress_info_payload_t info{};
        if (ui_msg_read_payload(envelope, &info)) {
            ui_lib_set_progress_bar_title(info.text);
        }
        return 0;
    }
};

// The end of a settings reload: the number format, channel 1 current, every
// window and the run mode's line redrawn, the counter window.
void update_ui_finish()
{
    // The number format is taken over first, so the redraws below run with the reloaded format.
    number_format_ui_update_from_cfg();
    ui_lib_if_set_curr_ch(0);
    ui_lib_update_all_windows();
    ui_lib_update_function_mode_ui();
    counter_ui_update_counter_window();
}

class update_ui_msg_t : public ui_msg_class_t<update_ui_msg_t> {
    friend class ui_msg_class_t<update_ui_msg_t>;
    update_ui_msg_t() { set_expected_length(static_cast<int>(sizeof(update_ui_payload_t))); }

public:
    // The code is judged before the fraction: 1000 finishes the reload whatever the fraction, any
    // other value but 0 and 1 is a failure, and only 0 and 1 let the fraction move the bar. For
    // example, 0.5 with code 0 sets the bar to 50, while 0.5 with code 7 sets it to 100 and shows
    // the failure message.
    int deal_message(message_envelope_t* envelope) override
    {
        update_ui_payload_t update{};
        if (!ui_msg_read_payload(envelope, &update)) {
            return 0;
        }
        if (update.code == 1000) {
            update_ui_finish();
            return 0;
        }
        // A fraction outside 0 to 1 (a negative one above all) becomes the
        // nearer end, never a wrapped unsigned percent.
        float percent = update.fraction * 100.0f;
        // Written as a negated test so that a NaN, which fails every comparison, also becomes 0
        // and never reaches the cast to unsigned.
        if (!(percent > 0.0f)) {
            percent = 0.0f;
        } else if (percent > 100.0f) {
            percent = 100.0f;
        }
        // The cast turns a negative code into a large number, so -1 fails this test just as 2
        // does.
        if (static_cast<unsigned>(update.code) > 1u) {
            console_line("++++++++++++UPDATE_FAIL+++++++++++\n");
            ui_lib_set_progress_bar_percent(100);
            ui_lib_show_store_recall_message(3, 17);
        } else if (percent == 0.0f) {
            ui_lib_show_progress_bar(0);
            ui_lib_set_progress_bar_percent(0);
        } else if (percent == 100.0f) {
            ui_lib_set_progress_bar_percent(100);
            ui_lib_show_store_recall_message(1, 2);
        } else {
            // The cast truncates: 0.999 gives 99, so the bar reaches 100 only in the branches that
            // also show a closing message.
            ui_lib_set_progress_bar_percent(static_cast<unsigned>(percent));
        }
        return 0;
    }
};

class ui_progress_bar_msg_t : public ui_msg_class_t<ui_progress_bar_msg_t> {
    friend class ui_msg_class_t<ui_progress_bar_msg_t>;
    ui_progress_bar_msg_t() { set_expected_length(static_cast<int>(sizeof(int))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        int percent = 0;
        if (!ui_msg_read_payload(envelope, &percent)) {
            return 0;
        }
        // Only exactly 0 and exactly 100 choose what the bar shows; a value between them just
        // moves it.
        if (percent == 0) {
            ui_lib_show_progress_bar(2);
        } else if (percent == 100) {
            ui_lib_show_progress_bar(3);
        }
        // A negative value is sent on as 0 instead of wrapping to a huge unsigned one. Values
        // above 100 are passed on unchanged.
        ui_lib_set_progress_bar_percent(percent < 0 ? 0u : static_cast<unsigned>(percent));
        return 0;
    }
};

class ui_lib_update_window_msg_t : public ui_msg_class_t<ui_lib_update_window_msg_t> {
    friend class ui_msg_class_t<ui_lib_update_window_msg_t>;
    ui_lib_update_window_msg_t() { set_expected_length(static_cast<int>(sizeof(scpi_update_window_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        scpi_update_window_t record{};
        if (!ui_msg_read_payload(envelope, &record)) {
            return 0;
        }
        // Only id 0 gets the full refresh. Another id is logged as an error, yet the output
        // window, the other windows and the menu below are still handled.
        if (record.update_id == 0) {
            console_line("UPDATE_WINDOW_ALL %s()update_id = %d\n", "deal_message", record.update_id);
            number_format_ui_update_from_cfg();
            ui_lib_exit_all_screens();
            ui_lib_update_function_mode_ui();
            ui_lib_update_para_panel();
            ui_lib_redraw_wave_windows();
        } else {
            UI_IF_ERROR("update_id = %d", record.update_id);
        }
        // The refresh of a channel change, the channel kept.
        pui_update_output_window();
        ui_lib_update_all_windows();
        ui_lib_update_function_mode_ui();
        int menu = 0;
        // The range is tested while the id is still an int, since narrowing first would turn -1
        // into 65535. A code that is not found or lies out of range leaves the current menu as it
        // is.
        if (ui_lib_scpi_ui_menu_find(ui_lib_scpi_ui_menu_instance(), record.menu_id, &menu) == 1 && menu >= 0 &&
            menu <= kMaxMenuId) {
            ui_lib_if_switch_menu(static_cast<uint16_t>(menu));
            // These follow the switch so that the buttons, the focus and the parameter panel are
            // brought up to date for the new menu, not the one just left.
            ui_lib_update_menu_buttons();
            ui_lib_update_sampex_menu_focus();
            ui_lib_update_para_panel();
        }
        return 0;
    }
};

}  // namespace

ui_lib_message_dialog_timer_to_ui_msg_t::ui_lib_message_dialog_timer_to_ui_msg_t()
{
    set_expected_length(static_cast<int>(sizeof(int32_t)));
}

int ui_lib_message_dialog_timer_to_ui_msg_t::deal_message(message_envelope_t* envelope)
{
    // Starts at a value neither branch below accepts, so only a payload that was really read can
    // close the dialog or end the countdown.
    int32_t value = -1;
    if (!ui_msg_read_payload(envelope, &value)) {
        return 0;
    }
    if (value == 0) {
        // ui_lib_deal_touch_msg drops touches while the message box flag is 1, so closing the
        // dialog without clearing the flag would leave the touch screen unanswered.
        ui_lib_set_message_box_flag(0);
        pui_close_message_dialog();
    } else if (value == 1) {
        ui_lib_progress_bar_timer_done();  // the progress bar's countdown
    }
    return 0;
}

ui_lib_eth_update_window_timer_to_ui_msg_t::ui_lib_eth_update_window_timer_to_ui_msg_t()
{
    set_expected_length(static_cast<int>(sizeof(int32_t)));
}

namespace {

// The address, gateway and mask seen last (0.0.0.0 at start).
int g_last[3][4] = {};

std::string dotted(const int octets[4])
{
    return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
           std::to_string(octets[3]);
}

// Reads the three; prints what changed and keeps it. True on a change.
bool eth_update_window_check_ip_information()
{
    int now[3][4] = {};
    // The three are taken together or not at all. If one read fails, the last values stay as they
    // were, so a change is still noticed at the next read that succeeds.
    if (dev_if_get_ip_address(1, now[0]) != 1 || dev_if_get_gateway(1, now[1]) != 1 ||
        dev_if_get_subnet_mask(1, now[2]) != 1) {
        console_line("eth_update_window_check_ip_information error!\n");
        return false;
    }
    static const char* const kNames[3] = {"ip", "gate", "mask"};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        // Each entry is compared on its own and the loop runs to the end, so an address and a
        // gateway that change together are both printed and kept in one pass.
        if (std::equal(now[i], now[i] + 4, g_last[i])) {
            continue;
        }
        console_line("last_%s: %s\n", kNames[i], dotted(g_last[i]).c_str());
        console_line("cur_%s: %s\n", kNames[i], dotted(now[i]).c_str());
        // Copied after the printing, because the line for the last value needs the old octets.
        std::copy(now[i], now[i] + 4, g_last[i]);
        changed = true;
    }
    return changed;
}

}  // namespace

int ui_lib_eth_update_window_timer_to_ui_msg_t::deal_message(message_envelope_t* envelope)
{
    int32_t value = -1;
    // Any value but the timer's 0 ends here, and the timer is then not started again from this
    // call.
    if (!ui_msg_read_payload(envelope, &value) || value != 0) {
        return 0;
    }
    if (eth_update_window_check_ip_information()) {
        eth_ui_update_ip_information();
    }
    // Starts at 0, so if no id is written the menu does not count as the LAN menu.
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    // Each handled tick starts the timer anew, with 1 while the LAN menu is current and 0
    // otherwise, so the choice follows the user from menu to menu.
    ui_lib_eth_update_timer_start(menu == kLanMenu ? 1 : 0);
    return 0;
}

int ui_usb_message_send(int kind, int state, int value)
{
    // The braces fill the payload in field order: kind, state, value.
    return ui_msg_post_when_registered<ui_usb_message_t>(usb_payload_t{kind, state, value});
}

void ui_usb_alert(int kind, int state) { ui_usb_message_send(kind, state, 0); }

void ui_lib_update_msg_send()
{
    const unsigned char empty[8] = {};
    message_send_t sender(MOD_ID_UI);
    // The length passed is 0, so the array serves only as a valid pointer.
    sender.send_async(message_wait_for_id(&ui_lib_update_msg_t::id()), empty, 0);
}

int ui_lib_update_window_msg_send(scpi_update_window_t* record)
{
    if (record == nullptr) {
        return 0;
    }
    // Turns the send's result round: 0 for success becomes 1, and an error such as -13 for a class
    // without an id becomes 0.
    return ui_msg_post_when_registered<ui_lib_update_window_msg_t>(*record) == 0 ? 1 : 0;
}

void ui_lib_cfg_notice_send(cfg_info_record_t record)
{
    // The result is not passed on, so the caller is not told when a notice comes before the class
    // has its id and is not posted.
    ui_msg_post_when_registered<ui_lib_message_dialog_cfg_to_ui_msg_t>(record);
}

void update_ui_msg_send(float fraction, int code) { ui_msg_post<update_ui_msg_t>(update_ui_payload_t{fraction, code}); }

int ui_lib_if_do_update_ui_progress_bar_percent(unsigned percent)
{
    console_line("%s()percent=%u\n", "ui_lib_if_do_update_ui_progress_bar_percent", percent);
    // Converted to int because the handler reads an int and its expected length is the size of
    // one.
    ui_msg_post<ui_progress_bar_msg_t>(static_cast<int>(percent));
    return 1;
}

int ui_progress_bar_info_msg_send(const void* unused, const char* text)
{
    ui_msg_post<ui_progress_bar_info_msg_t>(progress_info_payload_t{unused, text});
    return 1;
}

int ui_progress_bar_info_msg_send_text(const char* text) { return ui_progress_bar_info_msg_send(nullptr, text); }

// The argument is ignored; a literal is sent instead, which meets the rule that the title's
// pointer stays valid until the handler reads it.
int ui_lib_cali_begin_info(const char*) { return ui_progress_bar_info_msg_send_text("Calibrating......"); }
int ui_lib_cali_finish_info(const char*) { return ui_progress_bar_info_msg_send_text("Please press any key to exit !"); }

void ui_lib_register_ui_messages(message_receive_t& receiver)
{
    // A class gets its id by being registered. Until then the senders that use
    // ui_msg_post_when_registered post nothing.
    ui_usb_message_t::register_with(receiver);
    ui_lib_update_msg_t::register_with(receiver);
    ui_lib_message_dialog_cfg_to_ui_msg_t::register_with(receiver);
    ui_lib_message_dialog_timer_to_ui_msg_t::register_with(receiver);
    ui_progress_bar_info_msg_t::register_with(receiver);
    // The counter's class and the two conversion bars' classes are registered through functions of
    // their own, called here to keep their place in the order.
    freq_counter_ui_update_msg_register(receiver);
    update_ui_msg_t::register_with(receiver);
    outfile2bin_ui_progress_bar_register(receiver);
    bin2fpga_ui_progress_bar_register(receiver);
    ui_progress_bar_msg_t::register_with(receiver);
    ui_lib_update_window_msg_t::register_with(receiver);
    ui_lib_eth_update_window_timer_to_ui_msg_t::register_with(receiver);
}

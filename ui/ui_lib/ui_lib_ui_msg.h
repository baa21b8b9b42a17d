// The UI task's messages other than the input ones: the USB-stick and LAN
// notices, the remote refresh, the configuration's notices, the dialog's
// auto-close, the progress reports and the LAN page's refresh. The senders
// run in the sending task and only post; the handlers run in the UI task.
#pragma once

#include <stdint.h>

#include "core/message.h"
#include "ui/ui_if/ui_if_msg_class.h"

struct cfg_info_record_t;
struct scpi_update_window_t;

// The notice kinds of the USB-stick and LAN watcher.
enum { UI_USB_KIND_STICK = 0, UI_USB_KIND_LAN = 1 };

// {kind, state, value}, posted only once the class has its id: the send's
// result, -13 without an id.
int ui_usb_message_send(int kind, int state, int value);
// The device services' alert callback: (kind, state) with value 0.
void ui_usb_alert(int kind, int state);
// The SCPI engine's refresh after a remote change (an empty payload).
void ui_lib_update_msg_send();
// The SCPI engine's refresh of the windows and the menu a remote change
// names: 1 when posted, 0 when the class has no id or the record is null.
int ui_lib_update_window_msg_send(scpi_update_window_t* record);
// The configuration's notice, posted whole.
void ui_lib_cfg_notice_send(cfg_info_record_t record);
// Progress of a long operation: a fraction (0.0 to 1.0) and its code (0 or
// 1 in progress, 1000 finished, any other value failed).
void update_ui_msg_send(float fraction, int code);
// Calibration progress: a percentage (its line printed first), and a title
// text that stays valid for the life of the process. Each returns 1.
int ui_lib_if_do_update_ui_progress_bar_percent(unsigned percent);
int ui_progress_bar_info_msg_send(const void* unused, const char* text);
int ui_progress_bar_info_msg_send_text(const char* text);
// The calibration's begin and finish texts: each sends its own title
// ("Calibrating......", "Please press any key to exit !") whatever it is
// given, as the title above does.
int ui_lib_cali_begin_info(const char* unused);
int ui_lib_cali_finish_info(const char* unused);

// Registers the classes with the UI's receiver, after the input ones and in
// this order: USB, refresh, notice, dialog auto-close, progress title, the
// counter's update, long-operation progress, the two conversion progress
// bars, progress percent, window update, LAN refresh.
void ui_lib_register_ui_messages(message_receive_t& receiver);

// The two messages the Timer task posts (4 bytes of 0), for its callbacks;
// the dialog's carries 1 when the progress bar's countdown ended.
class ui_lib_message_dialog_timer_to_ui_msg_t : public ui_msg_class_t<ui_lib_message_dialog_timer_to_ui_msg_t> {
    friend class ui_msg_class_t<ui_lib_message_dialog_timer_to_ui_msg_t>;
    ui_lib_message_dialog_timer_to_ui_msg_t();

public:
    int deal_message(message_envelope_t* envelope) override;
};
class ui_lib_eth_update_window_timer_to_ui_msg_t : public ui_msg_class_t<ui_lib_eth_update_window_timer_to_ui_msg_t> {
    friend class ui_msg_class_t<ui_lib_eth_update_window_timer_to_ui_msg_t>;
    ui_lib_eth_update_window_timer_to_ui_msg_t();

public:
    int deal_message(message_envelope_t* envelope) override;
};

// The UI task's key, long-key and touch messages (ui_lib_msg.h).
#include "ui/ui_lib/ui_lib_msg.h"

#include <cstring>
#include <string>

#include "core/module.h"
#include "platform/panel_io.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_lib/ui_lib_touch.h"

namespace {

// A key or long key while the screen is blanked only wakes it; otherwise
// the screen-saver time restarts and the key goes on (true).
bool pass_screen_saver()
{
    // The flag is tested before the wake call, because once the screen is awake the test could no
    // longer tell a waking key from a normal one.
    if (ui_lib_get_screen_saver_flag() == 1) {
        ui_lib_wake_screen_saver();
        return false;
    }
    ui_lib_wake_screen_saver();
    return true;
}

// The constructor is private and the base template is a friend, so the base can reach it while
// other code uses only the static id() and register_with().
class ui_key_message_t : public ui_msg_class_t<ui_key_message_t> {
    friend class ui_msg_class_t<ui_key_message_t>;
    ui_key_message_t() { set_expected_length(static_cast<int>(sizeof(ui_key_payload_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        ui_key_payload_t key{};
        if (!ui_msg_read_payload(envelope, &key)) {
            return 0;
        }
        // Only kind 14 is reported, since the two selection kinds carry a window or 0 in value,
        // not a key id.
        if (key.kind == UI_KEY_KIND_KEY) {
            panel_io().ui_message_sent("key " + std::to_string(key.value));
        }
        // Window selections pass the same gate as keys: one that arrives while the screen is
        // blanked wakes it and is dropped.
        if (pass_screen_saver()) {
            ui_lib_deal_key_msg(key.kind, key.value);
        }
        return 0;
    }
};

class ui_long_key_message_t : public ui_msg_class_t<ui_long_key_message_t> {
    friend class ui_msg_class_t<ui_long_key_message_t>;
    ui_long_key_message_t() { set_expected_length(static_cast<int>(sizeof(ui_key_payload_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        ui_key_payload_t key{};
        if (!ui_msg_read_payload(envelope, &key)) {
            return 0;
        }
        panel_io().ui_message_sent("long " + std::to_string(key.value));
        // The report above comes before this gate, so a long key that only wakes the screen is
        // still reported.
        if (pass_screen_saver()) {
            ui_lib_deal_long_key_msg(key.kind, key.value);
        }
        return 0;
    }
};

class ui_touch_message_t : public ui_msg_class_t<ui_touch_message_t> {
    friend class ui_msg_class_t<ui_touch_message_t>;
    ui_touch_message_t() { set_expected_length(static_cast<int>(sizeof(unsigned))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        unsigned payload = 0;
        if (!ui_msg_read_payload(envelope, &payload)) {
            return 0;
        }
        // The low half is x and the high half y: payload 0x00F00140 is reported as "touch 320
        // 240".
        panel_io().ui_message_sent("touch " + std::to_string(payload & 0xFFFFu) + " " + std::to_string(payload >> 16));
        // While blanked a touch only wakes the screen; otherwise every second
        // touch message (one press and its release) restarts the saver's time.
        if (ui_lib_get_screen_saver_flag() == 1) {
            ui_lib_wake_screen_saver();
            touches_ = 0;
            return 0;
        }
        // The count is only ever 0 or 1: the first message raises it to 1, the second restarts the
        // time and returns it to 0. Both still go on to the dispatcher.
        if (touches_ == 1) {
            ui_lib_wake_screen_saver();
            touches_ = 0;
        } else {
            ++touches_;
        }
        ui_lib_deal_touch_msg(payload);
        return 0;
    }

private:
    int touches_ = 0;  // the UI task's alone
};

// M selects the message class through its id holder. The holder is passed by address because the
// UI fills it at start-up, and a copy taken earlier could miss the value. The payload is a local,
// which is sound only because the send is synchronous.
template <class M>
int send_key_sync(int kind, int value)
{
    ui_key_payload_t key{kind, value};
    message_send_t sender(MOD_ID_UI);
    return sender.send_sync(message_wait_for_id(&M::id()), &key, sizeof(key));
}

}  // namespace

int ui_key_message_send(int ui_key_id) { return send_key_sync<ui_key_message_t>(UI_KEY_KIND_KEY, ui_key_id); }

int ui_long_key_message_send(int ui_key_id)
{
    return send_key_sync<ui_long_key_message_t>(UI_KEY_KIND_KEY, ui_key_id);
}

int ui_send_select_wm_msg(int hwnd) { return ui_msg_post<ui_key_message_t>(ui_key_payload_t{UI_KEY_KIND_SELECT_WM, hwnd}); }

int ui_send_select_desktop_msg()
{
    return ui_msg_post<ui_key_message_t>(ui_key_payload_t{UI_KEY_KIND_SELECT_DESKTOP, 0});
}

int ui_touch_message_send(int x, int y)
{
    // Masking x keeps a negative value out of the y bits, and the shift itself drops the upper
    // half of y. For example x = -1, y = 2 gives 0x0002FFFF.
    const unsigned payload = (static_cast<unsigned>(x) & 0xFFFFu) | static_cast<unsigned>(y) << 16;
    return ui_msg_post<ui_touch_message_t>(payload);
}

void ui_touch_message_post(int x, int y) { ui_touch_message_send(x, y); }

void ui_lib_register_input_messages(message_receive_t& receiver)
{
    ui_key_message_t::register_with(receiver);
    ui_long_key_message_t::register_with(receiver);
    ui_touch_message_t::register_with(receiver);
}

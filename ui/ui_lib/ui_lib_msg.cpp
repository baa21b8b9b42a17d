// The UI task's key, long-key and touch messages (ui_lib_msg.h).
#include "ui/ui_lib/ui_lib_msg.h"

#include <cstring>
#include <string>

#include "core/module.h"
#include "platform/panel_io.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_touch.h"

namespace {

// One class a message: its instance, its id holder and its handler.
template <class Self>
class ui_input_msg_t : public deal_message_t {
public:
    static Self& instance()
    {
        // Read by the UI task until the process ends: never destroyed.
        static Self& msg = *new Self;
        return msg;
    }
    static message_id_holder_t& id()
    {
        static message_id_holder_t holder{0};
        return holder;
    }
};

// Payloads come synchronously (a pointer to the sender's record) or as a
// copy; either way the bytes at the payload.
template <class T>
bool read_payload(message_envelope_t* envelope, T* out)
{
    const void* p = deal_message_t::get_payload(envelope);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(out, p, sizeof(T));
    return true;
}

class ui_key_message_t : public ui_input_msg_t<ui_key_message_t> {
    friend class ui_input_msg_t<ui_key_message_t>;
    ui_key_message_t() { set_expected_length(static_cast<int>(sizeof(ui_key_payload_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        ui_key_payload_t key{};
        if (!read_payload(envelope, &key)) {
            return 0;
        }
        if (key.kind == UI_KEY_KIND_KEY) {
            panel_io().ui_message_sent("key " + std::to_string(key.value));
        }
        ui_lib_deal_key_msg(key.kind, key.value);
        return 0;
    }
};

class ui_long_key_message_t : public ui_input_msg_t<ui_long_key_message_t> {
    friend class ui_input_msg_t<ui_long_key_message_t>;
    ui_long_key_message_t() { set_expected_length(static_cast<int>(sizeof(ui_key_payload_t))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        ui_key_payload_t key{};
        if (!read_payload(envelope, &key)) {
            return 0;
        }
        panel_io().ui_message_sent("long " + std::to_string(key.value));
        ui_lib_deal_long_key_msg(key.kind, key.value);
        return 0;
    }
};

class ui_touch_message_t : public ui_input_msg_t<ui_touch_message_t> {
    friend class ui_input_msg_t<ui_touch_message_t>;
    ui_touch_message_t() { set_expected_length(static_cast<int>(sizeof(unsigned))); }

public:
    int deal_message(message_envelope_t* envelope) override
    {
        unsigned payload = 0;
        if (!read_payload(envelope, &payload)) {
            return 0;
        }
        panel_io().ui_message_sent("touch " + std::to_string(payload & 0xFFFFu) + " " + std::to_string(payload >> 16));
        ui_lib_deal_touch_msg(payload);
        return 0;
    }
};

template <class M>
int send_key_sync(int kind, int value)
{
    ui_key_payload_t key{kind, value};
    message_send_t sender(MOD_ID_UI);
    return sender.send_sync(message_wait_for_id(&M::id()), &key, sizeof(key));
}

template <class M, class T>
int post(const T& payload)
{
    message_send_t sender(MOD_ID_UI);
    return sender.send_async(message_wait_for_id(&M::id()), &payload, sizeof(payload));
}

}  // namespace

int ui_key_message_send(int ui_key_id) { return send_key_sync<ui_key_message_t>(UI_KEY_KIND_KEY, ui_key_id); }

int ui_long_key_message_send(int ui_key_id)
{
    return send_key_sync<ui_long_key_message_t>(UI_KEY_KIND_KEY, ui_key_id);
}

int ui_send_select_wm_msg(int hwnd) { return post<ui_key_message_t>(ui_key_payload_t{UI_KEY_KIND_SELECT_WM, hwnd}); }

int ui_send_select_desktop_msg()
{
    return post<ui_key_message_t>(ui_key_payload_t{UI_KEY_KIND_SELECT_DESKTOP, 0});
}

int ui_touch_message_send(int x, int y)
{
    const unsigned payload = (static_cast<unsigned>(x) & 0xFFFFu) | static_cast<unsigned>(y) << 16;
    return post<ui_touch_message_t>(payload);
}

void ui_touch_message_post(int x, int y) { ui_touch_message_send(x, y); }

void ui_lib_register_input_messages(message_receive_t& receiver)
{
    ui_key_message_t::id().store(receiver.register_message(&ui_key_message_t::instance()));
    ui_long_key_message_t::id().store(receiver.register_message(&ui_long_key_message_t::instance()));
    ui_touch_message_t::id().store(receiver.register_message(&ui_touch_message_t::instance()));
}

// What every message class of the UI task shares: one process-wide
// instance, made on first use and never destroyed (the UI task reads it
// until the process ends), the id holder the UI fills when it registers the
// class, and the reading and posting of a payload.
#pragma once

#include <cstring>

#include "core/message.h"
#include "core/module.h"

template <class Self>
class ui_msg_class_t : public deal_message_t {
public:
    static Self& instance()
    {
        static Self& msg = *new Self;
        return msg;
    }
    static message_id_holder_t& id()
    {
        static message_id_holder_t holder{0};
        return holder;
    }
    // Registers the instance with the receiver and keeps the id it got.
    static void register_with(message_receive_t& receiver)
    {
        id().store(receiver.register_message(&instance()));
    }
};

// Payloads come synchronously (a pointer to the sender's record) or as a
// copy; either way the bytes at the payload.
template <class T>
bool ui_msg_read_payload(message_envelope_t* envelope, T* out)
{
    const void* p = deal_message_t::get_payload(envelope);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(out, p, sizeof(T));
    return true;
}

// Posts a copy of the payload to the UI task once the class has its id
// (waiting for it while the UI starts): the send's result.
template <class M, class T>
int ui_msg_post(const T& payload)
{
    message_send_t sender(MOD_ID_UI);
    return sender.send_async(message_wait_for_id(&M::id()), &payload, sizeof(payload));
}

// The same, only when the class got an id: -13 (nothing sent) otherwise.
template <class M, class T>
int ui_msg_post_when_registered(const T& payload)
{
    const int id = message_wait_for_id(&M::id());
    if (id <= 0) {
        return -13;
    }
    message_send_t sender(MOD_ID_UI);
    return sender.send_async(id, &payload, sizeof(payload));
}

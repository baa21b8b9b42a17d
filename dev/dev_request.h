// Requests to the device task: a request record travels by pointer in a
// synchronous message; the device task runs the service on it and the
// sender goes on once it has. One message class per service, each with its
// own id holder and one instance.
#pragma once

#include "core/message.h"
#include "core/module.h"

template <typename Req, void (*Serve)(Req&)>
class dev_request_t : public deal_message_t {
public:
    static dev_request_t& instance()
    {
        static dev_request_t handler;
        return handler;
    }
    static message_id_holder_t& id()
    {
        static message_id_holder_t holder{0};
        return holder;
    }
    static void register_with(message_receive_t& receiver)
    {
        id() = receiver.register_message(&instance());
    }
    // Sends the request to the device task and waits until it was served.
    // False when the service has no id or the message could not be sent.
    static bool call(Req& req)
    {
        int message_id = message_wait_for_id(&id());
        if (message_id <= 0) {
            return false;
        }
        message_send_t sender(MOD_ID_DEV);
        return sender.send_sync(message_id, &req, sizeof(req)) == 0;
    }

    int deal_message(message_envelope_t* envelope) override
    {
        Req* req = static_cast<Req*>(get_payload(envelope));
        if (req == nullptr) {
            return 14;
        }
        Serve(*req);
        return 0;
    }
};

/*
 * Runs SCPI command texts in one task and gives other threads functions that reach it by message.
 * A client waits for the message id of its request class and sends the request; the receive loop
 * passes it to that class's deal_message, which runs the text, extends the table or registry, or
 * changes shared state. Answers gather in scpi_answer_text through the parser's write function and
 * move to the caller's output when the text has run. The context and the table have no lock and
 * belong to the task once it runs, so scpi_module_init must come before scpi_task_main.
 */
#include "remote/scpi_main.h"

#include <sys/msg.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/message.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_block_registry.h"
#include "remote/scpi_status.h"

std::mutex scpi_mutex;
std::string scpi_answer_text;

namespace {

// The table and its end marker: a search stops at the first null pattern.
scpi_command_t g_table[SCPI_TABLE_SIZE + 1];
uint32_t g_next_free = 0;

scpi_context_storage_t g_storage;
scpi_context_t g_ctx;

// Lives until the process ends: the task still receives while exit runs.
message_receive_t& receiver()
{
    static message_receive_t* instance = new message_receive_t;
    return *instance;
}

// ---------------------------------------------------------------------------
// The interface of the parser context: the answer goes to scpi_answer_text,
// errors and service requests are shown on stderr.

int scpi_iface_error(scpi_context_t*, int16_t code)
{
    console_line_stderr("**ERROR: %d, \"%s\"\n", code, scpi_error_text(code));
    return 0;
}

size_t scpi_iface_write(scpi_context_t*, const char* data, size_t len)
{
    // Pieces are appended, so the string must be empty when a text starts; run_text sees to that.
    scpi_answer_text.append(data, len);
    return len;
}

int scpi_iface_control(scpi_context_t*, int control, uint16_t value)
{
    if (control == 1) {
        console_line_stderr("**SRQ: 0x%X (%d)\n", value, value);
    } else {
        console_line_stderr("**CTRL %02x: 0x%X (%d)\n", control, value, value);
    }
    return 1;
}

int scpi_iface_flush(scpi_context_t*)
{
    return 1;
}

int scpi_iface_reset(scpi_context_t*)
{
    console_line_stderr("**Reset\n");
    return 1;
}

int scpi_iface_test(scpi_context_t*)
{
    console_line_stderr("**Test\n");
    return 1;
}

// The initialisers are matched by position, so their order must be that of the members of
// scpi_interface_t.
const scpi_interface_t kInterface = {scpi_iface_error, scpi_iface_write, scpi_iface_control,
                                     scpi_iface_flush,  scpi_iface_reset, scpi_iface_test};

// ---------------------------------------------------------------------------
// Running texts

// Runs a text with the parser and hands the answer over: the answer items
// of all its commands and one LF, or nothing when there are none.
void run_text(std::string& input, std::string* output)
{
    scpi_input(&g_ctx, input);
    // In the synchronous form this is the sender's own string, which therefore comes back empty.
    input.clear();
    if (output != nullptr) {
        output->clear();
        if (!scpi_answer_text.empty()) {
            output->append(scpi_answer_text);
            output->push_back('\n');
        }
    }
    // Swapping with a temporary gives the memory back, where clear() could keep the capacity of a
    // large answer. It also keeps this answer out of the next text, even when output is null and
    // nobody took it.
    std::string().swap(scpi_answer_text);
}

// Looks for a binary-block command before the parser sees the text. Only synchronous requests come
// through here; copied texts go straight to run_text.
void run_request(scpi_exec_request_t& req)
{
    if (req.input == nullptr) {
        return;
    }
    // A binary-block command, run or refused, never reaches the parser and
    // leaves the output as it was.
    int r = scpi_bin_file_parser_t::get_instance().dispatch(req.input, &g_ctx);
    if (r != SCPI_BIN_NOT_REGISTERED) {
        return;
    }
    run_text(*req.input, req.output);
}

// ---------------------------------------------------------------------------
// Message classes: one instance and one id holder each.

template <class T>
class scpi_message_class_t : public deal_message_t {
public:
    // The static is a separate object for each T, so every message class gets its own handler and,
    // in id(), its own message id.
    static T& instance()
    {
        static T handler;
        return handler;
    }
    static message_id_holder_t& id()
    {
        static message_id_holder_t holder{0};
        return holder;
    }
    static void register_with(message_receive_t& r) { id() = r.register_message(&instance()); }
    // The message id, or 0 when none came (nothing may be sent then).
    static int wait_id()
    {
        // Client threads wait here for the id that register_with stores in the SCPI task; anything
        // not positive becomes 0, so callers have one value to test.
        int message_id = message_wait_for_id(&id());
        return message_id > 0 ? message_id : 0;
    }
};

class scpi_msg_t : public scpi_message_class_t<scpi_msg_t> {
public:
    scpi_msg_t() { set_expected_length(SCPI_EXEC_EXPECTED_PAYLOAD); }
    int deal_message(message_envelope_t* envelope) override
    {
        void* payload = get_payload(envelope);
        if (payload == nullptr) {
            return 14;
        }
        int mode = envelope->mode >> 4;
        if (mode == MESSAGE_MODE_SYNC) {
            // The request holds pointers to the sender's strings, which stay valid because the
            // sender waits in send_sync until the message is handled.
            run_request(*static_cast<scpi_exec_request_t*>(payload));
            return 0;
        }
        // Copied form: output pointer, then the text (length-counted; the
        // terminating zero is dropped).
        size_t n = static_cast<size_t>(get_payload_length(envelope));
        const size_t offset = offsetof(scpi_exec_copy_t, text);
        // Without this test a payload shorter than the pointer part would make n - offset wrap to
        // a huge size_t.
        if (n < offset) {
            return 14;
        }
        std::string* output = nullptr;
        std::memcpy(&output, payload, sizeof(output));
        const char* text = static_cast<const char*>(payload) + offset;
        size_t len = n - offset;
        // With 8-byte pointers "*RST" arrives as 8 + 4 + 1 = 13 bytes, so len starts at 5 and
        // drops to 4. Just one zero at the end goes; zeros inside the text are kept.
        if (len > 0 && text[len - 1] == '\0') {
            --len;
        }
        std::string local(text, len);
        run_text(local, output);
        return 0;
    }
};

class scpi_msg_reg_t : public scpi_message_class_t<scpi_msg_reg_t> {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        auto* req = static_cast<scpi_reg_request_t*>(get_payload(envelope));
        if (req == nullptr) {
            return 14;
        }
        // For a synchronous send the result lands in the sender's own structure; for
        // scpi_if_post_command it lands in the queued copy and is lost.
        req->result = scpi_table_add_command(req->pattern, req->handler, req->flag);
        return 0;
    }
};

class scpi_msg_reg_bin_t : public scpi_message_class_t<scpi_msg_reg_bin_t> {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        auto* req = static_cast<scpi_reg_bin_request_t*>(get_payload(envelope));
        if (req == nullptr) {
            return 14;
        }
        // Building a std::string from a null pointer is undefined, so this test must come first.
        // The message still counts as handled; the failure travels in result.
        if (req->name == nullptr) {
            req->result = RESULT_NULL_POINTER;
            return 0;
        }
        scpi_bin_file_parser_t& registry = scpi_bin_file_parser_t::get_instance();
        req->result = req->in_place != nullptr
                          ? registry.register_cmd_in_place(std::string(req->name), req->in_place, req->flag)
                          : registry.register_cmd(std::string(req->name), req->handler, req->flag);
        return 0;
    }
};

// Set or clear bits of one condition register.
template <class T, int Register>
class scpi_msg_bits_t : public scpi_message_class_t<T> {
public:
    // this-> is needed because the base class depends on T, and a bare name would not be looked up
    // in it.
    scpi_msg_bits_t() { this->set_expected_length(sizeof(scpi_reg_bits_request_t)); }
    int deal_message(message_envelope_t* envelope) override
    {
        void* payload = deal_message_t::get_payload(envelope);
        if (payload == nullptr) {
            return 14;
        }
        scpi_reg_bits_request_t req;
        std::memcpy(&req, payload, sizeof(req));
        if (req.op == 0) {
            // The cast keeps the low 16 bits: 0x10001 acts as 0x0001.
            scpi_reg_set_bits(&g_ctx, Register, static_cast<uint16_t>(req.bits));
        } else if (req.op == 1) {
            scpi_reg_clear_bits(&g_ctx, Register, static_cast<uint16_t>(req.bits));
        } else if (req.op == 2) {
            scpi_error_push(&g_ctx, req.bits);  // an error of a transport, in the SCPI task
        }
        return 0;
    }
};

// The two classes differ in the register they change; being separate types they also get separate
// message ids, so the id alone picks the register.
class scpi_msg_ques_reg_t : public scpi_msg_bits_t<scpi_msg_ques_reg_t, SCPI_REG_QUESC> {};
class scpi_msg_oper_reg_t : public scpi_msg_bits_t<scpi_msg_oper_reg_t, SCPI_REG_OPERC> {};

struct scpi_remote_request_t {
    scpi_remote_callback_t callback;
};

class scpi_msg_remote_reg_t : public scpi_message_class_t<scpi_msg_remote_reg_t> {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        auto* req = static_cast<scpi_remote_request_t*>(get_payload(envelope));
        if (req == nullptr) {
            return 14;
        }
        ui_hooks_set(&ui_hooks_t::remote_state, req->callback);
        return 0;
    }
};

int send_bits(int message_id, int op, int bits)
{
    if (message_id <= 0) {
        return MESSAGE_ASYNC_BAD_ID;
    }
    scpi_reg_bits_request_t req{op, bits};
    message_send_t sender(MOD_ID_SCPI);
    return sender.send_async(message_id, &req, sizeof(req));
}

// ---------------------------------------------------------------------------
// Start-up state of remote input.

struct startup_state_t {
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> done{false};
};

startup_state_t& startup()
{
    static startup_state_t* s = new startup_state_t;  // waited on until the end
    return *s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Module side

int scpi_table_add_command(const char* pattern, scpi_command_callback_t handler, int flag)
{
    if (pattern == nullptr) {
        return 0;  // a null pattern would end the table there
    }
    while (g_next_free < SCPI_TABLE_SIZE &&
           (g_table[g_next_free].pattern != nullptr || g_table[g_next_free].handler != nullptr)) {
        ++g_next_free;
    }
    // Indices 0 to 3071 can be filled; slot 3072 stays null and ends the search.
    if (g_next_free >= SCPI_TABLE_SIZE) {
        return 0;
    }
    uint32_t index = g_next_free;
    g_table[index] = scpi_command_t{pattern, handler, flag};
    g_next_free = index + 1;
    return static_cast<int>(index);
}

scpi_context_t* scpi_get_context()
{
    return &g_ctx;
}

int scpi_module_init(int)
{
    for (scpi_command_t& e : g_table) {
        e = scpi_command_t{nullptr, nullptr, 0};
    }
    g_next_free = 0;
    scpi_context_bind(&g_ctx, &g_storage, g_table, &kInterface);
    // The built-in commands go in before the task takes client registrations, so the first of them
    // gets index 0, which a client would read as a failure.
    for (const scpi_command_t& c : scpi_builtin_commands) {
        scpi_table_add_command(c.pattern, c.handler, 1);
    }
    return 1;
}

void* scpi_task_main(void*)
{
    message_receive_t& r = receiver();
    const int kSources[] = {MOD_ID_CONFIG, MOD_ID_DEV, MOD_ID_USBTMC, MOD_ID_GPIB, MOD_ID_VXI11, 2};
    for (int source : kSources) {
        // Other threads may add sources through scpi_if_add_source_module meanwhile, so the list
        // is changed under the mutex.
        std::lock_guard<std::mutex> guard(scpi_mutex);
        r.add_source_module(source);
    }
    r.set_module_id(MOD_ID_SCPI);
    scpi_init(&g_ctx);

    // Registration comes last: once an id is stored, waiting clients start to send, so the
    // sources, the module id and the parser have to be ready by then.
    scpi_msg_remote_reg_t::register_with(r);
    scpi_msg_t::register_with(r);
    scpi_msg_reg_t::register_with(r);
    scpi_msg_reg_bin_t::register_with(r);
    scpi_msg_ques_reg_t::register_with(r);
    scpi_msg_oper_reg_t::register_with(r);

    LOG(INFO) << "\n" << std::string(55, ' ') << "$Task start:: SCPI\n ";
    for (;;) {
        // MSG_NOERROR is the System V flag that cuts an overlong message instead of failing. The
        // pause of 1 ms keeps repeated failures from using up the processor.
        if (r.receive_message(MSG_NOERROR, 0) < 0) {
            gos_usleep(1000);  // the queue is gone: the process is ending
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Client functions

int scpi_if_execute(std::string* input, std::string* output, int mode)
{
    if (mode == scpi_if_execute_kind_sync) {
        return scpi_if_execute_sync(input, output);
    }
    return scpi_if_execute_async(input, output);
}

// The caller must be in another task, because the SCPI task would wait for itself. No other thread
// may touch the two strings until the send returns.
int scpi_if_execute_sync(std::string* input, std::string* output)
{
    int message_id = scpi_msg_t::wait_id();
    if (message_id == 0) {
        return MESSAGE_NO_ID;
    }
    scpi_exec_request_t req{input, output};
    message_send_t sender(MOD_ID_SCPI);
    const int rc = sender.send_sync(message_id, &req, sizeof(req));
    // Positive send results are folded into 0, so callers need only test for below 0.
    return rc < 0 ? rc : 0;
}

int scpi_if_execute_async(std::string* input, std::string* output)
{
    if (input == nullptr) {
        return RESULT_NULL_POINTER;
    }
    int message_id = scpi_msg_t::wait_id();
    if (message_id == 0) {
        return MESSAGE_NO_ID;
    }
    const size_t offset = offsetof(scpi_exec_copy_t, text);
    // Pointer, text and a closing zero: this layout must match what scpi_msg_t::deal_message takes
    // apart.
    const size_t size = offset + input->size() + 1;
    auto* buffer = static_cast<unsigned char*>(gos_malloc(size));
    if (buffer == nullptr) {
        return RESULT_NO_MEMORY;
    }
    std::memcpy(buffer, &output, sizeof(output));
    std::memcpy(buffer + offset, input->data(), input->size());
    buffer[size - 1] = 0;
    message_send_t sender(MOD_ID_SCPI);
    const int rc = sender.send_async(message_id, buffer, static_cast<unsigned>(size));
    // The queue holds its own copy of the buffer, so it is freed whether or not the send worked.
    gos_free(buffer);
    return rc;
}

int scpi_if_register_command(const char* pattern, scpi_command_callback_t handler, int flag)
{
    int message_id = scpi_msg_reg_t::wait_id();
    if (message_id == 0) {
        return 0;
    }
    // The table stores just the pointer to the pattern, so the text must live as long as the
    // entry; the structure itself may sit on the stack because the send waits.
    scpi_reg_request_t req{pattern, handler, 0, flag};
    message_send_t sender(MOD_ID_SCPI);
    if (sender.send_sync(message_id, &req, sizeof(req)) != 0) {
        return 0;
    }
    return req.result;
}

int scpi_if_post_command(const char* pattern, scpi_command_callback_t handler, int flag)
{
    int message_id = scpi_msg_reg_t::wait_id();
    if (message_id == 0) {
        return 0;
    }
    const scpi_reg_request_t req{pattern, handler, 0, flag};  // copied into the queue
    message_send_t sender(MOD_ID_SCPI);
    // 1 tells only that the request was queued; the caller does not learn of a full table.
    return sender.send_async(message_id, &req, sizeof(req)) == 0 ? 1 : 0;
}

namespace {

int register_bin(scpi_reg_bin_request_t& req)
{
    int message_id = scpi_msg_reg_bin_t::wait_id();
    if (message_id == 0) {
        return 0;
    }
    message_send_t sender(MOD_ID_SCPI);
    if (sender.send_sync(message_id, &req, sizeof(req)) != 0) {
        return 0;
    }
    return req.result;
}

}  // namespace

int scpi_if_register_bin_command(const char* name, scpi_bin_callback_t handler, int flag)
{
    scpi_reg_bin_request_t req{name, handler, 0, flag};
    return register_bin(req);
}

int scpi_if_register_bin_command_in_place(const char* name, scpi_bin_in_place_callback_t handler, int flag)
{
    scpi_reg_bin_request_t req{name, nullptr, 0, flag, handler};
    return register_bin(req);
}

int scpi_if_register_remote_callback(scpi_remote_callback_t callback)
{
    if (callback == nullptr) {
        return 0;
    }
    int message_id = scpi_msg_remote_reg_t::wait_id();
    if (message_id == 0) {
        return 0;
    }
    scpi_remote_request_t req{callback};
    message_send_t sender(MOD_ID_SCPI);
    // A send the SCPI task rejected installed nothing.
    return sender.send_sync(message_id, &req, sizeof(req)) == 0 ? 1 : 0;
}

int scpi_if_queue_error(int code)
{
    // The message class is just the carrier here: op 2 queues the error and does not use the
    // class's register.
    return send_bits(scpi_msg_ques_reg_t::wait_id(), 2, code);
}

int scpi_if_set_ques_bits(int bits)
{
    return send_bits(scpi_msg_ques_reg_t::wait_id(), 0, bits);
}

int scpi_if_clear_ques_bits(int bits)
{
    return send_bits(scpi_msg_ques_reg_t::wait_id(), 1, bits);
}

int scpi_if_set_oper_bits(int bits)
{
    return send_bits(scpi_msg_oper_reg_t::wait_id(), 0, bits);
}

int scpi_if_clear_oper_bits(int bits)
{
    return send_bits(scpi_msg_oper_reg_t::wait_id(), 1, bits);
}

void scpi_if_add_source_module(int module_id)
{
    std::lock_guard<std::mutex> guard(scpi_mutex);
    receiver().add_source_module(module_id);
}

void scpi_if_set_startup_done()
{
    startup_state_t& s = startup();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Set under the lock so that a waiter cannot test done, miss the notification and then
        // sleep on. Nothing here sets it back, so later waits return at once.
        s.done = true;
    }
    s.changed.notify_all();
}

bool scpi_if_is_startup_done()
{
    return startup().done.load();
}

bool scpi_if_wait_startup_done(int timeout_ms)
{
    startup_state_t& s = startup();
    std::unique_lock<std::mutex> guard(s.lock);
    if (timeout_ms < 0) {
        // The predicate copes with spurious wake-ups and with a start-up that ended before the
        // wait.
        s.changed.wait(guard, [&] { return s.done.load(); });
        return true;
    }
    // On a timeout this returns the state at that moment, so a timeout of 0 is a plain test.
    return s.changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                              [&] { return s.done.load(); });
}

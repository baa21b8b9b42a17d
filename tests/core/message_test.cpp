#include "core/message.h"

#include <sys/msg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"

namespace {

// ---------------------------------------------------------------------------
// Captured glog lines.

class log_capture : public google::LogSink {
public:
    log_capture() { google::AddLogSink(this); }
    ~log_capture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char*, int,
              const google::LogMessageTime&, const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(std::to_string(severity) + ":" + std::string(message, length));
    }
    // How many ERROR lines start with the text.
    int errors(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        int n = 0;
        for (const auto& l : lines_) {
            n += l.rfind(std::to_string(google::GLOG_ERROR) + ":" + text, 0) == 0;
        }
        return n;
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

// ---------------------------------------------------------------------------
// Handlers.

struct sync_record {
    int in = 0;
    int out = 0;
    int handled_by = 0;  // module of the thread that ran the handler
};

// Takes a while, then answers through the sender's record.
class doubling_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        auto* r = static_cast<sync_record*>(get_payload(envelope));
        gos_usleep(20 * 1000);
        r->out = r->in * 2;
        r->handled_by = mod_if_current_id();
        return 0;
    }
};

// Keeps what it was given, up to its expected length.
class copy_msg_t : public deal_message_t {
public:
    explicit copy_msg_t(int expected) { set_expected_length(expected); }
    int deal_message(message_envelope_t* envelope) override
    {
        auto* p = static_cast<const unsigned char*>(get_payload(envelope));
        calls.emplace_back(get_payload_length(envelope),
                           std::vector<unsigned char>(p, p + get_expected_length()));
        return 0;
    }
    // Length and bytes of each call; read by the test after a synchronous
    // message to the same receiver was answered.
    std::vector<std::pair<int, std::vector<unsigned char>>> calls;
};

class noop_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t*) override { return 0; }
};

class stop_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t*) override
    {
        running = false;
        return 0;
    }
    std::atomic<bool> running{true};
};

// ---------------------------------------------------------------------------
// Test tasks: receivers set up from a plan, and senders that run one job.

struct receiver_plan {
    int own_id = 0;
    int second_own_id = 0;  // a later set_module_id, which must change nothing
    std::vector<int> sources;
    std::vector<std::pair<deal_message_t*, message_id_holder_t*>> handlers;
    std::shared_future<void> gate;  // registration waits for it when set
    stop_msg_t stop;
    message_id_holder_t stop_id{0};
    std::mutex lock;
    std::vector<int> results;  // every receive_message answer but the stop's

    std::vector<int> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return results;
    }
    // A synchronous sender is released inside receive_message, before the
    // receiver records its answer: wait (bounded) for n answers.
    std::vector<int> taken(size_t n)
    {
        for (int i = 0; i < 500 && taken().size() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return taken();
    }
};

receiver_plan* g_receivers[MOD_TABLE_SIZE];
std::function<void()> g_jobs[MOD_TABLE_SIZE];

void* receiver_body(void*)
{
    receiver_plan& plan = *g_receivers[mod_if_current_id()];
    message_receive_t receiver;
    for (int s : plan.sources) {
        receiver.add_source_module(s);
    }
    receiver.set_module_id(plan.own_id);
    if (plan.second_own_id != 0) {
        receiver.set_module_id(plan.second_own_id);
    }
    if (plan.gate.valid()) {
        plan.gate.wait();
    }
    for (auto& h : plan.handlers) {
        h.second->store(receiver.register_message(h.first));
    }
    plan.stop_id.store(receiver.register_message(&plan.stop));
    while (plan.stop.running) {
        int rc = receiver.receive_message(MSG_NOERROR, 0);
        if (plan.stop.running) {
            std::lock_guard<std::mutex> guard(plan.lock);
            plan.results.push_back(rc);
        }
    }
    return nullptr;
}

void* job_body(void*)
{
    g_jobs[mod_if_current_id()]();
    return nullptr;
}

// Started test tasks; stops the receivers and joins every task when it goes,
// before the plans and handlers of the test body are gone.
class running_tasks {
public:
    running_tasks()
    {
        mod_if_create_ipc();
        mod_if_start_groups();
    }
    ~running_tasks()
    {
        for (int id = 1; id < MOD_TABLE_SIZE; ++id) {
            if (receiver_plan* plan = g_receivers[id]) {
                plan->stop.running = false;
                // Wakes the receiver even where the message is refused; sent
                // without waiting, as the receiver may already have ended.
                static const unsigned char none = 0;
                message_send_t(id).send_async(message_wait_for_id(&plan->stop_id), &none, 0);
            }
        }
        mod_if_join_all();
        for (int id = 1; id <= MOD_ID_MAX; ++id) {
            gos_msgq_destroy(mod_if_get_msgq(id));
            gos_sem_destroy(mod_if_get_sem(id));
        }
    }
};

class MessageTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        mod_if_clear_table();
        mod_if_init_main_record();
        for (auto& r : g_receivers) {
            r = nullptr;
        }
        for (auto& j : g_jobs) {
            j = nullptr;
        }
        old_step_ = message_set_id_wait_step_ms(2);
    }

    void TearDown() override { message_set_id_wait_step_ms(old_step_); }

    void add_receiver(int id, const char* name, receiver_plan* plan)
    {
        if (plan->own_id == 0) {
            plan->own_id = id;
        }
        g_receivers[id] = plan;
        mod_if_register(id, 1, 1, name, nullptr, receiver_body, MOD_POLICY_OTHER);
    }

    void add_job(int id, const char* name, std::function<void()> job)
    {
        g_jobs[id] = std::move(job);
        mod_if_register(id, 2, 1, name, nullptr, job_body, MOD_POLICY_OTHER);
    }

    unsigned old_step_ = 0;
};

// A synchronous request returns only once the handler has run in the
// receiving task, and the sender sees what the handler wrote.
TEST_F(MessageTasks, SyncRequestWaitsForTheHandlersAnswer)
{
    doubling_msg_t handler;
    message_id_holder_t id{0};
    receiver_plan config;
    config.sources = {MOD_ID_MAIN, MOD_ID_UI};
    config.handlers = {{&handler, &id}};
    add_receiver(MOD_ID_CONFIG, "Config", &config);

    sync_record from_ui;
    std::promise<int> ui_result;
    add_job(MOD_ID_UI, "ui_task", [&] {
        from_ui.in = 7;
        ui_result.set_value(
            message_send_t(MOD_ID_CONFIG).send_sync(message_wait_for_id(&id), &from_ui, 0));
    });
    log_capture log;
    running_tasks tasks;

    sync_record mine;
    mine.in = 21;
    ASSERT_EQ(message_send_t(MOD_ID_CONFIG).send_sync(message_wait_for_id(&id), &mine, 0), 0);
    EXPECT_EQ(mine.out, 42);
    EXPECT_EQ(mine.handled_by, MOD_ID_CONFIG);

    EXPECT_EQ(ui_result.get_future().get(), 0);
    EXPECT_EQ(from_ui.out, 14);
    EXPECT_EQ(id.load(), MESSAGE_FIRST_ID);
    // A pointer payload has the native size and is not a length error.
    EXPECT_EQ(log.errors("deal_message_t:: deal::message length error::"), 0);
}

// Copied payloads: the full 10240 bytes arrive intact; one byte more is
// refused with its log line and nothing of it is delivered; a payload longer
// than the handler's record is logged and still handled; a shorter one reads
// as zero past its end.
TEST_F(MessageTasks, CopiedPayloadsAreBoundedAndLengthChecked)
{
    copy_msg_t big(MESSAGE_MAX_PAYLOAD);
    copy_msg_t eight(8);
    noop_msg_t barrier;
    message_id_holder_t big_id{0}, eight_id{0}, barrier_id{0};
    receiver_plan scpi;
    scpi.sources = {MOD_ID_MAIN};
    scpi.handlers = {{&big, &big_id}, {&eight, &eight_id}, {&barrier, &barrier_id}};
    add_receiver(MOD_ID_SCPI, "SCPI", &scpi);
    log_capture log;
    running_tasks tasks;

    std::vector<unsigned char> payload(MESSAGE_MAX_PAYLOAD + 1);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    std::vector<unsigned char> exact(payload.begin(), payload.begin() + MESSAGE_MAX_PAYLOAD);
    using bytes = std::vector<unsigned char>;
    struct step {
        copy_msg_t* handler;
        const message_id_holder_t* id;
        bytes sent;
        int length_seen;
        bytes seen;
    };
    // Sent back to back, so a short payload lands where a longer one was.
    std::vector<step> steps = {
        {&big, &big_id, exact, MESSAGE_MAX_PAYLOAD, exact},
        {&eight, &eight_id, bytes(12, 9), 12, bytes(8, 9)},    // longer than expected
        {&eight, &eight_id, bytes(4, 5), 4, {5, 5, 5, 5, 0, 0, 0, 0}},
        {&eight, &eight_id, bytes(), 0, bytes(8, 0)},
    };
    message_send_t to_scpi(MOD_ID_SCPI);
    EXPECT_EQ(to_scpi.send_async(message_wait_for_id(&big_id), payload.data(),
                                 static_cast<unsigned>(payload.size())),
              MESSAGE_ASYNC_TOO_BIG);
    for (const auto& s : steps) {
        static const unsigned char none = 0;
        const void* data = s.sent.empty() ? &none : s.sent.data();
        ASSERT_EQ(to_scpi.send_async(message_wait_for_id(s.id), data,
                                     static_cast<unsigned>(s.sent.size())),
                  0);
    }
    // Messages are handled in queue order: once a synchronous message sent
    // after them is answered, the copied ones have been handled.
    ASSERT_EQ(to_scpi.send_sync(message_wait_for_id(&barrier_id), nullptr, 0), 0);

    EXPECT_EQ(big.calls.size() + eight.calls.size(), steps.size());  // the refused one never came
    size_t next[2] = {0, 0};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const step& s = steps[i];
        size_t& n = next[s.handler == &eight];
        ASSERT_LT(n, s.handler->calls.size());
        EXPECT_EQ(s.handler->calls[n].first, s.length_seen);
        EXPECT_TRUE(s.handler->calls[n].second == s.seen);
        ++n;
    }
    EXPECT_EQ(log.errors("message_size too big"), 1);
    // The length error names the handler's class; shorter payloads pass.
    EXPECT_EQ(log.errors("deal_message_t:: deal::message length error::"), 1);
    EXPECT_EQ(log.errors(std::string("deal_message_t:: deal::message length error::") +
                         typeid(copy_msg_t).name()),
              1);
    EXPECT_TRUE(scpi.taken(steps.size() + 1) == std::vector<int>(steps.size() + 1, 0));
}

// Counts in the sender's record.
class count_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        ++*static_cast<int*>(get_payload(envelope));
        return 0;
    }
};

// Several tasks asking one receiver at once, so that requests meet in the
// queue's hand-over slot and in its list: each request is handled once and
// answered to its own sender, accepted and refused ones alike.
TEST_F(MessageTasks, ConcurrentSendersEachGetTheirOwnAnswers)
{
    count_msg_t handler;
    message_id_holder_t id{0};
    receiver_plan config;
    config.sources = {MOD_ID_UI, MOD_ID_DEV, MOD_ID_SCPI};
    config.handlers = {{&handler, &id}};
    add_receiver(MOD_ID_CONFIG, "Config", &config);

    constexpr int kRequests = 3000;
    struct sender_result {
        int count = 0;
        int wrong = 0;  // answers that did not match the request
    };
    sender_result results[3];
    std::promise<void> done[3];
    const int senders[3] = {MOD_ID_UI, MOD_ID_DEV, MOD_ID_SCPI};
    for (int k = 0; k < 3; ++k) {
        add_job(senders[k], "sender", [&, k] {
            message_send_t sender(MOD_ID_CONFIG);
            const int good = message_wait_for_id(&id);
            for (int i = 0; i < kRequests; ++i) {
                // Every fifth request has no handler and is refused.
                const bool refused = i % 5 == 4;
                const int before = results[k].count;
                int rc = sender.send_sync(refused ? 999 : good, &results[k].count, 0);
                const int expected_count = refused ? before : before + 1;
                if (rc != (refused ? MESSAGE_SYNC_REJECTED : 0) ||
                    results[k].count != expected_count ||
                    sender.get_reply_word() !=
                        static_cast<uint32_t>(refused ? MESSAGE_REPLY_BAD_ID : MESSAGE_REPLY_HANDLED)) {
                    ++results[k].wrong;
                }
            }
            done[k].set_value();
        });
    }
    log_capture log;
    {
        running_tasks tasks;
        for (auto& d : done) {
            d.get_future().wait();
        }
    }
    for (const sender_result& r : results) {
        EXPECT_EQ(r.wrong, 0);
        EXPECT_EQ(r.count, kRequests - kRequests / 5);
    }
}

// Refused messages: each is logged and dropped, the receiver answers 13,
// and a synchronous sender is released with the rejection: send_sync answers
// MESSAGE_SYNC_REJECTED, the reply word names the cause, and the record
// stays as it was. The receiver goes on handling the next message.
TEST_F(MessageTasks, RefusedMessagesAreLoggedAndTheSenderSeesWhy)
{
    doubling_msg_t handler;
    message_id_holder_t id{0};
    receiver_plan config;
    config.sources = {MOD_ID_MAIN, MOD_ID_UI};
    config.handlers = {{&handler, &id}};
    config.second_own_id = MOD_ID_TIMER;  // ignored: the own id is set once
    add_receiver(MOD_ID_CONFIG, "Config", &config);

    // A receiver whose own id is not its module: everything sent to the
    // module is addressed elsewhere.
    doubling_msg_t other_handler;
    message_id_holder_t other_id{0};
    receiver_plan misaddressed;
    misaddressed.own_id = MOD_ID_DEV;
    misaddressed.sources = {MOD_ID_MAIN};
    misaddressed.handlers = {{&other_handler, &other_id}};
    add_receiver(MOD_ID_SCPI, "SCPI", &misaddressed);

    sync_record from_assistant;
    std::promise<std::pair<int, uint32_t>> assistant_result;
    add_job(MOD_ID_CONFIG_ASSISTANT, "Config assistant", [&] {
        from_assistant.in = 5;
        message_send_t sender(MOD_ID_CONFIG);
        int rc = sender.send_sync(message_wait_for_id(&id), &from_assistant, 0);
        assistant_result.set_value({rc, sender.get_reply_word()});
    });
    log_capture log;
    testing::internal::CaptureStdout();
    running_tasks tasks;

    // Not an allowed source (module 5).
    auto from_5 = assistant_result.get_future().get();
    EXPECT_EQ(from_5.first, MESSAGE_SYNC_REJECTED);
    EXPECT_EQ(from_5.second, static_cast<uint32_t>(MESSAGE_REPLY_BAD_SOURCE));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The err msg is from 'Config assistant' to 'Config'.\n"), std::string::npos) << out;
    EXPECT_EQ(from_assistant.out, 0);
    EXPECT_EQ(log.errors("source module is invalid."), 1);

    struct refused {
        int destination;
        int message_id;
        int cause;
        const char* line;
    };
    const refused cases[] = {
        {MOD_ID_SCPI, message_wait_for_id(&other_id), MESSAGE_REPLY_BAD_DESTINATION,
         "destination module is invalid, id = 13"},
        {MOD_ID_CONFIG, 999, MESSAGE_REPLY_BAD_ID, "message id is invalid"},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.line);
        sync_record r;
        r.in = 1;
        message_send_t sender(c.destination);
        EXPECT_EQ(sender.send_sync(c.message_id, &r, 0), MESSAGE_SYNC_REJECTED);
        EXPECT_EQ(sender.get_reply_word(), static_cast<uint32_t>(c.cause));
        EXPECT_EQ(r.out, 0);
        EXPECT_EQ(log.errors(c.line), 1);
    }

    // The receiver still serves its allowed senders, and the same sender's
    // reply word is back to handled.
    sync_record r3;
    r3.in = 3;
    message_send_t to_config(MOD_ID_CONFIG);
    EXPECT_EQ(to_config.send_sync(999, &r3, 0), MESSAGE_SYNC_REJECTED);
    EXPECT_EQ(to_config.send_sync(message_wait_for_id(&id), &r3, 0), 0);
    EXPECT_EQ(to_config.get_reply_word(), static_cast<uint32_t>(MESSAGE_REPLY_HANDLED));
    EXPECT_EQ(r3.out, 6);

    EXPECT_TRUE(config.taken(4) ==
                (std::vector<int>{MESSAGE_REJECTED, MESSAGE_REJECTED, MESSAGE_REJECTED, 0}));
    EXPECT_TRUE(misaddressed.taken(1) == std::vector<int>{MESSAGE_REJECTED});
}

// A copied send that the queue refuses, or whose copy cannot be allocated,
// answers below 0 to its sender; nothing of it arrives, and the next send
// goes as usual.
TEST_F(MessageTasks, FailedCopiedSendIsAnsweredToItsSender)
{
    copy_msg_t four(4);
    noop_msg_t barrier;
    message_id_holder_t four_id{0}, barrier_id{0};
    receiver_plan config;
    config.sources = {MOD_ID_MAIN};
    config.handlers = {{&four, &four_id}, {&barrier, &barrier_id}};
    add_receiver(MOD_ID_CONFIG, "Config", &config);
    log_capture log;
    running_tasks tasks;

    message_send_t to_config(MOD_ID_CONFIG);
    const int id = message_wait_for_id(&four_id);
    ASSERT_GT(id, 0);
    const unsigned char refused[4] = {1, 2, 3, 4};
    const unsigned char unallocated[4] = {5, 6, 7, 8};
    const unsigned char sent[4] = {9, 10, 11, 12};

    gos_msgsnd_fail_next(1);
    EXPECT_LT(to_config.send_async(id, refused, sizeof(refused)), 0);
    EXPECT_EQ(log.errors("message_send_t::send_message gos_msgsnd failed"), 1);
    gos_malloc_fail_next(1);
    EXPECT_EQ(to_config.send_async(id, unallocated, sizeof(unallocated)), RESULT_NO_MEMORY);
    EXPECT_EQ(log.errors("message_send_t::send_async no memory"), 1);
    EXPECT_EQ(to_config.send_async(id, sent, sizeof(sent)), 0);

    sync_record r;
    ASSERT_EQ(to_config.send_sync(message_wait_for_id(&barrier_id), &r, 0), 0);
    ASSERT_EQ(four.calls.size(), 1u);
    EXPECT_EQ(four.calls[0].second, std::vector<unsigned char>(sent, sent + 4));
}

// Sends that cannot go: nothing waits for a reply that cannot come.
TEST_F(MessageTasks, SendsThatCannotGoReturnAtOnce)
{
    receiver_plan config;
    config.sources = {MOD_ID_MAIN};
    add_receiver(MOD_ID_CONFIG, "Config", &config);
    log_capture log;
    running_tasks tasks;

    message_send_t to_config(MOD_ID_CONFIG);
    sync_record r;
    int payload = 0;
    EXPECT_EQ(to_config.send_sync(-5, &r, 0), MESSAGE_SYNC_BAD_ID);
    EXPECT_EQ(to_config.send_async(-5, &payload, sizeof(payload)), MESSAGE_ASYNC_BAD_ID);
    EXPECT_EQ(log.errors("message_id < 0"), 1);

    // Id 0 (a receiver that never registered): the queue refuses the type.
    EXPECT_LT(to_config.send_sync(0, &r, 0), 0);
    EXPECT_LT(to_config.send_async(0, &payload, sizeof(payload)), 0);
    EXPECT_EQ(log.errors("message_send_t::send_message gos_msgsnd failed"), 2);

    // A thread outside the module table has no reply semaphore.
    int outside = 0;
    std::thread t([&] {
        outside = to_config.send_sync(message_wait_for_id(&config.stop_id), &r, 0);
    });
    t.join();
    EXPECT_EQ(outside, MESSAGE_SYNC_BAD_ID);
    EXPECT_TRUE(config.taken().empty());  // nothing reached the receiver
}

// The scheduler's state of a thread of this process ('S': asleep).
char thread_state(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

// A sender that starts before its receiver has registered waits for the id
// and then gets through.
TEST_F(MessageTasks, SenderWaitsForALateReceiver)
{
    doubling_msg_t handler;
    message_id_holder_t id{0};
    std::promise<void> open_gate;
    receiver_plan config;
    config.sources = {MOD_ID_MAIN, MOD_ID_UI};
    config.handlers = {{&handler, &id}};
    config.gate = open_gate.get_future().share();
    add_receiver(MOD_ID_CONFIG, "Config", &config);

    std::promise<void> waiting;
    std::promise<int> result;
    sync_record r;
    int first_read = -1;
    std::atomic<long> tid{0};
    add_job(MOD_ID_UI, "ui_task", [&] {
        tid = syscall(SYS_gettid);
        first_read = id.load();
        waiting.set_value();
        r.in = 4;
        result.set_value(message_send_t(MOD_ID_CONFIG).send_sync(message_wait_for_id(&id), &r, 0));
    });
    running_tasks tasks;

    waiting.get_future().wait();
    while (thread_state(tid) != 'S') {  // the sender sleeps between its looks for the id
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    open_gate.set_value();

    EXPECT_EQ(result.get_future().get(), 0);
    EXPECT_EQ(first_read, 0);
    EXPECT_EQ(r.out, 8);
}

// An id that never comes: 21 retries, one log line, answer 0.
TEST(MessageIdWait, GivesUpAfterTwentyOneSteps)
{
    unsigned old = message_set_id_wait_step_ms(3);
    EXPECT_EQ(old, 1000u);  // the product's one-second retries
    log_capture log;
    message_id_holder_t never{0};
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(message_wait_for_id(&never), 0);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(21 * 3));
    EXPECT_EQ(log.errors("message id is invalid"), 1);

    message_id_holder_t set{104};
    EXPECT_EQ(message_wait_for_id(&set), 104);
    message_set_id_wait_step_ms(old);
}

// Once start-up is done an id that is still missing never comes: the wait
// answers at once (with hour-long wait steps, any wait would hang the
// test), and start-up ending releases a sender already waiting.
TEST(MessageIdWait, StartUpDoneEndsTheWait)
{
    unsigned old = message_set_id_wait_step_ms(3600 * 1000);
    log_capture log;
    message_id_holder_t never{0};
    std::atomic<long> tid{0};
    int during = 0;
    std::thread waiter([&] {
        tid = syscall(SYS_gettid);
        during = message_wait_for_id(&never);
    });
    while (tid == 0 || thread_state(tid) != 'S') {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    message_set_startup_done();
    waiter.join();
    EXPECT_EQ(during, MESSAGE_NO_ID);

    EXPECT_EQ(message_wait_for_id(&never), MESSAGE_NO_ID);
    message_id_holder_t set{104};
    EXPECT_EQ(message_wait_for_id(&set), 104);
    EXPECT_EQ(log.errors("message id is invalid"), 2);
    message_set_startup_done(false);
    message_set_id_wait_step_ms(old);
}

// Ids follow the order of registration, one counter per receiver.
TEST(MessageRegistration, IdsCountFromOneHundredPerReceiver)
{
    stop_msg_t h;
    message_receive_t a, b;
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i) {
        ids.push_back(a.register_message(&h));  // the same handler twice gets two ids
    }
    EXPECT_EQ(ids.front(), 100);
    EXPECT_EQ(ids.back(), 109);
    EXPECT_EQ(b.register_message(&h), 100);
}

TEST(MessagePayload, PointerCopyOrNothingByMode)
{
    auto env = std::make_unique<message_envelope_t>();
    env->mode = MESSAGE_MODE_SYNC << 4;
    void* none = nullptr;
    std::memcpy(env->payload, &none, sizeof(none));
    EXPECT_EQ(deal_message_t::get_payload(env.get()), nullptr);
    int record = 0;
    void* p = &record;
    std::memcpy(env->payload, &p, sizeof(p));
    EXPECT_EQ(deal_message_t::get_payload(env.get()), &record);

    env->mode = (MESSAGE_MODE_ASYNC << 4) | 0x3;  // the low nibble is ignored
    EXPECT_EQ(deal_message_t::get_payload(env.get()),
              reinterpret_cast<unsigned char*>(env.get()) + MESSAGE_HEADER_SIZE);
    env->mode = 3 << 4;
    EXPECT_EQ(deal_message_t::get_payload(env.get()), nullptr);
}

}  // namespace

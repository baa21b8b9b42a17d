// Synchronous message round trip between two tasks, against its floor: a
// two-thread ping-pong on one atomic word, each side spinning for its turn
// (two hand-overs between processors per round trip, as a synchronous
// message has: request to the receiver, reply to the sender). A bare
// mutex/condition-variable ping-pong, which sleeps at every hand-over, is
// printed as a second line. Each pair of threads runs on the same two
// processors, so that the floor and the round trip pay the same distance.
#include <pthread.h>
#include <sched.h>
#include <sys/msg.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/message.h"
#include "core/module.h"
#include "core/vek_spin.h"

namespace {

// The caller's record, on a cache line of its own: the handler writes it,
// and beside the sender's stack frame (which the sender uses while it
// waits) that write would move a second line there and back on every round
// trip. That is the cost of the payload the handler writes, not of the
// hand-over, and the floor moves no payload.
struct alignas(64) ping_record {
    int value;
};

class ping_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        *static_cast<int*>(get_payload(envelope)) += 1;  // the record's value
        return 0;
    }
};

ping_msg_t g_ping;
message_id_holder_t g_ping_id{0};

// The first two processors the process may run on, or -1 when it has one.
struct processor_pair {
    int main = -1;
    int partner = -1;
};

const processor_pair& processors()
{
    static const processor_pair pair = [] {
        processor_pair p;
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
            return p;
        }
        for (int cpu = 0; cpu < CPU_SETSIZE && p.partner < 0; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                (p.main < 0 ? p.main : p.partner) = cpu;
            }
        }
        if (p.partner < 0) {
            p.main = -1;
        }
        return p;
    }();
    return pair;
}

void run_on(int cpu)
{
    if (cpu < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
}

// The "Config" task: receives and answers pings until the process ends.
void* receiver_task(void*)
{
    run_on(processors().partner);
    message_receive_t receiver;
    receiver.add_source_module(MOD_ID_MAIN);
    receiver.set_module_id(MOD_ID_CONFIG);
    g_ping_id.store(receiver.register_message(&g_ping));
    for (;;) {
        receiver.receive_message(MSG_NOERROR, 0);
    }
    return nullptr;
}

// The benchmark's own thread becomes the main module, the sender.
void start_tasks_once()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    mod_if_clear_table();
    mod_if_init_main_record();
    mod_if_register(MOD_ID_CONFIG, 2, 2, "Config", nullptr, receiver_task, MOD_POLICY_OTHER);
    mod_if_create_ipc();
    mod_if_start_groups();
}

void BM_SyncMessageRoundTrip(benchmark::State& state)
{
    start_tasks_once();
    if (mod_if_current_id() != MOD_ID_MAIN) {
        state.SkipWithError("the benchmark thread is not the main module");
        return;
    }
    run_on(processors().main);
    int id = message_wait_for_id(&g_ping_id);
    message_send_t sender(MOD_ID_CONFIG);
    ping_record record{0};
    for (auto _ : state) {
        sender.send_sync(id, &record.value, sizeof(record.value));
    }
    if (record.value != static_cast<int>(state.iterations())) {
        state.SkipWithError("a reply was missing");
    }
}
BENCHMARK(BM_SyncMessageRoundTrip)->UseRealTime();

// For comparison: the record on the line of the sender object, which the
// sender reads and writes on every send, so that the handler's write moves
// that line too.
void BM_SyncMessageRoundTripRecordBesideSender(benchmark::State& state)
{
    start_tasks_once();
    if (mod_if_current_id() != MOD_ID_MAIN) {
        state.SkipWithError("the benchmark thread is not the main module");
        return;
    }
    run_on(processors().main);
    int id = message_wait_for_id(&g_ping_id);
    struct alignas(64) sender_and_record {
        message_send_t sender{MOD_ID_CONFIG};
        int value = 0;
    } both;
    for (auto _ : state) {
        both.sender.send_sync(id, &both.value, sizeof(both.value));
    }
    if (both.value != static_cast<int>(state.iterations())) {
        state.SkipWithError("a reply was missing");
    }
}
BENCHMARK(BM_SyncMessageRoundTripRecordBesideSender)->UseRealTime();

// Floor: the same two hand-overs with nothing else around them, each side
// spinning on the shared word.
void BM_SpinPingPongFloor(benchmark::State& state)
{
    std::atomic<int> turn{0};  // 1: the partner's move, 0: the main thread's, -1: stop
    run_on(processors().main);
    std::thread partner([&] {
        run_on(processors().partner);
        for (;;) {
            int t;
            while ((t = turn.load(std::memory_order_acquire)) == 0) {
                gos_cpu_relax();
            }
            if (t < 0) {
                return;
            }
            turn.store(0, std::memory_order_release);
        }
    });
    for (auto _ : state) {
        turn.store(1, std::memory_order_release);
        while (turn.load(std::memory_order_acquire) != 0) {
            gos_cpu_relax();
        }
    }
    turn.store(-1, std::memory_order_release);
    partner.join();
}
BENCHMARK(BM_SpinPingPongFloor)->UseRealTime();

// Second line: the two hand-overs as sleeps and wake-ups.
void BM_CondVarPingPong(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable to_partner, to_main;
    int turn = 0;  // 1: the partner's move, 0: the main thread's
    bool stop = false;
    run_on(processors().main);
    std::thread partner([&] {
        run_on(processors().partner);
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            to_partner.wait(guard, [&] { return turn == 1 || stop; });
            if (stop) {
                return;
            }
            turn = 0;
            to_main.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> guard(lock);
        turn = 1;
        to_partner.notify_one();
        to_main.wait(guard, [&] { return turn == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    to_partner.notify_one();
    partner.join();
}
BENCHMARK(BM_CondVarPingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

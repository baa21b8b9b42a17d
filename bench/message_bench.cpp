// Synchronous message round trip between two tasks, against its floor: a
// two-thread ping-pong on one atomic word, each side spinning for its turn
// (two hand-overs between processors per round trip, as a synchronous
// message has: request to the receiver, reply to the sender). A bare
// mutex/condition-variable ping-pong, which sleeps at every hand-over, is
// printed as a second line.
//
// Every benchmark runs on two placements of its two threads, pinned: a near
// pair (two processors of one core, else two sharing an L2) and a far pair
// (two different cores). Where the kernel's topology shows no such pair (a
// virtual machine whose host places its processors as it likes) the pairs
// are chosen by measuring: the pair with the quickest spin ping-pong is the
// near one, the slowest the far one. Each placement's floor is measured
// before and after its round trip, and the summary prints round trip, floor
// and their ratio per placement.
#include <pthread.h>
#include <sched.h>
#include <sys/msg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
std::atomic<bool> g_receiver_started{false};
pthread_t g_receiver_thread;

// Two processors the threads of one placement are pinned to.
struct placement {
    std::string name;  // "near" or "far"
    std::string how;   // how the pair was chosen
    int main = -1;
    int partner = -1;
};

std::vector<placement> g_placements;

void pin(pthread_t thread, int cpu)
{
    if (cpu < 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(thread, sizeof(one), &one);
}

void run_on(int cpu) { pin(pthread_self(), cpu); }

std::vector<int> allowed_processors()
{
    std::vector<int> cpus;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

// A kernel cpu list ("0-3,8,10-11") as numbers.
std::vector<int> read_cpu_list(const std::string& path)
{
    std::vector<int> cpus;
    std::ifstream in(path);
    std::string text;
    if (!std::getline(in, text)) {
        return cpus;
    }
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int first = 0;
        int last = 0;
        if (std::sscanf(part.c_str(), "%d-%d", &first, &last) == 2) {
            for (int c = first; c <= last; ++c) {
                cpus.push_back(c);
            }
        } else if (std::sscanf(part.c_str(), "%d", &first) == 1) {
            cpus.push_back(first);
        }
    }
    return cpus;
}

// The processors of cpu's level-2 cache, or none when the kernel does not
// tell.
std::vector<int> l2_sharers(int cpu)
{
    const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index";
    for (int index = 0; index < 8; ++index) {
        std::ifstream level(base + std::to_string(index) + "/level");
        int n = 0;
        if (!(level >> n)) {
            break;
        }
        if (n == 2) {
            return read_cpu_list(base + std::to_string(index) + "/shared_cpu_list");
        }
    }
    return {};
}

bool contains(const std::vector<int>& list, int cpu)
{
    return std::find(list.begin(), list.end(), cpu) != list.end();
}

// The floor's partner thread, pinned to its processor: answers each turn
// of the shared word, each side spinning for its turn, until it is
// destroyed.
class spin_partner {
public:
    explicit spin_partner(int cpu) : thread_([this, cpu] { answer_turns(cpu); })
    {
        while (!ready_.load(std::memory_order_acquire)) {
            gos_cpu_relax();
        }
    }
    ~spin_partner()
    {
        turn_.store(-1, std::memory_order_release);
        thread_.join();
    }
    spin_partner(const spin_partner&) = delete;
    spin_partner& operator=(const spin_partner&) = delete;

    void round_trip()
    {
        turn_.store(1, std::memory_order_release);
        while (turn_.load(std::memory_order_acquire) != 0) {
            gos_cpu_relax();
        }
    }

private:
    void answer_turns(int cpu)
    {
        run_on(cpu);
        ready_.store(true, std::memory_order_release);
        for (;;) {
            int t;
            while ((t = turn_.load(std::memory_order_acquire)) == 0) {
                gos_cpu_relax();
            }
            if (t < 0) {
                return;
            }
            turn_.store(0, std::memory_order_release);
        }
    }

    std::atomic<int> turn_{0};  // 1: the partner's move, 0: the main thread's, -1: stop
    std::atomic<bool> ready_{false};
    std::thread thread_;
};

// Nanoseconds per call of one of n calls in a row.
template <typename Step>
double ns_per_call(int n, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        step();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

// Nanoseconds of one spin ping-pong round trip between two processors: the
// quickest of a few short batches, so that a batch the host interrupted
// does not count.
double probe_ns(int a, int b)
{
    run_on(a);
    spin_partner partner(b);
    double best = 1e18;
    for (int batch = 0; batch < 5; ++batch) {
        best = std::min(best, ns_per_call(300, [&] { partner.round_trip(); }));
    }
    return best;
}

// The near and the far placement, from the topology where it has them,
// else by measuring the pairs of (at most the first 16) processors.
std::vector<placement> choose_placements()
{
    const std::vector<int> cpus = allowed_processors();
    if (cpus.size() < 2) {
        std::printf("placement: the process may run on one processor only; no pair to measure\n");
        return {placement{"one processor", "unpinned", -1, -1}};
    }
    placement near;
    placement far;
    for (int a : cpus) {
        const std::vector<int> siblings = read_cpu_list(
            "/sys/devices/system/cpu/cpu" + std::to_string(a) + "/topology/thread_siblings_list");
        const std::vector<int> l2 = l2_sharers(a);
        for (int b : cpus) {
            if (b == a) {
                continue;
            }
            if (near.main < 0 && contains(siblings, b)) {
                near = {"near", "hyper-thread siblings of one core", a, b};
            } else if (near.main < 0 && contains(l2, b)) {
                near = {"near", "two cores sharing an L2", a, b};
            }
            if (far.main < 0 && !contains(siblings, b) && !l2.empty() && !contains(l2, b)) {
                far = {"far", "two cores, each with its own L2", a, b};
            }
        }
    }
    if (near.main >= 0 && far.main >= 0) {
        return {near, far};
    }
    // Without a near pair the topology tells nothing of the distances (a
    // virtual machine's processors each show a core of their own): both
    // pairs are measured then.
    std::printf("placement: the kernel's topology shows no %s; both pairs are chosen by their "
                "measured spin ping-pong\n",
                near.main < 0 ? "two processors sharing a core or an L2"
                              : "two processors on different cores");
    const size_t n = std::min<size_t>(cpus.size(), 16);
    double quickest = 1e18;
    double slowest = -1;
    placement measured_near{"near", "", -1, -1};
    placement measured_far{"far", "", -1, -1};
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const double ns = probe_ns(cpus[i], cpus[j]);
            if (ns < quickest) {
                quickest = ns;
                measured_near.main = cpus[i];
                measured_near.partner = cpus[j];
            }
            if (ns > slowest) {
                slowest = ns;
                measured_far.main = cpus[i];
                measured_far.partner = cpus[j];
            }
        }
    }
    char text[96];
    std::snprintf(text, sizeof(text), "quickest measured pair (%.3f us)", quickest / 1000);
    measured_near.how = text;
    std::snprintf(text, sizeof(text), "slowest measured pair (%.3f us)", slowest / 1000);
    measured_far.how = text;
    return {measured_near, measured_far};
}

// The "Config" task: receives and answers pings until the process ends.
void* receiver_task(void*)
{
    message_receive_t receiver;
    receiver.add_source_module(MOD_ID_MAIN);
    receiver.set_module_id(MOD_ID_CONFIG);
    g_receiver_thread = pthread_self();
    g_receiver_started.store(true, std::memory_order_release);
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

// Starts the receiver task and pins it and the calling sender to the
// placement; false when the caller is not the main module.
bool place_tasks(benchmark::State& state, const placement& where)
{
    start_tasks_once();
    if (mod_if_current_id() != MOD_ID_MAIN) {
        state.SkipWithError("the benchmark thread is not the main module");
        return false;
    }
    while (!g_receiver_started.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
    run_on(where.main);
    pin(g_receiver_thread, where.partner);
    return true;
}

void sync_message_round_trip(benchmark::State& state, const placement& where)
{
    if (!place_tasks(state, where)) {
        return;
    }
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

// For comparison: the record on the line of the sender object, which the
// sender reads and writes on every send, so that the handler's write moves
// that line too.
void sync_message_record_beside_sender(benchmark::State& state, const placement& where)
{
    if (!place_tasks(state, where)) {
        return;
    }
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

// Floor: the same two hand-overs with nothing else around them, each side
// spinning on the shared word.
void spin_ping_pong_floor(benchmark::State& state, const placement& where)
{
    run_on(where.main);
    spin_partner partner(where.partner);
    for (auto _ : state) {
        partner.round_trip();
    }
}

// Second line: the two hand-overs as sleeps and wake-ups.
void cond_var_ping_pong(benchmark::State& state, const placement& where)
{
    std::mutex lock;
    std::condition_variable to_partner, to_main;
    int turn = 0;  // 1: the partner's move, 0: the main thread's
    bool stop = false;
    run_on(where.main);
    std::thread partner([&] {
        run_on(where.partner);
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

double median_of(std::vector<double> t)
{
    if (t.empty()) {
        return -1;
    }
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

// The host may move its processors during a run, so the summary measures
// each placement's floor and round trip in alternating short batches: each
// pair of batches sees one placement, and the medians are over the pairs.
struct comparison {
    double round_trip = -1;
    double floor = -1;
    double ratio = -1;
};

comparison compare_alternating(const placement& where)
{
    constexpr int kPairs = 41;
    constexpr int kFloorRounds = 20000;
    constexpr int kMessageRounds = 5000;
    comparison result;
    if (mod_if_current_id() != MOD_ID_MAIN) {
        return result;
    }
    run_on(where.main);
    pin(g_receiver_thread, where.partner);
    const int id = message_wait_for_id(&g_ping_id);
    message_send_t sender(MOD_ID_CONFIG);
    ping_record record{0};
    std::vector<double> floors;
    std::vector<double> trips;
    std::vector<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        // The receiver spins for a while after its last message: let it fall
        // asleep, so that it leaves the partner's processor to the floor.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        double floor;
        {
            spin_partner partner(where.partner);
            floor = ns_per_call(kFloorRounds, [&] { partner.round_trip(); });
        }
        const double trip = ns_per_call(
            kMessageRounds, [&] { sender.send_sync(id, &record.value, sizeof(record.value)); });
        floors.push_back(floor);
        trips.push_back(trip);
        ratios.push_back(trip / floor);
    }
    result.floor = median_of(floors);
    result.round_trip = median_of(trips);
    result.ratio = median_of(ratios);
    return result;
}

// Keeps every run's real time per benchmark name for the summary.
class collecting_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the named benchmark's runs in ns, or -1.
    double median(const std::string& name) const
    {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) {
            return -1;
        }
        return median_of(it->second);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

std::string bench_name(const char* what, const placement& where)
{
    return std::string(what) + "/" + where.name;
}

// The name a run of it reports under.
std::string run_name(const char* what, const placement& where)
{
    return bench_name(what, where) + "/real_time";
}

void print_summary(const collecting_reporter& reporter)
{
    std::printf("\nsynchronous message round trip against the spin floor, per placement:\n");
    for (const placement& where : g_placements) {
        std::printf("  %s: processors %d and %d (%s)\n", where.name.c_str(), where.main,
                    where.partner, where.how.c_str());
        const double rtt = reporter.median(run_name("SyncMessageRoundTrip", where));
        const double before = reporter.median(run_name("SpinPingPongFloor", where));
        const double after = reporter.median(run_name("SpinPingPongFloorAfter", where));
        if (rtt >= 0 && before >= 0 && after >= 0) {
            const double floor = (before + after) / 2;
            std::printf("    benchmarks above: round trip %.3f us, floor %.3f us (%.3f before, "
                        "%.3f after): %.2fx%s\n",
                        rtt / 1000, floor / 1000, before / 1000, after / 1000, rtt / floor,
                        std::max(before, after) > 1.5 * std::min(before, after)
                            ? " (the floor moved: the host moved the processors meanwhile)"
                            : "");
        }
        const comparison c = compare_alternating(where);
        if (c.ratio < 0) {
            std::printf("    alternating batches: not measured\n");
            continue;
        }
        std::printf("    alternating batches (medians): round trip %.3f us, floor %.3f us: "
                    "%.2fx\n",
                    c.round_trip / 1000, c.floor / 1000, c.ratio);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    g_placements = choose_placements();
    for (const placement& where : g_placements) {
        std::printf("placement %s: processors %d and %d, %s\n", where.name.c_str(), where.main,
                    where.partner, where.how.c_str());
    }
    using bench_fn = void (*)(benchmark::State&, const placement&);
    const std::pair<const char*, bench_fn> benches[] = {
        {"SpinPingPongFloor", spin_ping_pong_floor},
        {"SyncMessageRoundTrip", sync_message_round_trip},
        {"SpinPingPongFloorAfter", spin_ping_pong_floor},
        {"SyncMessageRoundTripRecordBesideSender", sync_message_record_beside_sender},
        {"CondVarPingPong", cond_var_ping_pong},
    };
    for (const placement& where : g_placements) {
        for (const auto& [what, fn] : benches) {
            benchmark::RegisterBenchmark(bench_name(what, where).c_str(), fn, where)->UseRealTime();
        }
    }
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter);
    benchmark::Shutdown();
    return 0;
}

// Parse-and-dispatch throughput of the SCPI engine: one thread, the built-in
// command table, the answer collected into a buffer. Each benchmark prints
// its floor (messages per second) beside the measured rate, and a summary
// after the run says whether every floor was met.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "remote/scpi_device_hooks.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"

namespace {

// Each run binds an engine to a copied command table, feeds it one message repeatedly and counts
// messages per second. The engine's output reaches on_write, which appends to this shared string;
// the timed loop empties it before each message, so it ends up holding the last answer alone. The
// reporter collects every run's rate and floor as the benchmarks finish, and the summary is
// printed from that record afterwards.
std::string g_answer;

size_t on_write(scpi_context_t*, const char* data, size_t len)
{
    g_answer.append(data, len);
    return len;
}
int on_error(scpi_context_t*, int16_t)
{
    // Errors are dropped here, so a message that fails adds no text to the answer through this
    // callback.
    return 0;
}
int on_control(scpi_context_t*, int, uint16_t)
{
    return 1;
}
int on_other(scpi_context_t*)
{
    return 1;
}
const scpi_interface_t kInterface = {on_error, on_write, on_control, on_other, on_other, on_other};

// Identity items as the device services answer them from their cache.
int copy_item(const char* text, char* value, size_t size)
{
    // Text that does not fit is cut to leave room for the terminator: "VEK2082X" with size 5 is
    // stored as "VEK2". The size must be at least 1, because size - 1 wraps around at 0.
    size_t n = std::strlen(text);
    if (n >= size) {
        n = size - 1;
    }
    std::memcpy(value, text, n);
    value[n] = '\0';
    return 1;
}
int device_info(int item, char* value, size_t size)
{
    switch (item) {
    case SCPI_IDN_ITEM_MODEL:
        return copy_item("VEK2082X", value, size);
    case SCPI_IDN_ITEM_SERIAL_NUMBER:
        return copy_item("VEK0123456789", value, size);
    default:
        return copy_item("2.01.01.21R2", value, size);
    }
}
int glemma_info(int, char* value, size_t size)
{
    return copy_item("Valdora", value, size);
}

unsigned identity_version()
{
    return 1;  // the items never change here
}

// The floor line of "*IDN?": a registered query that writes the same four
// items from constants.
int constant_idn_q(scpi_context_t* ctx)
{
    static const char* const kItems[4] = {"Valdora Labworks", "VEK2082X", "VEK0123456789", "2.01.01.21R2"};
    for (const char* item : kItems) {
        scpi_result_string(ctx, item);
    }
    return 1;
}

struct engine_t {
    // Two slots beyond the built-in commands: one for the benchmark's own query, one for the null
    // entry that closes the table.
    scpi_command_t table[SCPI_BUILTIN_COMMAND_COUNT + 2];
    scpi_context_storage_t storage;
    scpi_context_t ctx;

    engine_t()
    {
        for (int i = 0; i < SCPI_BUILTIN_COMMAND_COUNT; ++i) {
            table[i] = scpi_builtin_commands[i];
        }
        table[SCPI_BUILTIN_COMMAND_COUNT] = {"BENCh:IDN?", constant_idn_q, 1};
        // The bind call below receives no entry count, so this null entry has to stay last.
        table[SCPI_BUILTIN_COMMAND_COUNT + 1] = {nullptr, nullptr, 0};
        // The context is given the addresses of sibling members, so the engine must stay in place
        // while ctx is in use.
        scpi_context_bind(&ctx, &storage, table, &kInterface);
        scpi_device_hooks_t hooks = {device_info, glemma_info, nullptr, nullptr, nullptr};
        scpi_set_device_hooks(&hooks);
        scpi_set_identity_version_hook(identity_version);
    }
};

void BM_message(benchmark::State& state, const char* message, double floor)
{
    engine_t engine;
    std::string in;
    in.reserve(128);
    g_answer.reserve(256);
    for (auto _ : state) {
        // Refilled on each pass within the capacity reserved before the loop, which keeps
        // allocation of the input out of the timing.
        in.assign(message);
        g_answer.clear();
        scpi_input(&engine.ctx, in);
        benchmark::DoNotOptimize(g_answer.data());
    }
    // kIsRate makes the library divide the iteration count by the elapsed time; the floor below is
    // a plain value and is left undivided.
    state.counters["msg_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["floor"] = floor;
    // The label is the last answer up to its first newline, or the whole answer when it has none.
    state.SetLabel(g_answer.substr(0, g_answer.find('\n')));
}

BENCHMARK_CAPTURE(BM_message, idn, "*IDN?", 2e6);
BENCHMARK_CAPTURE(BM_message, idn_floor_line, "BENCH:IDN?", 5e5);
BENCHMARK_CAPTURE(BM_message, syst_err, "SYST:ERR?", 1e6);
BENCHMARK_CAPTURE(BM_message, ese_set_query, "*ESE 16;*ESE?", 1e6);
BENCHMARK_CAPTURE(BM_message, four_commands, "SYSTem:ERRor:NEXT?;*STB?;*ESE 16;*ESE?", 4e5);

// Console output plus a record of each rate against its floor.
class floor_reporter_t : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the usual console lines; runs lacking either counter are
        // shown there but not recorded.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("msg_per_s");
            auto floor = run.counters.find("floor");
            if (rate != run.counters.end() && floor != run.counters.end()) {
                results_.push_back({run.benchmark_name(), rate->second.value, floor->second.value});
            }
        }
    }

    bool print_summary() const
    {
        bool all = true;
        std::printf("\nfloors (messages per second, one thread):\n");
        for (const result_t& r : results_) {
            bool met = r.rate >= r.floor;
            all = all && met;
            std::printf("  %-40s %12.0f  floor %10.0f  %s\n", r.name.c_str(), r.rate, r.floor,
                        met ? "met" : "NOT MET");
        }
        // "*IDN?" from its cached text against the same answer from constants.
        double idn = 0;
        double line = 0;
        for (const result_t& r : results_) {
            // These names are the function and capture names joined by a slash, so renaming a
            // benchmark means changing them here too.
            if (r.name == "BM_message/idn") {
                idn = r.rate;
            } else if (r.name == "BM_message/idn_floor_line") {
                line = r.rate;
            }
        }
        // The comparison is skipped when either rate is absent, for instance when a filter left
        // that benchmark out, which also avoids a division by zero.
        if (idn > 0 && line > 0) {
            // Here 1.3 is an upper limit on line / idn: rates of 2.0e6 for idn and 2.5e6 for line
            // give 1.25, which is met.
            bool met = idn * 1.3 >= line;
            all = all && met;
            std::printf("  %-40s %12.2f  floor %10.2f  %s\n", "*IDN? within 1.3x of its floor line", line / idn,
                        1.3, met ? "met" : "NOT MET");
        }
        return all;
    }

private:
    struct result_t {
        std::string name;
        double rate;
        double floor;
    };
    std::vector<result_t> results_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    floor_reporter_t reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.print_summary();
    return 0;
}

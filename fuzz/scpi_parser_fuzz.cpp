// Random program messages through the SCPI parser, the built-in commands and
// handlers that use every parameter reader and answer writer. The text is
// given to the parser in a buffer of exactly its size, so a read past its own
// bytes is caught; every handler checks that its parameter view lies inside
// the message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "remote/scpi_device_hooks.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"

namespace {

// While non-null, these two pointers mark the exact copy handed to scpi_parse. The entry point
// sets them before that call and nulls them before scpi_input, since a handler receives only the
// context and cannot tell which run it is in.
const char* g_begin = nullptr;
const char* g_end = nullptr;
std::string g_answer;

// The bytes of the message being parsed: the exact copy, or the context's
// buffer while scpi_input runs.
void bounds(const scpi_context_t* ctx, const char** begin, const char** end)
{
    if (g_begin != nullptr) {
        *begin = g_begin;
        *end = g_end;
    } else {
        *begin = ctx->buffer->data();
        *end = ctx->buffer->data() + ctx->buffer->size();
    }
}

// An empty view passes whatever its pointer, even null. Otherwise the end may touch the message
// end but not cross it: in a 10-byte message, a view at offset 7 passes with length 3 and aborts
// with length 4.
void check_range(const scpi_context_t* ctx, const char* p, size_t len)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    bounds(ctx, &begin, &end);
    if (len > 0 && (p < begin || p + len > end)) {
        std::abort();
    }
}

void check_view(const scpi_context_t* ctx)
{
    check_range(ctx, ctx->param_ptr, ctx->param_len);
}

int take_all(scpi_context_t* ctx)
{
    check_view(ctx);
    // Marks the whole parameter text as consumed without reading any of it.
    ctx->param_len = 0;
    return 1;
}

// The integer reader of the commands ("#H", "#Q", "#B" forms, reals
// rounded, a range): an accepted value lies inside it.
int read_ints(scpi_context_t* ctx)
{
    check_view(ctx);
    int64_t v = 0;
    while (scpi_param_integer(ctx, -1000, 255, &v, 0)) {
        if (v < -1000 || v > 255) {
            std::abort();
        }
        // The cast loses nothing, because the loop has just confirmed -1000 to 255.
        scpi_result_int(ctx, static_cast<int32_t>(v));
    }
    return 1;
}

int read_mixed(scpi_context_t* ctx)
{
    check_view(ctx);
    double d = 0;
    int32_t b = 0;
    int32_t choice = 0;
    // No count is passed with the names, so the null entry ends the list.
    static const char* const kNames[] = {"MINimum", "MAXimum", "SINE", nullptr};
    if (scpi_param_double(ctx, &d, 1)) {
        scpi_result_double(ctx, d);
    }
    if (scpi_param_bool(ctx, &b, 0)) {
        scpi_result_bool(ctx, b);
    }
    if (scpi_param_choice(ctx, kNames, &choice, 0)) {
        scpi_result_int(ctx, choice);
    }
    // Checked a second time because the readers above move the view.
    check_view(ctx);
    return 1;
}

int read_numbers(scpi_context_t* ctx)
{
    check_view(ctx);
    scpi_number_t n = {};
    char text[48];
    // Takes at most eight numbers. param_len is tested after the read, so a number is turned into
    // text only while the view is still non-empty.
    for (int i = 0; i < 8 && scpi_param_number(ctx, &n, 0) && ctx->param_len > 0; ++i) {
        scpi_number_to_text(ctx, &n, text, sizeof(text));
        scpi_result_string(ctx, text);
    }
    return 1;
}

int read_strings(scpi_context_t* ctx)
{
    check_view(ctx);
    const char* value = nullptr;
    int len = 0;
    while (scpi_param_string(ctx, &value, &len, 0)) {
        // The reader must return a view into the message itself, so it is checked before its bytes
        // are copied to the answer.
        check_range(ctx, value, static_cast<size_t>(len));
        scpi_result_bytes(ctx, value, len);
    }
    return 1;
}

int read_text(scpi_context_t* ctx)
{
    check_view(ctx);
    const char* value = nullptr;
    int len = 0;
    if (scpi_param_text(ctx, &value, &len, 1)) {
        check_range(ctx, value, static_cast<size_t>(len));
        // The view has a length but no terminating zero, hence the copy. A zero byte inside the
        // text ends the answer there.
        scpi_result_text(ctx, std::string(value, static_cast<size_t>(len)).c_str());
    }
    check_view(ctx);
    return 1;
}

// Lets the message pick the handler's own return value, so the parser meets results other than 1.
// The int32 bounds keep the cast exact.
int result_code(scpi_context_t* ctx)
{
    int64_t v = 1;
    scpi_param_integer(ctx, INT32_MIN, INT32_MAX, &v, 1);
    return static_cast<int>(v);
}

int on_error(scpi_context_t*, int16_t)
{
    return 0;
}
size_t on_write(scpi_context_t*, const char* data, size_t len)
{
    // The size is tested before the append, so the last write goes in whole: with 65535 bytes
    // held, 100 more make 65635, and later writes are dropped. The full length is returned either
    // way, so the writer sees no failure.
    if (g_answer.size() < 65536) {
        g_answer.append(data, len);
    }
    return len;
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

int device_info(int item, char* value, size_t size)
{
    std::snprintf(value, size, "item%d", item);
    return 1;
}
int glemma_info(int, char* value, size_t size)
{
    std::snprintf(value, size, "Valdora");
    return 1;
}
int selftest()
{
    return 0;
}
int load(int, const char*)
{
    return 1;
}
int preset()
{
    return 1;
}

// Owns the command table, the storage and the context bound to them, so all three live equally
// long.
struct setup_t {
    std::vector<scpi_command_t> table;
    scpi_context_storage_t storage;
    scpi_context_t ctx;

    setup_t()
    {
        for (const scpi_command_t& c : scpi_builtin_commands) {
            table.push_back(c);
        }
        // Covers long and short spellings, optional nodes in brackets, a query, and a row without
        // a handler.
        const scpi_command_t extra[] = {
            {"C1:BaSicWaVe", take_all, 1},       {"C1:BSWV", take_all, 1},
            {"C2:BSWV", take_all, 1},            {"C1:OUTPut", take_all, 1},
            {"[SOURce]:FREQuency[:CW]", read_numbers, 1},
            {"OUTPut1:LOAD", read_mixed, 1},     {"TEST:INTeger", read_ints, 1},
            {"TEST:STRing", read_strings, 1},    {"TEST:TEXT", read_text, 1},
            {"TEST:RESult", result_code, 1},     {"TEST:MIXed[:ALL]?", read_mixed, 1},
            {"NOHandler", nullptr, 1},
        };
        for (const scpi_command_t& c : extra) {
            table.push_back(c);
        }
        // The closing null row must be in place before the bind: a later push_back could move the
        // rows that table.data() points to.
        table.push_back({nullptr, nullptr, 0});
        scpi_context_bind(&ctx, &storage, table.data(), &kInterface);
        scpi_device_hooks_t hooks = {device_info, glemma_info, selftest, load, preset};
        scpi_set_device_hooks(&hooks);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and reused, so the state that inputs change is reset below;
    // otherwise a result could depend on earlier inputs.
    static setup_t setup;
    scpi_context_t* ctx = &setup.ctx;
    std::memset(setup.storage.registers, 0, sizeof(setup.storage.registers));
    scpi_error_clear(ctx);
    scpi_current_command_text.clear();
    g_answer.clear();

    // The parser over exactly the given bytes.
    std::unique_ptr<char[]> exact(new char[size > 0 ? size : 1]);
    // An empty input still gets a one-byte buffer, but g_begin equals g_end, so any non-empty view
    // aborts.
    if (size > 0) {
        std::memcpy(exact.get(), data, size);
    }
    g_begin = exact.get();
    g_end = exact.get() + size;
    scpi_parse(ctx, exact.get(), size);

    // The same as a received message, in the context's buffer.
    g_begin = nullptr;
    g_end = nullptr;
    std::string message(reinterpret_cast<const char*>(data), size);
    scpi_input(ctx, message);
    // Empties the error queue, including what the first parse left there.
    while (scpi_error_count(ctx) > 0) {
        scpi_error_pop(ctx);
    }
    return 0;
}

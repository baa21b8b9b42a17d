// SCPI parser core: splits a program message into commands, matches each
// header against the command table (long and short forms, optional nodes,
// compound headers) and runs the handler that matched.
//
// Every text is a length-bounded view: nothing here relies on a terminating
// zero of the received message, and a command never sees bytes of the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct scpi_context_t;
struct scpi_error_queue_t;
struct scpi_unit_def_t;
struct scpi_special_number_def_t;

// A command handler; 1 is success, anything else (as a signed 16-bit value)
// is queued as an error code unless the handler queued an error itself.
typedef int (*scpi_command_callback_t)(scpi_context_t* ctx);

// One entry of the command table. A table ends at the first entry whose
// pattern is null.
struct scpi_command_t {
    const char* pattern;
    scpi_command_callback_t handler;
    int flag;
};

// Callbacks of the transport side, each taking the context first.
struct scpi_interface_t {
    int (*error)(scpi_context_t* ctx, int16_t code);
    size_t (*write)(scpi_context_t* ctx, const char* data, size_t len);
    int (*control)(scpi_context_t* ctx, int control, uint16_t value);
    int (*flush)(scpi_context_t* ctx);
    int (*reset)(scpi_context_t* ctx);
    int (*test)(scpi_context_t* ctx);
};

// The parser context; one is needed for the process.
struct scpi_context_t {
    const scpi_command_t* cmdlist;
    uint32_t buffer_length;
    uint32_t buffer_position;
    std::string* buffer;          // the message being parsed
    const scpi_command_t* current;
    const char* param_ptr;        // unread parameter text of the current command
    size_t param_len;             // handlers may set it to 0: all consumed
    const scpi_interface_t* iface;
    int output_count;             // answer items written by the current command
    int input_count;              // parameters read by the current command
    int cmd_error;                // 1 once an error was queued by the current command
    scpi_error_queue_t* error_queue;
    uint16_t* registers;          // the ten status registers
    const scpi_unit_def_t* units;
    const scpi_special_number_def_t* special_numbers;
    void* user_context;
    const char* idn[4];           // the *IDN? items of the last query
};

// The header and its ending character of the command being run, quoted by
// the next queued error and cleared when it is queued or the command ends.
extern std::string scpi_current_command_text;

// The remote/local-state hook: called with the entry's flag before every
// command when the front panel's hook table (platform/ui_hooks.h) holds one.
typedef void (*scpi_remote_callback_t)(int flag);

// Runs one received message. The caller's string is taken (and left empty,
// with its memory); returns the result of the last command: 1 matched and
// run, 0 otherwise.
int scpi_input(scpi_context_t* ctx, std::string& message);

// The command loop over one text of len bytes; -1 for a null context.
int scpi_parse(scpi_context_t* ctx, const char* text, size_t len);

// Finds the first table entry matching the header; sets current, param_ptr
// (just after the header) and param_len (cmd_len - header_len). 1 or 0.
int scpi_find_command(scpi_context_t* ctx, const char* header, size_t cmd_len, size_t header_len);

// Runs ctx->current over ctx->param_ptr/param_len.
int scpi_process_command(scpi_context_t* ctx);

// Whole-pattern and one-node matches, 1 or 0.
int scpi_match_pattern(const char* pattern, const char* header, size_t header_len);
int scpi_match_node(const char* pattern, size_t pattern_len, const char* header, size_t header_len);

// When the header continues the previous matched header (compound header),
// composes "previous up to its last ':'" + header into scratch and points
// header/header_len at it; returns 1 then, 0 when nothing was composed.
int scpi_compose_compound(const char* previous, size_t previous_len, const char*& header,
                          size_t& header_len, std::string& scratch);

// Equal lengths and equal ignoring case.
int scpi_compare_nocase(const char* a, size_t a_len, const char* b, size_t b_len);
// Count of leading characters for which isspace holds.
size_t scpi_skip_whitespace(const char* text, size_t len);
// First character of set within len, stopping at a zero byte; null if none.
const char* scpi_strnpbrk(const char* text, size_t len, const char* set);

// Length that an IEEE 488.2 definite-length block ("#", digit n, n digits of
// length, the bytes) at text declares, header included, whether or not that
// many bytes follow within len; 0 when text holds no whole block header.
size_t scpi_block_declared(const char* text, size_t len);
// The same, cut to len.
size_t scpi_block_length(const char* text, size_t len);
// End of a command whose parameter text starts at from: the position of the
// first ';', CR or LF outside double-quoted strings and whole blocks, or len.
// A block declared longer than the text after it is no block: its '#' and
// digits are text, and short_block (when given) is set.
size_t scpi_command_end(const char* text, size_t from, size_t len);
size_t scpi_command_end(const char* text, size_t from, size_t len, bool* short_block);

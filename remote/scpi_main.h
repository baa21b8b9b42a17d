// The "SCPI" task (module 13): it owns the parser context, the command table
// and the binary-block registry, and runs every command text in its own
// thread. Other tasks reach it only through the client functions below,
// which send messages to it and (apart from the copied forms) wait until it
// has handled them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "remote/scpi_parser.h"

struct scpi_context_t;

enum {
    SCPI_TABLE_SIZE = 3072,       // usable entries; one more slot ends the table
    scpi_if_execute_kind_sync = 1,
    SCPI_EXEC_EXPECTED_PAYLOAD = 8192,
};

// Synchronous execution: both strings live on the sender's stack.
struct scpi_exec_request_t {
    std::string* input;
    std::string* output;
};

// Copied execution: the output pointer, then the command text and its
// terminating zero.
struct scpi_exec_copy_t {
    std::string* output;
    char text[1];
};

// Registration of a command pattern; the task writes the table index.
struct scpi_reg_request_t {
    const char* pattern;
    scpi_command_callback_t handler;
    int result;
    int flag;
};

// Handler of a binary-block command: the received bytes after the name.
typedef void (*scpi_bin_callback_t)(std::string* data);
// The same for large data, without moving it: the whole message, and where
// the bytes after the name start in it.
typedef void (*scpi_bin_in_place_callback_t)(std::string* message, size_t data_start);

// Registration of a binary-block command; the task writes the result.
struct scpi_reg_bin_request_t {
    const char* name;
    scpi_bin_callback_t handler;
    int result;
    int flag;
    scpi_bin_in_place_callback_t in_place = nullptr;  // used instead of handler when set
};

// Set (op 0) or clear (op 1) bits of a condition register.
struct scpi_reg_bits_request_t {
    int op;
    int bits;
};

// Guards the allowed-source list of the SCPI receiver and the binary-block
// registry.
extern std::mutex scpi_mutex;

// The answer items of the message being run; touched only by the SCPI task.
extern std::string scpi_answer_text;

// Module side.
int scpi_module_init(int module_id);
void* scpi_task_main(void* arg);
// Stores an entry at the next free index and returns it; 0 when full.
int scpi_table_add_command(const char* pattern, scpi_command_callback_t handler, int flag);
// The process's parser context (for handlers and tests in the SCPI task).
scpi_context_t* scpi_get_context();

// Client functions, called in the sender's thread. Each waits for its
// message id first; when none comes, nothing is sent.
// The executions answer 0 once the SCPI task has run the command text (the
// synchronous form) or has it queued (the copied form), below 0 when not and
// the output stays untouched: MESSAGE_NO_ID without a message id, else the
// send's negative result (send_sync: MESSAGE_SYNC_REJECTED when the task
// dropped it unrun; send_async), or for the copied form RESULT_NULL_POINTER
// for a null input and RESULT_NO_MEMORY when the copy could not be
// allocated.
int scpi_if_execute(std::string* input, std::string* output, int mode);
int scpi_if_execute_sync(std::string* input, std::string* output);
// The output string must outlive the run; no notice of completion.
int scpi_if_execute_async(std::string* input, std::string* output);
// The table index, 0 when the table is full or nothing could be sent.
int scpi_if_register_command(const char* pattern, scpi_command_callback_t handler, int flag);
// The same registration posted without waiting for its result, for a task
// that the SCPI task may itself be waiting on (the UI: a remote key handler
// sends to the UI and waits). The pattern must live as long as the process.
// 1 when posted; 0 without a message id or when the post failed.
int scpi_if_post_command(const char* pattern, scpi_command_callback_t handler, int flag);
// 1 when stored, -12 for a name of 31 characters or more, 0 when nothing
// could be sent.
int scpi_if_register_bin_command(const char* name, scpi_bin_callback_t handler, int flag);
int scpi_if_register_bin_command_in_place(const char* name, scpi_bin_in_place_callback_t handler, int flag);
// 0 for a null callback, else 1 once stored.
int scpi_if_register_remote_callback(scpi_remote_callback_t callback);
// Copied requests; the send result.
int scpi_if_set_ques_bits(int bits);
// Queues an error from another task (a transport's refusal of a message).
int scpi_if_queue_error(int code);
int scpi_if_clear_ques_bits(int bits);
int scpi_if_set_oper_bits(int bits);
int scpi_if_clear_oper_bits(int bits);
// Accepts another sender module; safe while the task runs.
void scpi_if_add_source_module(int module_id);

// Remote input opens once start-up is done: the Config task reports it when
// its start-up (command registrations included) has finished, and the
// transports wait for it before they take input from controllers, so no
// remote command can run while start-up still holds synchronous requests.
void scpi_if_set_startup_done();
bool scpi_if_is_startup_done();
// Waits until start-up is done; a negative timeout waits for ever. True
// when it is done.
bool scpi_if_wait_startup_done(int timeout_ms);

// Rotating log service: a task of its own (module 22) that writes log lines
// to the console or to a ring of ten log files per directory. Producers are
// grouped in five categories, each with its own list of outputs. Other tasks
// add and remove outputs and ask for flushes through the functions below,
// which post requests asynchronously to the log task; the log task alone
// changes the output lists and writes the files. The task table of this
// build does not register module 22, so the service stays dormant unless a
// build registers it with nlog_init and nlog_task_main.
#pragma once

#include <atomic>

#include "core/message.h"

enum {
    NLOG_MODULE_ID = 22,
    NLOG_CATEGORIES = 5,
    NLOG_KIND_CONSOLE = 0,
    NLOG_KIND_FILE = 1,
    NLOG_STDOUT = 0,
    NLOG_STDERR = 1,
    NLOG_FILES = 10,          // files per directory
    NLOG_NO_FILE = 10,        // `current` while no file has been opened
    NLOG_FILE_MAX = 61440,    // bytes per file
    NLOG_BUFFER_SIZE = 6144,  // text gathered before a write
    NLOG_PATH_SIZE = 100,
    NLOG_LINE_SIZE = 3072,
    NLOG_MESSAGE_SIZE = 2048,
    NLOG_TEXT_SIZE = 100,
};

// Request types.
enum {
    NLOG_REQ_RECORD = 0,
    NLOG_REQ_FLUSH = 1,
    NLOG_REQ_ADD_CONSOLE = 2,
    NLOG_REQ_ADD_FILE = 3,
    NLOG_REQ_REMOVE_CONSOLE = 4,
    NLOG_REQ_REMOVE_FILE = 5,
};

struct nlog_file_slot_t {
    int size;        // bytes written
    int descriptor;  // -1 while never opened
};

// One file set: the ring of files in one directory.
struct nlog_file_output_t {
    char directory[NLOG_PATH_SIZE];  // always ends with '/'
    char base_name[NLOG_PATH_SIZE];  // "app.log" gives app1.log .. app10.log
    int current;                     // slot being written, NLOG_NO_FILE before the first
    int recycle;                     // number less one of the next file to recycle
    int buffered;
    char buffer[NLOG_BUFFER_SIZE];
    nlog_file_slot_t files[NLOG_FILES];
};

struct nlog_output_t {
    int kind;
    std::atomic<bool> enabled;
    int selector;             // console: NLOG_STDOUT or NLOG_STDERR
    nlog_file_output_t file;  // file set
    nlog_output_t* next;
};

// The record behind every request: allocated by the sender (new), freed by
// the log task. The category is named by its number and checked by the log
// task.
struct nlog_request_t {
    int type;
    int category;
    // NLOG_REQ_RECORD
    const char* text_a;
    const char* text_b;
    int number;
    char text_c[NLOG_TEXT_SIZE];
    char text_d[NLOG_TEXT_SIZE];
    char text_e[NLOG_TEXT_SIZE];
    char text_f[NLOG_TEXT_SIZE];
    char message[NLOG_MESSAGE_SIZE];
    // NLOG_REQ_ADD_CONSOLE, NLOG_REQ_REMOVE_CONSOLE
    int selector;
    // NLOG_REQ_ADD_FILE
    nlog_file_output_t file;
    // NLOG_REQ_REMOVE_FILE
    char directory[NLOG_PATH_SIZE];
};

// The log task's one message: a pointer to an nlog_request_t.
class nlog_lib_msg_t : public deal_message_t {
public:
    static nlog_lib_msg_t& instance();
    static message_id_holder_t id_holder;
    int deal_message(message_envelope_t* envelope) override;

private:
    nlog_lib_msg_t();
    char line_[NLOG_LINE_SIZE];
    int line_length_ = 0;
};

// Posting functions: 0 once the request is sent, below 0 when it was not:
// RESULT_NO_MEMORY when it could not be allocated, MESSAGE_NO_ID when the
// log task never registered, the send's negative result (send_async);
// -13 for a category, kind, selector, directory or base name out of bounds.
// A console is named by its selector (int), a file set by its directory
// (and, when added, its base name) as C strings.
int nlog_add_output(int category, int kind, ...);
int nlog_remove_output(int category, int kind, ...);
int nlog_flush(int category);

// Switches the first matching output of the category: 0 when found,
// non-zero otherwise.
int nlog_set_output_enabled(int category, bool enabled, int kind, ...);
// The enabled flag of the first matching output; 0 when none.
int nlog_get_output_enabled(int category, int kind, ...);

void nlog_set_module_enabled(int module_id, bool enabled);
int nlog_get_module_enabled(int module_id);

// When the calling task is switched on, prints the formatted text (at most
// 2047 bytes) with a line end on stdout and returns its length; 0 otherwise.
// The six leading arguments are not used.
int nlog_print(const char* text_a, const char* text_b, int number, const char* text_c,
               const char* text_d, const char* text_e, const char* format, ...)
    __attribute__((format(printf, 7, 8)));

// Module initialisation (run once, as the init function of module 22):
// module switches, the receiver, the first console outputs. Returns the
// number of registered modules.
int nlog_init(int module_id = NLOG_MODULE_ID);
// The task loop of module 22.
void* nlog_task_main(void* arg);
// Asks the log task to clean up and waits until it has.
void nlog_stop();

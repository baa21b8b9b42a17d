// The task (module) table: ids 1 to 22, each task a thread with its own
// message queue and reply semaphore, started in four groups.
#pragma once

#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>

#include <atomic>
#include <string>

enum {
    MOD_ID_MAIN = 1,
    MOD_ID_CONFIG = 4,
    MOD_ID_CONFIG_ASSISTANT = 5,
    MOD_ID_VOLTAGE_OVERLOAD = 6,
    MOD_ID_UI = 9,
    MOD_ID_TOUCH = 10,
    MOD_ID_KEY = 11,
    MOD_ID_SCPI = 13,
    MOD_ID_TIMER = 14,
    MOD_ID_USBTMC = 15,
    MOD_ID_GPIB = 16,
    MOD_ID_VXI11 = 17,
    MOD_ID_DEV = 18,
    MOD_ID_DEV_INTERPRETER = 19,
    MOD_ID_MAX = 22,
    MOD_TABLE_SIZE = 23,
};

// Scheduling policies of a record.
enum {
    MOD_POLICY_OTHER = 0,
    MOD_POLICY_FIFO = 1,
};

using mod_init_fn = int (*)(int module_id);
using mod_thread_fn = void* (*)(void*);

struct mod_if_record_t {
    int32_t id;
    char name[40];  // room for the longest task name, "Config_assistant_voltage_overload"
    mod_init_fn init_fn;
    int32_t msgq_id;
    sem_t sem;
    pthread_t thread_id;
    char thread_name[32];
    int32_t group;
    int32_t priority;
    int32_t policy;
    mod_thread_fn thread_fn;
    int32_t spare;
};

// Start-up and shutdown.
void mod_if_pre_init();
void mod_if_clear_table();
void mod_if_init_main_record();
void mod_if_register(int id, int group, int priority, const char* name, mod_init_fn init_fn,
                     mod_thread_fn thread_fn, int policy);
void mod_if_start_all();
void mod_if_create_ipc();
void mod_if_start_groups();
void mod_if_join_all();
void mod_if_cleanup();
// A task's own clean-up (for example leaving the port mapper), run once by
// the clean-up at exit before the queues go; at most 8. Any thread.
void mod_if_add_cleanup(void (*fn)());
void mod_if_exit_handler(int sig);
// The exit's clean-up closes the modules' semaphores and queues while tasks
// still run. A thread brackets each use of a module semaphore with
// mod_if_enter_ipc (false once they are closed: the use must not begin) and
// mod_if_leave_ipc. A task that meets closed queues or semaphores stops
// there (mod_if_stop_thread, never returns) instead of going on with a
// request that can no longer be answered.
bool mod_if_ipc_closed();
bool mod_if_enter_ipc();
void mod_if_leave_ipc();
// The reply word of the synchronous request module id waits for: the
// receiver writes the reply there, and posts the module's semaphore when
// the sender sleeps on it (the word's layout is the message framework's).
std::atomic<uint32_t>& mod_if_reply_word(int id);
[[noreturn]] void mod_if_stop_thread();

// The calling thread's module id: 0 for a thread outside the table.
int mod_if_current_id();
// Sets the calling thread's module id; run by a task's thread start-up
// before its body.
void mod_if_set_current_id(int id);

// Table reads. Every field is written before the task threads start, except
// the thread ids, which only the main thread reads (to join them).
int mod_if_get_msgq(int id);
sem_t* mod_if_get_sem(int id);
const char* mod_if_get_name(int id);
int mod_if_get_priority(int id);
bool mod_if_thread_created(int id);
int mod_if_get_registered_ids(int* ids);

// Logging set-up and pruning of old log files.
void mod_if_log_init();
std::string mod_if_log_dir();
void mod_if_prune_all_logs();
void mod_if_prune_logs(const std::string& prefix, int keep);

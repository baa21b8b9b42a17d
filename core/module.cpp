#include "core/module.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/ipc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/vek_os.h"
#include "platform/plat.h"

namespace {

void clear_record(mod_if_record_t& r)
{
    r.id = 0;
    strcpy(r.name, "null");
    r.init_fn = nullptr;
    r.msgq_id = 0;
    r.thread_id = 0;
    strcpy(r.thread_name, "null");
    r.group = 0;
    r.priority = 0;
    r.thread_fn = nullptr;
    r.spare = 0;
}

struct module_table {
    mod_if_record_t records[MOD_TABLE_SIZE];
    module_table()
    {
        for (auto& r : records) {
            memset(&r, 0, sizeof(r));
            clear_record(r);
        }
    }
};

// Start-up writes the records while an orderly stop may already run the
// clean-up in the signal thread: both hold this lock.
std::mutex g_table_lock;

mod_if_record_t* table()
{
    static module_table t;
    return t.records;
}

// Which records have a thread to be joined. Read by init functions and
// tests while earlier tasks run, so kept apart from the records.
std::atomic<bool> g_thread_created[MOD_TABLE_SIZE];

// The module of the calling thread: set by the thread's own start-up
// before the task body runs (mod_if_set_current_id), 0 for any other thread.
thread_local int t_current_id = 0;

bool record_used(const mod_if_record_t& r)
{
    return !(r.id == 0 && r.group == 0 && r.priority == 0 && r.init_fn == nullptr &&
             r.thread_fn == nullptr && strcmp(r.name, "null") == 0);
}

// A refused registration ends start-up: the line is written once and the
// process stops with a failure status.
[[noreturn]] void stop_startup(const char* line)
{
    console_line("%s\n", line);
    _exit(1);
}

std::once_flag g_cleanup_once;
std::mutex g_task_cleanups_lock;
void (*g_task_cleanups[8])() = {};

// The modules' semaphores and queues are closed at exit while the tasks
// still run. A thread that uses a semaphore counts itself in g_ipc_users
// for the time of the use; once g_ipc_closed is set, no new use begins and
// the clean-up waits until the last one has left before it destroys them.
std::atomic<bool> g_ipc_closed{false};

// Per module, each on a cache line of its own: the uses of semaphores by
// the module's threads (each thread counts itself in its own module's slot,
// so the count never travels between processors), and the reply word of
// the request the module waits for.
struct alignas(64) ipc_users_slot {
    std::atomic<int> users{0};
};
struct alignas(64) reply_slot {
    std::atomic<uint32_t> word{0};
};
ipc_users_slot g_ipc_slots[MOD_TABLE_SIZE];
reply_slot g_reply_slots[MOD_TABLE_SIZE];

int ipc_users()
{
    int n = 0;
    for (const auto& slot : g_ipc_slots) {
        n += slot.users.load();
    }
    return n;
}

// Closes the semaphores to new uses and wakes the senders blocked on them
// (they stop for good once awake). Answers when no thread uses one any more.
void close_ipc(mod_if_record_t* t)
{
    g_ipc_closed = true;
    for (int round = 0; ipc_users() > 0; ++round) {
        if (round == 2000) {  // a thread that never leaves: give up after 2 s
            LOG(ERROR) << "a task still uses its semaphore at exit";
            return;
        }
        for (int id = 1; id <= MOD_ID_MAX; ++id) {
            sem_post(&t[id].sem);
        }
        gos_usleep(1000);
    }
}

void cleanup_once()
{
    {
        std::lock_guard<std::mutex> guard(g_task_cleanups_lock);
        for (auto fn : g_task_cleanups) {
            if (fn) {
                fn();
            }
        }
    }
    std::lock_guard<std::mutex> table_guard(g_table_lock);
    mod_if_record_t* t = table();
    close_ipc(t);
    console_line("Clean Up Ready!\n");
    for (int id = 1; id <= MOD_ID_MAX; ++id) {
        if (!record_used(t[id])) {
            continue;
        }
        gos_sem_destroy(&t[id].sem);
        // Tasks blocked on the queue wake up and stop (mod_if_ipc_closed).
        gos_msgq_destroy(t[id].msgq_id);
        console_line("Clean Up - %s\n", t[id].name);
    }
    console_line("Clean Up Over!\n");
}

// Orderly stops (SIGINT, SIGTERM) are handed to a thread that waits for
// them, so the exit runs in a normal thread context.
void* signal_waiter(void* arg)
{
    sigset_t* set = static_cast<sigset_t*>(arg);
    int sig = 0;
    while (sigwait(set, &sig) != 0) {
    }
    mod_if_exit_handler(sig);
    return nullptr;
}

// A crash must not look like success: report it with write(2), then let the
// default action end the process.
void crash_handler(int sig)
{
    char line[64];
    int n = snprintf(line, sizeof(line), "mod_if_exit_handler:signal=%d\n", sig);
    if (n > 0) {
        ssize_t ignored = write(STDOUT_FILENO, line, static_cast<size_t>(n));
        (void)ignored;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

const char* caller_name()
{
    return err_lib_current_module_name();
}

}  // namespace

void mod_if_clear_table()
{
    std::lock_guard<std::mutex> guard(g_table_lock);
    mod_if_record_t* t = table();
    for (int i = 0; i < MOD_TABLE_SIZE; ++i) {
        clear_record(t[i]);
        g_thread_created[i] = false;
    }
}

void mod_if_init_main_record()
{
    std::lock_guard<std::mutex> guard(g_table_lock);
    mod_if_record_t& r = table()[MOD_ID_MAIN];
    r.id = MOD_ID_MAIN;
    strcpy(r.name, "Main Thread");
    strcpy(r.thread_name, "Main Thread");
    r.init_fn = nullptr;
    r.msgq_id = 0;
    r.thread_id = gos_thread_self();
    t_current_id = MOD_ID_MAIN;
    r.group = 1;
    r.priority = 0;
    r.thread_fn = nullptr;
    r.spare = 0;
}

void mod_if_pre_init()
{
    gos_atexit(mod_if_cleanup);

    static sigset_t orderly;
    sigemptyset(&orderly);
    sigaddset(&orderly, SIGINT);
    sigaddset(&orderly, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &orderly, nullptr);  // inherited by every task
    pthread_t waiter;
    if (pthread_create(&waiter, nullptr, signal_waiter, &orderly) == 0) {
        pthread_detach(waiter);
    }
    gos_signal(SIGKILL, crash_handler);  // refused by the system; kept for symmetry
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = crash_handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, nullptr);

    mod_if_clear_table();
    mod_if_init_main_record();
    plat_set_caller_name_fn(caller_name);
}

void mod_if_register(int id, int group, int priority, const char* name, mod_init_fn init_fn,
                     mod_thread_fn thread_fn, int policy)
{
    if (static_cast<unsigned>(id) > MOD_ID_MAX) {
        err_lib_module_fatal(id);
    }
    if (static_cast<unsigned>(priority) == 0 || static_cast<unsigned>(priority) > 99) {
        stop_startup("The value of task priority should between 1 and 99!");
    }
    std::lock_guard<std::mutex> guard(g_table_lock);
    mod_if_record_t& r = table()[id];
    if (record_used(r)) {
        stop_startup("Registered module ID!");
    }
    r.id = id;
    snprintf(r.name, sizeof(r.name), "%s", name ? name : "null");
    r.init_fn = init_fn;
    r.group = group;
    r.priority = priority;
    r.policy = policy;
    r.thread_fn = thread_fn;
    r.spare = 0;
}

void mod_if_start_all()
{
    mod_if_log_init();
    mod_if_create_ipc();
    mod_if_start_groups();
    mod_if_join_all();
}

void mod_if_create_ipc()
{
    std::lock_guard<std::mutex> guard(g_table_lock);
    mod_if_record_t* t = table();
    // One key per module, made once in id order, so the project id equals
    // the module id.
    for (int id = 1; id <= MOD_ID_MAX; ++id) {
        key_t key = gos_ftok(".", id);
        int q = gos_msgget(key, 0777 | IPC_CREAT);
        if (q < 0) {
            err_lib_module_fatal(0);
        }
        t[id].msgq_id = q;
        int rc = gos_sem_init(&t[id].sem, 0);
        if (rc < 0) {
            err_lib_module_fatal(rc);
        }
    }
}

void mod_if_start_groups()
{
    mod_if_record_t* t = table();
    for (int group = 1; group <= 4; ++group) {
        for (int id = 2; id <= MOD_ID_MAX; ++id) {
            mod_if_record_t& r = t[id];
            if (r.group != group) {
                continue;
            }
            if (r.init_fn) {
                r.init_fn(id);
            }
            if (r.thread_fn == nullptr) {
                continue;
            }
            int rc = gos_thread_create(id, &r.thread_id, r.policy, r.thread_fn, nullptr);
            if (rc != 0) {
                LOG(ERROR) << "thread of module " << id << " (" << r.name
                           << ") not created: " << strerror(rc);
                continue;
            }
            g_thread_created[id] = true;
        }
    }
}

void mod_if_join_all()
{
    mod_if_record_t* t = table();
    for (int group = 4; group >= 1; --group) {
        for (int id = MOD_ID_MAX; id >= 2; --id) {
            mod_if_record_t& r = t[id];
            if (r.group == group && strcmp(r.name, "null") != 0 && g_thread_created[id]) {
                gos_thread_join(r.thread_id, nullptr);
            }
        }
    }
}

void mod_if_cleanup()
{
    std::call_once(g_cleanup_once, cleanup_once);
}

void mod_if_add_cleanup(void (*fn)())
{
    std::lock_guard<std::mutex> guard(g_task_cleanups_lock);
    for (auto& slot : g_task_cleanups) {
        if (slot == nullptr || slot == fn) {
            slot = fn;
            return;
        }
    }
    LOG(ERROR) << "no room for another clean-up function";
}

bool mod_if_ipc_closed() { return g_ipc_closed; }

bool mod_if_enter_ipc()
{
    std::atomic<int>& users = g_ipc_slots[t_current_id].users;
    ++users;
    if (g_ipc_closed) {
        --users;
        return false;
    }
    return true;
}

void mod_if_leave_ipc() { --g_ipc_slots[t_current_id].users; }

std::atomic<uint32_t>& mod_if_reply_word(int id) { return g_reply_slots[id].word; }

void mod_if_stop_thread()
{
    // Blocked for good: orderly stop signals are blocked in the tasks, and
    // the process is about to end.
    for (;;) {
        pause();
    }
}

void mod_if_exit_handler(int sig)
{
    console_line("%s:signal=%d\n", "mod_if_exit_handler", sig);
    mod_if_cleanup();
    google::FlushLogFiles(google::GLOG_INFO);
    std::fflush(stdout);
    std::fflush(stderr);
    // The clean-up is done; end without running static destructors under
    // the task threads' feet.
    _exit(0);
}

int mod_if_current_id() { return t_current_id; }

void mod_if_set_current_id(int id) { t_current_id = id; }

int mod_if_get_msgq(int id) { return table()[id].msgq_id; }
sem_t* mod_if_get_sem(int id) { return &table()[id].sem; }
const char* mod_if_get_name(int id) { return table()[id].name; }
int mod_if_get_priority(int id) { return table()[id].priority; }
bool mod_if_thread_created(int id) { return g_thread_created[id]; }

int mod_if_get_registered_ids(int* ids)
{
    int n = 0;
    mod_if_record_t* t = table();
    for (int id = 0; id < MOD_TABLE_SIZE; ++id) {
        if (t[id].id != 0) {
            ids[n++] = t[id].id;
        }
    }
    return n;
}

std::string mod_if_log_dir()
{
    char exe_dir[4096] = {0};
    gos_get_exe_dir(exe_dir, sizeof(exe_dir));
    return std::string(exe_dir) + "usr/log";
}

namespace {

std::string log_prefix(const char* name)
{
    return mod_if_log_dir() + "/" + name;
}

}  // namespace

void mod_if_log_init()
{
    std::string dir = mod_if_log_dir();
    // Made by a direct call, the folder exists when it returns: no wait.
    if (gos_access(dir.c_str(), F_OK) != 0) {
        plat_make_dirs(dir);
    }
    if (!google::IsGoogleLoggingInitialized()) {
        google::InitGoogleLogging("New");
    }
    FLAGS_colorlogtostderr = true;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 1;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_stderrthreshold = google::GLOG_INFO;
    google::SetLogDestination(google::GLOG_INFO, log_prefix("Info_").c_str());
    google::SetLogDestination(google::GLOG_WARNING, log_prefix("Warning_").c_str());
    google::SetLogDestination(google::GLOG_ERROR, log_prefix("Error_").c_str());
    google::SetLogDestination(google::GLOG_FATAL, log_prefix("Fatal_").c_str());

    LOG(INFO) << std::string(87, '-');
    LOG(INFO) << std::string(20, ' ') << "Creat Log" << '\n' << std::string(131, '-') << '\n' << ' ';
    mod_if_prune_all_logs();
    LOG(INFO) << '\n' << std::string(131, '-') << '\n' << ' ';
}

void mod_if_prune_all_logs()
{
    mod_if_prune_logs(log_prefix("Info_"), 3);
    mod_if_prune_logs(log_prefix("Warning_"), 5);
    mod_if_prune_logs(log_prefix("Error_"), 10);
    mod_if_prune_logs(log_prefix("Fatal_"), 50);
}

void mod_if_prune_logs(const std::string& prefix, int keep)
{
    size_t slash = std::string::npos;
    for (size_t i = prefix.size(); i-- > 1;) {
        if (prefix[i] == '/') {
            slash = i;
            break;
        }
    }
    if (slash == std::string::npos) {
        return;
    }
    std::string dir = prefix.substr(0, slash);
    std::string name_prefix = prefix.substr(slash + 1);

    std::vector<std::string> names;
    DIR* d = gos_opendir(dir.c_str());
    if (d == nullptr) {
        return;
    }
    while (struct dirent* e = gos_readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (name.compare(0, name_prefix.size(), name_prefix) == 0) {
            names.push_back(name);
        }
    }
    gos_closedir(d);
    std::sort(names.begin(), names.end());  // the time stamp sorts oldest first

    if (static_cast<int>(names.size()) > keep) {
        size_t excess = names.size() - static_cast<size_t>(keep < 0 ? 0 : keep);
        // Each removal is done when unlink returns, so nothing waits for
        // it; one flush makes them all durable.
        for (size_t i = 0; i < excess; ++i) {
            std::string path = dir + "/" + names[i];
            unlink(path.c_str());
            LOG(INFO) << "rm -f " << path;
        }
        gos_sync();
    }
}

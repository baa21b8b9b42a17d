// OS layer: every call into the operating system goes through these
// wrappers. A null pointer argument is a programming error and ends the
// process ("the pointer is NULL"); otherwise each wrapper returns what the
// C library returns unless noted.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>

#include <atomic>

// Process-wide counters of allocations, open files and open directories.
extern std::atomic<int> gos_malloc_counter;
extern std::atomic<int> gos_file_counter;
extern std::atomic<int> gos_dir_counter;

// Controller board names as the "Hardware" line of /proc/cpuinfo gives them.
extern const char* const hardware_name_zynq;
extern const char* const hardware_name_am335x;

struct gos_monotonic_time_t {
    int64_t seconds;
    int64_t microseconds;
};

using gos_thread_fn = void* (*)(void*);

// Threads, processes and signals.
int gos_thread_create(int module_id, pthread_t* thread, int policy, gos_thread_fn routine, void* arg);
pthread_t gos_thread_self();
int gos_thread_yield();
int gos_thread_join(pthread_t thread, void** result);
unsigned gos_sleep(unsigned seconds);
int gos_usleep(unsigned microseconds);
using gos_signal_handler = void (*)(int);
gos_signal_handler gos_signal(int sig, gos_signal_handler handler);
int gos_atexit(void (*fn)());
void gos_exit();
// Flushes the file systems: the system call, never a shell.
void gos_sync();
void gos_perror(const char* text);

// Message queues (in-process, one per key), semaphores, mutexes.
key_t gos_ftok(const char* path, int project_id);
int gos_msgget(key_t key, int flags);
int gos_msgq_destroy(int queue_id);
int gos_msgsnd(int queue_id, const void* message, size_t text_size, int flags);
ssize_t gos_msgrcv(int queue_id, void* buffer, size_t text_size, long type, int flags);
// For tests: the calling thread's next n sends fail (-1, EAGAIN) without
// reaching their queue; 0 ends it. Other threads' sends go as usual.
void gos_msgsnd_fail_next(int n);
// For tests: the threads asleep on the queue (receivers waiting for a
// message, senders for room); -1 when there is no such queue.
int gos_msgq_sleepers(int queue_id);
// As gos_msgrcv, but a wait ends at the deadline (CLOCK_MONOTONIC; null:
// no deadline) with -1 and ENOMSG when nothing came.
ssize_t gos_msgrcv_until(int queue_id, void* buffer, size_t text_size, long type, int flags,
                         const struct timespec* deadline);
// A request that waits for its answer on the queue itself. gos_msgsnd with
// GOS_MSG_HOLD answers 1 when the message went into the queue's hand-over
// slot, which then stays held until the receiver answers it
// (gos_msg_answer) and the sender has taken that answer
// (gos_msg_wait_answer): request and answer travel on one cache line. It
// answers 0 when the message was queued behind others (no answer comes on
// the queue). The receive below tells through *held whether the message
// taken is such a request; a receive without it answers one at once with
// GOS_MSG_UNANSWERED.
enum {
    GOS_MSG_HOLD = 1 << 24,
    GOS_MSG_UNANSWERED = 0x7F,  // answers are 0 to 0x7F
};
ssize_t gos_msgrcv_until(int queue_id, void* buffer, size_t text_size, long type, int flags,
                         const struct timespec* deadline, bool* held);
// Answers the held request taken from the queue; 0, or -1 when none is held.
int gos_msg_answer(int queue_id, unsigned answer);
// Waits (spinning briefly, then asleep on the queue) for the answer to the
// caller's held request, frees the slot and returns the answer; -1 with
// EIDRM when the queue was removed before the answer came.
int gos_msg_wait_answer(int queue_id);
int gos_sem_init(sem_t* sem, unsigned value);
int gos_sem_post(sem_t* sem);
int gos_sem_wait(sem_t* sem);
int gos_sem_destroy(sem_t* sem);
int gos_sem_timedwait(sem_t* sem, const struct timespec* deadline);
void gos_mutex_init(pthread_mutex_t* mutex);
void gos_mutex_destroy(pthread_mutex_t* mutex);
void gos_mutex_lock(pthread_mutex_t* mutex);
void gos_mutex_unlock(pthread_mutex_t* mutex);

// Memory.
void* gos_malloc(size_t size);
// For tests: the calling thread's next n gos_malloc calls answer null; 0
// ends it. Other threads allocate as usual.
void gos_malloc_fail_next(int n);
void gos_free(void* pointer);
void* gos_memcpy(void* dst, const void* src, size_t size);
void* gos_memset(void* dst, int value, size_t size);
void* gos_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);
int gos_munmap(void* addr, size_t length);

// Strings and numbers.
size_t gos_strlen(const char* text);
char* gos_strcat(char* dst, const char* src);
char* gos_strcpy(char* dst, const char* src);
char* gos_strncpy(char* dst, const char* src, size_t count);
int gos_strcmp(const char* a, const char* b);
int gos_strncmp(const char* a, const char* b, size_t count);
size_t gos_strtoupper(char* text);
void gos_strcpy_skip_char(const char* src, char* dst, size_t dst_size, char skip);
int gos_sprintf_uint(char* buffer, unsigned value);
int gos_sprintf_int64(char* buffer, int64_t value);
int gos_str_to_int(const char* text, int base, int* value);
int gos_itoa(int value, char* buffer, int size);
int gos_utoa(unsigned value, char* buffer, int size);
double gos_atof(const char* text);

// Time and date. The text getters write at most size bytes, terminator
// included.
int gos_get_monotonic_time(gos_monotonic_time_t* value);
void gos_get_date_string(char* text, size_t size);
void gos_get_time_string(char* text, size_t size);
void gos_get_date_time_string(char* text, size_t size);
void gos_set_date_format(int selector);
int gos_get_date_format();
int gos_settimeofday(const struct timeval* tv, const struct timezone* tz);
int gos_gettimeofday(struct timeval* tv, struct timezone* tz);
time_t gos_mktime(struct tm* tm);
struct tm* gos_localtime(const time_t* t);
time_t gos_time(time_t* t);

// Files and directories.
int gos_get_exe_dir(char* buffer, size_t size);
FILE* gos_fopen(const char* path, const char* mode);
size_t gos_fread(void* buffer, size_t item_size, size_t count, FILE* file);
size_t gos_fwrite(const void* buffer, size_t item_size, size_t count, FILE* file);
int gos_fseek(FILE* file, long offset, int whence);
int gos_fclose(FILE* file);
int gos_open(const char* path, int create_flags, int flags);
int gos_close(int fd);
off_t gos_lseek(int fd, off_t offset, int whence);
int gos_fsync(int fd);
ssize_t gos_read(int fd, void* buffer, size_t size);
ssize_t gos_write(int fd, const void* buffer, size_t size);
int gos_poll(struct pollfd* fds, nfds_t count, int timeout);
DIR* gos_opendir(const char* path);
struct dirent* gos_readdir(DIR* dir);
int gos_closedir(DIR* dir);
int gos_stat(const char* path, struct stat* result);
off_t gos_get_file_size(const char* path);
int gos_remove(const char* path);
int gos_access(const char* path, int mode);

// Math.
double gos_fabs(double x);
double gos_log10(double x);
double gos_sin(double x);
double gos_sqrt(double x);
double gos_cos(double x);
double gos_sin_alt(double x);
double gos_cos_alt(double x);
float gos_powf(float x, float y);
int gos_abs(int x);

// A plain non-recursive mutex.
class MultThreadMutex {
public:
    MultThreadMutex();
    virtual ~MultThreadMutex();
    MultThreadMutex(const MultThreadMutex&) = delete;
    MultThreadMutex& operator=(const MultThreadMutex&) = delete;
    void lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};


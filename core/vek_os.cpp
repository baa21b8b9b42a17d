/*
 * Puts a thin layer over POSIX and C library calls for threads, semaphores, mutexes, memory,
 * strings, clocks, files and directories. Many wrappers end the process through a fatal log when
 * given a null pointer, then pass the library's result back unchanged. Allocation, file and
 * directory wrappers also keep shared atomic counters, so each handle has to be released through
 * the matching wrapper for the counts to balance. Thread creation hands a heap block to a
 * trampoline that sets the module id before the caller's routine runs. Number parsing and
 * formatting are done by hand here, and the date strings follow one process-wide format selector.
 */
#include "core/vek_os.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/module.h"
#include "core/vek_spin.h"
#include "platform/plat.h"

// A fatal log ends the process, so code after the check can rely on a non-null pointer. The logged
// position is that of the wrapper, not of its caller. The do/while form makes the macro a single
// statement, so it stays correct under an unbraced if.
#define GOS_CHECK_PTR(p)                           \
    do {                                           \
        if ((p) == nullptr) {                      \
            LOG(FATAL) << "the pointer is NULL";   \
        }                                          \
    } while (0)

std::atomic<int> gos_malloc_counter{0};
// Shared by the FILE* wrappers and the descriptor wrappers, so it counts both kinds together.
std::atomic<int> gos_file_counter{0};
std::atomic<int> gos_dir_counter{0};

const char* const hardware_name_zynq = "Xilinx Zynq Platform";
const char* const hardware_name_am335x = "am335xevm";

namespace {

// Holds whatever selector was last set; date_format() maps values other than 1 and 2 to the
// year-first layout.
std::atomic<int> g_date_format{0};
std::atomic<bool> g_fifo_refusal_logged{false};

// Every log line's time stamp goes through mktime, from whichever thread
// logs. While TZ is unset the C library frees and copies its saved zone name
// on each of those calls, so two threads logging at once free and allocate
// the same block: harmless under the library's own lock, which the race
// detector cannot see, but it reports every such pair. Naming the default
// zone (the same file the library reads when TZ is unset) before main, while
// the process has one thread, leaves the later calls only comparing that
// name. A TZ the user set is kept.
__attribute__((constructor)) void name_time_zone_before_threads()
{
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

// The warning starts when the count reaches 1001 and repeats on each further open while the count
// stays that high.
void count_open_file()
{
    int n = ++gos_file_counter;
    if (n >= 1001) {
        LOG(WARNING) << "file leak happened::counter = " << n;
    }
}

// What a new thread needs before its routine runs: its module id is set
// here, in the thread itself, so a task knows its own module from its first
// instruction without reading the table another thread is writing.
struct start_block {
    gos_thread_fn routine;
    void* arg;
    int module_id;
};

// Runs as the first code of the new thread and owns the block it receives. The fields are copied
// out and the block is freed before the routine is called, because the routine may run for the
// life of the process or leave through pthread_exit and never return here.
void* thread_trampoline(void* p)
{
    auto* block = static_cast<start_block*>(p);
    gos_thread_fn routine = block->routine;
    void* arg = block->arg;
    mod_if_set_current_id(block->module_id);
    delete block;
    return routine(arg);
}

// Returns 0 or the error number from pthread_create, which is not placed in errno. With
// explicit_sched false, policy and priority are ignored and the new thread inherits the creator's
// scheduling.
int create_thread(pthread_t* thread, bool explicit_sched, int policy, int priority, int module_id,
                  gos_thread_fn routine, void* arg)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (explicit_sched) {
        // The time-sharing policy refuses priorities above 0; that refusal
        // is expected and leaves the default priority.
        sched_param param{};
        param.sched_priority = priority;
        // The policy goes in before the priority because the C library checks the priority against
        // the policy already stored in the attributes.
        pthread_attr_setschedpolicy(&attr, policy);
        pthread_attr_setschedparam(&attr, &param);
        // Without this the thread would inherit its creator's scheduling and the two settings
        // above would have no effect.
        pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    }
    // Heap storage is needed because this function can return before the new thread reads the
    // block. Ownership passes to the trampoline only if pthread_create succeeds; on failure the
    // block is freed here.
    auto* block = new start_block{routine, arg, module_id};
    pthread_t id{};
    int rc = pthread_create(&id, &attr, thread_trampoline, block);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete block;
        return rc;
    }
    *thread = id;
    return 0;
}

}  // namespace

// Tries the requested policy with the module's own priority first. Only a permission refusal of a
// policy other than SCHED_OTHER leads to a second try with inherited scheduling; other errors go
// straight to the caller. The handle is stored after the thread has been created, so the routine
// may already be running before *thread is set and should use gos_thread_self() instead.
int gos_thread_create(int module_id, pthread_t* thread, int policy, gos_thread_fn routine, void* arg)
{
    GOS_CHECK_PTR(thread);
    int rc = create_thread(thread, true, policy, mod_if_get_priority(module_id), module_id, routine, arg);
    if (rc == EPERM && policy != SCHED_OTHER) {
        // Real-time scheduling needs a privilege a PC process may not have.
        if (!g_fifo_refusal_logged.exchange(true)) {
            LOG(WARNING) << "real-time scheduling refused for module " << module_id
                         << "; running with the default policy";
        }
        rc = create_thread(thread, false, policy, 0, module_id, routine, arg);
    }
    return rc;
}

pthread_t gos_thread_self() { return pthread_self(); }
int gos_thread_yield() { return sched_yield(); }
int gos_thread_join(pthread_t thread, void** result) { return pthread_join(thread, result); }
unsigned gos_sleep(unsigned seconds) { return sleep(seconds); }
int gos_usleep(unsigned microseconds) { return usleep(microseconds); }
gos_signal_handler gos_signal(int sig, gos_signal_handler handler) { return signal(sig, handler); }

int gos_atexit(void (*fn)())
{
    GOS_CHECK_PTR(fn);
    return atexit(fn);
}

// Goes through exit(), so handlers registered with gos_atexit() run first.
void gos_exit() { exit(0); }

void gos_sync() { ::sync(); }

void gos_perror(const char* text)
{
    GOS_CHECK_PTR(text);
    // Copied before strerror or the console output can change errno.
    const int saved = errno;
    if (text[0] != '\0') {
        console_line_stderr("%s: %s\n", text, strerror(saved));
    } else {
        console_line_stderr("%s\n", strerror(saved));
    }
}

key_t gos_ftok(const char* path, int project_id)
{
    GOS_CHECK_PTR(path);
    return ftok(path, project_id);
}

// The zero argument limits the semaphore to threads of this process.
int gos_sem_init(sem_t* sem, unsigned value)
{
    GOS_CHECK_PTR(sem);
    return sem_init(sem, 0, value);
}

int gos_sem_post(sem_t* sem)
{
    GOS_CHECK_PTR(sem);
    return sem_post(sem);
}

// Takes the semaphore in three stages of rising cost: one immediate try, a spin, then a blocking
// wait. Returns 0 once it is taken, or -1 with errno set for an error other than an interrupting
// signal.
int gos_sem_wait(sem_t* sem)
{
    GOS_CHECK_PTR(sem);
    if (sem_trywait(sem) == 0) {
        return 0;
    }
    gos_spin_wait_t<struct sem_wait_kind> waiting;
    // The predicate itself takes the semaphore when it succeeds, so a true result must return at
    // once; waiting again would consume a second post.
    if (waiting.spin([sem] { return sem_trywait(sem) == 0; })) {
        return 0;
    }
    int rc;
    // A signal handler can interrupt the wait without the semaphore being taken, so EINTR starts
    // it again.
    while ((rc = sem_wait(sem)) != 0 && errno == EINTR) {
    }
    return rc;
}

int gos_sem_destroy(sem_t* sem)
{
    GOS_CHECK_PTR(sem);
    return sem_destroy(sem);
}

// The deadline is an absolute CLOCK_REALTIME time, not a duration. Unlike gos_sem_wait(), an
// interruption by a signal is returned to the caller as -1 with EINTR.
int gos_sem_timedwait(sem_t* sem, const struct timespec* deadline)
{
    GOS_CHECK_PTR(sem);
    GOS_CHECK_PTR(deadline);
    return sem_timedwait(sem, deadline);
}

void gos_mutex_init(pthread_mutex_t* mutex)
{
    GOS_CHECK_PTR(mutex);
    pthread_mutex_init(mutex, nullptr);
}

void gos_mutex_destroy(pthread_mutex_t* mutex)
{
    GOS_CHECK_PTR(mutex);
    pthread_mutex_destroy(mutex);
}

void gos_mutex_lock(pthread_mutex_t* mutex)
{
    GOS_CHECK_PTR(mutex);
    pthread_mutex_lock(mutex);
}

void gos_mutex_unlock(pthread_mutex_t* mutex)
{
    GOS_CHECK_PTR(mutex);
    pthread_mutex_unlock(mutex);
}

namespace {
// Kept per thread, so forcing failures in one thread leaves allocations in the others alone.
thread_local int t_failing_allocations = 0;
}  // namespace

// Makes the calling thread's next n gos_malloc() calls return null: after n = 2, two calls fail
// and the third allocates. Zero or a negative n cancels failures still pending.
void gos_malloc_fail_next(int n) { t_failing_allocations = n > 0 ? n : 0; }

void* gos_malloc(size_t size)
{
    // A forced failure returns before the counter is raised, since there will be no block for
    // gos_free() to count down.
    if (t_failing_allocations > 0) {
        --t_failing_allocations;
        return nullptr;
    }
    int n = ++gos_malloc_counter;
    if (n >= 5001) {
        LOG(WARNING) << "gos_malloc: mem_leak_counter = " << n;
    }
    return malloc(size);
}

// Null is fatal here, unlike with free(), so callers must test optional pointers themselves.
void gos_free(void* pointer)
{
    GOS_CHECK_PTR(pointer);
    --gos_malloc_counter;
    free(pointer);
}

void* gos_memcpy(void* dst, const void* src, size_t size)
{
    GOS_CHECK_PTR(dst);
    GOS_CHECK_PTR(src);
    return memcpy(dst, src, size);
}

void* gos_memset(void* dst, int value, size_t size)
{
    GOS_CHECK_PTR(dst);
    return memset(dst, value, size);
}

// No null check, because a null addr is valid and lets the kernel choose the place. Failure is
// reported as MAP_FAILED, not as null.
void* gos_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return mmap(addr, length, prot, flags, fd, offset);
}

int gos_munmap(void* addr, size_t length) { return munmap(addr, length); }

size_t gos_strlen(const char* text)
{
    GOS_CHECK_PTR(text);
    return strlen(text);
}

char* gos_strcat(char* dst, const char* src)
{
    GOS_CHECK_PTR(dst);
    GOS_CHECK_PTR(src);
    return strcat(dst, src);
}

char* gos_strcpy(char* dst, const char* src)
{
    GOS_CHECK_PTR(dst);
    GOS_CHECK_PTR(src);
    return strcpy(dst, src);
}

char* gos_strncpy(char* dst, const char* src, size_t count)
{
    GOS_CHECK_PTR(dst);
    GOS_CHECK_PTR(src);
    return strncpy(dst, src, count);
}

int gos_strcmp(const char* a, const char* b)
{
    GOS_CHECK_PTR(a);
    GOS_CHECK_PTR(b);
    return strcmp(a, b);
}

int gos_strncmp(const char* a, const char* b, size_t count)
{
    GOS_CHECK_PTR(a);
    GOS_CHECK_PTR(b);
    return strncmp(a, b, count);
}

// Converts in place and returns the length. The cast to unsigned char matters because toupper is
// undefined for negative values other than EOF, which plain char can hold for bytes above 127.
size_t gos_strtoupper(char* text)
{
    size_t n = gos_strlen(text);
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    }
    return n;
}

// Copies src without the skip character. The result is built in a separate string first, so src
// and dst may be the same buffer. "1,234" without ',' leaves 4 characters and needs a dst_size of
// at least 5; anything smaller is fatal.
void gos_strcpy_skip_char(const char* src, char* dst, size_t dst_size, char skip)
{
    GOS_CHECK_PTR(src);
    GOS_CHECK_PTR(dst);
    std::string kept;
    for (const char* p = src; *p; ++p) {
        if (*p != skip) {
            kept += *p;
        }
    }
    if (kept.size() >= dst_size) {
        LOG(FATAL) << "copy error!!!: strlen(buff) > sizeof(dst)";
    }
    memcpy(dst, kept.c_str(), kept.size() + 1);
}

// The buffer needs up to 11 bytes: ten digits for 4294967295 plus the terminator.
int gos_sprintf_uint(char* buffer, unsigned value)
{
    GOS_CHECK_PTR(buffer);
    return sprintf(buffer, "%u", value);
}

// The buffer needs up to 21 bytes: a sign, 19 digits and the terminator.
int gos_sprintf_int64(char* buffer, int64_t value)
{
    GOS_CHECK_PTR(buffer);
    return sprintf(buffer, "%lld", static_cast<long long>(value));
}

// Parses leading digits and returns how many characters were used, without skipping spaces or
// accepting a sign. "1F" in base 16 gives 31 and returns 2; "19" in base 8 stops at the 9, giving
// 1 and returning 1. A return of 0 means no digit was found or the base is not 8, 10 or 16, and
// *value is then 0.
int gos_str_to_int(const char* text, int base, int* value)
{
    GOS_CHECK_PTR(text);
    GOS_CHECK_PTR(value);
    if (base != 8 && base != 10 && base != 16) {
        *value = 0;
        return 0;
    }
    // Unsigned arithmetic keeps overflow defined: "4294967295" in base 10 ends as -1 once
    // converted to int.
    uint32_t acc = 0;  // wraps like a 32-bit register
    int used = 0;
    for (const char* p = text;; ++p, ++used) {
        int digit;
        char c = *p;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        // Rejects 8 and 9 in base 8, which the character test above lets through.
        if (digit >= base) {
            break;
        }
        acc = acc * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    *value = static_cast<int>(acc);
    return used;
}

namespace {

// Writes decimal digits from the highest place down, starting at index written, and returns the
// new end. For 305 the zeros above the hundreds are skipped, while the middle zero is kept because
// started is already set. When space runs out the leading digits remain: 12345 with size 3 gives
// "123".
int write_digits(uint32_t magnitude, char* buffer, int size, int written)
{
    bool started = false;
    for (uint32_t div = 1000000000u; div > 0 && written < size; div /= 10) {
        uint32_t digit = (magnitude / div) % 10;
        // The div == 1 case makes the value 0 print as a single "0".
        if (digit != 0 || started || div == 1) {
            started = true;
            buffer[written++] = static_cast<char>('0' + digit);
        }
    }
    return written;
}

// Adds the terminator only if a byte is left. A return value equal to size therefore means the
// text fills the buffer and is not terminated.
int finish_digits(char* buffer, int size, int written)
{
    if (written < size) {
        buffer[written] = '\0';
    }
    return written;
}

}  // namespace

int gos_itoa(int value, char* buffer, int size)
{
    GOS_CHECK_PTR(buffer);
    int written = 0;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        if (size > 0) {
            buffer[written++] = '-';
        }
        // Negating in unsigned arithmetic also works for the smallest int: -2147483648 becomes
        // magnitude 2147483648, which a signed int could not hold.
        magnitude = 0u - magnitude;
    }
    return finish_digits(buffer, size, write_digits(magnitude, buffer, size, written));
}

int gos_utoa(unsigned value, char* buffer, int size)
{
    GOS_CHECK_PTR(buffer);
    return finish_digits(buffer, size, write_digits(value, buffer, size, 0));
}

// Reads an optional sign, digits, fraction and exponent, and stops at the first character that
// does not fit; text without digits gives 0. It uses '.' whatever the locale. For "-12.5e2" value
// grows to 12, then 12.5, is multiplied by 100, and the result is -1250.
double gos_atof(const char* text)
{
    GOS_CHECK_PTR(text);
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-') {
        sign = (*p == '-') ? -1.0 : 1.0;
        ++p;
    }
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10.0 + (*p - '0');
    }
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            value += (*p - '0') * scale;
            scale /= 10.0;
        }
    }
    if (*p == 'E' || *p == 'e') {
        ++p;
        int exp_sign = 1;
        if (*p == '+' || *p == '-') {
            exp_sign = (*p == '-') ? -1 : 1;
            ++p;
        }
        int exponent = 0;
        // The bound stops exponent from overflowing an int: it can reach 99999 at most, already
        // far outside the range of a double.
        for (; *p >= '0' && *p <= '9' && exponent < 10000; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
        value *= std::pow(10.0, exp_sign * exponent);
    }
    return sign * value;
}

// Measures from an arbitrary start, so it suits intervals rather than dates. The nanoseconds are
// cut down to whole microseconds, 1999 becoming 1, and the return value is always 1.
int gos_get_monotonic_time(gos_monotonic_time_t* value)
{
    GOS_CHECK_PTR(value);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    value->seconds = ts.tv_sec;
    value->microseconds = ts.tv_nsec / 1000;
    return 1;
}

namespace {

// Formats the current local time into a fixed buffer and then copies what fits, so a short
// destination gets cut but terminated text. Size 0 writes nothing. It uses localtime_r, which
// keeps concurrent callers from sharing one result.
void format_now(const char* format, char* text, size_t size)
{
    GOS_CHECK_PTR(text);
    char buf[50] = {0};
    time_t now = time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    strftime(buf, sizeof(buf), format, &tm_now);
    if (size > 0) {
        snprintf(text, size, "%s", buf);
    }
}

// For 5 March 2024, selector 1 gives 03-05-2024, 2 gives 05-03-2024 and any other value
// 2024-03-05.
const char* date_format()
{
    switch (g_date_format.load()) {
    case 1:
        return "%m-%d-%Y";
    case 2:
        return "%d-%m-%Y";
    default:
        return "%Y-%m-%d";
    }
}

}  // namespace

void gos_get_date_string(char* text, size_t size) { format_now(date_format(), text, size); }
void gos_get_time_string(char* text, size_t size) { format_now("%H:%M:%S", text, size); }

// Joins both strings with a space. The full text is 19 characters, so size must be at least 20 to
// avoid truncation.
void gos_get_date_time_string(char* text, size_t size)
{
    GOS_CHECK_PTR(text);
    char date[50];
    char clock[50];
    gos_get_date_string(date, sizeof(date));
    gos_get_time_string(clock, sizeof(clock));
    if (size > 0) {
        snprintf(text, size, "%s %s", date, clock);
    }
}

void gos_set_date_format(int selector) { g_date_format = selector; }
int gos_get_date_format() { return g_date_format; }

int gos_settimeofday(const struct timeval* tv, const struct timezone* tz)
{
    GOS_CHECK_PTR(tv);
    return settimeofday(tv, tz);
}

// Both pointers must be non-null, although gettimeofday itself accepts a null time zone.
int gos_gettimeofday(struct timeval* tv, struct timezone* tz)
{
    GOS_CHECK_PTR(tv);
    GOS_CHECK_PTR(tz);
    return gettimeofday(tv, tz);
}

time_t gos_mktime(struct tm* tm)
{
    GOS_CHECK_PTR(tm);
    return mktime(tm);
}

// The result points to storage owned by the C library that a later call may overwrite; copy it if
// it must last, and do not free it.
struct tm* gos_localtime(const time_t* t)
{
    GOS_CHECK_PTR(t);
    return localtime(t);
}

time_t gos_time(time_t* t)
{
    GOS_CHECK_PTR(t);
    return time(t);
}

// Returns 1 on success, or 0 with the buffer untouched when the path and its terminator do not
// fit.
int gos_get_exe_dir(char* buffer, size_t size)
{
    GOS_CHECK_PTR(buffer);
    std::string dir = plat_app_dir();
    if (dir.size() >= size) {
        return 0;
    }
    memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 1;
}

FILE* gos_fopen(const char* path, const char* mode)
{
    GOS_CHECK_PTR(path);
    GOS_CHECK_PTR(mode);
    count_open_file();
    return fopen(path, mode);
}

size_t gos_fread(void* buffer, size_t item_size, size_t count, FILE* file)
{
    GOS_CHECK_PTR(buffer);
    GOS_CHECK_PTR(file);
    return fread(buffer, item_size, count, file);
}

size_t gos_fwrite(const void* buffer, size_t item_size, size_t count, FILE* file)
{
    GOS_CHECK_PTR(buffer);
    GOS_CHECK_PTR(file);
    return fwrite(buffer, item_size, count, file);
}

int gos_fseek(FILE* file, long offset, int whence)
{
    GOS_CHECK_PTR(file);
    return fseek(file, offset, whence);
}

int gos_fclose(FILE* file)
{
    GOS_CHECK_PTR(file);
    --gos_file_counter;
    return fclose(file);
}

// create_flags is only tested for O_CREAT. If that bit is set, its other bits and the whole flags
// argument are ignored; otherwise flags alone decides how the file is opened.
int gos_open(const char* path, int create_flags, int flags)
{
    GOS_CHECK_PTR(path);
    count_open_file();
    if (create_flags & O_CREAT) {
        // A created file is opened for reading and writing with mode 0644.
        return open(path, O_CREAT | O_RDWR, 0644);
    }
    return open(path, flags);
}

// Lowers the count shared with gos_fopen(), so pass only descriptors that came from gos_open().
int gos_close(int fd)
{
    --gos_file_counter;
    return close(fd);
}

off_t gos_lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
int gos_fsync(int fd) { return fsync(fd); }

ssize_t gos_read(int fd, void* buffer, size_t size)
{
    GOS_CHECK_PTR(buffer);
    return read(fd, buffer, size);
}

ssize_t gos_write(int fd, const void* buffer, size_t size)
{
    GOS_CHECK_PTR(buffer);
    return write(fd, buffer, size);
}

int gos_poll(struct pollfd* fds, nfds_t count, int timeout)
{
    GOS_CHECK_PTR(fds);
    return poll(fds, count, timeout);
}

DIR* gos_opendir(const char* path)
{
    GOS_CHECK_PTR(path);
    ++gos_dir_counter;
    return opendir(path);
}

struct dirent* gos_readdir(DIR* dir)
{
    GOS_CHECK_PTR(dir);
    return readdir(dir);
}

int gos_closedir(DIR* dir)
{
    GOS_CHECK_PTR(dir);
    --gos_dir_counter;
    return closedir(dir);
}

int gos_stat(const char* path, struct stat* result)
{
    GOS_CHECK_PTR(path);
    GOS_CHECK_PTR(result);
    return stat(path, result);
}

// A null path is accepted here and handled like a failed stat: it is reported on the console and
// gives 0. An empty file also gives 0, so the result alone does not tell the two apart.
off_t gos_get_file_size(const char* path)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0) {
        console_line("path:%s stat is error!", path ? path : "(null)");
        return 0;
    }
    return st.st_size;
}

int gos_remove(const char* path)
{
    GOS_CHECK_PTR(path);
    return remove(path);
}

int gos_access(const char* path, int mode)
{
    GOS_CHECK_PTR(path);
    return access(path, mode);
}

double gos_fabs(double x) { return std::fabs(x); }
double gos_log10(double x) { return std::log10(x); }
double gos_sin(double x) { return std::sin(x); }
double gos_sqrt(double x) { return std::sqrt(x); }
double gos_cos(double x) { return std::cos(x); }
double gos_sin_alt(double x) { return std::sin(x); }
double gos_cos_alt(double x) { return std::cos(x); }
// Computes in double and rounds once to float at the end.
float gos_powf(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }
int gos_abs(int x) { return static_cast<int>(std::fabs(static_cast<float>(x))); }

// The mutex has default attributes, so a thread must not lock it again while holding it, and it
// must be unlocked before the object is destroyed.
MultThreadMutex::MultThreadMutex() { pthread_mutex_init(&mutex_, nullptr); }
MultThreadMutex::~MultThreadMutex() { pthread_mutex_destroy(&mutex_); }
void MultThreadMutex::lock() { pthread_mutex_lock(&mutex_); }
void MultThreadMutex::unlock() { pthread_mutex_unlock(&mutex_); }


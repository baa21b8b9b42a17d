/*
 * Carries log records to consoles and to rings of numbered files through one log task. The posting
 * functions build a request on the heap and send only its pointer; deal_message takes it over and
 * applies it to the output list of the request's category. The log task changes those lists under
 * output_lock and walks them without it, while other threads look at an output or switch it only
 * under that lock. nlog_init has to run before nlog_task_main starts receiving, since it registers
 * the handler. nlog_print takes none of this path: it prints at once on the calling thread.
 */
#include "core/nlog_lib.h"

#include <fcntl.h>
#include <stdarg.h>
#include <sys/msg.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "platform/plat.h"

namespace {

constexpr int kRecycleFile = 11;  // number of the file kept aside while a slot is reused
// With the closing '/' and the NUL, 98 characters fill 100 bytes.
constexpr size_t kMaxDirectory = 98;
constexpr size_t kMaxBaseName = 99;

// One switch per module registered when nlog_init runs. It starts off, so nlog_print stays silent
// for a module until nlog_set_module_enabled turns it on.
struct module_switch {
    int id = 0;
    std::atomic<bool> enabled{false};
};

// The lists own their outputs, newest first. No function here holds module_lock and output_lock at
// the same time, so there is no lock order to keep; a change that nests them would have to set
// one.
struct service_state {
    nlog_output_t* categories[NLOG_CATEGORIES] = {};
    message_receive_t receiver;
    std::mutex module_lock;
    std::mutex output_lock;  // held by the log task while it changes a list
    std::unique_ptr<module_switch[]> switches;
    int switch_count = 0;
    // nlog_stop sets stop as the request, and the log task answers with done once cleanup has
    // finished.
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
};

service_state& state()
{
    static service_state* s = new service_state;  // the log task runs until the process ends
    return *s;
}

bool valid_category(int category) { return category >= 0 && category < NLOG_CATEGORIES; }
bool valid_selector(int selector) { return selector == NLOG_STDOUT || selector == NLOG_STDERR; }

// A directory within bounds, copied with its closing '/'.
bool copy_directory(const char* dir, char* out)
{
    if (dir == nullptr) {
        return false;
    }
    size_t n = strlen(dir);
    if (n == 0 || n > kMaxDirectory) {
        return false;
    }
    memcpy(out, dir, n + 1);
    // For "/var/log" n is 8, so the '/' goes to out[8] and the NUL to out[9]. A name that already
    // ends in '/' stays as it is, so both spellings compare equal in matches.
    if (out[n - 1] != '/') {
        out[n] = '/';
        out[n + 1] = '\0';
    }
    return true;
}

// A base name within bounds: at most one '.', where the file number goes.
bool copy_base_name(const char* name, char* out)
{
    if (name == nullptr) {
        return false;
    }
    size_t n = strlen(name);
    if (n > kMaxBaseName) {
        return false;
    }
    // "log.txt" passes and "log.tar.gz" is refused. An empty name passes too, and its files are
    // then named by their number alone.
    const char* dot = strchr(name, '.');
    if (dot != nullptr && strchr(dot + 1, '.') != nullptr) {
        return false;
    }
    memcpy(out, name, n + 1);
    return true;
}

// Path of the file with the given number (1 to 11).
std::string file_path(const nlog_file_output_t& set, int number)
{
    std::string base = set.base_name;
    std::string digits = std::to_string(number);
    // Number 3 turns "log.txt" into "log3.txt" and "log" into "log3".
    size_t dot = base.find('.');
    if (dot == std::string::npos) {
        base += digits;
    } else {
        base.insert(dot, digits);
    }
    return std::string(set.directory) + base;
}

// O_TRUNC lets a retry after a failed write start again from an empty file, which is what the size
// counted in write_step relies on.
int create_file(const nlog_file_output_t& set, int number)
{
    return ::open(file_path(set, number).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
}

// A short write counts as a failure, so callers have to undo whatever part did reach the file.
bool write_all(int fd, const char* text, int size)
{
    return gos_write(fd, text, static_cast<size_t>(size)) == size;
}

// A flush passes a null pointer with length 0; the test keeps that null away from memcpy and the
// buffer simply becomes empty.
void take_pending(nlog_file_output_t& set, const char* pending, int length)
{
    if (length > 0) {
        memcpy(set.buffer, pending, static_cast<size_t>(length));
    }
    set.buffered = length;
}

// Writes the gathered text out, moving on to the next file of the ring when
// the current one would pass its size. The pending text (the line that did
// not fit, or nothing for a flush) becomes the buffer after a successful
// write; after a failed one the buffer stays for the next attempt.
void write_step(nlog_file_output_t& set, const char* pending, int pending_length, bool sync)
{
    if (set.current == NLOG_NO_FILE) {
        if (sync) {
            return;  // the first file starts with the first overflow
        }
        int fd = create_file(set, 1);
        if (fd < 0) {
            return;
        }
        if (!write_all(fd, set.buffer, set.buffered)) {
            ::close(fd);
            // The current slot is still NLOG_NO_FILE, so the next overflow creates file 1 afresh
            // and a partly written text does not remain in it.
            return;
        }
        set.current = 0;
        set.recycle = 0;
        set.files[0].descriptor = fd;
        set.files[0].size = set.buffered;
        take_pending(set, pending, pending_length);
        return;
    }

    nlog_file_slot_t& current = set.files[set.current];
    // The limit itself is allowed: with a maximum of 1000, a file of 600 takes 400 more bytes,
    // while 401 move the ring on. The whole buffer then goes to the new file and is not split
    // across two.
    if (set.buffered + current.size > NLOG_FILE_MAX) {
        int next = (set.current + 1) % NLOG_FILES;
        // Closing a file leaves its number in the slot, so a value other than -1 means the slot
        // has been used, not that it is open. With three slots, files 1, 2 and 3 are created
        // first, and the fourth file finds slot 0 in use.
        bool reusing = set.files[next].descriptor != -1;
        bool kept_aside = false;
        if (reusing) {
            // When a slot is reused, recycle equals next, the oldest file. Renaming it first keeps
            // its text until the new file is written; creating the new file directly would
            // truncate it.
            kept_aside = ::rename(file_path(set, set.recycle + 1).c_str(),
                                  file_path(set, kRecycleFile).c_str()) == 0;
        }
        int fd = create_file(set, next + 1);
        if (fd < 0 || !write_all(fd, set.buffer, set.buffered)) {
            if (fd >= 0) {
                ::close(fd);
            }
            // The rename back replaces the incomplete new file with the old one, so a failed move
            // leaves the ring as it was.
            if (kept_aside) {
                ::rename(file_path(set, kRecycleFile).c_str(),
                         file_path(set, set.recycle + 1).c_str());
            }
            return;
        }
        if (kept_aside) {
            ::unlink(file_path(set, kRecycleFile).c_str());
        }
        if (reusing) {
            // Keeps recycle on the slot the next move will take: after slot 0 is reused, current
            // becomes 0 and recycle becomes 1.
            set.recycle = (set.recycle + 1) % NLOG_FILES;
        }
        ::close(current.descriptor);
        // The ring's position changes only after the new file holds the text, so every earlier
        // return leaves the old file current and a later call can try again.
        set.current = next;
        set.files[next].descriptor = fd;
        set.files[next].size = set.buffered;
        if (sync) {
            gos_fsync(fd);
        }
        take_pending(set, pending, pending_length);
        return;
    }

    if (!write_all(current.descriptor, set.buffer, set.buffered)) {
        // Drop a partial write so the file's size stays what was counted.
        if (::ftruncate(current.descriptor, current.size) == 0) {
            // ftruncate does not move the file offset. Without the seek the next write would start
            // past the end and leave a gap of zero bytes.
            gos_lseek(current.descriptor, current.size, SEEK_SET);
        }
        return;
    }
    current.size += set.buffered;
    if (sync) {
        gos_fsync(current.descriptor);
    }
    take_pending(set, pending, pending_length);
}

// Only the current slot's descriptor is open; those of the other used slots were closed when the
// ring moved on, and closing them again could hit an unrelated file that got the same number.
void close_current(nlog_output_t* out)
{
    if (out->kind == NLOG_KIND_FILE && out->file.current != NLOG_NO_FILE) {
        ::close(out->file.files[out->file.current].descriptor);
    }
}

nlog_output_t* new_console(int selector)
{
    auto* out = new (std::nothrow) nlog_output_t();
    if (out != nullptr) {
        out->kind = NLOG_KIND_CONSOLE;
        out->enabled = true;
        out->selector = selector;
    }
    return out;
}

// A file output is identified by its directory alone, and its base name plays no part. The
// directory must have passed copy_directory, as the stored one ends in '/'.
bool matches(const nlog_output_t* out, int kind, int selector, const char* directory)
{
    if (out->kind != kind) {
        return false;
    }
    return kind == NLOG_KIND_CONSOLE ? out->selector == selector
                                     : strcmp(out->file.directory, directory) == 0;
}

// The log task may call this without output_lock because it is the one that changes the lists.
// Another thread must hold the lock for the search and for as long as it uses the result.
nlog_output_t* find_output(int category, int kind, int selector, const char* directory)
{
    for (nlog_output_t* out = state().categories[category]; out != nullptr; out = out->next) {
        if (matches(out, kind, selector, directory)) {
            return out;
        }
    }
    return nullptr;
}

void push_front(int category, nlog_output_t* out)
{
    service_state& s = state();
    std::lock_guard<std::mutex> guard(s.output_lock);
    out->next = s.categories[category];
    s.categories[category] = out;
}

// The output is unlinked under the lock and freed after it. Other threads keep no pointer past the
// lock, so nobody can still reach it by then.
void remove_output(int category, int kind, int selector, const char* directory)
{
    service_state& s = state();
    nlog_output_t* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.output_lock);
        // link points at the pointer that leads to the current output, either the list head or a
        // next field, so removing the first output needs no special case.
        for (nlog_output_t** link = &s.categories[category]; *link != nullptr; link = &(*link)->next) {
            if (matches(*link, kind, selector, directory)) {
                gone = *link;
                *link = gone->next;
                break;
            }
        }
    }
    if (gone != nullptr) {
        close_current(gone);  // its buffered text is not written
        delete gone;
    }
}

void cleanup()
{
    service_state& s = state();
    {
        std::lock_guard<std::mutex> guard(s.module_lock);
        // With the count at 0, later switch lookups find nothing and nlog_print stays silent
        // instead of reading the freed array.
        s.switches.reset();
        s.switch_count = 0;
    }
    std::lock_guard<std::mutex> guard(s.output_lock);
    for (auto& head : s.categories) {
        while (head != nullptr) {
            nlog_output_t* out = head;
            head = out->next;
            close_current(out);
            delete out;
        }
    }
}

// Reads the console selector or the directory that names an output.
bool read_output_name(int kind, va_list args, int* selector, char* directory)
{
    // The arguments are consumed here, so the caller may only call va_end on its list afterwards.
    // An unknown kind is refused without reading an argument.
    if (kind == NLOG_KIND_CONSOLE) {
        *selector = va_arg(args, int);
        return valid_selector(*selector);
    }
    if (kind == NLOG_KIND_FILE) {
        return copy_directory(va_arg(args, const char*), directory);
    }
    return false;
}

// Takes ownership of the request in every case: it is freed here on failure and by deal_message
// after a successful send. The caller must not touch it again, and a successful return means sent,
// not yet carried out.
int post(nlog_request_t* request)
{
    int id = message_wait_for_id(&nlog_lib_msg_t::id_holder);
    if (id <= 0) {
        delete request;
        return MESSAGE_NO_ID;  // never 0, which means sent
    }
    message_send_t sender(NLOG_MODULE_ID);
    const int rc = sender.send_async(id, &request, sizeof(request));
    if (rc < 0) {
        delete request;  // never reached the log task, which would free it
    }
    return rc;
}

// Copy of a fixed text field, NUL-terminated.
std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

// ---------------------------------------------------------------------------
// The log task's handler

message_id_holder_t nlog_lib_msg_t::id_holder{0};

nlog_lib_msg_t::nlog_lib_msg_t() : line_() {}

nlog_lib_msg_t& nlog_lib_msg_t::instance()
{
    static nlog_lib_msg_t m;
    return m;
}

// Runs on the log task for each request. The payload is a pointer, not the request itself, so its
// length must match exactly before it is used.
int nlog_lib_msg_t::deal_message(message_envelope_t* envelope)
{
    void* payload = get_payload(envelope);
    if (payload == nullptr || get_payload_length(envelope) != sizeof(nlog_request_t*)) {
        return 0;
    }
    nlog_request_t* request;
    // Copied out bytewise, since the payload need not be aligned for a pointer.
    memcpy(&request, payload, sizeof(request));
    if (request == nullptr) {
        return 0;
    }
    // From here on every return frees the request, including the one for an invalid category.
    std::unique_ptr<nlog_request_t> owned(request);
    int category = request->category;
    if (!valid_category(category)) {
        return 0;
    }
    service_state& s = state();

    switch (request->type) {
    case NLOG_REQ_RECORD: {
        // text_a and text_b are pointers that are read only now, so the strings must outlive the
        // sender's call. The other texts are arrays inside the request and may fill their field
        // without a NUL, hence field().
        int n = snprintf(line_, sizeof(line_), "[%s],[%s]:<%s><%s><%d>:<%s><%s>\n%s",
                         request->text_b ? request->text_b : "",
                         request->text_a ? request->text_a : "",
                         field(request->text_c, sizeof(request->text_c)).c_str(),
                         field(request->text_d, sizeof(request->text_d)).c_str(), request->number,
                         field(request->text_e, sizeof(request->text_e)).c_str(),
                         field(request->text_f, sizeof(request->text_f)).c_str(),
                         field(request->message, sizeof(request->message)).c_str());
        // snprintf returns the length the full line would have had. If 5000 characters were needed
        // and the size were 4096, the stored length would be 4095.
        line_length_ = n < 0 ? 0 : std::min(n, NLOG_LINE_SIZE - 1);
        for (nlog_output_t* out = s.categories[category]; out != nullptr; out = out->next) {
            if (!out->enabled) {
                continue;
            }
            if (out->kind == NLOG_KIND_CONSOLE) {
                if (out->selector == NLOG_STDERR) {
                    console_line_stderr("%s", line_);
                } else {
                    console_line("%s", line_);
                }
                continue;
            }
            nlog_file_output_t& set = out->file;
            // A line that fills the buffer exactly still fits. Otherwise write_step writes out the
            // older text first and then keeps this line as the new buffer, which preserves the
            // order.
            if (set.buffered + line_length_ <= NLOG_BUFFER_SIZE) {
                memcpy(set.buffer + set.buffered, line_, static_cast<size_t>(line_length_));
                set.buffered += line_length_;
            } else {
                write_step(set, line_, line_length_, false);
            }
        }
        break;
    }
    case NLOG_REQ_FLUSH:
        // Disabled outputs are flushed as well, so text gathered before an output was switched off
        // still goes out.
        for (nlog_output_t* out = s.categories[category]; out != nullptr; out = out->next) {
            if (out->kind == NLOG_KIND_CONSOLE) {
                fflush(out->selector == NLOG_STDERR ? stderr : stdout);
            } else {
                write_step(out->file, nullptr, 0, true);
            }
        }
        break;
    case NLOG_REQ_ADD_CONSOLE:
        if (valid_selector(request->selector) &&
            find_output(category, NLOG_KIND_CONSOLE, request->selector, nullptr) == nullptr) {
            if (nlog_output_t* out = new_console(request->selector)) {
                push_front(category, out);
            }
        }
        break;
    case NLOG_REQ_ADD_FILE: {
        nlog_file_output_t& set = request->file;
        set.directory[sizeof(set.directory) - 1] = '\0';
        set.base_name[sizeof(set.base_name) - 1] = '\0';
        if (gos_access(set.directory, F_OK) != 0) {
            plat_make_dirs(set.directory);
        }
        if (find_output(category, NLOG_KIND_FILE, 0, set.directory) != nullptr) {
            break;  // one file set per directory and category
        }
        auto* out = new (std::nothrow) nlog_output_t();
        if (out == nullptr) {
            break;
        }
        out->kind = NLOG_KIND_FILE;
        out->enabled = true;
        // Copies the whole file set, because the request it came from is freed on return.
        out->file = set;
        push_front(category, out);
        break;
    }
    case NLOG_REQ_REMOVE_CONSOLE:
        remove_output(category, NLOG_KIND_CONSOLE, request->selector, nullptr);
        break;
    case NLOG_REQ_REMOVE_FILE:
        request->directory[sizeof(request->directory) - 1] = '\0';
        remove_output(category, NLOG_KIND_FILE, 0, request->directory);
        break;
    // The wake request from nlog_stop has type -1 and matches no case; its arrival alone is what
    // matters.
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Posting functions

int nlog_add_output(int category, int kind, ...)
{
    if (!valid_category(category) || (kind != NLOG_KIND_CONSOLE && kind != NLOG_KIND_FILE)) {
        return RESULT_INVALID_PARAM;
    }
    auto* request = new (std::nothrow) nlog_request_t();
    if (request == nullptr) {
        return RESULT_NO_MEMORY;
    }
    request->category = category;
    va_list args;
    va_start(args, kind);
    bool ok;
    if (kind == NLOG_KIND_CONSOLE) {
        request->type = NLOG_REQ_ADD_CONSOLE;
        request->selector = va_arg(args, int);
        ok = valid_selector(request->selector);
    } else {
        request->type = NLOG_REQ_ADD_FILE;
        nlog_file_output_t& set = request->file;
        const char* dir = va_arg(args, const char*);
        const char* base = va_arg(args, const char*);
        ok = copy_directory(dir, set.directory) && copy_base_name(base, set.base_name);
        // No file is opened yet. NLOG_NO_FILE makes write_step create file 1 at the first
        // overflow, and -1 marks each slot as unused, since 0 would be a valid descriptor.
        set.current = NLOG_NO_FILE;
        set.recycle = NLOG_NO_FILE;
        set.buffered = 0;
        for (auto& f : set.files) {
            f.size = 0;
            f.descriptor = -1;
        }
    }
    va_end(args);
    if (!ok) {
        delete request;
        return RESULT_INVALID_PARAM;
    }
    return post(request);
}

int nlog_remove_output(int category, int kind, ...)
{
    if (!valid_category(category)) {
        return RESULT_INVALID_PARAM;
    }
    auto* request = new (std::nothrow) nlog_request_t();
    if (request == nullptr) {
        return RESULT_NO_MEMORY;
    }
    request->category = category;
    request->type = kind == NLOG_KIND_CONSOLE ? NLOG_REQ_REMOVE_CONSOLE : NLOG_REQ_REMOVE_FILE;
    va_list args;
    va_start(args, kind);
    // Any kind other than console was given the file type above; read_output_name refuses unknown
    // kinds, so such a request is not posted.
    bool ok = read_output_name(kind, args, &request->selector, request->directory);
    va_end(args);
    if (!ok) {
        delete request;
        return RESULT_INVALID_PARAM;
    }
    return post(request);
}

int nlog_flush(int category)
{
    if (!valid_category(category)) {
        return RESULT_INVALID_PARAM;
    }
    auto* request = new (std::nothrow) nlog_request_t();
    if (request == nullptr) {
        return RESULT_NO_MEMORY;
    }
    request->type = NLOG_REQ_FLUSH;
    request->category = category;
    return post(request);
}

int nlog_set_output_enabled(int category, bool enabled, int kind, ...)
{
    if (!valid_category(category)) {
        return RESULT_INVALID_PARAM;
    }
    int selector = 0;
    char directory[NLOG_PATH_SIZE];
    va_list args;
    va_start(args, kind);
    bool ok = read_output_name(kind, args, &selector, directory);
    va_end(args);
    if (!ok) {
        return RESULT_INVALID_PARAM;
    }
    // Works directly on the list instead of posting, so it overtakes queued requests: records
    // still waiting are treated by the new setting, and an output whose add request is still
    // queued is not found and gives 1.
    service_state& s = state();
    std::lock_guard<std::mutex> guard(s.output_lock);
    nlog_output_t* out = find_output(category, kind, selector, directory);
    if (out == nullptr) {
        return 1;
    }
    out->enabled = enabled;
    return 0;
}

int nlog_get_output_enabled(int category, int kind, ...)
{
    if (!valid_category(category)) {
        return 0;
    }
    int selector = 0;
    char directory[NLOG_PATH_SIZE];
    va_list args;
    va_start(args, kind);
    bool ok = read_output_name(kind, args, &selector, directory);
    va_end(args);
    if (!ok) {
        return 0;
    }
    service_state& s = state();
    std::lock_guard<std::mutex> guard(s.output_lock);
    nlog_output_t* out = find_output(category, kind, selector, directory);
    // 0 stands for a disabled output and equally for one that does not exist.
    return out != nullptr && out->enabled ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Module switches and printing

void nlog_set_module_enabled(int module_id, bool enabled)
{
    service_state& s = state();
    std::lock_guard<std::mutex> guard(s.module_lock);
    for (int i = 0; i < s.switch_count; ++i) {
        if (s.switches[i].id == module_id) {
            s.switches[i].enabled = enabled;
            return;
        }
    }
}

int nlog_get_module_enabled(int module_id)
{
    service_state& s = state();
    std::lock_guard<std::mutex> guard(s.module_lock);
    for (int i = 0; i < s.switch_count; ++i) {
        if (s.switches[i].id == module_id) {
            return s.switches[i].enabled ? 1 : 0;
        }
    }
    return 0;
}

// Only the format and its arguments are used. The calling thread's module id selects the switch,
// and an id without a switch counts as off.
int nlog_print(const char*, const char*, int, const char*, const char*, const char*,
               const char* format, ...)
{
    if (!nlog_get_module_enabled(mod_if_current_id())) {
        return 0;
    }
    char text[NLOG_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    console_line("%s\n", text);
    // The length is that of the text after any cut to NLOG_MESSAGE_SIZE - 1 characters, without
    // the newline added for the console.
    return static_cast<int>(strlen(text));
}

// ---------------------------------------------------------------------------
// Start, loop and stop

int nlog_init(int)
{
    service_state& s = state();
    // Modules must be registered before this point; one added later gets no switch and is not a
    // source of the receiver.
    int ids[MOD_TABLE_SIZE];
    int count = mod_if_get_registered_ids(ids);
    {
        std::lock_guard<std::mutex> guard(s.module_lock);
        s.switches.reset(new (std::nothrow) module_switch[static_cast<size_t>(count)]);
        if (!s.switches) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            s.switches[i].id = ids[i];
        }
        s.switch_count = count;
    }
    for (int i = 0; i < count; ++i) {
        s.receiver.add_source_module(ids[i]);
    }
    s.receiver.set_module_id(NLOG_MODULE_ID);
    // post reads its destination from this holder, so the id is stored only once the receiver has
    // its sources and module id.
    nlog_lib_msg_t::id_holder.store(s.receiver.register_message(&nlog_lib_msg_t::instance()));
    for (int c = 0; c < NLOG_CATEGORIES; ++c) {
        if (nlog_output_t* out = new_console(NLOG_STDOUT)) {
            push_front(c, out);
        }
    }
    return count;
}

void* nlog_task_main(void*)
{
    service_state& s = state();
    for (;;) {
        // done is tested before stop because stop stays set; the other order would run cleanup
        // again on each pass. After stopping, the thread only sleeps and does not return.
        if (s.done) {
            gos_usleep(5000);
        } else if (s.stop) {
            cleanup();
            s.done = true;
        } else {
            s.receiver.receive_message(MSG_NOERROR, 0);
        }
    }
    return nullptr;
}

// Must be called from another thread while the log task is running, because only that task sets
// done; called on the log task itself, the wait would not end.
void nlog_stop()
{
    service_state& s = state();
    // Set before the wake request goes out. The other way round, the task could handle the
    // request, still see stop as false and go back to waiting.
    s.stop = true;
    // The task may be waiting for a message: an empty request wakes it.
    if (nlog_lib_msg_t::id_holder.load() > 0) {
        if (auto* wake = new (std::nothrow) nlog_request_t()) {
            wake->type = -1;
            post(wake);
        }
    }
    while (!s.done) {
        gos_usleep(5000);
    }
}

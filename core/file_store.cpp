#include "core/file_store.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <errno.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <glog/logging.h>

#include "core/atomic_file.h"
#include "core/module.h"
#include "platform/plat.h"

namespace {

// Bytes that may wait at once before a new write waits for the disk.
constexpr size_t kMaxWaitingBytes = 64u << 20;
// Files already written whose bytes stay in memory for reads.
constexpr size_t kMaxKept = 2;
// Buffers let go by the store, handed out again once nobody holds them.
constexpr size_t kMaxRetired = 2;

struct entry_t {
    shared_bytes_t bytes;
    uint64_t version = 0;  // of the newest bytes handed over
    bool written = false;  // the file on disk holds them
    struct stat on_disk {};  // the written file, to see whether anything changed it since
    uint64_t used = 0;     // for dropping the least recently used
};

struct store_t {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, entry_t> entries;
    std::deque<std::string> waiting;  // paths in the order handed over
    std::string running;              // path being written, "" when none
    size_t waiting_bytes = 0;
    uint64_t versions = 0;
    uint64_t uses = 0;
    bool started = false;
    std::deque<std::shared_ptr<const std::string>> retired;
    std::deque<file_store_failure_t> failures;
};

store_t& store()
{
    static store_t* s = new store_t;  // used by the writer until the end
    return *s;
}

// The folder's real path with its trailing '/', or "" when it has none.
std::string real_dir(const std::string& dir)
{
    char real[PATH_MAX];
    if (realpath(dir.empty() ? "/" : dir.c_str(), real) == nullptr) {
        return std::string();
    }
    std::string key(real);
    if (key.empty() || key.back() != '/') {
        key += '/';
    }
    return key;
}

// The folder's real path and the name: one key however the folder is named.
std::string key_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string key = real_dir(dir);
    return key.empty() ? path : key + name;
}

bool is_queued(const store_t& s, const std::string& key)
{
    for (const std::string& w : s.waiting) {
        if (w == key) {
            return true;
        }
    }
    return false;
}

bool is_waiting(const store_t& s, const std::string& key)
{
    return is_queued(s, key) || s.running == key;
}

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file, unchanged since the first was taken.
bool unchanged(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           same_time(a.st_mtim, b.st_mtim) && same_time(a.st_ctim, b.st_ctim);
}

void retire(store_t& s, shared_bytes_t& bytes)
{
    if (bytes.owner) {
        s.retired.push_back(std::move(bytes.owner));
        if (s.retired.size() > kMaxRetired) {
            s.retired.pop_front();
        }
    }
    bytes = shared_bytes_t();
}

// Writes the file through a temporary one (core/atomic_file.h); the stat of
// the result once in place.
bool write_atomically(const std::string& path, const shared_bytes_t& bytes, struct stat* result)
{
    atomic_file_options_t options;
    options.result = result;
    options.sync_dir = true;  // the new name survives a power cut too
    return atomic_file_write(path, bytes.data(), bytes.size, options);
}

// Drops the least recently used written entries beyond the bound.
void trim_kept(store_t& s)
{
    for (;;) {
        size_t kept = 0;
        auto oldest = s.entries.end();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->second.written) {
                ++kept;
                if (oldest == s.entries.end() || it->second.used < oldest->second.used) {
                    oldest = it;
                }
            }
        }
        if (kept <= kMaxKept) {
            return;
        }
        retire(s, oldest->second.bytes);
        s.entries.erase(oldest);
    }
}

void writer()
{
    store_t& s = store();
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        s.changed.wait(guard, [&] { return !s.waiting.empty(); });
        std::string key = s.waiting.front();
        s.waiting.pop_front();
        entry_t& e = s.entries[key];
        const shared_bytes_t bytes = e.bytes;
        const uint64_t version = e.version;
        s.running = key;
        guard.unlock();

        struct stat st {};
        bool ok = write_atomically(key, bytes, &st);
        const int error = ok ? 0 : errno;
        if (!ok) {
            LOG(ERROR) << "cannot write " << key << ": " << bytes.size << " bytes lost";
        }

        guard.lock();
        s.running.clear();
        s.waiting_bytes -= bytes.size;
        auto it = s.entries.find(key);
        if (it != s.entries.end() && it->second.version == version) {
            if (ok) {
                it->second.written = true;
                it->second.on_disk = st;
                it->second.used = ++s.uses;
                trim_kept(s);
            } else {
                retire(s, it->second.bytes);
                s.entries.erase(it);
                s.failures.push_back(file_store_failure_t{key, error});
                if (s.failures.size() > FILE_STORE_MAX_FAILURES) {
                    s.failures.pop_front();
                }
            }
        }
        s.changed.notify_all();
    }
}

}  // namespace

std::shared_ptr<std::string> file_store_buffer()
{
    store_t& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto it = s.retired.begin(); it != s.retired.end(); ++it) {
        if (it->use_count() == 1) {
            // The last other holder let go: see its accesses before reusing.
#if defined(__SANITIZE_THREAD__)
// The race detector does not model fences; it sees the count's own
// ordering, which is enough for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
            std::atomic_thread_fence(std::memory_order_acquire);
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic pop
#endif
            // Every buffer of the store was made by this function.
            auto buffer = std::const_pointer_cast<std::string>(std::move(*it));
            s.retired.erase(it);
            buffer->clear();
            return buffer;
        }
    }
    return std::make_shared<std::string>();
}

void file_store_write(const std::string& path, shared_bytes_t bytes)
{
    store_t& s = store();
    const std::string key = key_of(path);
    std::unique_lock<std::mutex> guard(s.lock);
    if (!s.started) {
        s.started = true;
        std::thread(writer).detach();
        // Not under the store's lock: the exit's clean-up holds its own lock
        // while it waits for the store.
        guard.unlock();
        mod_if_add_cleanup(file_store_wait_all);
        guard.lock();
    }
    // Bytes that the new ones replace do not count against the bound.
    s.changed.wait(guard, [&] {
        size_t replaced = is_queued(s, key) ? s.entries[key].bytes.size : 0;
        size_t after = s.waiting_bytes - replaced + bytes.size;
        return s.waiting_bytes == replaced || after <= kMaxWaitingBytes;
    });
    entry_t& e = s.entries[key];
    const bool queued = is_queued(s, key);
    if (queued) {
        s.waiting_bytes -= e.bytes.size;  // the newer bytes replace the waiting ones
    } else {
        s.waiting.push_back(key);
    }
    s.waiting_bytes += bytes.size;
    retire(s, e.bytes);
    e.bytes = std::move(bytes);
    e.version = ++s.versions;
    e.written = false;
    e.used = ++s.uses;
    s.changed.notify_all();
}

bool file_store_read(const std::string& path, shared_bytes_t* out)
{
    store_t& s = store();
    const std::string key = key_of(path);
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        return false;
    }
    entry_t& e = it->second;
    if (e.written) {
        struct stat st {};
        if (::stat(key.c_str(), &st) != 0 || !unchanged(e.on_disk, st)) {
            retire(s, e.bytes);
            s.entries.erase(it);  // changed on disk since: the disk holds
            return false;
        }
    }
    e.used = ++s.uses;
    if (out != nullptr) {
        *out = e.bytes;
    }
    return true;
}

bool file_store_exists(const std::string& path)
{
    {
        store_t& s = store();
        const std::string key = key_of(path);
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.entries.find(key);
        if (it != s.entries.end() && !it->second.written) {
            return true;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void file_store_wait(const std::string& path)
{
    store_t& s = store();
    const std::string key = key_of(path);
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return !is_waiting(s, key); });
}

void file_store_wait_all()
{
    store_t& s = store();
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return s.waiting.empty() && s.running.empty(); });
}

std::vector<file_store_failure_t> file_store_take_failures()
{
    store_t& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<file_store_failure_t> out(s.failures.begin(), s.failures.end());
    s.failures.clear();
    return out;
}

std::map<std::string, size_t> file_store_waiting_in(const std::string& dir)
{
    std::map<std::string, size_t> out;
    const std::string prefix = real_dir(dir);
    if (prefix.empty()) {
        return out;
    }
    store_t& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const auto& e : s.entries) {
        const std::string& key = e.first;
        if (!e.second.written && key.compare(0, prefix.size(), prefix) == 0 &&
            key.find('/', prefix.size()) == std::string::npos) {
            out[key.substr(prefix.size())] = e.second.bytes.size;
        }
    }
    return out;
}

std::vector<std::string> file_store_leftovers(const std::string& dir)
{
    return atomic_file_matching(dir, [](const std::string& name) {
        return atomic_file_is_temporary_name(name) || atomic_file_has_unique_suffix(name, ".bin.");
    });
}

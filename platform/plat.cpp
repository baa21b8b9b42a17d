/*
 * Turns instrument paths into paths below one application directory, and supplies file helpers
 * that carry on after partial reads and writes. The mapping builds on plat_app_dir(), which
 * answers the override when one is set and otherwise the executable's folder. Both end in '/', so
 * paths are joined by plain concatenation. The override may change while other threads resolve
 * paths, so g_lock guards it.
 */
#include "platform/plat.h"
#include "platform/vek_paths.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {

// Device threads (beeper, key scan) may still resolve paths while the
// process exits, so this state is never destroyed.
std::mutex& g_lock = *new std::mutex;
std::string& g_app_dir_override = *new std::string;

std::string exe_dir()
{
    char buf[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return "./";
    }
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool starts_with(const std::string& s, const char* prefix, std::string* rest)
{
    std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) {
        return false;
    }
    *rest = s.substr(p.size());
    return true;
}

// Where a PC keeps the simulated devices and files ("<app>/sim/").
std::string sim_root()
{
    return plat_app_dir() + "sim/";
}

}  // namespace

std::string plat_app_dir()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_app_dir_override.empty()) {
            return g_app_dir_override;
        }
    }
    // Resolved at the first call that finds no override, then kept. The language makes this
    // initialisation thread-safe, so it needs no g_lock.
    static const std::string& dir = *new std::string(exe_dir());
    return dir;
}

void plat_set_app_dir(const std::string& dir)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_app_dir_override = dir;
    if (!g_app_dir_override.empty() && g_app_dir_override.back() != '/') {
        g_app_dir_override += '/';
    }
}

std::string plat_app_path(const std::string& rel)
{
    size_t start = 0;
    // Leading slashes are dropped, so "/usr/log" and "usr/log" both give "<app>/usr/log".
    while (start < rel.size() && rel[start] == '/') {
        ++start;
    }
    return plat_app_dir() + rel.substr(start);
}

std::string plat_product_path(const std::string& path)
{
    std::string rest;
    if (path.empty() || path[0] != '/') {
        return plat_app_path(path);
    }
    // A path mapped once already names its file here: mapping is idempotent,
    // so no caller has to know which form it holds.
    const std::string app = plat_app_dir();
    // This test must precede the prefix tests: an application directory below "/usr/lib/", for
    // example, would otherwise be mapped a second time.
    if (path.compare(0, app.size(), app) == 0) {
        return path;
    }
    if (starts_with(path, VEK_INSTALL_DIR, &rest)) {
        return plat_app_path(rest);
    }
    // Catches the install directory written without its final '/', which the prefix test above
    // does not match.
    if (path + "/" == VEK_INSTALL_DIR) {
        return plat_app_dir();
    }
    if (starts_with(path, "/dev/", &rest)) {
        return sim_root() + "dev/" + rest;
    }
    if (starts_with(path, "/sys/", &rest)) {
        return sim_root() + "sys/" + rest;
    }
    if (starts_with(path, "/proc/", &rest)) {
        return sim_root() + "proc/" + rest;
    }
    if (starts_with(path, "/usr/lib/", &rest)) {
        return sim_root() + "lib/" + rest;
    }
    // The path still begins with '/', so "/etc/x" becomes "<app>/sim/root/etc/x".
    return sim_root() + "root" + path;
}

bool plat_write_all(int fd, const void* data, size_t size, long long offset)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // pwrite leaves the file position alone, so the offset advances by hand: from offset 100,
        // after 30 bytes, the next pass writes at 130.
        ssize_t n = offset < 0 ? ::write(fd, p + done, size - done)
                               : ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too; retrying it could loop forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool plat_read_all(int fd, void* into, size_t size)
{
    char* p = static_cast<char*>(into);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

bool plat_make_dirs(const std::string& dir)
{
    std::string partial;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos) {
            next = dir.size();
        }
        partial = dir.substr(0, next);
        // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped. EEXIST is
        // also reported for a plain file, which is why the final stat checks for a directory.
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        pos = next + 1;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

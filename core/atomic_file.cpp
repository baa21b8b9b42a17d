/*
 * Replaces a file in one step. The plain write wraps the streaming one, so both share a single
 * sequence: create a sibling temporary, set its mode, fill, flush and close it, then rename it
 * over the target. The name helpers recognise the six-character ending of such temporaries, so a
 * later start can find those an ended process left behind. No state is kept between calls.
 */
#include "core/atomic_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/plat.h"

namespace {

// Best effort: a folder that cannot be opened or flushed is not reported to the caller. "a/b.txt"
// gives "a", "/b" gives "/" and a bare "b" gives ".".
void sync_dir_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool atomic_file_has_unique_suffix(const std::string& name, const std::string& before)
{
    // mkostemp's six characters, after the given text and a non-empty name.
    const size_t n = before.size() + 6;
    // The length test also keeps the subtraction from wrapping. With ".tmp" n is 10, so the ten
    // characters ".tmpAb12Cd" are refused and "a.tmpAb12Cd" goes on to the character check.
    if (name.size() <= n || name.compare(name.size() - n, before.size(), before) != 0) {
        return false;
    }
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool atomic_file_is_temporary_name(const std::string& name)
{
    return atomic_file_has_unique_suffix(name, ".tmp");
}

std::vector<std::string> atomic_file_matching(const std::string& dir,
                                              const std::function<bool(const std::string&)>& match)
{
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return found;
    }
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is left out even when it points to a
        // regular file.
        if (match(name) && ::lstat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found.push_back(prefix + name);
        }
    }
    ::closedir(d);
    return found;
}

std::vector<std::string> atomic_file_leftovers(const std::string& dir)
{
    return atomic_file_matching(dir, atomic_file_is_temporary_name);
}

bool atomic_file_write_with(const std::string& path, const std::function<bool(int fd)>& write,
                            const atomic_file_options_t& options)
{
    // A name of its own: two writers of one folder never share a temporary file.
    std::string tmp = path + ".tmpXXXXXX";
    // mkostemp fills in the six X's in place, so from here tmp is the real name that the rename
    // and the unlink use.
    int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Each step passes a fault point of the platform seam, where a test can
    // cut the write.
    auto step = [&path](const char* name) {
        plat_fault_point(name, path.c_str());
        return true;
    };
    step("atomic.created");
    // The mode first, so the flush before the rename covers it too.
    bool ok = ::fchmod(fd, options.mode) == 0 && write(fd) && step("atomic.written") &&
              (!options.sync_file || (::fsync(fd) == 0 && step("atomic.synced")));
    // close stands first so that the descriptor is released even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || plat_rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;  // the caller may report why
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    step("atomic.renamed");
    if (options.sync_dir) {
        sync_dir_of(path);
        step("atomic.dir_synced");
    }
    return options.result == nullptr || ::stat(path.c_str(), options.result) == 0;
}

bool atomic_file_write(const std::string& path, const void* data, size_t size,
                       const atomic_file_options_t& options)
{
    return atomic_file_write_with(
        path, [&](int fd) { return plat_write_all(fd, data, size); }, options);
}

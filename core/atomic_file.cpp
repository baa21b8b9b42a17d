#include "core/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/plat.h"

namespace {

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

bool atomic_file_write_with(const std::string& path, const std::function<bool(int fd)>& write,
                            const atomic_file_options_t& options)
{
    // A name of its own: two writers of one folder never share a temporary file.
    std::string tmp = path + ".tmpXXXXXX";
    int fd = ::mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The mode first, so the flush before the rename covers it too.
    bool ok = ::fchmod(fd, options.mode) == 0 && write(fd) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || plat_rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;  // the caller may report why
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    if (options.sync_dir) {
        sync_dir_of(path);
    }
    return options.result == nullptr || ::stat(path.c_str(), options.result) == 0;
}

bool atomic_file_write(const std::string& path, const void* data, size_t size,
                       const atomic_file_options_t& options)
{
    return atomic_file_write_with(
        path, [&](int fd) { return plat_write_all(fd, data, size); }, options);
}

// The simulated logo partition: a file of the partition's size, kept across
// starts, with the erase-then-program semantics of NOR flash (an erase sets
// every byte to 0xFF, programming can only clear bits).
#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

namespace {

constexpr size_t kLogoPartitionSize = 512 * 1024;

std::mutex g_lock;

}  // namespace

size_t plat_logo_partition_size()
{
    return kLogoPartitionSize;
}

int plat_write_logo_partition(const void* data, size_t size)
{
    if (data == nullptr || size > kLogoPartitionSize) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string dir = plat_sim_root() + "mtd";
    if (!plat_make_dirs(dir)) {
        return 0;
    }
    const int fd = ::open((dir + "/logo.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    // Erase, then program: new byte = erased byte AND data byte.
    std::vector<unsigned char> image(kLogoPartitionSize, 0xFF);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        image[i] &= bytes[i];
    }
    const bool ok = plat_write_all(fd, image.data(), image.size(), 0) && ::fsync(fd) == 0;
    ::close(fd);
    return ok ? 1 : 0;
}

// Arbitrary-wave selection of a channel: built-in waves by index, user wave
// files, their side-cars, and the copy of a wave from the USB stick.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <glog/logging.h>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/instrument/files/cfg_bin_info_main.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "core/atomic_file.h"
#include "core/file_store.h"
#include "platform/vek_paths.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "platform/plat.h"

namespace {

const char* const kUsbMount = VEK_USB_MOUNT;

bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Copies src to dst through a temporary file in dst's folder, so that a
// failed copy leaves an older dst as it was. True when done.
bool copy_file(const std::string& src, const std::string& dst)
{
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        return false;
    }
    bool ok = atomic_file_write_with(dst, [in](int out) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n == 0) {
                return true;
            }
            if (n < 0 || !plat_write_all(out, buf, static_cast<size_t>(n))) {
                return false;
            }
        }
    });
    ::close(in);
    return ok;
}

}  // namespace

int cfg_bswv_arb_t::set_built_in_wave(int index)
{
    int rc = drv_if_t::get_instance().set_arb_wave_by_id(channel, index);
    if (rc < 0) {
        return rc;
    }
    built_in_wave_index = index;
    user_wave_path.clear();
    return rc;
}

int cfg_bswv_arb_t::set_user_wave(const std::string& path)
{
    int rc = drv_if_t::get_instance().set_arb_wave_by_file(channel, path);
    if (rc < 0) {
        LOG(WARNING) << "user wave " << path << " not loaded (" << rc << "), previous wave kept";
        return rc;
    }
    user_wave_path = path;
    copy_from_usb(path);
    return rc;
}

int cfg_bswv_arb_t::delete_info_file(const std::string& path)
{
    const std::string info = cfg_bin_info_path_of(path);
    if (info.empty()) {
        return -1;
    }
    dev_if_delete_file(info.c_str());
    LOG(INFO) << "side-car removed: " << info;
    return static_cast<int>(path.size() - 4);
}

void cfg_bswv_arb_t::copy_from_usb(const std::string& path)
{
    const std::string file = plat_product_path(path);
    const std::string mount = plat_product_path(kUsbMount) + "/";
    if (!starts_with(file, mount)) {
        return;
    }
    const std::string rest = file.substr(mount.size());
    // Only a plain wave file name directly below the mount point is copied;
    // the extension counts in any case, as the wave selection reads it.
    std::string lower_rest = rest;
    std::transform(lower_rest.begin(), lower_rest.end(), lower_rest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!cfg_is_plain_wave_name(rest) || lower_rest.find(".bin") == std::string::npos) {
        return;
    }
    const std::string dir = cfg_user_wave_dir();
    plat_make_dirs(dir);
    const std::string dst = dir + rest;
    file_store_wait(dst);  // an upload of the same name lands first, then the copy replaces it
    if (!copy_file(mount + rest, dst)) {
        LOG(WARNING) << "copy of " << path << " to " << dst << " failed";
        return;
    }
    LOG(INFO) << "copied " << path << " to " << dst;
    delete_info_file(dst);
}


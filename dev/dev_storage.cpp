/*
 * Brings up the data file system at start and switches the calibration partition between writable
 * and read-only, by running system commands through plat_command. When the UBI volume is not
 * attached yet, the flash partition is looked up by name, attached and mounted; a mount that ends
 * with status 255 leads to a format, a second mount and a reboot. Presence checks go through
 * plat_product_path, while the commands get the plain device names. Callers that write below
 * firmdata0 put the rw and ro remounts around the write.
 */
#include "dev/dev_storage.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/vek_os.h"
#include "platform/vek_paths.h"
#include "platform/plat.h"

void format_fs(const std::string& device, const std::string& image, const std::string& start,
               const std::string& count)
{
    console_line("format_fs++\n");
    plat_command({"flash_erase", device, start, count});
    plat_command({"nandwrite", "-m", "-p", "-s", start, device, image});
    console_line("format_fs--\n");
}

namespace {

// The first line of a file that contains the word, or "".
std::string find_line(const std::string& path, const std::string& word)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(word) != std::string::npos) {
            return line;
        }
    }
    return "";
}

// Stops at the first character that is not a digit: "128k" gives 128, and a text without leading
// digits, or an empty one, gives 0.
unsigned leading_number(const std::string& text)
{
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace

int mount_new_rootfs()
{
    if (gos_access(plat_product_path("/dev/ubi1_0").c_str(), F_OK) != 0) {
        std::string line = find_line(plat_product_path("/proc/mtd"), "datafs");
        if (line.empty()) {
            console_line("mount_new_rootfs: nand have no datafs mtd\n");
            return 0;
        }
        // A line starting "mtd7: " yields "mtd7:", cut to "mtd7" with number "7"; one starting
        // "mtd12: " yields "mtd12" with number "12".
        std::string part = line.substr(0, 5);  // "mtdN:" or "mtdNN"
        if (part.size() == 5 && part[4] == ':') {
            part.resize(4);
        }
        std::string number = part.size() > 3 ? part.substr(3, 2) : "";
        std::string device = "/dev/" + part;
        if (gos_access(plat_product_path(device).c_str(), F_OK) != 0) {
            console_line("mount_new_rootfs have no %s\n", device.c_str());
            return 0;
        }
        console_line("attach ubi datafs cali data....");
        plat_command({"ubiattach", "/dev/ubi_ctrl", "-m", number, "-O", "2048"});
        int status = plat_command({"mount", "-t", "ubifs", "ubi1_0", VEK_INSTALL_DIR "usr"});
        gos_sync();
        if (status == 255) {
            // Partition size in KiB, as whole 128 KiB erase blocks.
            std::string size_line = find_line(plat_product_path("/proc/partitions"), "block" + number);
            // The third column holds the size: 65536 there divides to 512 blocks, the count handed
            // to flash_erase.
            std::istringstream fields(size_line);
            std::string a, b, c;
            fields >> a >> b >> c;
            char blocks[16];
            snprintf(blocks, sizeof(blocks), "%u", leading_number(c) / 128);
            console_line("ubi mout error, format and mount again!");
            format_fs(device, VEK_INSTALL_DIR "upgrade/datafs.img", "0x0000", blocks);
            plat_command({"mount", "-o", "sync", "-t", "ubifs", "ubi1_0", VEK_INSTALL_DIR "usr"});
            plat_command({"reboot"});
        }
    }
    err_lib_print_time_ms("mod_mount_new_datafs--");
    return 0;
}

namespace {

int firmdata_remount(const char* mode)
{
    // Flushes pending writes before the mode of the mount changes.
    gos_sync();
    return plat_command({"mount", "-o", std::string(mode) + ",remount", "-t", "ubifs", "ubi2_0",
                         VEK_INSTALL_DIR "firmdata0"});
}

}  // namespace

int firmdata_remount_rw() { return firmdata_remount("rw"); }
int firmdata_remount_ro() { return firmdata_remount("ro"); }

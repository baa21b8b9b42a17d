// The USB-stick and LAN watcher, and the store of the front panel's
// virtual-key function (dev_if.h).
#include <sys/stat.h>

#include <atomic>

#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "platform/panel_io.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"

namespace {

constexpr unsigned kPeriodUs = 500000;
constexpr const char* kCarrierFile = "/sys/class/net/eth0/carrier";

std::atomic<dev_alert_fn> g_alert{nullptr};
std::atomic<dev_virtual_key_fn> g_virtual_key{nullptr};
// What the watcher saw last.
std::atomic<int> g_status[2] = {{0}, {0}};

bool stick_present()
{
    struct stat st {};
    return ::stat(plat_product_path(VEK_USB_MOUNT).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool link_up()
{
    const int fd = panel_io().sysfs_open(kCarrierFile);
    if (fd < 0) {
        return false;
    }
    char c = 0;
    const int n = panel_io().sysfs_read(fd, &c, 1);
    panel_io().sysfs_close(fd);
    return n == 1 && c == '1';
}

}  // namespace

void dev_if_register_alert_func(dev_alert_fn fn) { g_alert.store(fn); }

void dev_scpi_register_virtual_key(dev_virtual_key_fn fn) { g_virtual_key.store(fn); }
dev_virtual_key_fn dev_scpi_get_virtual_key() { return g_virtual_key.load(); }

int dev_if_get_status(int index)
{
    return index == 0 || index == 1 ? g_status[index].load() : -13;
}

void* dev_interpreter_task_main(void*)
{
    // The state each kind was last reported with; -1 until a report has
    // gone out, so the first one waits for an alert function.
    int reported[2] = {-1, -1};
    for (;;) {
        const int now[2] = {stick_present() ? 1 : 0, link_up() ? 1 : 0};
        const dev_alert_fn alert = g_alert.load();
        for (int kind = 0; kind < 2; ++kind) {
            g_status[kind].store(now[kind]);
            if (alert != nullptr && now[kind] != reported[kind]) {
                reported[kind] = now[kind];
                alert(kind, now[kind]);
            }
        }
        gos_usleep(kPeriodUs);
    }
    return nullptr;
}

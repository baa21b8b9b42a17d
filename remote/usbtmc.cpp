// Set-up of the USBTMC gadget: loading its kernel modules and opening its
// device, and the device port.
#include "remote/usbtmc.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <glog/logging.h>

#include <string>
#include <vector>

#include "core/console_line.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "platform/board_name.h"
#include "platform/plat.h"
#include "platform/usb_port.h"
#include "platform/vek_paths.h"

namespace {

const char* const kDevice = "/dev/g_usbtmc";
const char* const kModuleDir = "/sys/module/g_usbtmc";
const char* const kDrivers = VEK_INSTALL_DIR "drivers/";
// The product's own USB ids, for a customisation file that has none.
const char* const kDefaultVendorId = "0x3A7C";
const char* const kDefaultProductId = "0x2122";
const char* const kDefaultManufacturer = "Valdora";

// The unit of all start-up waits, in milliseconds; changing it stretches or shortens all of them
// together.
unsigned g_wait_step_ms = 1000;

void wait_steps(unsigned steps)
{
    for (unsigned i = 0; i < steps; ++i) {
        gos_usleep(g_wait_step_ms * 1000);
    }
}

// The gadget node. The node stays while the host comes and goes: when the
// host has hung up, the next reads connect again.
class gadget_port_t : public usbtmc_port_t {
public:
    bool exists(const char* path) override { return plat_usb_port(path).exists(path); }
    // Stores the path first, because node() looks up the port by path_; exists() takes its own
    // path since it can run before any open.
    bool open(const char* path) override
    {
        path_ = path;
        fd_ = node().open(path_);
        return fd_ >= 0;
    }
    ssize_t read(void* buffer, size_t size) override
    {
        ssize_t n = node().read(fd_, buffer, size);
        // After a hang-up the port pauses 200 ms and reconnects, but still returns the result of
        // the failed read, so the caller has to read again. new_host_ is set only if the reconnect
        // succeeded.
        if (n <= 0 && node().hung_up(fd_)) {
            gos_usleep(200 * 1000);
            if (node().reconnect(fd_, path_) == 0) {
                new_host_ = true;
            }
        } else if (n < 0) {
            gos_usleep(20 * 1000);  // a read error: try again, without spinning
        }
        return n;
    }
    // Reading the flag clears it, so a new host is reported once; several reconnects between two
    // calls count as one.
    bool take_new_host() override
    {
        bool was = new_host_;
        new_host_ = false;
        return was;
    }
    ssize_t write(const void* buffer, size_t size) override
    {
        return node().write(fd_, buffer, size);
    }
    // Resetting fd_ makes a second close do nothing.
    void close() override
    {
        if (fd_ >= 0) {
            node().close(fd_);
            fd_ = -1;
        }
    }

private:
    plat_usb_port_t& node() { return plat_usb_port(path_); }

    std::string path_;
    int fd_ = -1;
    bool new_host_ = false;
};

// A device text as a module parameter: only [A-Za-z0-9._-], others "_".
std::string module_parameter(const char* text)
{
    std::string out(text);
    for (char& c : out) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
        if (!keep) {
            c = '_';
        }
    }
    return out;
}

// The getter's result is ignored: the record starts zeroed, so a getter that writes nothing yields
// an empty string, which the caller can replace by a default.
std::string item_text(int (*get)(dev_info_record_t*), int item)
{
    dev_info_record_t rec{};
    rec.item = item;
    get(&rec);
    // Ends the text even if the getter filled the whole array.
    rec.value[sizeof(rec.value) - 1] = '\0';
    return rec.value;
}

// The load command of the gadget module with the unit's identity.
std::vector<std::string> gadget_load_command()
{
    dev_info_record_t rec{};
    rec.item = DEV_INFO_PRODUCT_TYPE;
    dev_if_get_device_info(&rec);
    rec.value[sizeof(rec.value) - 1] = '\0';
    char model[300];
    gos_strcpy_skip_char(rec.value, model, sizeof(model), ' ');
    // The word "empty" stands for no model; the single blank put here leaves module_parameter as
    // "_", so iProduct does not end up blank.
    if (strcmp(model, "empty") == 0) {
        snprintf(model, sizeof(model), " ");
    }
    std::string serial = item_text(dev_if_get_device_info, DEV_INFO_SERIAL_NUMBER);
    std::string vendor = item_text(dev_if_get_glemma_info, DEV_INFO_USB_VID);
    std::string product = item_text(dev_if_get_glemma_info, DEV_INFO_USB_PID);
    std::string maker = item_text(dev_if_get_glemma_info, DEV_INFO_MANUFACTURER);
    // Each identity item falls back on its own, so a set vendor id can be paired with the default
    // product id. The serial number has no default.
    if (vendor.empty()) {
        vendor = kDefaultVendorId;
    }
    if (product.empty()) {
        product = kDefaultProductId;
    }
    if (maker.empty()) {
        maker = kDefaultManufacturer;
    }
    return {"insmod",
            std::string(kDrivers) + "g_usbtmc.ko",
            "idVendor=" + module_parameter(vendor.c_str()),
            "idProduct=" + module_parameter(product.c_str()),
            "iManufacturer=" + module_parameter(maker.c_str()),
            "iProduct=" + module_parameter(model),
            "iSerialNum=" + module_parameter(serial.c_str())};
}

// The USB device controller's modules of the board.
void load_controller_drivers()
{
    const char* board = get_hardware_name();
    if (strcmp(board, hardware_name_am335x) == 0) {
        for (const char* module : {"udc-core.ko", "musb_hdrc.ko", "ti81xx.ko"}) {
            plat_command({"insmod", std::string(kDrivers) + module});
        }
    } else if (strcmp(board, hardware_name_zynq) == 0) {
        plat_command({"insmod", std::string(kDrivers) + "libcomposite.ko"});
    }
}

}  // namespace

// One port for the whole process, built on first use; init_usb_driver opens this same object.
usbtmc_port_t& usbtmc_device_port()
{
    static gadget_port_t port;
    return port;
}

void usbtmc_set_wait_step_ms(unsigned ms)
{
    g_wait_step_ms = ms;
}

// Returns 1 when the device is open and 0 otherwise. If the module directory exists, all waiting
// and loading is skipped and only the open remains.
int init_usb_driver()
{
    usbtmc_port_t& port = usbtmc_device_port();
    if (gos_access(plat_product_path(kModuleDir).c_str(), F_OK) != 0) {
        // At the default step this is 16 seconds.
        wait_steps(16);
        std::vector<std::string> load = gadget_load_command();
        std::string line;
        for (const std::string& arg : load) {
            // Joined only for the console; plat_command gets the separate arguments.
            line += (line.empty() ? "" : " ") + arg;
        }
        console_line("usbtmc_para = %s\n", line.c_str());
        // The controller modules go first, since a gadget driver needs a device controller to bind
        // to.
        load_controller_drivers();
        wait_steps(1);
        plat_command(load);
        for (int waits = 0; !port.exists(kDevice); ++waits) {
            // The node is checked 22 times with 21 waits between, so about 21 seconds at the
            // default step before giving up.
            if (waits == 21) {
                LOG(ERROR) << "init_usb_driver::driver init failed!";
                return 0;
            }
            wait_steps(1);
        }
    }
    if (!port.open(kDevice)) {
        LOG(ERROR) << "init_usb_driver:: usbtmc driver open faled!";
        return 0;
    }
    // Reached only with an open device, so a failed start leaves the transport state as it was.
    usbtmc_module_transport().reset_state();
    return 1;
}

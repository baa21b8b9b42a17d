// Setting up the USBTMC gadget: the module loads go through the platform
// seam as argument vectors with the unit's identity, and the device node
// is waited for and opened.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "remote/usbtmc.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// The gadget's node with a host listening on it.
class gadget_node {
public:
    explicit gadget_node(const std::string& path) : path_(path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        plat_make_dirs(path.substr(0, path.rfind('/')));
        fd_ = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(fd_, 1);
    }
    ~gadget_node()
    {
        close(fd_);
        unlink(path_.c_str());
    }

private:
    std::string path_;
    int fd_;
};

// The module loads in the journal, without the caller's name.
std::vector<std::string> module_loads()
{
    std::vector<std::string> out;
    for (const std::string& line : plat_command_journal()) {
        size_t tab = line.find('\t');
        if (line.compare(tab + 1, 7, "insmod ") == 0) {
            out.push_back(line.substr(tab + 1));
        }
    }
    return out;
}

int init_in_usbtmc_task()
{
    int result = -1;
    vek_test::run_in_worker(1, [&] { result = init_usb_driver(); });
    vek_test::wait_for_workers();
    return result;
}

class UsbtmcSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = vek_test::start_device_task();
        usbtmc_set_wait_step_ms(1);
        plat_clear_command_journal();
    }
    std::string app;
};

TEST_F(UsbtmcSetup, LoadsTheModulesWithCleanIdentityTextsThenWaitsForTheNode)
{
    vek_test::write_file(plat_product_path("/proc/cpuinfo"),
                         "processor\t: 0\nHardware\t: am335xevm\nRevision\t: 0000\n");
    // A product type with blanks and shell characters.
    dev_info_record_t rec{};
    rec.item = DEV_INFO_PRODUCT_TYPE;
    snprintf(rec.value, sizeof(rec.value), "VAG 2122X;reboot $(id)");
    dev_if_set_device_info(rec);

    EXPECT_EQ(init_in_usbtmc_task(), 0);  // no node appears
    std::vector<std::string> expected = {
        "insmod /usr/bin/valdora/drivers/udc-core.ko",
        "insmod /usr/bin/valdora/drivers/musb_hdrc.ko",
        "insmod /usr/bin/valdora/drivers/ti81xx.ko",
        "insmod /usr/bin/valdora/drivers/g_usbtmc.ko idVendor=0x3A7C idProduct=0x2122 "
        "iManufacturer=Valdora iProduct=VAG2122X_reboot__id_ iSerialNum=VDA2122X000101",
    };
    EXPECT_EQ(module_loads(), expected);

    // The node is there after loading: it is opened.
    plat_clear_command_journal();
    gadget_node node(plat_product_path("/dev/g_usbtmc"));
    EXPECT_EQ(init_in_usbtmc_task(), 1);
    EXPECT_EQ(module_loads().size(), 4u);
}

TEST_F(UsbtmcSetup, LoadedModuleIsNotLoadedAgain)
{
    vek_test::write_file(plat_product_path("/sys/module/g_usbtmc/refcnt"), "1\n");
    EXPECT_EQ(init_in_usbtmc_task(), 0);  // no node: the open fails
    {
        gadget_node node(plat_product_path("/dev/g_usbtmc"));
        EXPECT_EQ(init_in_usbtmc_task(), 1);
    }
    EXPECT_TRUE(module_loads().empty());
}

}  // namespace

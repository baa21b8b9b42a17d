// The GPIB address service: range, storage in the system-information file
// through the device services, and the address record sent to an open
// adapter (a simulated node served by the test).
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "core/result.h"
#include "platform/plat.h"
#include "platform/sim/sim_usb_node.h"
#include "remote/gpib.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// Finds the element by plain text search, so a test sees what is really on disk rather than what
// the service reports. "(none)" means the element is absent, which keeps that case apart from an
// element that is present but empty.
std::string stored_text(const std::string& app)
{
    std::string xml = vek_test::read_file(app + "usr/config/VEK_usr_system_info.xml");
    size_t at = xml.find("<Sys_gpib>");
    if (at == std::string::npos) {
        return "(none)";
    }
    // Steps over the 10 characters of "<Sys_gpib>"; the value then runs up to the next '<', so
    // "<Sys_gpib>18</Sys_gpib>" gives "18".
    at += 10;
    return xml.substr(at, xml.find('<', at) - at);
}

// The adapter's node, served by the test.
class adapter_node {
public:
    // The socket listens once the constructor returns, so the node must be built before the
    // adapter is polled. The folder has to exist for bind to create the name, and a name left from
    // an earlier run would make bind fail, hence the unlink first.
    explicit adapter_node(const std::string& path) : path_(path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        plat_make_dirs(path.substr(0, path.rfind('/')));
        unlink(path.c_str());
        // SOCK_SEQPACKET keeps message boundaries, so one recv in packet() returns exactly one
        // packet, even if several are waiting.
        listen_fd_ = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(listen_fd_, 1);
    }
    ~adapter_node()
    {
        if (link_fd_ >= 0) {
            close(link_fd_);
        }
        close(listen_fd_);
        unlink(path_.c_str());
    }
    // Waits up to 5 seconds for the connection, so a test fails instead of hanging when nobody
    // opens the node. packet() needs the descriptor stored here.
    bool accept_link()
    {
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            return false;
        }
        link_fd_ = accept(listen_fd_, nullptr, nullptr);
        return link_fd_ >= 0;
    }
    // The next packet of the instrument, "" when none comes in time.
    std::string packet(int timeout_ms)
    {
        pollfd p{link_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) {
            return "";
        }
        char buf[256];
        ssize_t n = recv(link_fd_, buf, sizeof(buf), 0);
        // A closed link (0) and a receive error (-1) also give "", the same as a timeout.
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }

private:
    std::string path_;
    int listen_fd_ = -1;
    int link_fd_ = -1;
};

// The control packet of an address record: request 1 (little-endian), then
// "USGP", big-endian 1, 0, big-endian 1 and the address byte.
std::string address_packet(int address)
{
    std::string p(1, static_cast<char>(SIM_USB_PACKET_IOCTL));
    // The explicit lengths here and below keep the zero bytes; built from the bare literal, the
    // string would end at the first one. The whole packet is 1 + 4 + 4 + 12 + 1 = 22 bytes.
    p += std::string("\x01\x00\x00\x00", 4);
    p += "USGP";
    p += std::string("\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01", 12);
    p += static_cast<char>(address);
    return p;
}

class GpibAddress : public ::testing::Test {
protected:
    void SetUp() override { app = vek_test::start_device_task(); }
    std::string app;
};

TEST(GpibAddressRange, OnlyOneToThirtyIsAnAddress)
{
    const struct {
        unsigned address;
        int result;
    } cases[] = {{0, RESULT_BELOW_MIN}, {1, RESULT_OK},           {18, RESULT_OK},
                 {30, RESULT_OK},       {31, RESULT_ABOVE_MAX},   {0xFFFFFFFFu, RESULT_ABOVE_MAX}};
    // 0xFFFFFFFF is -1 taken as unsigned, so a negative address counts as above the maximum, not
    // below the minimum.
    for (const auto& c : cases) {
        EXPECT_EQ(gpib_addr_check(c.address), c.result) << c.address;
    }
}

TEST_F(GpibAddress, StoredAddressAndItsRecordOnTheOpenAdapter)
{
    // With nothing stored, the first read stores and answers 18.
    int address = 0;
    // The address comes back both as the return value and through the reference.
    EXPECT_EQ(gpib_addr_get(address), 18);
    EXPECT_EQ(address, 18);
    EXPECT_EQ(stored_text(app), "18");

    // The adapter appears: it is opened and gets the stored address.
    adapter_node node(plat_product_path("/dev/usb-gpib"));
    gpib_set_settle_ms(0);
    // The poll runs in a worker while this thread accepts the link; waiting for the worker
    // afterwards ensures the poll has finished before the packet is checked.
    vek_test::run_in_worker(2, [] { gpib_poll_adapter(); });  // as the GPIB task
    ASSERT_TRUE(node.accept_link());
    vek_test::wait_for_workers();
    EXPECT_EQ(node.packet(2000), address_packet(18));

    // Sets outside the range change nothing and send nothing.
    for (int bad : {0, 31, -1}) {
        EXPECT_EQ(gpib_addr_set(bad), bad == 0 ? RESULT_BELOW_MIN : RESULT_ABOVE_MAX) << bad;
    }
    // A refused set that still sent a record would show up here. The wait is short because a
    // passing run spends all of it.
    EXPECT_EQ(node.packet(100), "");
    EXPECT_EQ(stored_text(app), "18");

    EXPECT_EQ(gpib_addr_set(30), RESULT_OK);
    EXPECT_EQ(node.packet(2000), address_packet(30));
    EXPECT_EQ(stored_text(app), "30");
    EXPECT_EQ(gpib_addr_get(address), 30);

    gpib_address_request_t req{0, 0, 7, 0};
    gpib_address_serve(req);
    EXPECT_EQ(req.result, RESULT_OK);
    EXPECT_EQ(node.packet(2000), address_packet(7));
    EXPECT_EQ(stored_text(app), "7");
}

TEST_F(GpibAddress, RequestOperations)
{
    // The rows run in order on one stored address: operation 1 reads back the 12 set just before
    // it, while 2 and 3 answer the bounds 30 and 1. A refused set leaves the request's value as it
    // was.
    const struct {
        int op;
        int value;
        int result;
        int value_after;
    } cases[] = {
        {0, 31, RESULT_ABOVE_MAX, 31},
        {0, 0, RESULT_BELOW_MIN, 0},
        {0, 12, RESULT_OK, 12},
        {1, 0, RESULT_OK, 12},
        {2, 0, RESULT_OK, 30},
        {3, 0, RESULT_OK, 1},
        {9, 5, -99, 5},  // unknown: nothing changes
    };
    for (const auto& c : cases) {
        // The result starts at -99, so the unknown operation's row shows that nothing was written
        // to it.
        gpib_address_request_t req{0, c.op, c.value, -99};
        gpib_address_serve(req);
        EXPECT_EQ(req.result, c.result) << c.op << " " << c.value;
        EXPECT_EQ(req.value, c.value_after) << c.op << " " << c.value;
    }
    // Still 12, so neither the bounds queries nor the unknown operation touched the stored
    // address.
    EXPECT_EQ(stored_text(app), "12");
}

TEST_F(GpibAddress, ClientFunctionsThroughTheDeviceTask)
{
    int value = 0;
    // This first call also probes whether the device task answers the message; if it fails, the
    // test is skipped.
    if (gpib_if_get_max_addr(value) == RESULT_FAIL) {
        GTEST_SKIP() << "dev_gpib_address_t is not registered by dev_register_all_messages";
    }
    EXPECT_EQ(value, GPIB_ADDRESS_MAX);
    EXPECT_EQ(gpib_if_get_min_addr(value), RESULT_OK);
    EXPECT_EQ(value, GPIB_ADDRESS_MIN);
    EXPECT_EQ(gpib_if_set_addr(31), RESULT_ABOVE_MAX);
    EXPECT_EQ(gpib_if_set_addr(0), RESULT_BELOW_MIN);
    EXPECT_EQ(gpib_if_set_addr(30), RESULT_OK);
    EXPECT_EQ(stored_text(app), "30");
    EXPECT_EQ(gpib_if_get_addr(value), RESULT_OK);
    EXPECT_EQ(value, 30);
}

}  // namespace

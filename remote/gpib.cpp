// The GPIB transport and the GPIB address service.
#include "remote/gpib.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <glog/logging.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <mutex>

#include "core/console_line.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_types.h"
#include "platform/plat.h"
#include "platform/usb_port.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_main.h"

namespace {

const char* const kNode = "/dev/usb-gpib";
const int kReadWaitMs = 200;   // a read waits this long for a block, then the loop goes on
const unsigned kIdleSleepUs = 500 * 1000;

// The adapter node. It is gone once the host has hung up, as a real node
// goes when the adapter is unplugged.
class adapter_port_t : public gpib_port_t {
public:
    bool present(const char* path, int fd) override
    {
        return node().exists(path) && (fd < 0 || !node().hung_up(fd));
    }
    int open(const char* path) override { return node().open(path); }
    int wait_readable(int fd, int timeout_ms) override { return node().wait(fd, timeout_ms); }
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        return node().read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        return node().write(fd, buffer, size);
    }
    int ioctl(int fd, unsigned request, const void* arg, size_t size) override
    {
        return node().ioctl(fd, request, arg, size);
    }
    int close(int fd) override { return node().close(fd); }

private:
    static plat_usb_port_t& node() { return plat_usb_port(kNode); }
};

// The descriptor belongs to the GPIB thread: only it opens, closes, reads,
// writes and sends control requests on it. Other tasks look at it (is an
// adapter open?) under this lock.
std::mutex g_fd_lock;
int g_fd = -1;             // -1 while closed
bool g_present = false;
int g_address = GPIB_ADDRESS_DEFAULT;
bool g_open_failure_logged = false;

// Touched only by the GPIB thread.
gpib_state_t g_state{0, 0, {}, {}};
gpib_framer_t g_framer(g_state);
std::string g_ready;  // the command the last read closed

// Addresses for the adapter sent by other tasks, oldest first; the GPIB
// thread takes them from its loop (gpib_serve_messages). Only addresses for
// the adapter now open are in it: it is emptied, under g_fd_lock, whenever
// the adapter comes or goes. Never destroyed, so that no task meets it
// destroyed while the process exits.
std::mutex& g_inbox_lock = *new std::mutex;
std::deque<int>& g_inbox = *new std::deque<int>;


void clear_inbox()
{
    std::lock_guard<std::mutex> guard(g_inbox_lock);
    g_inbox.clear();
}

std::mutex g_record_lock;
gpib_addr_record_t g_record{0, GPIB_ADDRESS_DEFAULT, 0};

unsigned g_settle_ms = 2000;

uint32_t get_u32_be(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void put_u32_be(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

void release(std::string& s)
{
    if (s.capacity() > 65536) {
        std::string().swap(s);
    } else {
        s.clear();
    }
}

// Forgets a command in progress (its adapter came or went).
void clear_command()
{
    g_framer.clear();
}

bool is_current(int fd)
{
    std::lock_guard<std::mutex> guard(g_fd_lock);
    return fd >= 0 && fd == g_fd && g_present;
}

// Writes all bytes in the given pieces; false on a failed write.
bool write_all(gpib_port_t& port, int fd, const uint8_t* data, size_t size, size_t piece)
{
    for (size_t off = 0; off < size; off += piece) {
        size_t n = std::min(piece, size - off);
        if (port.write(fd, data + off, n) < 0) {
            return false;
        }
    }
    return true;
}

// The address record to the open adapter; on the GPIB thread only.
void send_adapter_address(int address)
{
    std::lock_guard<std::mutex> guard(g_fd_lock);
    g_address = address;
    if (g_fd < 0) {
        return;
    }
    uint8_t record[GPIB_ADDRESS_RECORD_SIZE] = {'U', 'S', 'G', 'P'};
    put_u32_be(record + 4, 1);
    put_u32_be(record + 8, 0);
    put_u32_be(record + 12, 1);
    record[16] = static_cast<uint8_t>(address);
    if (gpib_device_port().ioctl(g_fd, GPIB_IOCTL_SET_ADDRESS, record, sizeof(record)) != 0) {
        PLOG(ERROR) << "gpib: the address could not be sent to the adapter";
    }
}

}  // namespace

using dev_gpib_address_t = dev_request_t<gpib_address_request_t, gpib_address_serve>;

gpib_port_t& gpib_device_port()
{
    static adapter_port_t port;
    return port;
}

void gpib_set_settle_ms(unsigned ms)
{
    g_settle_ms = ms;
}

int gpib_module_init(int)
{
    if (gos_access(plat_product_path("/sys/module/gpib").c_str(), F_OK) != 0) {
        plat_command({"insmod", "./drivers/gpib.ko"});
    }
    g_state.bytes_collected = 0;
    g_state.answer_length = 0;
    return 1;
}

void* gpib_task_main(void*)
{
    // Remote input is taken once the start-up of the configuration is done.
    scpi_if_wait_startup_done(-1);
    for (;;) {
        gpib_poll_adapter();
        gpib_serve_messages();
        int fd;
        {
            std::lock_guard<std::mutex> guard(g_fd_lock);
            fd = g_present ? g_fd : -1;
        }
        if (fd >= 0) {
            gpib_read_command(fd);
            gpib_write_answer(fd);
        } else {
            gos_usleep(kIdleSleepUs);
        }
    }
    return nullptr;
}

void gpib_poll_adapter()
{
    gpib_port_t& port = gpib_device_port();
    int fd;
    bool present;
    {
        std::lock_guard<std::mutex> guard(g_fd_lock);
        fd = g_fd;
        present = g_present;
    }
    bool node = port.present(kNode, present ? fd : -1);
    if (node && !present) {
        {
            std::lock_guard<std::mutex> guard(g_fd_lock);
            if (g_fd < 0) {
                g_fd = port.open(kNode);
            }
            if (g_fd < 0) {
                // Tried again at the next poll; logged once until it works.
                if (!g_open_failure_logged) {
                    PLOG(ERROR) << "gpib: the adapter " << kNode << " cannot be opened";
                    g_open_failure_logged = true;
                }
                return;
            }
            g_open_failure_logged = false;
            g_present = true;
            clear_command();  // nothing of an adapter before it carries over
            clear_inbox();  // the stored address follows below
        }
        gos_usleep(g_settle_ms * 1000);
        int address = GPIB_ADDRESS_DEFAULT;
        dev_if_get_gpib_addr(&address);
        console_line("gpib_addr = %d\n", address);
        send_adapter_address(address);
    } else if (!node && present) {
        std::lock_guard<std::mutex> guard(g_fd_lock);
        port.close(g_fd);
        g_fd = -1;
        g_present = false;
        clear_inbox();
        clear_command();
        LOG(INFO) << "gpib: the adapter is gone";
    }
}

void gpib_read_command(int fd)
{
    if (!is_current(fd)) {
        return;
    }
    gpib_port_t& port = gpib_device_port();
    // Wait outside the lock, so that the address service is never held up
    // by a read that has nothing to take.
    if (port.wait_readable(fd, kReadWaitMs) <= 0) {
        return;
    }
    uint8_t block[GPIB_READ_SIZE] = {0};
    ssize_t n;
    {
        std::lock_guard<std::mutex> guard(g_fd_lock);
        if (fd != g_fd) {
            return;
        }
        n = port.read(fd, block, sizeof(block));
    }
    if (n <= 0) {
        return;
    }
    gpib_framer_t::event_t event = g_framer.take(block, static_cast<size_t>(n), g_ready);
    if (event.kind == gpib_framer_t::GPIB_FRAME_COMMAND) {
        release(g_state.answer);
        scpi_if_execute(&g_ready, &g_state.answer, scpi_if_execute_kind_sync);
        g_state.answer_length = static_cast<int>(std::min<size_t>(g_state.answer.size(), INT_MAX));
        release(g_ready);
        g_framer.command_done();
    } else if (event.kind == gpib_framer_t::GPIB_FRAME_DROPPED) {
        if (event.error == SCPI_ERR_TOO_MUCH_DATA) {
            LOG(ERROR) << "gpib: a command above " << GPIB_MAX_COMMAND_TEXT
                       << " bytes or the budget for controller input dropped";
        } else {
            LOG(ERROR) << "gpib: GPUS block announces " << event.announced << " bytes, "
                       << event.collected << " came: the command is dropped";
        }
        scpi_if_queue_error(event.error);
    }
}

gpib_framer_t::event_t gpib_framer_t::take(const uint8_t* data, size_t count, std::string& command)
{
    event_t event{GPIB_FRAME_NONE, 0, 0, 0};
    if (data == nullptr || count == 0) {
        return event;
    }
    if (count < 4 || memcmp(data, "GPUS", 4) != 0) {
        append(data, count);
        return event;
    }
    // A "GPUS" block closes the command: it is ready only when its announced
    // length is what was collected.
    event.collected = static_cast<size_t>(state_.bytes_collected);
    event.announced = count >= 8 ? get_u32_be(data + 4) : 0;
    if (dropping_) {
        event.kind = GPIB_FRAME_DROPPED;
        event.error = SCPI_ERR_TOO_MUCH_DATA;
    } else if (count >= 8 && event.announced == event.collected) {
        event.kind = GPIB_FRAME_COMMAND;
        command.swap(state_.command);
        ready_share_.resize(0);  // a command not yet done gives its share back
        ready_share_.swap(share_);
    } else {
        event.kind = GPIB_FRAME_DROPPED;
        event.error = SCPI_ERR_INVALID_BLOCK_DATA;
    }
    clear();
    // What follows the block's header in the same read starts the next command.
    if (count > GPIB_FRAME_HEADER_SIZE) {
        append(data + GPIB_FRAME_HEADER_SIZE, count - GPIB_FRAME_HEADER_SIZE);
    }
    return event;
}

void gpib_framer_t::append(const uint8_t* data, size_t count)
{
    if (!dropping_ && (state_.command.size() + count > GPIB_MAX_COMMAND_TEXT ||
                       !share_.resize(state_.command.size() + count))) {
        release(state_.command);
        share_.resize(0);
        state_.bytes_collected = 0;
        dropping_ = true;
    }
    if (!dropping_) {
        state_.command.append(reinterpret_cast<const char*>(data), count);
        state_.bytes_collected += static_cast<int>(count);
    }
}

void gpib_framer_t::clear()
{
    release(state_.command);
    share_.resize(0);
    state_.bytes_collected = 0;
    dropping_ = false;
}

void gpib_write_answer(int fd)
{
    if (g_state.answer_length <= 0) {
        return;
    }
    gpib_port_t& port = gpib_device_port();
    {
        std::lock_guard<std::mutex> guard(g_fd_lock);
        if (fd < 0 || fd != g_fd || !g_present) {
            return;
        }
        gpib_frame_header_t header{};
        memcpy(header.tag, "USGP", 4);
        put_u32_be(header.length, static_cast<uint32_t>(g_state.answer_length));
        bool ok = port.write(fd, &header, sizeof(header)) >= 0 &&
                  write_all(port, fd, reinterpret_cast<const uint8_t*>(g_state.answer.data()),
                            static_cast<size_t>(g_state.answer_length), GPIB_WRITE_PIECE);
        if (!ok) {
            LOG(ERROR) << "gpib: the answer could not be written";
        }
    }
    g_state.answer_length = 0;
    release(g_state.answer);
}

void gpib_set_adapter_address(int address)
{
    std::lock_guard<std::mutex> guard(g_fd_lock);
    g_address = address;
    if (g_fd < 0) {
        return;  // no adapter: it gets the stored address when it appears
    }
    // Queued while the adapter is known open, so an unplug in between
    // empties the queue instead of leaving a stale address for the next one.
    std::lock_guard<std::mutex> inbox_guard(g_inbox_lock);
    g_inbox.push_back(address);
}

void gpib_serve_messages()
{
    for (;;) {
        int address;
        {
            std::lock_guard<std::mutex> guard(g_inbox_lock);
            if (g_inbox.empty()) {
                return;
            }
            address = g_inbox.front();
            g_inbox.pop_front();
        }
        send_adapter_address(address);
    }
}

int gpib_addr_check(unsigned address)
{
    if (address < GPIB_ADDRESS_MIN) {
        return RESULT_BELOW_MIN;
    }
    if (address > GPIB_ADDRESS_MAX) {
        return RESULT_ABOVE_MAX;
    }
    return RESULT_OK;
}

int gpib_addr_set(int address)
{
    int check = gpib_addr_check(static_cast<unsigned>(address));
    if (check < 0) {
        return check;
    }
    gpib_set_adapter_address(address);
    console_line("gpib_addr_set(addr) = %d\n", address);
    std::lock_guard<std::mutex> guard(g_record_lock);
    g_record.write = 1;
    g_record.address = address;
    dev_sys_gpib_addr_rw(&g_record);
    return RESULT_OK;
}

int gpib_addr_get(int& address)
{
    int value;
    {
        std::lock_guard<std::mutex> guard(g_record_lock);
        g_record.write = 0;
        dev_sys_gpib_addr_rw(&g_record);
        value = g_record.address;
    }
    {
        std::lock_guard<std::mutex> guard(g_fd_lock);
        g_address = value;
    }
    address = value;
    return value;
}

int gpib_addr_get_max(int& out)
{
    out = GPIB_ADDRESS_MAX;
    return RESULT_OK;
}

int gpib_addr_get_min(int& out)
{
    out = GPIB_ADDRESS_MIN;
    return RESULT_OK;
}

void gpib_address_serve(gpib_address_request_t& req)
{
    switch (req.op) {
    case 0:
        req.result = gpib_addr_set(req.value);
        break;
    case 1:
        gpib_addr_get(req.value);
        req.result = RESULT_OK;
        break;
    case 2:
        req.result = gpib_addr_get_max(req.value);
        break;
    case 3:
        req.result = gpib_addr_get_min(req.value);
        break;
    default:
        break;
    }
}

void gpib_register_messages(message_receive_t& receiver)
{
    dev_gpib_address_t::register_with(receiver);
}

namespace {

int ask(int op, int& value)
{
    gpib_address_request_t req{0, op, value, RESULT_FAIL};
    if (dev_gpib_address_t::call(req)) {
        value = req.value;
    }
    return req.result;
}

}  // namespace

int gpib_if_set_addr(int address)
{
    return ask(0, address);
}

int gpib_if_get_addr(int& address)
{
    return ask(1, address);
}

int gpib_if_get_max_addr(int& out)
{
    return ask(2, out);
}

int gpib_if_get_min_addr(int& out)
{
    return ask(3, out);
}

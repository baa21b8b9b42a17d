// The "USBTMC" task (module 15): the instrument as a USB Test and Measurement
// Class device. The gadget driver's character device "/dev/g_usbtmc" gives
// the Bulk-OUT data as a byte stream and sends what is written to it as
// Bulk-IN data; this module splits the stream into USBTMC transfers, runs
// complete command messages in the SCPI task and answers
// REQUEST_DEV_DEP_MSG_IN requests.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "remote/wire_budget.h"

// The 12-byte USBTMC bulk header.
struct usbtmc_header_t {
    uint8_t msg_id;
    uint8_t b_tag;
    uint8_t b_tag_inverse;  // b_tag XOR 0xFF
    uint8_t reserved0;
    uint8_t transfer_size[4];  // little-endian
    uint8_t bm_transfer_attributes;  // bit 0: EOM
    uint8_t reserved1[3];
};
static_assert(sizeof(usbtmc_header_t) == 12, "the bulk header is 12 bytes");

enum {
    USBTMC_DEV_DEP_MSG_OUT = 1,
    USBTMC_REQUEST_DEV_DEP_MSG_IN = 2,
    USBTMC_VENDOR_SPECIFIC_OUT = 126,
    USBTMC_REQUEST_VENDOR_SPECIFIC_IN = 127,
    USBTMC_HEADER_SIZE = 12,
    USBTMC_READ_SIZE = 1024,   // bytes of one read of the device
    USBTMC_WRITE_PIECE = 64,   // bytes of one write to the device at most
};

// Receive states.
enum usbtmc_state_t {
    USBTMC_STATE_HEADER = 0,    // expecting a header
    USBTMC_STATE_OUT = 2,       // collecting a DEV_DEP_MSG_OUT transfer
    USBTMC_STATE_IN_REQ = 3,    // collecting a REQUEST_DEV_DEP_MSG_IN request
};

// Largest TransferSize taken, and largest command text collected before EOM.
constexpr uint64_t USBTMC_MAX_TRANSFER_SIZE = 64ull << 20;
constexpr size_t USBTMC_MAX_COMMAND_TEXT = 64u << 20;

// The gadget's character device as the transport uses it, over the platform's
// USB node port (platform/usb_port.h).
class usbtmc_port_t {
public:
    virtual ~usbtmc_port_t() = default;
    virtual bool exists(const char* path) = 0;
    virtual bool open(const char* path) = 0;
    // Blocks until data comes; below 1 when nothing was read.
    virtual ssize_t read(void* buffer, size_t size) = 0;
    virtual ssize_t write(const void* buffer, size_t size) = 0;
    virtual void close() = 0;
    // True once after a host connected again (the hang-up of the one before).
    virtual bool take_new_host() { return false; }
};

// The device of this process.
usbtmc_port_t& usbtmc_device_port();

// Runs a complete command text and replaces the answer with its reply.
using usbtmc_execute_fn = std::function<void(std::string* command, std::string* answer)>;

// The transfer state machine of the module, fed with the bytes of each read.
class usbtmc_transport_t {
public:
    usbtmc_transport_t(usbtmc_port_t& port, usbtmc_execute_fn execute, bool am335x);

    // Walks the bytes of one read of the device.
    void handle_read(const uint8_t* data, size_t n);
    void reset_state();
    // reset_state, and the pending command and answer dropped (a new host).
    void reset_connection();
    // A read that comes this long after the last one ends a short transfer.
    void set_short_transfer_timeout_ms(uint64_t ms) { short_transfer_timeout_ms_ = ms; }

    // The answer wait of an IN request: checks this far apart (50 ms).
    void set_answer_wait_step_ms(unsigned ms) { wait_step_ms_ = ms; }
    // Where a dropped message's error goes (the SCPI error queue).
    void set_error_sink(std::function<void(int code)> sink) { error_sink_ = std::move(sink); }

    int state() const { return state_; }
    const std::string& command_text() const { return command_; }
    const std::string& answer_text() const { return answer_; }

private:
    bool check_header(const uint8_t* data, size_t n);
    static bool starts_transfer(const uint8_t* data, size_t n);
    size_t collect_out(const uint8_t* data, size_t n);
    size_t split_read(size_t n) const;
    void run_out_message();
    // Clear the transfer or the text, giving back their memory and budget.
    void release_transfer();
    void release_command();
    void parse_header(const uint8_t* header);
    size_t wait_answer(const uint8_t* data, size_t n);
    void answer_request();
    void send_answer();
    void build_in_header(uint8_t* header, uint32_t size) const;
    bool write_packets(const uint8_t* data, size_t size);

    usbtmc_port_t& port_;
    usbtmc_execute_fn execute_;
    std::function<void(int code)> error_sink_;
    bool am335x_;
    unsigned wait_step_ms_ = 50;
    uint64_t short_transfer_timeout_ms_ = 2000;
    uint64_t last_read_ms_ = 0;

    int state_ = USBTMC_STATE_HEADER;
    uint64_t expected_ = 0;   // bytes of the transfer being collected, header included
    std::string transfer_;    // its bytes so far (only its header once it is over the budget)
    uint64_t transfer_dropped_ = 0;  // its bytes counted but not kept
    bool transfer_over_ = false;     // the budget refused its bytes
    wire_budget_share_t transfer_share_;
    std::string command_;     // payloads since the last EOM
    wire_budget_share_t command_share_;
    bool dropping_ = false;   // the current message outgrew the cap: skip it up to EOM
    std::string answer_;      // reply of the SCPI task; bytes before sent_ are gone
    uint8_t in_request_[USBTMC_HEADER_SIZE] = {};
    uint32_t requested_ = 0;
    bool in_pending_ = false;
    bool first_packet_ = true;
    bool out_pending_ = false;
    bool eom_ = false;
    uint8_t b_tag_ = 0;
    size_t remaining_ = 0;
    size_t sent_ = 0;
};

void usbtmc_put_u32_le(uint8_t* out, uint32_t value);

// The module's state machine, on the device of this process.
usbtmc_transport_t& usbtmc_module_transport();

// Loads the gadget driver when needed and opens the device; 1 or 0.
int init_usb_driver();

// The unit of the set-up waits (1000 ms: the 16 s before loading, the waits
// for the node); for tests.
void usbtmc_set_wait_step_ms(unsigned ms);

// Thread function of module 15; returns only when the driver cannot be set up.
void* usbtmc_task_main(void* arg);

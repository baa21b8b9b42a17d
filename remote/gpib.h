// The "GPIB" task (module 16): serves an optional USB-GPIB adapter, which
// its kernel driver shows as "/dev/usb-gpib" while it is plugged in. Command
// texts arrive there in blocks closed by a "GPUS" block; answers go back
// after a "USGP" header. The module also owns the GPIB address: its range,
// its storage in the system-information file and its transfer to the
// adapter; the address service runs in the device task (module 18).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

#include "core/message.h"
#include "remote/wire_budget.h"

enum {
    GPIB_FRAME_HEADER_SIZE = 32,
    GPIB_READ_SIZE = 128,       // bytes of one read of the adapter
    GPIB_WRITE_PIECE = 64,      // bytes of one answer write at most
    GPIB_IOCTL_SET_ADDRESS = 1,
    GPIB_ADDRESS_RECORD_SIZE = 17,
    GPIB_ADDRESS_MIN = 1,
    GPIB_ADDRESS_MAX = 30,
    GPIB_ADDRESS_DEFAULT = 18,
};

// Largest command text collected before its "GPUS" block.
constexpr size_t GPIB_MAX_COMMAND_TEXT = 64u << 20;

// Between the module and the adapter driver: tag "GPUS" from the adapter
// (end of a command), "USGP" from the instrument (start of an answer).
struct gpib_frame_header_t {
    char tag[4];
    uint8_t length[4];  // big-endian
    uint8_t zero[24];
};
static_assert(sizeof(gpib_frame_header_t) == GPIB_FRAME_HEADER_SIZE, "the frame header is 32 bytes");

struct gpib_state_t {
    int bytes_collected;
    int answer_length;
    std::string command;
    std::string answer;
};

// Turns the adapter's reads into commands. Bytes of reads that do not start
// with "GPUS" are collected; a read that starts with "GPUS" closes the
// command: it is ready when the length the block announces is what was
// collected, otherwise it is dropped with the error to queue. Bytes after
// the 32-byte header in the same read start the next command. No adapter and
// no task: the caller reads, runs the command and queues the error.
class gpib_framer_t {
public:
    enum kind_t {
        GPIB_FRAME_NONE = 0,     // the command goes on
        GPIB_FRAME_COMMAND = 1,  // a whole command is ready
        GPIB_FRAME_DROPPED = 2,  // the closed command was dropped
    };
    struct event_t {
        int kind;
        int error;           // the SCPI error of a dropped command, else 0
        uint32_t announced;  // the length the "GPUS" block gave (0 when it held none)
        size_t collected;    // the bytes collected for the closed command
    };

    explicit gpib_framer_t(gpib_state_t& state) : state_(state) {}
    // One read of count bytes; a ready command's text is moved into command.
    event_t take(const uint8_t* data, size_t count, std::string& command);
    // Forgets a command in progress (the adapter came or went).
    void clear();
    // The ready command has run and its text is gone: its budget goes back.
    void command_done() { ready_share_.resize(0); }

private:
    void append(const uint8_t* data, size_t count);

    gpib_state_t& state_;
    bool dropping_ = false;  // the command outgrew the cap or the budget: skipped up to its GPUS block
    wire_budget_share_t share_;        // of the command being collected
    wire_budget_share_t ready_share_;  // of the ready command until it has run
};

// The adapter's device node as the transport uses it, over the platform's
// USB node port (platform/usb_port.h).
class gpib_port_t {
public:
    virtual ~gpib_port_t() = default;
    // The node exists; with an open descriptor, also that it still serves.
    virtual bool present(const char* path, int fd) = 0;
    virtual int open(const char* path) = 0;  // descriptor or -1
    // 1 a read would not block, 0 the time ran out, -1 error or hang-up.
    virtual int wait_readable(int fd, int timeout_ms) = 0;
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t write(int fd, const void* buffer, size_t size) = 0;
    virtual int ioctl(int fd, unsigned request, const void* arg, size_t size) = 0;
    virtual int close(int fd) = 0;
};

gpib_port_t& gpib_device_port();

// Module side.
int gpib_module_init(int module_id);
void* gpib_task_main(void* arg);
void gpib_poll_adapter();
void gpib_read_command(int fd);
void gpib_write_answer(int fd);
// Sends the address to the open adapter: other tasks hand it to the GPIB
// task, which sends it from its loop (gpib_serve_messages); with no adapter
// open nothing is sent.
void gpib_set_adapter_address(int address);
// The GPIB task's handling of the addresses handed to it.
void gpib_serve_messages();

// The address service.
int gpib_addr_check(unsigned address);
int gpib_addr_set(int address);
int gpib_addr_get(int& address);
int gpib_addr_get_max(int& out);
int gpib_addr_get_min(int& out);

// The request of dev_gpib_address_t: op 0 set, 1 get, 2 maximum, 3 minimum.
struct gpib_address_request_t {
    int unused;
    int op;
    int value;
    int result;
};
// The handler's action on a request (runs in the device task).
void gpib_address_serve(gpib_address_request_t& req);

// Registers dev_gpib_address_t with the device task's receiver; called
// while the device services register their messages.
void gpib_register_messages(message_receive_t& receiver);

// Client functions (the UI): each sends dev_gpib_address_t to the device
// task and waits; nothing is sent without a valid message id (result 0).
int gpib_if_set_addr(int address);
int gpib_if_get_addr(int& address);
int gpib_if_get_max_addr(int& out);
int gpib_if_get_min_addr(int& out);

// The settle time after an adapter appears (2000 ms); for tests.
void gpib_set_settle_ms(unsigned ms);

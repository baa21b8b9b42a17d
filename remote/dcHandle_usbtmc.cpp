// The USBTMC transfer state machine and the task that feeds it.
#include <stdio.h>
#include <string.h>

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/console_line.h"
#include "core/vek_os.h"
#include "platform/board_name.h"
#include "remote/scpi_main.h"
#include "remote/usbtmc.h"

namespace {

uint32_t get_u32_le(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t now_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

uint64_t round_up4(uint64_t n)
{
    return (n + 3) & ~static_cast<uint64_t>(3);
}

// Clears a string and gives back a large allocation.
void release(std::string& s)
{
    // clear() alone keeps the capacity, so one big transfer would go on holding its memory;
    // swapping with a temporary frees it.
    if (s.capacity() > 65536) {
        std::string().swap(s);
    } else {
        s.clear();
    }
}

}  // namespace

void usbtmc_put_u32_le(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

usbtmc_transport_t::usbtmc_transport_t(usbtmc_port_t& port, usbtmc_execute_fn execute, bool am335x)
    : port_(port), execute_(std::move(execute)), error_sink_([](int code) { scpi_if_queue_error(code); }),
      am335x_(am335x)
{
}

// Goes back to waiting for a header but keeps the command text, dropping_ and the unsent answer.
// If 64 of 100 answer bytes were sent, 36 stay and sent_ 0 points at the first of them, so the
// erase must come before sent_ is cleared.
void usbtmc_transport_t::reset_state()
{
    state_ = USBTMC_STATE_HEADER;
    expected_ = 0;
    release_transfer();
    // What was sent of the answer is gone; the rest waits for the next request.
    answer_.erase(0, std::min(sent_, answer_.size()));
    memset(in_request_, 0, sizeof(in_request_));
    requested_ = 0;
    in_pending_ = false;
    first_packet_ = true;
    out_pending_ = false;
    eom_ = false;
    remaining_ = 0;
    sent_ = 0;
}

bool usbtmc_transport_t::starts_transfer(const uint8_t* data, size_t n)
{
    // Command text never holds these control bytes where a header has them.
    return n >= USBTMC_HEADER_SIZE && (data[0] == USBTMC_DEV_DEP_MSG_OUT || data[0] == USBTMC_REQUEST_DEV_DEP_MSG_IN) &&
           data[1] != 0 && data[2] == (data[1] ^ 0xFF) && data[3] == 0 && data[9] == 0 && data[10] == 0 &&
           data[11] == 0;
}

// Unlike reset_state, also forgets the command text, the whole answer and dropping_.
void usbtmc_transport_t::reset_connection()
{
    reset_state();
    release(answer_);
    release_command();
    dropping_ = false;
}

void usbtmc_transport_t::release_transfer()
{
    release(transfer_);
    transfer_share_.resize(0);
    transfer_dropped_ = 0;
    transfer_over_ = false;
}

void usbtmc_transport_t::release_command()
{
    release(command_);
    command_share_.resize(0);
}

// Feeds one read through the state machine. A read may hold several transfers or part of one, so
// the loop runs until the bytes are used up or a header is refused; state_ and transfer_ carry an
// unfinished transfer to the next call.
void usbtmc_transport_t::handle_read(const uint8_t* data, size_t n)
{
    // A transfer shorter than its TransferSize ends where the next one
    // starts, or when nothing more of it came for a while.
    uint64_t now = now_ms();
    if (state_ == USBTMC_STATE_OUT && !transfer_.empty() &&
        (starts_transfer(data, n) || now - last_read_ms_ > short_transfer_timeout_ms_)) {
        LOG(WARNING) << "usbtmc: transfer of " << transfer_.size() + transfer_dropped_ << " of " << expected_
                     << " bytes dropped";
        // The lost part leaves a hole in the message, so the text of its earlier transfers goes
        // too; reset_state alone would keep it and the next command would be appended to it.
        release_command();
        dropping_ = false;
        reset_state();
    }
    last_read_ms_ = now;
    size_t pos = 0;
    while (pos < n) {
        if (state_ == USBTMC_STATE_HEADER && !check_header(data + pos, n - pos)) {
            // A refused header: the rest of this read is not examined again.
            reset_state();
            return;
        }
        if (state_ == USBTMC_STATE_OUT) {
            pos += collect_out(data + pos, n - pos);
        } else {
            pos += wait_answer(data + pos, n - pos);
        }
    }
}

// Chooses the state that takes the transfer. The header must arrive whole in one read. Success
// sets state_ and expected_ but consumes nothing: collect_out or wait_answer gets the same bytes,
// header included.
bool usbtmc_transport_t::check_header(const uint8_t* data, size_t n)
{
    if (n < USBTMC_HEADER_SIZE) {
        LOG(WARNING) << "usbtmc: incomplete header of " << n << " bytes refused";
        return false;
    }
    if (data[2] != (data[1] ^ 0xFF)) {
        console_line("( tmc_buf->bTagInverse != (~tmc_buf->bTag & 0xFF))\n");
        return false;
    }
    if (data[1] == 0) {
        LOG(WARNING) << "usbtmc: bTag 0 refused";
        return false;
    }
    switch (data[0]) {
    case USBTMC_DEV_DEP_MSG_OUT: {
        uint64_t size = get_u32_le(data + 4);
        if (size > USBTMC_MAX_TRANSFER_SIZE) {
            LOG(WARNING) << "usbtmc: TransferSize " << size << " refused";
            return false;
        }
        state_ = USBTMC_STATE_OUT;
        expected_ = size + USBTMC_HEADER_SIZE;
        return true;
    }
    case USBTMC_REQUEST_DEV_DEP_MSG_IN:
        state_ = USBTMC_STATE_IN_REQ;
        expected_ = USBTMC_HEADER_SIZE;
        return true;
    default:
        LOG(WARNING) << "usbtmc: MsgID " << static_cast<int>(data[0]) << " refused";
        return false;
    }
}

// Dropped bytes count as received, so the end of an over-budget transfer is found too. With
// TransferSize 5, expected_ is 17 and the transfer spans 20 bytes: of a 32-byte read, 20 belong to
// it and 12 to the next.
size_t usbtmc_transport_t::split_read(size_t n) const
{
    // The transfer ends with its alignment bytes; what follows in the read
    // is the start of the next transfer.
    uint64_t left = round_up4(expected_) - (transfer_.size() + transfer_dropped_);
    return static_cast<size_t>(std::min<uint64_t>(n, left));
}

size_t usbtmc_transport_t::collect_out(const uint8_t* data, size_t n)
{
    size_t take = split_read(n);
    // The budget is claimed before the bytes are stored. If 1012 bytes are held and 500 more are
    // refused, 12 stay and 1000 count as dropped; the 500 are added below, so the total is still
    // the 1512 received.
    if (!transfer_over_ && !transfer_share_.resize(transfer_.size() + take)) {
        // Above the budget: its header stays, the rest is counted, not kept.
        transfer_over_ = true;
        const size_t header = std::min<size_t>(transfer_.size(), USBTMC_HEADER_SIZE);
        transfer_dropped_ = transfer_.size() - header;
        transfer_.resize(header);
        transfer_share_.resize(0);
    }
    size_t keep = take;
    if (transfer_over_) {
        // If the very first read is refused, transfer_ is still empty: only the missing header
        // bytes are kept, and none after that.
        keep = std::min<size_t>(take, USBTMC_HEADER_SIZE - std::min<size_t>(transfer_.size(), USBTMC_HEADER_SIZE));
        transfer_dropped_ += take - keep;
    }
    transfer_.append(reinterpret_cast<const char*>(data), keep);
    if (transfer_.size() + transfer_dropped_ >= expected_) {
        run_out_message();
        state_ = USBTMC_STATE_HEADER;
        release_transfer();
    }
    return take;
}

void usbtmc_transport_t::parse_header(const uint8_t* header)
{
    if (header[2] == (header[1] ^ 0xFF)) {
        b_tag_ = header[1];
    }
    switch (header[0]) {
    case USBTMC_DEV_DEP_MSG_OUT:
        out_pending_ = true;
        // Makes send_answer measure the next answer afresh instead of going on with the remaining_
        // of an earlier one.
        first_packet_ = true;
        eom_ = (header[8] & 1) != 0;
        break;
    case USBTMC_REQUEST_DEV_DEP_MSG_IN:
    case USBTMC_REQUEST_VENDOR_SPECIFIC_IN:
        memcpy(in_request_, header, sizeof(in_request_));
        requested_ = get_u32_le(header + 4);
        in_pending_ = true;
        break;
    default:
        break;
    }
}

// Adds one complete transfer to the message and executes the message at its last transfer. The
// header is read first, because the swap below hands the bytes it points to over to command_.
void usbtmc_transport_t::run_out_message()
{
    const uint8_t* header = reinterpret_cast<const uint8_t*>(transfer_.data());
    parse_header(header);
    // The smaller value cuts off alignment bytes: 20 bytes with TransferSize 5 give 5. An
    // over-budget transfer holds just its header, so its payload is 0.
    size_t payload = std::min<size_t>(get_u32_le(header + 4), transfer_.size() - USBTMC_HEADER_SIZE);
    if (!dropping_ && command_.size() + payload > USBTMC_MAX_COMMAND_TEXT) {
        LOG(ERROR) << "usbtmc: command text above " << USBTMC_MAX_COMMAND_TEXT
                   << " bytes dropped";
        release_command();
        // Stays set until the message's last transfer, so that later parts are not taken for a new
        // command and the error is queued once.
        dropping_ = true;
    }
    // The first payload of a message takes over the transfer's memory (and
    // its budget); a later one needs budget beside the text.
    if (!dropping_ && (transfer_over_ || (!command_.empty() && !command_share_.resize(command_.size() + payload)))) {
        LOG(ERROR) << "usbtmc: a message above the budget of " << WIRE_BUDGET_BYTES
                   << " bytes for controller input dropped";
        release_command();
        dropping_ = true;
    }
    if (!dropping_ && command_.empty()) {
        // For 20 bytes with TransferSize 5, the resize leaves 17 and the erase leaves 5. The share
        // moves with the memory it covers and is then shrunk to the text that remains.
        command_.swap(transfer_);
        command_share_.swap(transfer_share_);
        command_.resize(USBTMC_HEADER_SIZE + payload);
        command_.erase(0, USBTMC_HEADER_SIZE);
        command_share_.resize(command_.size());
    } else if (!dropping_) {
        command_.append(transfer_, USBTMC_HEADER_SIZE, payload);
    }
    if (out_pending_ && eom_) {
        if (!dropping_) {
            // A new command replaces the answer, also when it gives none.
            release(answer_);
            sent_ = 0;
            execute_(&command_, &answer_);
        }
        if (dropping_) {
            error_sink_(-223);  // Too much data
        }
        release_command();
        dropping_ = false;
        out_pending_ = false;
    }
}

// Takes a request header that check_header has accepted. A request for 0 bytes passes even without
// an answer, since answer_request replies to it with an empty transfer; another one with nothing
// unsent is consumed without a reply.
size_t usbtmc_transport_t::wait_answer(const uint8_t* data, size_t n)
{
    if (transfer_.empty()) {
        // Commands run before their transfer is done with, so an answer that
        // is not there now never comes: the request is dropped at once.
        if (answer_.size() <= sent_ && !(n >= USBTMC_HEADER_SIZE && get_u32_le(data + 4) == 0)) {
            LOG(ERROR) << "usbtmc read time out error!";
            state_ = USBTMC_STATE_HEADER;
            return std::min<size_t>(n, USBTMC_HEADER_SIZE);
        }
    }
    size_t take = std::min(n, USBTMC_HEADER_SIZE - transfer_.size());
    transfer_.append(reinterpret_cast<const char*>(data), take);
    if (transfer_.size() == USBTMC_HEADER_SIZE) {
        parse_header(reinterpret_cast<const uint8_t*>(transfer_.data()));
        answer_request();
        state_ = USBTMC_STATE_HEADER;
        release_transfer();
    }
    return take;
}

void usbtmc_transport_t::answer_request()
{
    if (in_pending_ && requested_ == 0) {
        // Nothing may be sent: one empty transfer that ends the message.
        uint8_t header[USBTMC_HEADER_SIZE];
        build_in_header(header, 0);
        // Overrides the bit that build_in_header chose: remaining_ may still count unsent bytes,
        // which would leave it clear. The answer itself is untouched and can still be requested.
        header[8] = in_request_[0] == USBTMC_REQUEST_DEV_DEP_MSG_IN ? 1 : 0;
        write_packets(header, sizeof(header));
        in_pending_ = false;
        return;
    }
    if (answer_.size() <= sent_) {
        console_line("\r\ntmcctl.pSndBuff[0] !=0");
    } else if (in_pending_) {
        send_answer();
    }
}

// Echoes the request's message ID and tag pair, by which the host matches the two. size excludes
// padding. The end bit compares it with remaining_, so this must run before send_answer subtracts
// the size.
void usbtmc_transport_t::build_in_header(uint8_t* header, uint32_t size) const
{
    memset(header, 0, USBTMC_HEADER_SIZE);
    header[0] = in_request_[0];
    header[1] = in_request_[1];
    header[2] = in_request_[2];
    usbtmc_put_u32_le(header + 4, size);
    header[8] = (in_request_[0] == USBTMC_REQUEST_DEV_DEP_MSG_IN && size >= remaining_) ? 1 : 0;
}

// Sends as much of the answer as one request allows. For 100 bytes and requests of 64, the first
// sends 64 with the end bit clear and leaves remaining_ at 36; the second sends 36 with the bit
// set and releases the answer.
void usbtmc_transport_t::send_answer()
{
    if (first_packet_) {
        remaining_ = answer_.size() - sent_;
        first_packet_ = false;
    }
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(remaining_, requested_));
    std::string packet(USBTMC_HEADER_SIZE, '\0');
    build_in_header(reinterpret_cast<uint8_t*>(&packet[0]), size);
    packet.append(answer_, sent_, size);
    packet.resize(round_up4(packet.size()), '\0');
    // On this board a length divisible by 64 gets four more zero bytes: 52 answer bytes and the
    // header make 64, sent as 68, while TransferSize still says 52.
    if (am335x_ && packet.size() % 64 == 0) {
        packet.append(4, '\0');
    }
    write_packets(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    bool last = size >= remaining_;
    remaining_ -= size;
    sent_ += size;
    if (last) {
        first_packet_ = true;
        in_pending_ = false;
        remaining_ = 0;
        sent_ = 0;
        release(answer_);
    }
}

bool usbtmc_transport_t::write_packets(const uint8_t* data, size_t size)
{
    for (size_t off = 0; off < size; off += USBTMC_WRITE_PIECE) {
        size_t piece = std::min<size_t>(USBTMC_WRITE_PIECE, size - off);
        if (port_.write(data + off, piece) < 0) {
            LOG(ERROR) << "usbtmc: write to the device failed";
            return false;
        }
    }
    return true;
}

// Built on the first call, which also fixes the board flag. Execution is synchronous because
// wait_answer treats an answer that is not there yet as one that never comes.
usbtmc_transport_t& usbtmc_module_transport()
{
    static usbtmc_transport_t transport(
        usbtmc_device_port(),
        [](std::string* command, std::string* answer) {
            scpi_if_execute(command, answer, scpi_if_execute_kind_sync);
        },
        strcmp(get_hardware_name(), hardware_name_am335x) == 0);
    return transport;
}

// Starts the driver, where a result of 0 means failure and ends the task, then waits for the
// configuration before the first read and loops for good.
void* usbtmc_task_main(void*)
{
    if (init_usb_driver() == 0) {
        LOG(ERROR) << "init_usb_driver:: usbtmc init faild!";
        return nullptr;
    }
    LOG(INFO) << "\n" << std::string(55, ' ') << "$Task start:: USBTMC\n ";
    // Remote input is taken once the start-up of the configuration is done.
    scpi_if_wait_startup_done(-1);
    usbtmc_port_t& port = usbtmc_device_port();
    usbtmc_transport_t& transport = usbtmc_module_transport();
    uint8_t buffer[USBTMC_READ_SIZE];
    for (;;) {
        ssize_t n = port.read(buffer, sizeof(buffer));
        // Asked after each read, even one without data, and before its bytes are handled, so that
        // the new host's first bytes meet the cleared state.
        if (port.take_new_host()) {
            // A new host starts clean: no part of a transfer, no old answer.
            transport.reset_connection();
        }
        if (n < 1) {
            continue;
        }
        transport.handle_read(buffer, static_cast<size_t>(n));
    }
    return nullptr;
}

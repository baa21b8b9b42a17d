// The USBTMC transfer state machine fed read by read, with a recorded
// device and a stand-in for the SCPI task: the cases that need replies of a
// chosen size, another board, or more data than a test of the whole
// process should move.
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/usbtmc.h"

namespace {

// Drives the transport without a process or device: tests build OUT transfers and IN requests as
// raw bytes, pass them to handle_read, and check what came out. Complete messages go to a callback
// that logs the command and looks up its answer by the exact text, newline included, so replies
// must be filled before the message is fed. Answers leave through a port that keeps each write as
// its own entry. These entries pile up until take() empties them, so a test takes after each
// request it wants to see alone.
class recorded_port_t : public usbtmc_port_t {
public:
    bool exists(const char*) override { return true; }
    bool open(const char*) override { return true; }
    ssize_t read(void*, size_t) override { return 0; }
    ssize_t write(const void* buffer, size_t size) override
    {
        writes.emplace_back(static_cast<const char*>(buffer), size);
        return static_cast<ssize_t>(size);
    }
    void close() override {}

    // Everything written since the last call, and the sizes of the writes.
    std::string take(std::vector<size_t>* sizes = nullptr)
    {
        std::string all;
        for (const std::string& w : writes) {
            all += w;
            // Sizes are appended, so a vector that already holds entries keeps them in front.
            if (sizes) {
                sizes->push_back(w.size());
            }
        }
        writes.clear();
        return all;
    }

    std::vector<std::string> writes;
};

// The inverse tag written here is valid; a test that needs a bad one overwrites byte 2. The size
// goes in low byte first: 1024 becomes 00 04 00 00 in bytes 4 to 7.
std::string header(int msg_id, int tag, uint32_t size, int attributes)
{
    std::string h(12, '\0');
    h[0] = static_cast<char>(msg_id);
    h[1] = static_cast<char>(tag);
    h[2] = static_cast<char>(tag ^ 0xFF);
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<char>(size >> (8 * i));
    }
    h[8] = static_cast<char>(attributes);
    return h;
}

std::string out_transfer(int tag, const std::string& text, bool eom = true)
{
    std::string t = header(1, tag, static_cast<uint32_t>(text.size()), eom ? 1 : 0) + text;
    // Pads the whole transfer to a multiple of 4 while the size field still counts only the text:
    // "*IDN?\n" gives 12 + 6 = 18 bytes, sent as 20 with size 6.
    t.resize((t.size() + 3) & ~size_t(3), '\0');
    return t;
}

std::string request(int tag, uint32_t size)
{
    return header(2, tag, size, 0);
}

uint32_t size_of(const std::string& transfer)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the unsigned char step a byte such as 0xB8, the low byte of 952, could be
        // sign-extended and set all the higher bits of the result.
        v |= static_cast<uint32_t>(static_cast<unsigned char>(transfer[4 + i])) << (8 * i);
    }
    return v;
}

class UsbtmcTransport : public ::testing::Test {
protected:
    explicit UsbtmcTransport(bool am335x = false)
        : transport(port, [this](std::string* command, std::string* answer) {
              commands.push_back(*command);
              // A command with no entry yields an empty answer, which is how a test gets a command
              // that does not reply.
              auto it = replies.find(*command);
              *answer = it == replies.end() ? "" : it->second;
          }, am335x)
    {
        transport.set_answer_wait_step_ms(1);
        transport.set_error_sink([this](int code) { errors.push_back(code); });
    }

    void feed(const std::string& bytes)
    {
        transport.handle_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    recorded_port_t port;
    std::map<std::string, std::string> replies;
    std::vector<std::string> commands;
    std::vector<int> errors;  // queued for the SCPI error queue
    // Declared last, so the port and the containers its callbacks use are built before it and
    // destroyed after it.
    usbtmc_transport_t transport;
};

TEST_F(UsbtmcTransport, LongAnswerIsCutIntoTheRequestedPieces)
{
    // The letters repeat every 26 bytes and 1024 is no multiple of 26, so a piece sent twice or
    // out of place changes the joined data.
    std::string reply;
    for (int i = 0; i < 3000; ++i) {
        reply += static_cast<char>('A' + i % 26);
    }
    replies["BIG?\n"] = reply;
    feed(out_transfer(1, "BIG?\n"));

    const uint32_t expected[] = {1024, 1024, 952};
    std::string data;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        feed(request(10 + i, 1024));
        std::vector<size_t> sizes;
        std::string t = port.take(&sizes);
        ASSERT_GE(t.size(), 12u);
        EXPECT_EQ(static_cast<unsigned char>(t[1]), 10 + i);
        EXPECT_EQ(size_of(t), expected[i]);
        EXPECT_EQ(t[8], i == 2 ? 1 : 0);  // EOM only on the last piece
        EXPECT_EQ(t.size(), (12 + expected[i] + 3) & ~3u);
        // The 1036 bytes of a full piece must therefore come as at least 17 writes.
        for (size_t s : sizes) {
            EXPECT_LE(s, 64u);
        }
        data += t.substr(12, expected[i]);
    }
    EXPECT_EQ(data, reply);
    feed(request(20, 1024));  // nothing left to send
    EXPECT_TRUE(port.take().empty());
}

class UsbtmcTransportAm335x : public UsbtmcTransport {
protected:
    UsbtmcTransportAm335x() : UsbtmcTransport(true) {}
};

TEST_F(UsbtmcTransportAm335x, PacketOfAMultipleOf64GetsFourMoreBytes)
{
    const struct {
        size_t reply;
        std::vector<size_t> writes;
    } cases[] = {
        {52, {64, 4}},       // 12 + 52 = 64
        {50, {64, 4}},       // 64 with the alignment bytes
        {100, {64, 48}},     // 112: no extra bytes
        {116, {64, 64, 4}},  // 128
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replies["Q?\n"] = std::string(c.reply, 'x');
        // The message and the request arrive in one read, so the command has to run and its answer
        // go out within a single handle_read call.
        feed(out_transfer(1, "Q?\n") + request(2, 1024));
        std::vector<size_t> sizes;
        std::string t = port.take(&sizes);
        EXPECT_EQ(sizes, c.writes);
        // The extra bytes are zeros outside the announced size: the 50-byte reply makes 62, is
        // aligned to 64 and grows to 68, leaving 6 zeros after the data.
        EXPECT_EQ(t.substr(12 + size_of(t)), std::string(t.size() - 12 - size_of(t), '\0'));
    }
}

TEST_F(UsbtmcTransport, PacketOfAMultipleOf64StaysAsItIsElsewhere)
{
    // The same 52-byte reply is split 64 and 4 with the am335x flag set.
    replies["Q?\n"] = std::string(52, 'x');
    feed(out_transfer(1, "Q?\n") + request(2, 1024));
    std::vector<size_t> sizes;
    port.take(&sizes);
    EXPECT_EQ(sizes, std::vector<size_t>{64});
}

TEST_F(UsbtmcTransport, CommandTextAboveTheLimitIsDroppedUpToEom)
{
    // One transfer of the largest size taken, fed in reads of 1024 bytes,
    // then one more byte without EOM, then the end of the message.
    std::string big = header(1, 1, static_cast<uint32_t>(USBTMC_MAX_TRANSFER_SIZE), 0);
    big.resize(12 + USBTMC_MAX_TRANSFER_SIZE, ' ');
    // The first read carries the header and 1012 bytes of text; the later ones are text alone, so
    // the transport must remember how much is still due.
    for (size_t at = 0; at < big.size(); at += USBTMC_READ_SIZE) {
        transport.handle_read(reinterpret_cast<const uint8_t*>(big.data()) + at,
                              std::min<size_t>(USBTMC_READ_SIZE, big.size() - at));
    }
    big.clear();
    big.shrink_to_fit();
    // The transfer is above the budget for controller input, which is below the cap.
    EXPECT_TRUE(transport.command_text().empty());
    // Small enough by itself, but without EOM it still belongs to the message being dropped.
    feed(out_transfer(2, "X", false));
    EXPECT_TRUE(transport.command_text().empty());
    // This EOM closes the dropped message, so even a valid command in its last transfer must not
    // run.
    feed(out_transfer(3, "*IDN?\n"));
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(errors, std::vector<int>{-223});  // Too much data, once

    // The next message runs again.
    replies["*IDN?\n"] = "id\n";
    feed(out_transfer(4, "*IDN?\n") + request(5, 64));
    EXPECT_EQ(commands, std::vector<std::string>{"*IDN?\n"});
    EXPECT_EQ(port.take().substr(12, 3), "id\n");
}

TEST_F(UsbtmcTransport, RequestWithoutAnswerSendsNothing)
{
    feed(out_transfer(1, "*CLS\n") + request(2, 1024));
    EXPECT_TRUE(port.take().empty());
    EXPECT_EQ(transport.state(), USBTMC_STATE_HEADER);

    replies["*IDN?\n"] = "id\n";
    feed(out_transfer(3, "*IDN?\n"));
    feed(request(4, 1024));
    std::string t = port.take();
    // 12 + 3 = 15 bytes, so one zero byte fills the transfer to 16. The tag is that of the
    // request, 4, not of the command.
    EXPECT_EQ(t, header(2, 4, 3, 1) + "id\n" + std::string(1, '\0'));
}

TEST_F(UsbtmcTransport, RefusedTransfersNeverReachTheScpiTask)
{
    std::string idn = "*IDN?\n\0\0";
    std::string bad_tag = header(1, 5, 6, 1) + idn;
    // The inverse of tag 5 is 0xFA; repeating the tag itself must fail the check.
    bad_tag[2] = 5;
    // Added to the 12 header bytes in 32 bits, 0xFFFFFFF8 wraps to 4 and 0xFFFFFFFF to 11, so a
    // length check on the wrapped sum would let them through. The last case is one byte short of a
    // header.
    const std::string cases[] = {
        bad_tag,
        header(126, 5, 6, 1) + idn,
        header(1, 5, 0xFFFFFFF8u, 1) + idn,
        header(1, 5, 0xFFFFFFFFu, 1) + idn,
        header(1, 5, 6, 1).substr(0, 11),
    };
    for (const std::string& c : cases) {
        feed(c);
        // Checked after each case, since a refusal that left the parser inside a transfer would
        // make it take the next case's header as data.
        EXPECT_EQ(transport.state(), USBTMC_STATE_HEADER);
    }
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(port.take().empty());
}

}  // namespace

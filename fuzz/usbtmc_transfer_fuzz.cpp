// Random byte streams through the USBTMC transfer decoder: the input is cut
// into device reads (each led by its length byte), commands are answered
// with a bounded echo, and every Bulk-IN write must be a whole packet piece.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/usbtmc.h"

namespace {

class null_port_t : public usbtmc_port_t {
public:
    bool exists(const char*) override { return true; }
    bool open(const char*) override { return true; }
    ssize_t read(void*, size_t) override { return 0; }
    ssize_t write(const void*, size_t size) override
    {
        if (size == 0 || size > USBTMC_WRITE_PIECE) {
            std::abort();
        }
        return static_cast<ssize_t>(size);
    }
    void close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    null_port_t port;
    usbtmc_transport_t transport(
        port,
        [](std::string* command, std::string* answer) { answer->assign(*command, 0, 4096); },
        size > 0 && (data[0] & 1) != 0);
    transport.set_answer_wait_step_ms(0);
    size_t pos = size > 0 ? 1 : 0;
    while (pos < size) {
        size_t n = data[pos++];
        if (n > size - pos) {
            n = size - pos;
        }
        transport.handle_read(data + pos, n);
        pos += n;
        if (transport.command_text().size() > (1u << 20)) {
            std::abort();  // the input is far smaller: the decoder invented bytes
        }
    }
    return 0;
}

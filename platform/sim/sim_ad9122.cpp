// The simulated AD9122 behind the FPGA's serial port.
#include "platform/sim/sim_ad9122.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/fpga_regs.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

namespace {

constexpr int kRegisters = 128;
constexpr size_t kMaxLog = 10000;
constexpr uint8_t kMisaligned = 0x07;

struct dac_t {
    std::mutex lock;
    uint8_t regs[kRegisters] = {};
    std::vector<std::pair<int, uint8_t>> log;
    bool reset_seen = false;
    bool fifo_fail = false;
};

dac_t& dac()
{
    static dac_t d;
    return d;
}

// Opens and closes the file for each write, so a line is visible to other processes at once.
// Failures are ignored: the log in memory does not depend on the file.
void append_to_file(int reg, uint8_t value)
{
    const std::string dir = plat_sim_root() + "chips/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (FILE* f = std::fopen((dir + "ad9122.log").c_str(), "a")) {
        std::fprintf(f, "0x%02X 0x%02X\n", reg, value);
        std::fclose(f);
    }
}

// The caller holds d.lock. The value is stored and logged before its side effects, and a software
// reset changes only the FIFO level, leaving the other registers as they were.
void chip_write(dac_t& d, int reg, uint8_t value)
{
    d.regs[reg] = value;
    // At 10000 entries the oldest is dropped, so the log keeps the latest writes.
    if (d.log.size() >= kMaxLog) {
        d.log.erase(d.log.begin());
    }
    d.log.emplace_back(reg, value);
    if (reg == AD9122_REG_COMM && (value & AD9122_SOFT_RESET)) {
        d.reset_seen = true;
        d.regs[AD9122_REG_FIFO_LEVEL] = kMisaligned;
    }
    if (reg == AD9122_REG_FIFO_STATUS1 && (value & AD9122_FIFO_SOFT_ALIGN)) {
        // Order matters: aligning before any software reset leaves 0x07. One reset is enough for
        // later alignments, since reset_seen stays set until sim_ad9122_reset().
        d.regs[AD9122_REG_FIFO_LEVEL] = d.reset_seen && !d.fifo_fail ? AD9122_FIFO_ALIGNED : kMisaligned;
    }
    append_to_file(reg, value);
}

}  // namespace

void sim_ad9122_on_write(uint16_t* regs, int reg)
{
    if (reg != DRV_REG_DAC_SPI_CMD) {
        return;
    }
    dac_t& d = dac();
    std::lock_guard<std::mutex> guard(d.lock);
    // The command write starts the transfer, so the data register must already hold the byte to
    // send.
    const uint16_t cmd = regs[DRV_REG_DAC_SPI_CMD];
    const int chip_reg = cmd & DRV_DAC_SPI_ADDR_MASK;
    if (cmd & DRV_DAC_SPI_READ) {
        regs[DRV_REG_DAC_SPI_READ] = d.regs[chip_reg];
    } else {
        chip_write(d, chip_reg, static_cast<uint8_t>(regs[DRV_REG_DAC_SPI_DATA] & 0xFF));
    }
}

void sim_ad9122_reset()
{
    dac_t& d = dac();
    std::lock_guard<std::mutex> guard(d.lock);
    for (uint8_t& r : d.regs) {
        r = 0;
    }
    d.regs[AD9122_REG_FIFO_LEVEL] = kMisaligned;
    // Clears the log in memory and the forced alignment failure; lines already in the log file
    // remain.
    d.log.clear();
    d.reset_seen = false;
    d.fifo_fail = false;
}

uint8_t sim_ad9122_reg(int reg)
{
    dac_t& d = dac();
    std::lock_guard<std::mutex> guard(d.lock);
    return reg >= 0 && reg < kRegisters ? d.regs[reg] : 0;
}

std::vector<std::pair<int, uint8_t>> sim_ad9122_write_log()
{
    dac_t& d = dac();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.log;
}

void sim_ad9122_set_fifo_fail(bool fail)
{
    dac_t& d = dac();
    std::lock_guard<std::mutex> guard(d.lock);
    d.fifo_fail = fail;
}

// The simulated serial flash behind the FPGA: the flash registers decoded
// over a file-backed image, with the faults tests inject (sim_flash.h).
#include "platform/sim/sim_flash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/fpga_regs.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

// Answers the flash registers over an image file that is opened anew for each access.
// sim_flash_on_write gathers address, count and data until a command programs or loads a piece. An
// erase write only notes its block: the status readings in sim_flash_read count down and then
// carry it out, so an erase that nobody polls never reaches the image. Data words pile up until
// command 0 clears them, so that command belongs before each new piece. The one flash_t holds
// registers, faults and counts under its own lock.
static_assert(SIM_FLASH_SIZE == DRV_FLASH_SIZE && SIM_FLASH_BLOCK_SIZE == DRV_FLASH_BLOCK_SIZE,
              "the simulated flash has the drivers' geometry");

namespace {

constexpr int kDefaultBusyPolls = 1;
constexpr int kExitStatus = 137;

struct faults_t {
    int busy_polls = kDefaultBusyPolls;
    uint8_t erase_fail_mask = 0;
    bool silent_write_fail = false;
    // Counted down in flash_t itself by program(), unlike the other faults, which are only read.
    int failing_programs = 0;  // the next ones that change nothing
    sim_flash_stop_t stop = sim_flash_stop_t::none;
    int hold_after = -1;  // programs after an erase before the hold; -1 none
};

struct flash_t {
    std::mutex lock;
    faults_t faults;  // set in the process
    bool stopped = false;
    // Set when an erase completes and cleared by the next program command that goes through; an
    // armed stop acts only while it is set.
    bool erased_since_program = false;
    int programs_since_erase = -1;  // -1: no erase completed yet
    sim_flash_counts_t counts;
    // An erase in progress: its block, and the busy readings still to come
    // (-1: it never completes).
    int erase_block = -1;
    int erase_polls_left = 0;
    uint16_t addr_low = 0, addr_high = 0, count = 0;
    std::vector<uint8_t> program_bytes;  // written to the data port
    std::vector<uint8_t> read_bytes;     // loaded by a read command
    size_t read_pos = 0;
};

// Built at the first call, so it is ready however early another file's code uses it.
flash_t& flash()
{
    static flash_t f;
    return f;
}

// The process's faults combined with those of the faults file.
faults_t effective_faults(const flash_t& f)
{
    faults_t out = f.faults;
    for (const auto& setting : plat_sim_settings_file(plat_sim_root() + "flash/faults.txt")) {
        const std::string& key = setting.first;
        const int value = std::atoi(setting.second.c_str());
        if (key == "busy_polls") {
            // The larger value wins: the file can lengthen the wait set in the process but not
            // shorten it.
            out.busy_polls = std::max(out.busy_polls, value);
        } else if (key == "fail_erase_blocks") {
            // The mask is read as a decimal number: 5 makes the erases of blocks 0 and 2 hang.
            out.erase_fail_mask = static_cast<uint8_t>(out.erase_fail_mask | value);
        } else if (key == "silent_write_fail") {
            out.silent_write_fail = out.silent_write_fail || value != 0;
        } else if (key == "stop_after_erase" && value != 0 && out.stop == sim_flash_stop_t::none) {
            // A stop set in the process goes before the file's, so an armed freeze isn't turned
            // into an exit.
            out.stop = sim_flash_stop_t::exit_process;
        } else if (key == "hold_after_erase_programs" && value >= 0) {
            out.hold_after = value;
        }
    }
    return out;
}

// Opens the image, making it all 0xFF first when it does not exist.
int open_image()
{
    const std::string path = sim_flash_path();
    // Tried without O_CREAT first: success means that the image exists, and its content must be
    // kept. Only the second open leads to the 0xFF fill.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        return fd;
    }
    if (!plat_make_dirs(plat_sim_root() + "flash")) {
        return -1;
    }
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    const std::vector<uint8_t> erased(SIM_FLASH_SIZE, 0xFF);
    if (!plat_write_all(fd, erased.data(), erased.size(), 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool read_range(int fd, int address, uint8_t* into, int n)
{
    // A short read counts as a failure. Bytes that were not read keep what the caller put there,
    // which is why the callers that show flash content fill their buffer with 0xFF beforehand.
    return ::pread(fd, into, static_cast<size_t>(n), address) == n;
}

void erase_block_now(int block)
{
    const int fd = open_image();
    if (fd < 0) {
        return;
    }
    const std::vector<uint8_t> erased(SIM_FLASH_BLOCK_SIZE, 0xFF);
    plat_write_all(fd, erased.data(), erased.size(), static_cast<long long>(block) * SIM_FLASH_BLOCK_SIZE);
    ::close(fd);
}

// Joins the two address registers: high 0x0001 and low 0x0200 give 0x10200, which is 512 bytes
// into block 1. A high word from 0x8000 up turns negative as an int, which piece_range refuses.
int address_of(const flash_t& f)
{
    return static_cast<int>(f.addr_low | (static_cast<uint32_t>(f.addr_high) << 16));
}

// The piece [address, address + count) clipped to the flash; false when
// nothing of it lies inside.
bool piece_range(const flash_t& f, int* address, int* n)
{
    *address = address_of(f);
    *n = std::min<int>(f.count, DRV_FLASH_PIECE_BYTES);
    if (*address < 0 || *address >= SIM_FLASH_SIZE || *n <= 0) {
        return false;
    }
    *n = std::min(*n, SIM_FLASH_SIZE - *address);
    return true;
}

// Shows the hold in "flash/held" and waits until a test removes the file.
void hold()
{
    const std::string held = plat_sim_root() + "flash/held";
    const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    ::close(fd);
    while (::access(held.c_str(), F_OK) == 0) {
        ::usleep(1000);
    }
}

// Carries out one program command, with the lock held by sim_flash_on_write. The order matters:
// the hold comes before anything changes, the stop comes before the command is counted, and the
// silent faults come after the count.
void program(flash_t& f)
{
    const faults_t faults = effective_faults(f);
    // Compared before this command is counted. With hold_after 2, the two programs after an erase
    // see 0 and 1 and pass, and the third sees 2 and waits. The count then moves on, so there is
    // no second hold until another erase completes.
    if (f.programs_since_erase >= 0 && f.programs_since_erase == faults.hold_after) {
        hold();
    }
    if (f.programs_since_erase >= 0) {
        ++f.programs_since_erase;
    }
    if (f.erased_since_program && faults.stop != sim_flash_stop_t::none) {
        // _exit runs no destructors or exit handlers, so nothing is tidied up after the cut, and
        // the block stays erased without this piece.
        if (faults.stop == sim_flash_stop_t::exit_process) {
            ::_exit(kExitStatus);
        }
        f.stopped = true;
        return;
    }
    f.erased_since_program = false;
    ++f.counts.programs;
    bool silent = faults.silent_write_fail;
    // Taken from f.faults, not from the merged copy, where the decrement would be lost. A command
    // uses one up even when silent_write_fail already hides it.
    if (f.faults.failing_programs > 0) {
        --f.faults.failing_programs;
        silent = true;
    }
    int address = 0, n = 0;
    if (silent || !piece_range(f, &address, &n)) {
        return;
    }
    // No more bytes are programmed than the data port received, even if the count register asks
    // for more.
    n = std::min<int>(n, static_cast<int>(f.program_bytes.size()));
    const int fd = open_image();
    if (fd < 0) {
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    // The old bytes are needed for the AND, so nothing is written unless all of them were read.
    if (read_range(fd, address, bytes.data(), n)) {
        for (int i = 0; i < n; ++i) {
            // For example, old 0xF0 and data 0x3C store 0x30; only an erase brings a cleared bit
            // back to 1.
            bytes[i] &= f.program_bytes[i];  // NOR: programming only clears bits
        }
        plat_write_all(fd, bytes.data(), bytes.size(), address);
    }
    ::close(fd);
}

void load_piece(flash_t& f)
{
    // The buffer always has a whole piece, so bytes past the count or the end of the flash read as
    // 0xFF.
    f.read_bytes.assign(DRV_FLASH_PIECE_BYTES, 0xFF);
    f.read_pos = 0;
    int address = 0, n = 0;
    if (!piece_range(f, &address, &n)) {
        return;
    }
    const int fd = open_image();
    if (fd >= 0) {
        read_range(fd, address, f.read_bytes.data(), n);
        ::close(fd);
    }
}

}  // namespace

void sim_flash_set_busy_polls(int polls)
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash().faults.busy_polls = std::max(0, polls);
}

void sim_flash_set_erase_fail_mask(uint8_t blocks)
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash().faults.erase_fail_mask = blocks;
}

void sim_flash_set_silent_write_fail(bool on)
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash().faults.silent_write_fail = on;
}

void sim_flash_fail_next_programs(int n)
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash().faults.failing_programs = std::max(0, n);
}

void sim_flash_set_stop_after_erase(sim_flash_stop_t how)
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash().faults.stop = how;
    // Forgets an erase completed before this call, so the stop waits for one that completes after
    // it.
    flash().erased_since_program = false;
}

bool sim_flash_stopped()
{
    std::lock_guard<std::mutex> g(flash().lock);
    return flash().stopped;
}

// Also ends a freeze and drops an erase still in progress, whose block then stays as it was. The
// image, the address and count registers and the data buffers are left alone.
void sim_flash_reset_faults()
{
    std::lock_guard<std::mutex> g(flash().lock);
    flash_t& f = flash();
    f.faults = faults_t();
    f.stopped = false;
    f.erased_since_program = false;
    f.programs_since_erase = -1;
    f.counts = sim_flash_counts_t();
    f.erase_block = -1;
}

sim_flash_counts_t sim_flash_counts()
{
    std::lock_guard<std::mutex> g(flash().lock);
    return flash().counts;
}

std::string sim_flash_path()
{
    return plat_sim_root() + "flash/fpga_flash.bin";
}

// Reads the file directly and doesn't create it, so looking at the image leaves the disk
// unchanged.
std::vector<uint8_t> sim_flash_image()
{
    std::vector<uint8_t> image(SIM_FLASH_SIZE, 0xFF);
    const int fd = ::open(sim_flash_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        read_range(fd, 0, image.data(), SIM_FLASH_SIZE);
        ::close(fd);
    }
    return image;
}

bool sim_flash_write_image(const std::vector<uint8_t>& image)
{
    std::lock_guard<std::mutex> g(flash().lock);
    std::vector<uint8_t> full(SIM_FLASH_SIZE, 0xFF);
    // Data longer than the flash are cut at its size.
    std::copy_n(image.begin(), std::min<size_t>(image.size(), full.size()), full.begin());
    const int fd = open_image();
    if (fd < 0) {
        return false;
    }
    const bool ok = plat_write_all(fd, full.data(), full.size(), 0);
    ::close(fd);
    return ok;
}

void sim_flash_on_write(int reg, uint16_t value)
{
    const int erase_reg = reg - DRV_REG_FLASH_ERASE_FIRST;
    // Erase registers lie two apart: an offset of 6 is block 3, while odd offsets are no erase.
    // The test for a negative offset comes first, so registers below the range never reach the
    // division.
    const bool is_erase = erase_reg >= 0 && erase_reg % 2 == 0 && erase_reg / 2 < SIM_FLASH_BLOCKS;
    if (!is_erase && (reg < DRV_REG_FLASH_CMD || reg > DRV_REG_FLASH_DATA)) {
        return;  // every other register passes without the flash
    }
    flash_t& f = flash();
    std::lock_guard<std::mutex> g(f.lock);
    if (is_erase) {
        // Only a write with bit 0 set starts an erase.
        if (!(value & 1) || f.stopped) {
            return;
        }
        const int block = erase_reg / 2;
        const faults_t faults = effective_faults(f);
        ++f.counts.erases_started[block];
        f.erase_block = block;
        // The faults are fixed here, at the start: changing them later doesn't alter an erase
        // already under way. -1 marks one that never completes.
        f.erase_polls_left = (faults.erase_fail_mask >> block) & 1 ? -1 : faults.busy_polls;
        return;
    }
    switch (reg) {
    case DRV_REG_FLASH_CMD:
        if (value == 0) {
            f.program_bytes.clear();
            f.read_bytes.clear();
            f.read_pos = 0;
        } else if (value == DRV_FLASH_CMD_PROGRAM && !f.stopped) {
            program(f);
        } else if (value == DRV_FLASH_CMD_READ) {
            load_piece(f);
        }
        break;
    case DRV_REG_FLASH_ADDR_LOW:
        f.addr_low = value;
        break;
    case DRV_REG_FLASH_ADDR_HIGH:
        f.addr_high = value;
        break;
    case DRV_REG_FLASH_COUNT:
        f.count = value;
        break;
    case DRV_REG_FLASH_DATA:
        if (f.program_bytes.size() < DRV_FLASH_PIECE_BYTES) {
            // The low byte goes first, the same order in which sim_flash_read puts words together.
            f.program_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
            f.program_bytes.push_back(static_cast<uint8_t>(value >> 8));
        }
        break;
    default:
        break;
    }
}

bool sim_flash_read(int reg, uint16_t* value)
{
    switch (reg) {
    case DRV_REG_FLASH_STATUS: {
        flash_t& f = flash();
        std::lock_guard<std::mutex> g(f.lock);
        *value = 0;
        if (f.erase_block >= 0) {
            // With one busy poll the first reading returns busy and leaves 0, and the second
            // erases the block and returns 0. At 0 polls the first reading already completes it;
            // -1 is never counted down, so it stays busy.
            if (f.erase_polls_left != 0) {
                if (f.erase_polls_left > 0) {
                    --f.erase_polls_left;
                }
                *value = DRV_FLASH_STATUS_BUSY;
            } else {
                erase_block_now(f.erase_block);
                ++f.counts.erases_done[f.erase_block];
                f.erase_block = -1;
                f.erased_since_program = true;
                f.programs_since_erase = 0;
            }
        }
        return true;
    }
    case DRV_REG_FLASH_DATA: {
        flash_t& f = flash();
        std::lock_guard<std::mutex> g(f.lock);
        uint16_t word = 0xFFFF;
        // Each reading takes two bytes, low byte first: 0x34 then 0x12 gives 0x1234. With no pair
        // left, or before any read command, the word is 0xFFFF.
        if (f.read_pos + 1 < f.read_bytes.size()) {
            word = static_cast<uint16_t>(f.read_bytes[f.read_pos] | (f.read_bytes[f.read_pos + 1] << 8));
            f.read_pos += 2;
        }
        *value = word;
        return true;
    }
    case DRV_REG_FLASH_MAX_READ:
    case DRV_REG_FLASH_MAX_WRITE:
        *value = DRV_FLASH_PIECE_BYTES;
        return true;
    default:
        return false;
    }
}

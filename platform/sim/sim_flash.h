// The simulated serial flash behind the FPGA: a file-backed 512 KiB image
// "<sim root>flash/fpga_flash.bin", all 0xFF when first made and kept across
// process restarts. The simulated FPGA hands it the flash registers
// (platform/fpga_regs.h): an erase of block b (the write to register 15 + 2b) sets
// the block's 64 KiB to 0xFF after a number of busy status readings; a
// program stores new byte = old byte AND data byte (NOR).
//
// Faults can be injected for tests, in the process through the functions
// below or, for a whole instrument run, through the text file
// "<sim root>flash/faults.txt", read at every erase and program command, one
// "name=value" per line:
//   busy_polls=N           busy status readings before an erase completes
//   fail_erase_blocks=M    bit b set: erases of block b never complete
//   silent_write_fail=1    program commands are taken but change nothing
//   stop_after_erase=1     the process ends at the first program command
//                          that follows a completed erase (a power cut
//                          between erase and write)
//   hold_after_erase_programs=N
//                          once N program commands followed a completed
//                          erase, the next one waits: the flash makes the
//                          file "<sim root>flash/held" and goes on only
//                          when it is removed (a test ends the process
//                          there, at a point it chose)
// The file's values add to those set in the process.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

constexpr int SIM_FLASH_SIZE = 512 * 1024;
constexpr int SIM_FLASH_BLOCK_SIZE = 64 * 1024;
constexpr int SIM_FLASH_BLOCKS = 8;

// What happens at a stop between an erase and the next write.
enum class sim_flash_stop_t {
    none,          // no stop
    exit_process,  // the process ends at once (status 137, as after SIGKILL)
    freeze,        // the flash takes no further erase or program until
                   // sim_flash_reset_faults: the image stays as at the stop
};

// Busy status readings before an erase completes (default 1). The driver
// waits 500 ms after each and gives up after the eleventh wait, so up to 10
// still complete.
void sim_flash_set_busy_polls(int polls);
// Bit b of the mask: erases of block b never complete (the status stays busy).
void sim_flash_set_erase_fail_mask(uint8_t blocks);
// While on, program commands are taken but change nothing.
void sim_flash_set_silent_write_fail(bool on);
// The next n program commands are taken but change nothing; later ones work.
void sim_flash_fail_next_programs(int n);
// Arms a stop at the first program command after a completed erase.
void sim_flash_set_stop_after_erase(sim_flash_stop_t how);
// Whether an armed freeze stop has happened.
bool sim_flash_stopped();
// Every fault off, busy polls back to the default, the counts at 0.
void sim_flash_reset_faults();

// Counts since the last reset of the faults.
struct sim_flash_counts_t {
    int erases_started[SIM_FLASH_BLOCKS] = {};
    int erases_done[SIM_FLASH_BLOCKS] = {};
    int programs = 0;  // program commands taken (pieces), silent failures included
};
sim_flash_counts_t sim_flash_counts();

// The image file of the current simulation root, and its whole content (all
// 0xFF when the file does not exist yet).
std::string sim_flash_path();
std::vector<uint8_t> sim_flash_image();
// Replaces the image (SIM_FLASH_SIZE bytes; shorter data are padded with 0xFF).
bool sim_flash_write_image(const std::vector<uint8_t>& image);

// Called by the simulated FPGA under its lock. on_write sees every register
// write; read answers the flash registers' values and returns true when reg
// is one of them.
void sim_flash_on_write(int reg, uint16_t value);
bool sim_flash_read(int reg, uint16_t* value);

// The PC side of the platform seam: the simulation's folder, the platform
// commands and plat_rename that tests read back and inject, and the reader
// of the simulation's "name=value" settings files.
// Product code uses platform/plat.h only.
#pragma once

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

// Root of the simulated devices and files ("<app>/sim/").
std::string plat_sim_root();

// The journal of platform commands, oldest first; each entry is the calling
// task's name, a tab, and the arguments joined by single blanks. It keeps
// the newest PLAT_COMMAND_JOURNAL_SIZE commands. They are also appended to
// "<app>/sim/command_journal.log" for tests of the whole process; once the
// file holds twice that many lines it is written anew with the kept ones.
constexpr size_t PLAT_COMMAND_JOURNAL_SIZE = 1000;
std::vector<std::string> plat_command_journal();
void plat_clear_command_journal();
// The answer of every following plat_command.
void plat_set_command_status(int status);

// While set, the next renames fail with EIO, as a power cut between writing
// a file and putting it in place would.
void plat_set_rename_fault(bool fail);

// While the file "<sim root>data_partition_full" exists, renames fail with
// ENOSPC, as a written file that does not fit the full data partition would;
// a test of the whole process creates and removes it.
constexpr const char* PLAT_DATA_PARTITION_FULL_FILE = "data_partition_full";

// The renames done through plat_rename since the start or the last reset.
unsigned plat_rename_count();
void plat_reset_rename_count();

// The "name=value" lines of a simulation settings text, in order; a line
// without '=' is skipped. The value is the rest of the line after the
// first '='.
using plat_sim_settings_t = std::vector<std::pair<std::string, std::string>>;
plat_sim_settings_t plat_sim_settings(const std::string& text);
// The same of a file; none when it cannot be read.
plat_sim_settings_t plat_sim_settings_file(const std::string& path);

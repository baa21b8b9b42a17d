// The platform seam: where the instrument's absolute paths, device files and
// platform commands land. On a PC the simulation (platform/sim/) implements
// the commands and the rename; the paths map into the application directory.
#pragma once

#include <string>
#include <vector>

// The application directory, with its trailing '/': the executable's folder,
// unless a test has chosen another one for the running process.
std::string plat_app_dir();
void plat_set_app_dir(const std::string& dir);

// A path relative to the application directory ("usr/log" -> "<app>/usr/log").
std::string plat_app_path(const std::string& rel);

// Maps an absolute path of the instrument into the application directory:
// "/usr/bin/valdora/x" -> "<app>/x", "/dev/x" -> "<app>/sim/dev/x",
// "/sys/x" -> "<app>/sim/sys/x", "/proc/x" -> "<app>/sim/proc/x",
// "/usr/lib/x" -> "<app>/sim/lib/x"; a relative path is taken relative to the
// application directory. Anything else is placed under "<app>/sim/root".
std::string plat_product_path(const std::string& path);

// Creates a directory and its parents (mode 0755); true when it exists after.
bool plat_make_dirs(const std::string& dir);

// Writes all size bytes to fd, at the file position or, when offset is not
// negative, from offset on; short writes and interruptions are resumed.
// True when every byte was written.
bool plat_write_all(int fd, const void* data, size_t size, long long offset = -1);
// Reads exactly size bytes from fd, resuming short reads and interruptions;
// false at an error or an end of file before them.
bool plat_read_all(int fd, void* into, size_t size);

// The platform command seam: mount, remount, insmod, ubiattach, flash_erase,
// nandwrite, reboot, portmap, ifconfig and the start-up library go through
// here as an argument vector. On a PC the command is recorded and nothing is
// run (platform/sim/sim_plat.h reads the record back); the answer is the
// configured status (0 unless a test sets another).
int plat_command(const std::vector<std::string>& argv);

// The runtime core names the calling task for the journal.
using plat_caller_name_fn = const char* (*)();
void plat_set_caller_name_fn(plat_caller_name_fn fn);

// rename(2); on a PC a test can make it fail (platform/sim/sim_plat.h).
int plat_rename(const char* from, const char* to);

// A named step of a save ("atomic.renamed", "settings.written", ...), with
// the file it concerns or null. Product code only passes it; on the
// instrument nothing happens. On a PC the simulation can end the process
// at a chosen pass of a chosen step (platform/sim/sim_fault.h), as a kill
// or a power cut at that moment would.
void plat_fault_point(const char* step, const char* file = nullptr);

// The flash partition of the start-up logo: its size, and a write that
// erases the partition and then programs the bytes from its start. 1
// written, 0 refused (more bytes than the partition holds) or failed. On a
// PC the partition is "<app>/sim/mtd/logo.bin".
size_t plat_logo_partition_size();
int plat_write_logo_partition(const void* data, size_t size);

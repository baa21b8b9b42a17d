// The fault points of a PC: plat_fault_point (platform/plat.h) ends the
// process with SIGKILL at the chosen pass of a named step, so a test cuts a
// save at a step it names instead of racing a timer against it.
//
// Armed in the process through the functions below or, for a whole
// instrument run, through the text file SIM_FAULT_STOP_AT_FILE, read at the
// first fault point of the process, one "name=value" per line:
//   step=S       the step's name, e.g. atomic.renamed
//   pass=N       the Nth pass of the step stops (default 1), counted from
//                the start of the process
//   file=NAME    only passes for a file whose path ends with NAME count
// Before the stop the record SIM_FAULT_RECORD_FILE is written: the armed
// lines as sim_fault_stop_text gives them, then "cut=" and the path the
// step passed, mapped into the application directory (empty for none); a
// line saying so goes to stderr.
#pragma once

#include <string>

// The settings file and the record of a stop, relative to the application
// directory.
extern const char* const SIM_FAULT_STOP_AT_FILE;  // "sim/faults/stop_at.txt"
extern const char* const SIM_FAULT_RECORD_FILE;   // "sim/faults/stopped.txt"

// The lines of a stop's settings file: "step=", "pass=", "file=".
std::string sim_fault_stop_text(const std::string& step, int pass, const std::string& file = "");

// Arms a stop at the pass-th pass of step from now on, counting only files
// whose path ends with file (every pass when empty).
void sim_fault_stop_at(const std::string& step, int pass, const std::string& file = "");

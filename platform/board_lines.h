// The board's lines beside the FPGA's register port: the edge inputs of
// the controller's GPIO (sysfs value files with an edge trigger) and the
// self checks of the serial chips. On a PC the simulation stands behind
// them (platform/sim/sim_board_lines.h).
#pragma once

#include <stdint.h>

#include <string>

// Opens the value file of the GPIO line with a rising-edge trigger. 1 when
// open, 0 when it could not be opened. Opening an open line opens it anew.
int plat_edge_input_open(int gpio);
bool plat_edge_input_is_open(int gpio);
// Blocks until the line reports its next event (a poll for priority data)
// and reads the value file's 4 bytes into value. 1 for an event; 0 at once
// when the line is not open, or when it is closed while waiting.
int plat_edge_input_wait(int gpio, uint32_t* value);

// The self check of one chip of the signal board ("FPGA", "AD9122",
// "ADF4360"): 1 passed; 0 failed, with the chip's information text.
int plat_chip_self_check(const std::string& chip, std::string* info);

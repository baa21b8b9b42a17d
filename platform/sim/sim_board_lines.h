// The simulated lines of the board (platform/board_lines.h) and the
// overload model, with their test hooks.
//
// Edge inputs: each GPIO line has an event count beside its value file
// "<sim root>sys/class/gpio/gpio<N>/value" (with "direction" and "edge").
// Opening a line queues one event, as the value file of a sysfs line
// reports one at once after it is opened; every raised edge queues one
// more. A wait takes one event, or answers 0 while the line is not open.
//
// Chips: a chip passes its self check unless a test has set it to fail,
// in process or by a file "<sim root>chips/<name>.fail" whose text is the
// chip's information text.
//
// Overload: the FPGA's detection flags the channel in register 31 (bit 4
// channel 1, bit 2 channel 2) and, while the detection is armed (register
// 158 bit 4 clear), raises an edge on the overload input, GPIO 117.
#pragma once

#include <string>

constexpr int SIM_OVERLOAD_GPIO = 117;

// Raises one edge on the line (whether or not it is open; a closed line
// drops it).
void sim_edge_input_raise(int gpio);
// Closes the line: a waiter wakes with 0, later waits answer 0 at once.
void sim_edge_input_close(int gpio);
// Events queued and not yet taken.
int sim_edge_input_pending(int gpio);

// Makes the chip fail its self check with the information text; an empty
// name clears every fault set in process.
void sim_chip_set_fail(const std::string& chip, const std::string& info);
void sim_chip_clear_faults();

// An overload on channel ch (0 or 1; any other value flags no channel).
// True when the armed detection raised an edge; false when it was masked
// (then it is only recorded).
bool sim_overload_raise(int ch);
// Overloads raised, and those that were masked, since the start.
int sim_overload_count();
int sim_overload_masked_count();

// The simulated FPGA's inputs from outside the board: the signal at the
// frequency counter's input, and whether each reference makes the PLL lock.
//
// Counter: a restart (register 112 bit 0 written 0, then 1) clears the ready
// bits of 118; the first read of a result register after it (the gate time
// has passed) measures the signal at the input, if there is one: the gate
// result (whole periods in a 1 s gate, 114/116), the reciprocal result (n
// periods, at least one, and the 150 MHz ticks they take and their positive
// width takes, 113/115, 120/122, 124/126), then both ready bits. A period
// longer than the tick count holds gives no reciprocal result.
//
// Clock: the reference selected is the relay's (the reference relay of the
// relay word last latched). Bit 4 of register 4 reads locked while the
// reference selected is the one the last PLL reset (register 4 bit 0 set)
// found, and the lock table says it locks. By default INT locks and EXT
// does not (nothing at the reference input).
//
// Tests of the whole process drive both through files of the simulation
// root, read again whenever they change: "input/counter.txt" with the lines
// "frequency=<Hz>" and "duty=<percent>" (no frequency line, or
// "frequency=none": no signal), and "input/clock.txt" with "int=<0|1>" and
// "ext=<0|1>".
#pragma once

#include <stdint.h>

// Test API (any thread).
void sim_counter_set_input(double frequency_hz, double duty_percent);
void sim_counter_set_no_signal();
void sim_clock_set_lock(int source, bool locks);  // source 0 INT, 1 EXT

// Hooks of the simulated FPGA, called under its lock: after a register
// write, for the value a read gives, and at its reset.
void sim_inputs_on_write(uint16_t* regs, int reg, uint16_t old, uint16_t relay_word);
uint16_t sim_inputs_read(uint16_t* regs, int reg, uint16_t relay_word);
void sim_inputs_reset();

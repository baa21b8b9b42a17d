// The simulated FPGA's feedback ADC (register 98): each read gives the
// word the test set with the ready bit (bit 15), until the test makes the
// converter dead, when the ready bit stays clear. After a reset: ready,
// word 0.
#pragma once

#include <stdint.h>

// Test API (any thread).
void sim_fb_adc_set_word(uint16_t word);
void sim_fb_adc_set_dead(bool dead);
// The reads of register 98 since the reset.
int sim_fb_adc_reads();

// Hooks of the simulated FPGA, called under its lock: the value a read of
// register 98 gives, and its reset.
uint16_t sim_fb_adc_read();
void sim_fb_adc_reset();

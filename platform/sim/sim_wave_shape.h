// What a wave memory holds, as an instrument on the output would name it.
// The board plays a memory without knowing where its samples came from, so
// the name comes from the samples alone: a built-in arbitrary wave of one of
// these shapes shows under that shape's name.
#pragma once

#include <stddef.h>
#include <stdint.h>

// "" for an empty memory, "dc" for one value, "square" for two, "sine" for
// one period of a sine, "ramp" for a triangle (rising straight from its
// lowest to its highest sample and falling straight back, a sawtooth
// included), "arb" for anything else.
const char* sim_wave_shape(const int16_t* samples, size_t n);

// The basic wave types and the output's load constants, for every caller of
// the configuration (models, client code, calibration, the front panel).
#pragma once

// Basic wave type.
enum cfg_wave_type_t : int {
    CFG_WAVE_SINE = 0,
    CFG_WAVE_SQUARE = 1,
    CFG_WAVE_RAMP = 2,
    CFG_WAVE_PULSE = 3,
    CFG_WAVE_NOISE = 4,
    CFG_WAVE_DC = 5,
    CFG_WAVE_ARB = 6,
};

// Output load meaning high impedance, and the output's source impedance.
constexpr int CFG_LOAD_HIGH_Z = 1000000;
constexpr double cfg_source_impedance = 50.0;

// The ids of the channel modes' choices: modulation type and modulating
// wave, sweep source, mode and direction, burst source and trigger output.
#pragma once

// Modulation type ids; the driver takes 0 as modulation off.
enum cfg_mod_type_t : int {
    CFG_MOD_AM = 1,
    CFG_MOD_FM = 2,
    CFG_MOD_PM = 3,
    CFG_MOD_ASK = 4,
    CFG_MOD_FSK = 5,
    CFG_MOD_PSK = 6,
    CFG_MOD_DSB_AM = 7,
    CFG_MOD_PWM = 8,
};

// Modulating wave ids.
enum cfg_mod_wave_id_t : int {
    CFG_MOD_WAVE_SINE = 0,
    CFG_MOD_WAVE_SQUARE = 1,
    CFG_MOD_WAVE_NOISE = 4,
    CFG_MOD_WAVE_ARB = 6,
    CFG_MOD_WAVE_TRIANGLE = 7,
    CFG_MOD_WAVE_UP_RAMP = 8,
    CFG_MOD_WAVE_DOWN_RAMP = 9,
};

enum cfg_sweep_source_t : int { CFG_SWEEP_SOURCE_INT = 0, CFG_SWEEP_SOURCE_EXT = 1, CFG_SWEEP_SOURCE_MAN = 2 };
enum cfg_sweep_mode_t : int { CFG_SWEEP_MODE_LINE = 0, CFG_SWEEP_MODE_LOG = 1 };
enum cfg_sweep_direction_t : int { CFG_SWEEP_DIRECTION_UP = 0, CFG_SWEEP_DIRECTION_DOWN = 1 };

enum cfg_burst_source_t : int {
    CFG_BURST_SOURCE_INT = 0,
    CFG_BURST_SOURCE_EXT = 1,
    CFG_BURST_SOURCE_MAN = 2,
};

enum cfg_burst_trig_out_t : int {
    CFG_BURST_TRIG_OUT_RISE = 0,
    CFG_BURST_TRIG_OUT_FALL = 1,
    CFG_BURST_TRIG_OUT_OFF = 2,
};

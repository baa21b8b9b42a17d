// The channel coupling's quantities and modes and the channels' phase mode.
#pragma once

// The coupled quantity.
enum cfg_coupling_type_t : int {
    CFG_COUPLING_FRQ = 0,
    CFG_COUPLING_AMP = 1,
    CFG_COUPLING_PHASE = 2,
};

// How the other channel follows the base channel.
enum cfg_coupling_mode_t : int {
    CFG_COUPLING_MODE_RATIO = 0,      // other = base x ratio
    CFG_COUPLING_MODE_DEVIATION = 1,  // other = base + deviation
};

// The channels' phase mode.
enum cfg_channel_mode_t : int {
    CFG_CHANNEL_MODE_INDEPENDENT = 0,
    CFG_CHANNEL_MODE_PHASE_LOCKED = 1,
};

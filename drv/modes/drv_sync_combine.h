// The sync output's routing and the wave combine of the two channels, as
// register arithmetic behind the facade (drv_if_t::set_sync_output,
// set_wave_combine, set_wave_combine_ratio).
#pragma once

// Register 82: bit 3 the sync channel, bit 1 set while the sync output is
// disabled. State 1 also releases the shared external input from the
// trigger path (relay switch 0). A state other than 0 or 1 writes nothing.
int drv_write_sync_output(int ch, int state);
// Register 86: bit 0 for channel 0, bit 1 for any other channel; set for
// on = 1, cleared otherwise.
int drv_write_wave_combine(int ch, int on);
// Register 88: the integer part of scale x 65535, the scale clamped into
// 0..1; a scale that is not a number writes nothing (-13).
int drv_write_wave_combine_ratio(double scale);

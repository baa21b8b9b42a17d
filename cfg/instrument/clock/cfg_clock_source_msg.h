// Client functions of the reference clock source (device-wide, channel 0).
#pragma once

// 0 INT, 1 EXT: 1, or a negative code when EXT did not lock and the source
// fell back to INT (the UI has been told).
int cfg_if_set_clock_source(int source);
// The source in force, or the request's negative code when the request fails.
int cfg_if_get_clock_source();
// Tells the UI that the reference is lost: 1.
int cfg_if_clock_source_unstable();

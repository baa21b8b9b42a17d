// The samples of the catalogue's built-in waves, computed from their shapes,
// so that a built-in wave whose file is missing can be made again (the
// driver asks for them through the generator installed here).
#pragma once

#include <stdint.h>

#include <vector>

// Replaces out with the 16384 samples of catalogue wave file `index` (the
// driver's wave index, 2 and up); false (out untouched) for another index.
bool cfg_build_in_wave_gen(int index, std::vector<int16_t>& out);

// Hands the generator to the driver; run once at start-up, before any wave
// is selected.
void cfg_build_in_wave_gen_install();

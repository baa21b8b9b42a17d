// Wave tables computed by the drivers: the sine, noise, ramp, square and
// harmonic tables; the catalogue of built-in wave files and, through the
// configuration's generator, their samples, so that a missing file can be
// made again.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Points of every built-in table.
constexpr int DRV_WAVE_STANDARD_LENGTH = 16384;

// The catalogue of built-in waves: M0 ... M196 by their display names.
constexpr int DRV_CATALOGUE_SIZE = 197;
// Display name of catalogue wave n ("StairUp" for 0); nullptr outside the catalogue.
const char* drv_catalogue_name(int n);
// The driver's wave index of catalogue wave n.
int drv_catalogue_index(int n);

// One built-in wave file: "<index>_<name>_ram.bin" in "config/wave/".
struct drv_build_in_wave_t {
    int index;         // the driver's wave index: 0 sine, 1 noise, 2-30 and 34-201 the catalogue
    std::string name;  // file name part, for example "stairup"
    std::string file;  // the whole file name, for example "2_stairup_ram.bin"
};

// All built-in wave files in index order (199 entries).
const std::vector<drv_build_in_wave_t>& drv_build_in_wave_table();
// The entry of a wave index, or nullptr.
const drv_build_in_wave_t* drv_build_in_wave_find(int index);

// Replaces out with the 16384 samples of a built-in wave file's contents;
// false (out untouched) for an index that has no file. The sine and the
// noise are the driver's own tables; the catalogue waves come from the
// generator that the configuration installs (false while there is none).
bool drv_wave_gen_build_in(int index, std::vector<int16_t>& out);
using drv_build_in_wave_gen_fn = bool (*)(int index, std::vector<int16_t>& out);
void drv_set_build_in_wave_gen(drv_build_in_wave_gen_fn gen);

// Replace out: `periods` periods of a full-scale sine (peak 32767).
void drv_wave_gen_sine(int points, int periods, std::vector<int16_t>& out);
// Replace out: Gaussian noise from a fixed seed, clipped to the sample range.
void drv_wave_gen_noise(int points, std::vector<int16_t>& out);
// Replace out: full-scale square, high for duty percent of the points.
void drv_wave_gen_square(double duty, int points, std::vector<int16_t>& out);
// Appends a ramp of that symmetry (percent): over the first half of the
// points the value rises from 0 to 32767 within symmetry percent of them and
// falls back to 0 over the rest; the second half mirrors the first with the
// sign changed, so symmetry 0 falls and 100 rises through the whole period.
void drv_wave_gen_ramp(double symmetry, int points, std::vector<int16_t>& out);

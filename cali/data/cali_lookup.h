// Helpers of the series' look-ups and prints: truncation without undefined
// behaviour, straight-line interpolation, the frequency compensation over a
// sheet of frequency-response points and the print of one sheet.
#pragma once

#include <string>

// One frequency-response point.
struct cali_frq_point_t {
    double freq;        // Hz
    double compensate;  // dB
};

// v truncated toward zero; a value that is not a number gives 0, and one
// beyond the int range the nearest end of it.
int cali_trunc_int(double v);

// The line through (x0, y0) and (x1, y1) at x; y0 when the two x coincide.
double cali_interpolate(double x0, double y0, double x1, double y1, double x);

// The compensation at freq over the sheet's points 0 .. count - 1: point 0
// at or below first (and for a frequency that is not a number), the last
// point at or above last, otherwise the line between the points k and k + 1
// with k the whole steps of freq.
double cali_frq_compensate(const cali_frq_point_t* points, int count, double freq, double first, double last,
                           double step);

// Appends the lines of one sheet's points 0 .. count - 1, then an empty line.
void cali_append_frq_sheet(std::string& out, int ch, int sheet, const cali_frq_point_t* points, int count);

/*
 * Turns a frequency into a compensation along straight lines between sheet points, clamps doubles
 * into int, and formats sheets as text. cali_frq_compensate picks the pair of points and
 * cali_interpolate does the arithmetic. No state is kept and no lock taken, so the points must not
 * change during a call.
 */
#include "cali/data/cali_lookup.h"

#include <climits>
#include <cmath>

#include "cali/data/cali_text.h"


int cali_trunc_int(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

double cali_interpolate(double x0, double y0, double x1, double y1, double x)
{
    if (x1 == x0) {
        return y0;
    }
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

double cali_frq_compensate(const cali_frq_point_t* points, int count, double freq, double first, double last,
                           double step)
{
    if (!(freq > first)) {
        return points[0].compensate;
    }
    if (freq >= last) {
        return points[count - 1].compensate;
    }
    // With a 5 MHz step, 12 MHz gives k = 2, the line between points 2 and 3. The cap keeps k + 1
    // inside the sheet.
    int k = static_cast<int>(freq / step);
    if (k > count - 2) {
        k = count - 2;
    }
    return cali_interpolate(points[k].freq, points[k].compensate, points[k + 1].freq, points[k + 1].compensate, freq);
}

void cali_append_frq_sheet(std::string& out, int ch, int sheet, const cali_frq_point_t* points, int count)
{
    for (int i = 0; i < count; ++i) {
        cali_appendf(out, "cali_frq_data[ch=%d][sheet=%d][index=%d].{ freq = %lf, compensate = %lf }\n", ch, sheet, i,
                     points[i].freq, points[i].compensate);
    }
    out += "\n";
}

#include "platform/sim/sim_wave_shape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A sample may stray from the ideal shape by its rounding, a DAC-width
// rescale and a thousandth of the amplitude.
double tolerance(double amplitude)
{
    return 2.0 + amplitude * 1e-3;
}

bool two_values(const int16_t* s, size_t n, int16_t lo, int16_t hi)
{
    return std::all_of(s, s + n, [lo, hi](int16_t v) { return v == lo || v == hi; });
}

// One period starting at its zero crossing upwards, as the phase register
// places the start.
bool is_sine(const int16_t* s, size_t n, int16_t lo, int16_t hi)
{
    const double mid = (static_cast<double>(hi) + lo) / 2.0;
    const double amp = (static_cast<double>(hi) - lo) / 2.0;
    const double tol = tolerance(amp);
    for (size_t i = 0; i < n; ++i) {
        const double ideal = mid + amp * std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
        if (std::fabs(s[i] - ideal) > tol) {
            return false;
        }
    }
    return true;
}

// Straight from the sample at a to the one at b, going round the memory.
bool straight(const int16_t* s, size_t n, size_t a, size_t b, double tol)
{
    const size_t len = (b + n - a) % n;
    for (size_t k = 1; k < len; ++k) {
        const double ideal = s[a] + (static_cast<double>(s[b]) - s[a]) * static_cast<double>(k) / static_cast<double>(len);
        if (std::fabs(s[(a + k) % n] - ideal) > tol) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* sim_wave_shape(const int16_t* s, size_t n)
{
    if (n == 0) {
        return "";
    }
    const auto [lo_it, hi_it] = std::minmax_element(s, s + n);
    const int16_t lo = *lo_it;
    const int16_t hi = *hi_it;
    if (lo == hi) {
        return "dc";
    }
    if (two_values(s, n, lo, hi)) {
        return "square";
    }
    if (is_sine(s, n, lo, hi)) {
        return "sine";
    }
    const size_t low = static_cast<size_t>(lo_it - s);
    const size_t high = static_cast<size_t>(hi_it - s);
    const double tol = tolerance((static_cast<double>(hi) - lo) / 2.0);
    if (straight(s, n, low, high, tol) && straight(s, n, high, low, tol)) {
        return "ramp";
    }
    return "arb";
}

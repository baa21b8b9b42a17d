/*
 * Computes the samples of a built-in wave from a formula, given the driver's wave index. The index
 * is checked and turned into a catalogue name, and the name selects a function of x over one
 * period. That function is sampled at DRV_WAVE_STANDARD_LENGTH points and stretched to
 * -32767..32767, so only the outline of a formula matters, not its offset or scale. Noise is a
 * hash of position and seed instead of the output of a random generator, so it keeps no state
 * between points. The name and shape tables are static and are filled on first use.
 */
#include "cfg/channel/arb/cfg_build_in_wave_gen.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "drv/wave/drv_wave_gen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Deterministic noise in [-1, 1) for a point and a seed.
double hash_noise(uint32_t k, uint32_t seed)
{
    // Multiplication binds tighter than ^, so point and seed are each spread by their own factors
    // before they are combined. The mixing relies on unsigned arithmetic wrapping at 32 bits; a
    // wider or signed type would change the noise.
    uint32_t h = k * 0x9E3779B1u ^ (seed * 0x85EBCA77u + 0x165667B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Dividing by 2^31 puts h in [0, 2), and the subtraction centres it: h = 0 gives -1, h =
    // 0x80000000 gives 0, and 1 itself is not reached.
    return h / 2147483648.0 - 1.0;
}

// Noise smoothed over `cells` cells per period.
double smooth_noise(double x, int cells, uint32_t seed)
{
    // The whole part of p picks the cell and the rest is the place within it: x = 0.5 with 5 cells
    // gives p = 2.5, so cell 2, halfway to cell 3.
    double p = x * cells;
    uint32_t k = static_cast<uint32_t>(p);
    double f = p - k;
    // Eases the blend so that its slope is zero at both cell borders and neighbouring cells join
    // without a kink; f = 0.25 becomes 0.15625. The noise is exactly the hash value of cell k at f
    // = 0.
    f = f * f * (3 - 2 * f);
    return hash_noise(k, seed) * (1 - f) + hash_noise(k + 1, seed) * f;
}

// Scales x back to a sample position before hashing, so the noise jumps from point to point where
// smooth_noise glides between cells.
double point_noise(double x, uint32_t seed)
{
    return hash_noise(static_cast<uint32_t>(x * DRV_WAVE_STANDARD_LENGTH), seed);
}

// The peak is 1 at mu whatever sigma is, as there is no scaling to unit area; one sigma away the
// value is about 0.607. sigma must not be zero.
double gauss(double x, double mu, double sigma)
{
    double u = (x - mu) / sigma;
    return std::exp(-0.5 * u * u);
}

// Expects lim to be zero or more. A NaN passes through unchanged because both comparisons are
// false for it, so it has to be replaced elsewhere.
double clip(double v, double lim)
{
    return v > lim ? lim : (v < -lim ? -lim : v);
}

double tri(double x)  // 0 -> 1 -> 0 over one period
{
    return 1.0 - std::fabs(2.0 * x - 1.0);
}

// One synthetic heartbeat (P, QRS, T) over a period, shaped by a variant.
double ecg(double x, int variant)
{
    // The remainders by 5, 3, 4 and 6 give each variant from 0 to 59 its own mix of rate and
    // amplitudes. The rate runs from 1.0 to 1.6; at 1.6 the second beat starts at x = 0.625 and
    // the period ends at q = 0.6, just before its T peak.
    double rate = 1.0 + 0.15 * (variant % 5);
    double q = std::fmod(x * rate, 1.0);
    double p_amp = 0.12 + 0.02 * (variant % 3);
    double t_amp = 0.25 + 0.05 * (variant % 4);
    double r_amp = 1.0 - 0.05 * (variant % 6);
    // Variants from 10 on lift the stretch between S and T by a constant level: 0.05 for variant
    // 10, 0.3 for variant 15.
    double st = variant >= 10 ? 0.05 * (variant - 9) : 0.0;
    // The beat is a sum of narrow bells centred in q on P at 0.18, Q at 0.36, R at 0.39, S at 0.42
    // and T at 0.62, with Q and S subtracted. The lifted level is a plain step between 0.44 and
    // 0.55.
    return p_amp * gauss(q, 0.18, 0.025) - 0.1 * gauss(q, 0.36, 0.008) + r_amp * gauss(q, 0.39, 0.01) -
           0.2 * gauss(q, 0.42, 0.01) + (q > 0.44 && q < 0.55 ? st : 0.0) + t_amp * gauss(q, 0.62, 0.05);
}

double erf_inv(double y)
{
    // The inverse is infinite at -1 and 1, so those inputs and anything beyond them answer a
    // finite -6 or 6.
    if (y <= -1.0 || y >= 1.0) {
        return y < 0 ? -6.0 : 6.0;
    }
    double x = 0.0;
    // Newton's method on erf(x) - y, dividing by the derivative of erf. Starting from 0, where erf
    // is steepest, the steps move towards the root from the inner side without overshooting,
    // because erf flattens steadily away from 0.
    for (int i = 0; i < 60; ++i) {
        double e = std::erf(x) - y;
        x -= e / (2.0 / std::sqrt(kPi) * std::exp(-x * x));
    }
    return x;
}

// Integral of f over [a, b] by Simpson's rule.
double integrate(const std::function<double(double)>& f, double a, double b, int steps)
{
    // steps must be even, since the weights run 1, 4, 2, 4, 1 for 4 steps and an odd count would
    // break the pattern. With b below a, h is negative and the integral changes sign, which SinInt
    // relies on for the negative half of its range.
    double h = (b - a) / steps;
    double s = f(a) + f(b);
    for (int i = 1; i < steps; ++i) {
        s += f(a + i * h) * (i % 2 ? 4 : 2);
    }
    return s * h / 3.0;
}

// Dolph-Chebyshev window (-100 dB side lobes) over m points, by the
// frequency-sampling form.
std::vector<double> chebwin(int m)
{
    // 100 dB is an amplitude ratio of 10^5. beta is chosen so that the polynomial of order m - 1
    // has exactly that value at beta, against at most 1 inside [-1, 1]. m must be at least 2
    // because m - 1 is a divisor.
    double beta = std::cosh(std::acosh(std::pow(10.0, 5.0)) / (m - 1));
    // Chebyshev polynomial of order m - 1. The cosine form holds only for |x| up to 1, where acos
    // is defined, and the cosh form takes over outside.
    auto cheb = [m](double x) {
        int n = m - 1;
        if (std::fabs(x) <= 1.0) {
            return std::cos(n * std::acos(x));
        }
        // The cosh form sees only |x|, so the sign is put back here: an odd order is negative
        // below -1, an even one is positive on both sides.
        return (x > 0 || n % 2 == 0 ? 1.0 : -1.0) * std::cosh(n * std::acosh(std::fabs(x)));
    };
    std::vector<double> w(static_cast<size_t>(m));
    for (int n = 0; n < m; ++n) {
        double s = 0;
        for (int k = 0; k < m; ++k) {
            // Sums the frequency samples back into window point n. Measuring n from the centre (m
            // - 1) / 2 makes the window symmetric; for 65 points the centre is point 32.
            s += cheb(beta * std::cos(kPi * k / m)) * std::cos(kTwoPi * k * (n - (m - 1) / 2.0) / m);
        }
        w[static_cast<size_t>(n)] = s;
    }
    // The sum has no fixed scale, so dividing by the largest point brings the peak to 1.
    double mx = *std::max_element(w.begin(), w.end());
    for (double& v : w) {
        v /= mx;
    }
    return w;
}

// Taylor window (4 nearly constant side lobes at -30 dB).
double taylorwin(double x)
{
    const int nbar = 4;
    // 30 dB is an amplitude ratio of 10^1.5, about 31.6, which gives a of about 1.32 and s2 of
    // about 1.14. s2 stretches the zeros of the pattern so that the controlled side lobes meet the
    // regular ones at nbar.
    double a = std::acosh(std::pow(10.0, 30.0 / 20.0)) / kPi;
    double s2 = nbar * nbar / (a * a + (nbar - 0.5) * (nbar - 0.5));
    double w = 1.0;
    for (int m = 1; m < nbar; ++m) {
        double num = 1.0, den = 1.0;
        for (int i = 1; i < nbar; ++i) {
            num *= 1.0 - m * m / (s2 * (a * a + (i - 0.5) * (i - 0.5)));
            // The factor for i == m would be 1 - 1 = 0 and make the division by den fail, so it is
            // left out. The casts keep the ratio of the squares from being an integer division.
            if (i != m) {
                den *= 1.0 - double(m * m) / double(i * i);
            }
        }
        double fm = (m % 2 ? 1.0 : -1.0) * num / (2.0 * den);
        // Adds three cosine terms to a mean level of 1. Shifting x by 0.5 puts the centre of the
        // window in the middle of the period.
        w += 2.0 * fm * std::cos(kTwoPi * m * (x - 0.5));
    }
    return w;
}

using shape_fn = std::function<double(double)>;

// The shape of a catalogue wave over one period, x in [0, 1); the samples
// are the shape scaled so that its range spans the sample range.
shape_fn shape_of(const std::string& name, uint32_t seed)
{
    // t turns x into an angle over one full turn, and u maps it onto a range: u(0.5, -10, 10) is
    // 0. The table's functions outlive this call, so they must capture both by value and not by
    // reference.
    auto t = [](double x) { return kTwoPi * x; };
    auto u = [](double x, double lo, double hi) { return lo + (hi - lo) * x; };

    // Families with a number in their name are handled before the table, and the digits after the
    // prefix become the parameter: 20 gives a duty of 0.2. atoi answers 0 when no digits follow. A
    // name shorter than the prefix just compares unequal.
    if (name.compare(0, 10, "SquareDuty") == 0) {
        double duty = std::atoi(name.c_str() + 10) / 100.0;
        return [duty](double x) { return x < duty ? 1.0 : -1.0; };
    }
    if (name.compare(0, 3, "ECG") == 0) {
        int v = std::atoi(name.c_str() + 3);
        return [v](double x) { return ecg(x, v); };
    }
    if (name.compare(0, 4, "Tens") == 0) {
        int v = std::atoi(name.c_str() + 4);
        return [v](double x) {
            // Gives 2 * v pulse pairs per period, each a positive part of width w followed by an
            // equally wide one at -0.6. For v = 3 there are six pairs, at 1 up to q = 0.12, at
            // -0.6 up to 0.24 and at 0 for the rest.
            double q = std::fmod(x * (2 * v), 1.0);
            double w = 0.04 * v;
            return q < w ? 1.0 : (q < 2 * w ? -0.6 : 0.0);
        };
    }
    // Keys must match the catalogue names letter for letter. Values may have any range, because
    // from_shape stretches them, so an added constant or a common factor has no effect on the
    // samples. Where a formula has a pole, the entry narrows its range, clips the result or
    // answers a fixed value there; a pole left close by would set the scale and squeeze the rest
    // of the wave flat. Formulas with a square root use max(0, ...) to keep rounding from making
    // the argument negative.
    static const std::vector<std::pair<std::string, shape_fn>> shapes = {
        {"StairUp", [](double x) { return std::floor(x * 6) / 5; }},
        {"StairDn", [](double x) { return 1 - std::floor(x * 6) / 5; }},
        {"StairUD", [](double x) { return std::floor(std::min(tri(x) * 5, 4.999)); }},
        {"Ppulse", [](double x) { return x < 0.25 ? 1.0 : 0.0; }},
        {"Npulse", [](double x) { return x < 0.25 ? -1.0 : 0.0; }},
        {"Trapezia", [](double x) { return x < 0.2 ? x / 0.2 : (x < 0.5 ? 1.0 : (x < 0.7 ? (0.7 - x) / 0.2 : 0.0)); }},
        {"Upramp", [](double x) { return x; }},
        {"Dnramp", [](double x) { return 1 - x; }},
        {"ExpFal", [](double x) { return std::exp(-5 * x); }},
        {"ExpRise", [](double x) { return 1 - std::exp(-5 * x); }},
        {"LogFall", [](double x) { return -std::log(x * 99 + 1); }},
        {"LogRise", [](double x) { return std::log(x * 99 + 1); }},
        {"Sqrt", [](double x) { return std::sqrt(x); }},
        {"Root3", [](double x) { return std::cbrt(2 * x - 1); }},
        {"X^2", [](double x) { return (2 * x - 1) * (2 * x - 1); }},
        {"X^3", [](double x) { return std::pow(2 * x - 1, 3); }},
        {"Sinc", [u](double x) { double v = u(x, -8 * kPi, 8 * kPi); return v == 0 ? 1.0 : std::sin(v) / v; }},
        {"Gussian", [](double x) { return gauss(x, 0.5, 0.1); }},
        {"Dlorentz", [u](double x) { double v = u(x, -10, 10); return -2 * v / std::pow(1 + v * v, 2); }},
        {"Haversine", [t](double x) { return (1 - std::cos(t(x))) / 2; }},
        {"Lorentz", [u](double x) { double v = u(x, -10, 10); return 1 / (1 + v * v); }},
        {"Gauspuls", [](double x) { return gauss(x, 0.5, 0.08) * std::cos(kTwoPi * 10 * (x - 0.5)); }},
        {"Gmonopuls", [u](double x) { double v = u(x, -5, 5); return v * std::exp(-v * v / 2); }},
        {"Tripuls", [](double x) { return std::max(0.0, 1 - std::fabs(x - 0.5) / 0.1); }},
        {"Cardiac", [](double x) { return ecg(x, 0) + 0.05 * std::sin(kTwoPi * x); }},
        {"Quake", [seed](double x) { return std::exp(-4 * x) * std::sin(kTwoPi * 30 * x) * (0.5 + 0.5 * smooth_noise(x, 64, seed)) + 0.3 * std::exp(-4 * x) * point_noise(x, seed); }},
        {"Chirp", [](double x) { return std::sin(kTwoPi * (x + 10 * x * x)); }},
        {"Twotone", [t](double x) { return std::sin(5 * t(x)) + std::sin(7 * t(x)); }},
        {"SNR", [t, seed](double x) { return std::sin(t(x)) + 0.2 * point_noise(x, seed); }},
        {"Hamming", [t](double x) { return 0.54 - 0.46 * std::cos(t(x)); }},
        {"Hanning", [t](double x) { return 0.5 - 0.5 * std::cos(t(x)); }},
        {"kaiser", [](double x) { double v = 2 * x - 1; return std::cyl_bessel_i(0.0, 6.0 * std::sqrt(std::max(0.0, 1 - v * v))); }},
        {"Blackman", [t](double x) { return 0.42 - 0.5 * std::cos(t(x)) + 0.08 * std::cos(2 * t(x)); }},
        {"Gausswin", [](double x) { double v = 2.5 * (2 * x - 1); return std::exp(-0.5 * v * v); }},
        {"Triangle", [](double x) { return tri(x); }},
        {"Bartlett-Hann", [t](double x) { return 0.62 - 0.48 * std::fabs(x - 0.5) - 0.38 * std::cos(t(x)); }},
        {"Bartlett", [](double x) { return tri(x); }},
        {"Tan", [](double x) { return std::tan((2 * x - 1) * 1.45); }},
        {"Cot", [u](double x) { return clip(1 / std::tan(u(x, 0.12, kPi - 0.12)), 8.3); }},
        {"Sec", [](double x) { return 1 / std::cos((2 * x - 1) * 1.45); }},
        {"Csc", [u](double x) { return 1 / std::sin(u(x, 0.12, kPi - 0.12)); }},
        {"Asin", [](double x) { return std::asin(2 * x - 1); }},
        {"Acos", [](double x) { return std::acos(2 * x - 1); }},
        {"Atan", [](double x) { return std::atan((2 * x - 1) * 10); }},
        {"Acot", [](double x) { return kPi / 2 - std::atan((2 * x - 1) * 10); }},
        {"Square", [](double x) { return x < 0.5 ? 1.0 : -1.0; }},
        {"SineTra", [t](double x) { double q = std::fmod(x * 2, 1.0); return q < 0.3 ? 0.0 : std::sin(t(x)); }},
        {"SineVer", [t](double x) { return clip(std::sin(t(x)), 0.7); }},
        {"AmpALT", [t](double x) { return (0.4 + 0.6 * std::floor(std::fmod(x * 4, 2.0))) * std::sin(8 * t(x)); }},
        {"AttALT", [t](double x) { return std::exp(-3 * std::fmod(x * 4, 1.0)) * std::sin(16 * t(x)); }},
        {"RoundHalf", [](double x) { double v = 2 * x - 1; return std::sqrt(std::max(0.0, 1 - v * v)); }},
        {"RoundsPM", [](double x) { double q = std::fmod(x * 2, 1.0) * 2 - 1; double r = std::sqrt(std::max(0.0, 1 - q * q)); return x < 0.5 ? r : -r; }},
        {"BlaseiWave", [](double x) { double v = x * 12; return v * std::exp(-v) * std::sin(kTwoPi * 6 * x); }},
        {"DampedOsc", [](double x) { return std::exp(-4 * x) * std::sin(kTwoPi * 10 * x); }},
        {"SwingOsc", [t](double x) { return std::sin(t(x) / 2) * std::sin(12 * t(x)); }},
        {"Discharge", [](double x) { return std::exp(-20 * std::fmod(x, 0.25)); }},
        {"Pahcur", [t](double x) { double s = std::sin(t(x)); return std::fabs(s) > 0.5 ? s : 0.0; }},
        {"Combin", [t](double x) { return std::sin(t(x)) + std::sin(3 * t(x)) / 3 + std::sin(5 * t(x)) / 5; }},
        {"SCR", [t](double x) { double q = std::fmod(x * 2, 1.0); return q < 0.4 || x >= 0.5 ? 0.0 : std::sin(t(x)); }},
        {"Butterworth", [](double x) { double w = 3 * x; return 1 / std::sqrt(1 + std::pow(w, 8)); }},
        {"Chebyshev1", [](double x) { double w = 2 * x; double c = w <= 1 ? std::cos(4 * std::acos(w)) : std::cosh(4 * std::acosh(w)); return 1 / std::sqrt(1 + 0.25 * c * c); }},
        {"Chebyshev2", [](double x) { double w = 0.05 + 2 * x; double iw = 1 / w; double c = iw <= 1 ? std::cos(4 * std::acos(iw)) : std::cosh(4 * std::acosh(iw)); return 1 / std::sqrt(1 + 1 / (0.01 * c * c)); }},
        {"TV", [](double x) { if (x < 0.075) return -0.3; if (x < 0.15) return 0.0; if (x < 0.2) return 0.1 * std::sin(kTwoPi * 60 * x); if (x < 0.25) return 0.0; return 0.1 + 0.9 * std::floor((x - 0.25) / 0.75 * 8) / 7; }},
        {"Voice", [t](double x) { return (0.6 + 0.4 * std::sin(3 * t(x))) * (std::sin(20 * t(x)) + 0.5 * std::sin(47 * t(x)) + 0.25 * std::sin(83 * t(x))); }},
        {"Surge", [](double x) { return std::exp(-x / 0.15) - std::exp(-x / 0.01); }},
        {"Radar", [](double x) { double q = std::fmod(x * 4, 1.0); return q < 0.1 ? std::sin(kTwoPi * 200 * x) : 0.0; }},
        {"Ripple", [t](double x) { return std::fabs(std::sin(3 * t(x))) * 0.1 + 1.0; }},
        {"Gamma", [](double x) { double v = x * 15; return v * v * std::exp(-v); }},
        {"StepResp", [](double x) { double v = x * 20; return 1 - std::exp(-0.3 * v) * std::cos(2 * v); }},
        {"BandLimited", [t](double x) { double s = 0; for (int k = 1; k <= 15; k += 2) s += std::sin(k * t(x)) / k; return s; }},
        {"CPulse", [t](double x) { static const int barker[13] = {1, 1, 1, 1, 1, -1, -1, 1, 1, -1, 1, -1, 1}; if (x >= 0.65) return 0.0; int chip = static_cast<int>(x / 0.05); return barker[chip] * std::sin(40 * t(x)); }},
        {"CWPulse", [t](double x) { return x > 0.3 && x < 0.7 ? std::sin(30 * t(x)) : 0.0; }},
        {"GateVibr", [t](double x) { double q = std::fmod(x * 3, 1.0); return q < 0.5 ? std::sin(kPi * q * 2) * std::sin(24 * t(x)) : 0.0; }},
        {"LFMPulse", [](double x) { if (x < 0.2 || x > 0.8) return 0.0; double v = (x - 0.2) / 0.6; return std::sin(kTwoPi * (5 * v + 25 * v * v)); }},
        {"MCNoise", [seed](double x) { double burst = smooth_noise(x, 8, seed + 1) > 0.2 ? 1.0 : 0.2; return burst * point_noise(x, seed); }},
        {"AM", [t](double x) { return (1 + 0.5 * std::sin(t(x))) * std::sin(20 * t(x)); }},
        {"FM", [t](double x) { return std::sin(20 * t(x) + 5 * std::sin(t(x))); }},
        {"PFM", [t](double x) { return std::sin(20 * t(x) + 5 * std::sin(t(x))) >= 0 ? 1.0 : -1.0; }},
        {"PM", [t](double x) { return std::sin(20 * t(x) + 2 * std::sin(t(x))); }},
        {"PWM", [t](double x) { double q = std::fmod(x * 20, 1.0); double duty = 0.5 + 0.4 * std::sin(t(x)); return q < duty ? 1.0 : -1.0; }},
        {"EOG", [seed](double x) { double s = std::floor(x * 5) / 4; return s + 0.05 * smooth_noise(x, 200, seed); }},
        {"EEG", [t, seed](double x) { return std::sin(10 * t(x)) * (0.6 + 0.4 * smooth_noise(x, 6, seed)) + 0.5 * smooth_noise(x, 300, seed + 1) + 0.3 * std::sin(4 * t(x)); }},
        {"EMG", [seed](double x) { double env = std::max(0.0, std::sin(kTwoPi * 2 * x)); return (0.1 + env) * point_noise(x, seed); }},
        {"Pulseilogram", [](double x) { return gauss(x, 0.2, 0.05) + 0.45 * gauss(x, 0.45, 0.08); }},
        {"ResSpeed", [](double x) { return x < 0.4 ? std::sin(kPi * x / 0.4) : -0.6 * std::sin(kPi * (x - 0.4) / 0.6); }},
        {"LFPulse", [](double x) { double q = std::fmod(x * 5, 1.0); return q < 0.1 ? 1.0 : (q < 0.2 ? -1.0 : 0.0); }},
        {"Airy", [u](double x) {
             double z = u(x, -15, 5);
             // Reached at x = 0.75. The general formula would multiply zero by an infinite Bessel
             // value here, so the known value at 0 is given directly.
             if (z == 0) return 0.355028053887817;
             double a = std::fabs(z);
             double zeta = 2.0 / 3.0 * std::pow(a, 1.5);
             if (z > 0) return std::sqrt(a / 3) * std::cyl_bessel_k(1.0 / 3, zeta) / kPi;
             // Works out the Bessel function of order -1/3 from the two of order 1/3, because the
             // library functions take no negative order. The negative side of the Airy function
             // needs the sum of both orders.
             double jm = std::cos(kPi / 3) * std::cyl_bessel_j(1.0 / 3, zeta) - std::sin(kPi / 3) * std::cyl_neumann(1.0 / 3, zeta);
             return std::sqrt(a) / 3 * (std::cyl_bessel_j(1.0 / 3, zeta) + jm);
         }},
        {"Besselj", [u](double x) { return std::cyl_bessel_j(0.0, u(x, 0, 30)); }},
        {"Bessely", [u](double x) { return std::cyl_neumann(0.0, u(x, 0.8, 30)); }},
        {"Dirichlet", [u](double x) { double v = u(x, -2 * kPi, 2 * kPi); double d = 7 * std::sin(v / 2); return std::fabs(d) < 1e-12 ? 1.0 : std::sin(7 * v / 2) / d; }},
        {"Erf", [u](double x) { return std::erf(u(x, -3, 3)); }},
        {"Erfc", [u](double x) { return std::erfc(u(x, -3, 3)); }},
        {"ErfcInv", [u](double x) { return erf_inv(1 - u(x, 0.005, 1.995)); }},
        {"ErfInv", [u](double x) { return erf_inv(u(x, -0.995, 0.995)); }},
        {"Laguerre", [u](double x) { return std::laguerre(4, u(x, 0, 10)); }},
        {"Legend", [](double x) { return std::legendre(5, 2 * x - 1); }},
        {"Versiera", [u](double x) { double v = u(x, -5, 5); return 1 / (1 + v * v); }},
        {"Weibull", [u](double x) { double v = u(x, 0, 3); return 1.5 * std::sqrt(v) * std::exp(-std::pow(v, 1.5)); }},
        {"LogNormal", [u](double x) { double v = u(x, 0.001, 5); double l = std::log(v); return std::exp(-l * l / 0.5) / v; }},
        {"Laplace", [u](double x) { return std::exp(-std::fabs(u(x, -5, 5))); }},
        {"Maxwell", [u](double x) { double v = u(x, 0, 5); return v * v * std::exp(-v * v / 2); }},
        {"Rayleigh", [u](double x) { double v = u(x, 0, 5); return v * std::exp(-v * v / 2); }},
        {"Cauchy", [u](double x) { double v = u(x, -10, 10); return 1 / (kPi * (1 + v * v)); }},
        {"CosH", [u](double x) { return std::cosh(u(x, -3, 3)); }},
        {"CosInt", [u](double x) { double v = u(x, 0.1, 20); return 0.5772156649 + std::log(v) + integrate([](double s) { return s == 0 ? 0.0 : (std::cos(s) - 1) / s; }, 0, v, 64); }},
        {"CotH", [u](double x) { double v = u(x, -3, 3); return std::fabs(v) < 0.1 ? (v < 0 ? -10.0 : 10.0) * std::fabs(v) / 0.1 : 1 / std::tanh(v); }},
        {"CscH", [u](double x) { double v = u(x, -3, 3); return clip(std::fabs(v) < 1e-9 ? 0.0 : 1 / std::sinh(v), 10); }},
        {"SecH", [u](double x) { return 1 / std::cosh(u(x, -5, 5)); }},
        {"SinH", [u](double x) { return std::sinh(u(x, -3, 3)); }},
        {"SinInt", [u](double x) { double v = u(x, -20, 20); return integrate([](double s) { return s == 0 ? 1.0 : std::sin(s) / s; }, 0, v, 64); }},
        {"TanH", [u](double x) { return std::tanh(u(x, -3, 3)); }},
        {"ACosH", [u](double x) { return std::acosh(u(x, 1, 10)); }},
        {"ASecH", [u](double x) { return std::acosh(1 / u(x, 0.01, 1)); }},
        {"ASinH", [u](double x) { return std::asinh(u(x, -10, 10)); }},
        {"ATanH", [u](double x) { return std::atanh(u(x, -0.99, 0.99)); }},
        {"ACsch", [u](double x) { double v = u(x, -5, 5); return clip(std::fabs(v) < 1e-9 ? 0.0 : std::asinh(1 / v), 4); }},
        {"ACoth", [u](double x) { return std::atanh(1 / u(x, 1.01, 10)); }},
        {"BohmanWin", [](double x) { double v = std::fabs(2 * x - 1); return (1 - v) * std::cos(kPi * v) + std::sin(kPi * v) / kPi; }},
        {"ChebWin", [](double x) { static const std::vector<double> w = chebwin(65); double p = x * 64; int k = static_cast<int>(p); double f = p - k; return w[static_cast<size_t>(k)] * (1 - f) + w[static_cast<size_t>(std::min(k + 1, 64))] * f; }},
        {"FlattopWin", [t](double x) { double a = t(x); return 0.21557895 - 0.41663158 * std::cos(a) + 0.277263158 * std::cos(2 * a) - 0.083578947 * std::cos(3 * a) + 0.006947368 * std::cos(4 * a); }},
        {"ParzenWin", [](double x) { double v = std::fabs(2 * x - 1); return v <= 0.5 ? 1 - 6 * v * v + 6 * v * v * v : 2 * std::pow(1 - v, 3); }},
        {"TaylorWin", [](double x) { return taylorwin(x); }},
        {"TukeyWin", [](double x) { const double a = 0.5; if (x < a / 2) return 0.5 * (1 - std::cos(kTwoPi * x / a)); if (x > 1 - a / 2) return 0.5 * (1 - std::cos(kTwoPi * (1 - x) / a)); return 1.0; }},
        {"demo1_375pts", [t](double x) { double q = std::floor(x * 375) / 375; return std::sin(t(q)) + 0.3 * std::sin(5 * t(q)); }},
        {"demo1_16kpts", [t](double x) { return std::sin(t(x)) + 0.3 * std::sin(5 * t(x)); }},
        {"demo2_3kpts", [t](double x) { double q = std::floor(x * 3000) / 3000; return std::sin(3 * t(q)) * std::exp(-2 * q) + 0.2 * std::sin(31 * t(q)); }},
        {"demo2_16kpts", [t](double x) { return std::sin(3 * t(x)) * std::exp(-2 * x) + 0.2 * std::sin(31 * t(x)); }},
    };
    for (const auto& s : shapes) {
        if (s.first == name) {
            return s.second;
        }
    }
    // A name without a shape yields a constant, which from_shape turns into a full-length wave of
    // zeros.
    return [](double) { return 0.0; };
}

// Works in two passes, because the scale is known only when the lowest and highest values of the
// whole period have been found.
void from_shape(const shape_fn& f, std::vector<int16_t>& out)
{
    const int n = DRV_WAVE_STANDARD_LENGTH;
    std::vector<double> v(static_cast<size_t>(n));
    double lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        double y = f(static_cast<double>(i) / n);
        // Replaced before the limits are taken; a single infinity would otherwise make the range
        // infinite and spoil the scaling of all the other points.
        if (!std::isfinite(y)) {
            y = 0;
        }
        v[static_cast<size_t>(i)] = y;
        // The first point sets both limits. Starting from the initial 0 instead would count 0 as
        // part of the range, and Ripple, which stays between 1.0 and 1.1, would lose most of its
        // swing.
        if (i == 0 || y < lo) {
            lo = y;
        }
        if (i == 0 || y > hi) {
            hi = y;
        }
    }
    // Ppulse runs from 0 to 1, so mid and half are both 0.5, and its levels become -32767 and
    // 32767.
    double mid = (hi + lo) / 2, half = (hi - lo) / 2;
    out.assign(static_cast<size_t>(n), 0);
    // A constant shape has no range to stretch and would divide by zero; out already holds the
    // zeros at full length.
    if (half <= 0) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The outline is stretched evenly about its middle, so -32768 is not used. The clip keeps
        // a rounding error in the division from leaving the int16 range.
        double s = std::nearbyint((v[static_cast<size_t>(i)] - mid) / half * 32767.0);
        out[static_cast<size_t>(i)] = static_cast<int16_t>(clip(s, 32767));
    }
}

// The catalogue's display names by the driver's wave index.
std::vector<std::string> catalogue_by_index()
{
    // The highest index is 196 + 5 = 201, hence 202 entries. Indexes that no catalogue number maps
    // to, such as 0, 1 and 31 to 33, keep an empty name.
    std::vector<std::string> names(202);
    for (int n = 0; n < DRV_CATALOGUE_SIZE; ++n) {
        names[static_cast<size_t>(drv_catalogue_index(n))] = drv_catalogue_name(n);
    }
    return names;
}

}  // namespace

bool cfg_build_in_wave_gen(int index, std::vector<int16_t>& out)
{
    // Refused before out is touched, so false leaves it unchanged. The access to names below has
    // no range check of its own and depends on the driver's lookup refusing indexes above 201.
    if (index < 2 || !drv_build_in_wave_find(index)) {
        return false;
    }
    static const std::vector<std::string> names = catalogue_by_index();
    from_shape(shape_of(names[static_cast<size_t>(index)], static_cast<uint32_t>(index)), out);
    return true;
}

// Hands the generator to the driver as a callback, so the driver can ask for samples by its own
// index without depending on the formulas here.
void cfg_build_in_wave_gen_install() { drv_set_build_in_wave_gen(cfg_build_in_wave_gen); }

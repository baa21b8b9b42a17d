/*
 * Computes the sine, noise, square and ramp tables as int16 samples and maps catalogue numbers to
 * wave indexes and file names. The name table is built once on first use and then shared
 * read-only. Sine, noise and square replace their output vector, while the ramp appends to it. A
 * request by index is answered here for 0 and 1 and otherwise handed to a generator function held
 * in an atomic, which has to be installed before those indexes yield samples.
 */
#include "drv/wave/drv_wave_gen.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Display names of the catalogue waves M0 ... M196, in order.
const char* const kCatalogue[DRV_CATALOGUE_SIZE] = {
    "StairUp", "StairDn", "StairUD", "Ppulse", "Npulse", "Trapezia", "Upramp", "Dnramp", "ExpFal",
    "ExpRise", "LogFall", "LogRise", "Sqrt", "Root3", "X^2", "X^3", "Sinc", "Gussian", "Dlorentz",
    "Haversine", "Lorentz", "Gauspuls", "Gmonopuls", "Tripuls", "Cardiac", "Quake", "Chirp", "Twotone",
    "SNR", "Hamming", "Hanning", "kaiser", "Blackman", "Gausswin", "Triangle", "Bartlett-Hann",
    "Bartlett", "Tan", "Cot", "Sec", "Csc", "Asin", "Acos", "Atan", "Acot", "Square", "SineTra",
    "SineVer", "AmpALT", "AttALT", "RoundHalf", "RoundsPM", "BlaseiWave", "DampedOsc", "SwingOsc",
    "Discharge", "Pahcur", "Combin", "SCR", "Butterworth", "Chebyshev1", "Chebyshev2", "TV", "Voice",
    "Surge", "Radar", "Ripple", "Gamma", "StepResp", "BandLimited", "CPulse", "CWPulse", "GateVibr",
    "LFMPulse", "MCNoise", "AM", "FM", "PFM", "PM", "PWM", "EOG", "EEG", "EMG", "Pulseilogram",
    "ResSpeed", "ECG1", "ECG2", "ECG3", "ECG4", "ECG5", "ECG6", "ECG7", "ECG8", "ECG9", "ECG10",
    "ECG11", "ECG12", "ECG13", "ECG14", "ECG15", "LFPulse", "Tens1", "Tens2", "Tens3", "Airy",
    "Besselj", "Bessely", "Dirichlet", "Erf", "Erfc", "ErfcInv", "ErfInv", "Laguerre", "Legend",
    "Versiera", "Weibull", "LogNormal", "Laplace", "Maxwell", "Rayleigh", "Cauchy", "CosH", "CosInt",
    "CotH", "CscH", "SecH", "SinH", "SinInt", "TanH", "ACosH", "ASecH", "ASinH", "ATanH", "ACsch",
    "ACoth", "Bartlett", "BohmanWin", "ChebWin", "FlattopWin", "ParzenWin", "TaylorWin", "TukeyWin",
    "SquareDuty01", "SquareDuty02", "SquareDuty04", "SquareDuty06", "SquareDuty08", "SquareDuty10",
    "SquareDuty12", "SquareDuty14", "SquareDuty16", "SquareDuty18", "SquareDuty20", "SquareDuty22",
    "SquareDuty24", "SquareDuty26", "SquareDuty28", "SquareDuty30", "SquareDuty32", "SquareDuty34",
    "SquareDuty36", "SquareDuty38", "SquareDuty40", "SquareDuty42", "SquareDuty44", "SquareDuty46",
    "SquareDuty48", "SquareDuty50", "SquareDuty52", "SquareDuty54", "SquareDuty56", "SquareDuty58",
    "SquareDuty60", "SquareDuty62", "SquareDuty64", "SquareDuty66", "SquareDuty68", "SquareDuty70",
    "SquareDuty72", "SquareDuty74", "SquareDuty76", "SquareDuty78", "SquareDuty80", "SquareDuty82",
    "SquareDuty84", "SquareDuty86", "SquareDuty88", "SquareDuty90", "SquareDuty92", "SquareDuty94",
    "SquareDuty96", "SquareDuty98", "SquareDuty99", "demo1_375pts", "demo1_16kpts", "demo2_3kpts",
    "demo2_16kpts",
};


// Lower-cases the display name and keeps letters, digits and underscores: "X^2" gives "x2" and
// "Bartlett-Hann" gives "bartletthann". "Bartlett" occurs twice in the catalogue, so this part
// alone is not unique; the index in front of it keeps the file names apart.
std::string file_part(int index, const std::string& display)
{
    if (index == 39) {
        return "triang";  // the one shortened name among the files
    }
    std::string s;
    for (char c : display) {
        // The cast is required: isalnum and tolower are undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return s;
}

// Full scale of the samples, both ways.
double clip(double v, double lim)
{
    return v > lim ? lim : (v < -lim ? -lim : v);
}

// The samples of the catalogue waves, installed by the configuration.
std::atomic<drv_build_in_wave_gen_fn> g_build_in_gen{nullptr};



}  // namespace

const char* drv_catalogue_name(int n)
{
    return n >= 0 && n < DRV_CATALOGUE_SIZE ? kCatalogue[n] : nullptr;
}

// Indexes 31 to 33 belong to no catalogue wave: n = 28 gives 30 and n = 29 gives 34. n is not
// range-checked here.
int drv_catalogue_index(int n)
{
    return n <= 28 ? n + 2 : n + 5;
}

const std::vector<drv_build_in_wave_t>& drv_build_in_wave_table()
{
    // Initialised once even when threads race and not changed afterwards, so pointers from
    // drv_build_in_wave_find stay valid. The index grows with n, which keeps the table in index
    // order.
    static const std::vector<drv_build_in_wave_t> table = [] {
        std::vector<drv_build_in_wave_t> t;
        t.push_back({0, "sine", "0_sine_ram.bin"});
        t.push_back({1, "noise", "1_noise_ram.bin"});
        for (int n = 0; n < DRV_CATALOGUE_SIZE; ++n) {
            int index = drv_catalogue_index(n);
            std::string name = file_part(index, kCatalogue[n]);
            t.push_back({index, name, std::to_string(index) + "_" + name + "_ram.bin"});
        }
        return t;
    }();
    return table;
}

const drv_build_in_wave_t* drv_build_in_wave_find(int index)
{
    for (const drv_build_in_wave_t& w : drv_build_in_wave_table()) {
        if (w.index == index) {
            return &w;
        }
    }
    return nullptr;
}

bool drv_wave_gen_build_in(int index, std::vector<int16_t>& out)
{
    if (index == 0) {
        drv_wave_gen_sine(DRV_WAVE_STANDARD_LENGTH, 1, out);
        return true;
    }
    if (index == 1) {
        drv_wave_gen_noise(DRV_WAVE_STANDARD_LENGTH, out);
        return true;
    }
    // Read once into a local, so the pointer tested for null is the one called even if another
    // thread swaps it. The table lookup comes first, so the generator is not called for an index
    // without a file.
    drv_build_in_wave_gen_fn gen = g_build_in_gen;
    return gen != nullptr && drv_build_in_wave_find(index) && gen(index, out);
}

void drv_set_build_in_wave_gen(drv_build_in_wave_gen_fn gen) { g_build_in_gen = gen; }

// With 16384 points and 1 period, point 4096 has phase pi/2 and gets 32767. With no points the
// vector ends up empty and the modulo by points is not reached.
void drv_wave_gen_sine(int points, int periods, std::vector<int16_t>& out)
{
    out.assign(static_cast<size_t>(points > 0 ? points : 0), 0);
    for (int i = 0; i < points; ++i) {
        // Reduce the phase first so each period repeats the same samples.
        long long k = (static_cast<long long>(i) * periods) % points;
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::nearbyint(32767.0 * std::sin(kTwoPi * static_cast<double>(k) / points)));
    }
}

void drv_wave_gen_noise(int points, std::vector<int16_t>& out)
{
    out.assign(static_cast<size_t>(points > 0 ? points : 0), 0);
    // An xorshift state must not be zero, because the shifts would then keep it at zero.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&state] {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The shift leaves 53 bits and the factor is 2^-53, so the result runs from 0 up to, but
        // not including, 1.
        return ((state * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
    };
    for (int i = 0; i < points; ++i) {
        double u1 = next(), u2 = next();
        // Box-Muller: two uniform numbers give one Gaussian value. A u1 of 0 would make the
        // logarithm infinite, hence the tiny substitute.
        double g = std::sqrt(-2.0 * std::log(u1 > 0 ? u1 : 1e-300)) * std::cos(kTwoPi * u2);
        // Four standard deviations reach full scale, so one is about 8192 counts. Clipping comes
        // before the cast because g can exceed 4 and converting an out-of-range double is
        // undefined.
        out[static_cast<size_t>(i)] = static_cast<int16_t>(clip(std::nearbyint(g * 32767.0 / 4.0), 32767));
    }
}

void drv_wave_gen_square(double duty, int points, std::vector<int16_t>& out)
{
    out.assign(static_cast<size_t>(points > 0 ? points : 0), -32767);
    double d = duty < 0 ? 0 : (duty > 100 ? 100 : duty);
    // Of 16384 points, 50 percent gives 8192 high samples; 1 percent gives 163.84, rounded to 164.
    long high = std::lround(points * d / 100.0);
    for (long i = 0; i < high && i < points; ++i) {
        out[static_cast<size_t>(i)] = 32767;
    }
}

void drv_wave_gen_ramp(double symmetry, int points, std::vector<int16_t>& out)
{
    if (points <= 0) {
        return;
    }
    double s = symmetry < 0 ? 0 : (symmetry > 100 ? 100 : symmetry);
    int half = points / 2;
    double peak = half * s / 100.0;  // where the first half reaches full scale
    // Defined for i from 0 to half inclusive. At symmetry 50 and 16384 points, half is 8192 and
    // peak 4096, so i = 2048 gives 16383.5 and i = 4096 gives 32767. At symmetry 0 the peak is 0
    // and the rising branch, which divides by it, is not entered.
    auto first = [half, peak](int i) {
        if (i < peak) {
            return 32767.0 * i / peak;
        }
        // At symmetry 100 peak equals half, and the second loop asks for i = half; the 0.0 avoids
        // dividing zero by zero.
        return half > peak ? 32767.0 * (half - i) / (half - peak) : 0.0;
    };
    size_t base = out.size();
    out.resize(base + static_cast<size_t>(points));
    for (int i = 0; i < half; ++i) {
        out[base + static_cast<size_t>(i)] = static_cast<int16_t>(first(i));
    }
    // Point half + j is minus the value at half - j. An odd count gives this half one point more,
    // which reads first(0).
    for (int j = 0; j < points - half; ++j) {
        out[base + static_cast<size_t>(half + j)] = static_cast<int16_t>(-first(half - j));
    }
}

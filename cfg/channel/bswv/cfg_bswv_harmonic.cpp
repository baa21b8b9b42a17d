// Sine harmonics (orders 2 to 10): their settings, the synthesis of the
// harmonic sample array handed to the driver, and the current wave's samples.
#include <cmath>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv()
{
    return drv_if_t::get_instance();
}

// Tells a rejected value from one the range check has merely limited. After a limiting result the
// setters store the adjusted value and pass the code on.
bool is_invalid(int rc)
{
    return rc == RESULT_INVALID_PARAM || rc == RESULT_NULL_POINTER;
}

// Lowest level in dBc, an amplitude ratio of 0.0001. It also stands for a harmonic of amplitude 0,
// whose logarithm does not exist.
constexpr double kDbcFloor = -80;
constexpr int kTablePoints = 16384;  // a built-in table; order n holds n periods

}  // namespace

// --- sample arithmetic ----------------------------------------------------------

int wave_sample_math_t::find_peak(const std::vector<int16_t>& a, double base_amp, const std::vector<int16_t>& b,
                                  double weight)
{
    // Inputs that cannot be combined give 32767, for which rescale_factor returns exactly 1, so
    // nothing is scaled.
    if (a.size() != b.size() || weight <= 0 || base_amp <= 0) {
        return 32767;
    }
    // Full scale in a stands for base_amp, so b has to be weighted by the ratio of the amplitudes:
    // weight 1 on base 2 adds half of b.
    double r = weight / base_amp;
    int peak = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The sum is kept in an int because it may exceed the 16-bit range; finding by how much is
        // the purpose of this pass.
        int v = static_cast<int>(std::trunc(a[i] + b[i] * r));
        if (std::fabs(static_cast<float>(v)) > std::fabs(static_cast<float>(peak))) {
            peak = v;
        }
    }
    return peak;
}

double wave_sample_math_t::rescale_factor(int peak)
{
    int magnitude = peak < 0 ? -peak : peak;
    // Only ever scales down. A peak of 49150 gives 32767 / 49150, about 0.667; a peak that already
    // fits gives 1.
    return magnitude > 32766 ? 32767.0 / magnitude : 1.0;
}

int wave_sample_math_t::combine_in_place(std::vector<int16_t>& a, double& base_amp, const std::vector<int16_t>& b,
                                         double weight, double factor)
{
    if (a.size() != b.size() || base_amp <= 0) {
        return 0;
    }
    // Taken before base_amp changes on the next line, since the weight refers to the old full
    // scale.
    double r = weight / base_amp;
    // After scaling, full scale stands for a larger amplitude: base 2 with a factor of 0.667
    // becomes 3.
    base_amp = base_amp / factor;
    for (size_t i = 0; i < a.size(); ++i) {
        // The factor must come from find_peak on the same inputs. Otherwise the product could
        // leave the 16-bit range and the cast would spoil the sample.
        a[i] = static_cast<int16_t>(static_cast<int32_t>(std::trunc((a[i] + b[i] * r) * factor)));
    }
    return 1;
}

double wave_sample_math_t::add_scaled(std::vector<int16_t>& a, double& base_amp, const std::vector<int16_t>& b,
                                      double weight)
{
    // A base of 0 would divide by zero: nothing is added, as for weight 0.
    if (a.size() != b.size() || weight <= 0 || base_amp <= 0) {
        return 1.0;
    }
    // Two passes over the data: the first finds the factor, the second applies it while adding, so
    // no sample is clipped in between.
    double factor = rescale_factor(find_peak(a, base_amp, b, weight));
    combine_in_place(a, base_amp, b, weight, factor);
    return factor;
}

// --- conversions ----------------------------------------------------------------

double cfg_bswv_main_t::convert_harmonic_amp_to_dbc(double h) const
{
    // Written as negations so that NaN also ends up at the floor.
    if (!(h > 0) || !(amp > 0)) {
        return kDbcFloor;
    }
    // An amplitude of 0.2 on a fundamental of 2 is a ratio of 0.1, which gives -20 dBc.
    double d = 20 * std::log10(h / amp);
    return d < kDbcFloor ? kDbcFloor : d;
}

double cfg_bswv_main_t::convert_dbc_to_harmonic_amp(double dbc) const
{
    return std::pow(10.0, dbc / 20) * amp;
}

bool cfg_bswv_main_t::harmonic_included(int order) const
{
    // Type 0 takes the even orders, 1 the odd ones and 2 all of them; another value includes none.
    switch (harmonic_type) {
    case 0:
        return order % 2 == 0;
    case 1:
        return order % 2 == 1;
    case 2:
        return true;
    default:
        return false;
    }
}

harmonic_record_t* cfg_bswv_main_t::selected_harmonic()
{
    // Null when the selected order has no record. The setters then refuse the value, and the
    // getters answer as for amplitude 0.
    auto it = harmonic_map.find(harmonic_order);
    return it == harmonic_map.end() ? nullptr : &it->second;
}

const harmonic_record_t* cfg_bswv_main_t::selected_harmonic() const
{
    auto it = harmonic_map.find(harmonic_order);
    return it == harmonic_map.end() ? nullptr : &it->second;
}

// --- settings -------------------------------------------------------------------

int cfg_bswv_main_t::set_harmonic_switch(int on)
{
    harmonic_switch = on;
    // Selecting sine again lets the run-mode checks see the new state.
    cfg_main_get_channel(channel)->set_current_basic_wave(CFG_WAVE_SINE);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_harmonic_order(int n)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    bool off_parity = (harmonic_type == 0 && n % 2 == 1) || (harmonic_type == 1 && n % 2 == 0);
    if (off_parity) {
        // One step further in the direction of travel.
        if (n > harmonic_order) {
            ++n;
        } else if (n < harmonic_order) {
            --n;
        }
    }
    int rc = range_check.check_harmonic_order(&n, channel, *wave);
    // Tested after the range check, which may change n. On refusal the selected order stays as it
    // was.
    if (n < 2 || n > 10) {
        // Only a sine carries harmonics; the other objects give no range.
        return rc < 0 ? rc : RESULT_INVALID_PARAM;
    }
    harmonic_order = n;
    return rc;
}

int cfg_bswv_main_t::set_harmonic_type(int type)
{
    // Must be stored before set_harmonic_order is called, which uses it for its parity test.
    harmonic_type = type;
    int o = harmonic_order;
    if (type == 0 && o % 2 == 1) {
        // Odd orders step down and even ones step up: 3 becomes 2 for type 0, and 2 becomes 3 for
        // type 1.
        o -= 1;
    } else if (type == 1 && o % 2 == 0) {
        o += 1;
    }
    set_harmonic_order(o);
    output(1);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_harmonic_amp(unit_value_t vpp)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    harmonic_record_t* record = selected_harmonic();
    if (wave == nullptr || record == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double h = cfg_to_base(vpp);
    int rc = range_check.check_harmonic_amp(&h, channel, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    // Amplitude and dBc are stored together. recheck_harmonic_amps takes a difference between them
    // as a sign that the fundamental has changed.
    record->amp = h;
    record->dbc = convert_harmonic_amp_to_dbc(h);
    output(1);
    return rc;
}

int cfg_bswv_main_t::set_harmonic_dbc(unit_value_t dbc)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    harmonic_record_t* record = selected_harmonic();
    if (wave == nullptr || record == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double d = cfg_to_base(dbc);
    if (!std::isfinite(d)) {
        return RESULT_INVALID_PARAM;
    }
    int rc;
    // Below the floor the harmonic is switched off with amplitude 0. Exactly -80 still takes the
    // other branch and gives 0.0001 of the fundamental.
    if (d + 80 < 0) {
        record->amp = 0;
        record->dbc = kDbcFloor;
        rc = RESULT_BELOW_MIN;
    } else {
        double h = convert_dbc_to_harmonic_amp(d);
        rc = range_check.check_harmonic_amp(&h, channel, *wave);
        if (is_invalid(rc)) {
            return rc;
        }
        // Computed again from the checked amplitude, so that a limited amplitude is stored with
        // the level it really has.
        record->dbc = convert_harmonic_amp_to_dbc(h);
        record->amp = h;
    }
    output(1);
    return rc;
}

int cfg_bswv_main_t::set_harmonic_phase(unit_value_t degrees)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    harmonic_record_t* record = selected_harmonic();
    if (wave == nullptr || record == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double p = cfg_to_base(degrees);
    int rc = range_check.check_harmonic_phase(&p, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    record->phase = p;
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_harmonic_amp(unit_value_t* out) const
{
    const harmonic_record_t* record = selected_harmonic();
    *out = cfg_base(record ? record->amp : 0);
    return RESULT_OK;
}

int cfg_bswv_main_t::get_harmonic_dbc(unit_value_t* out) const
{
    const harmonic_record_t* record = selected_harmonic();
    *out = cfg_base(convert_harmonic_amp_to_dbc(record ? record->amp : 0));
    return RESULT_OK;
}

int cfg_bswv_main_t::get_harmonic_phase(unit_value_t* out) const
{
    const harmonic_record_t* record = selected_harmonic();
    *out = cfg_base(record ? record->phase : 0);
    return RESULT_OK;
}

int cfg_bswv_main_t::get_harmonic_amp_parameter(std::map<int, double>* out) const
{
    if (out == nullptr) {
        return err_lib_pointer_error("get_harmonic_amp_parameter");
    }
    for (const auto& [order, record] : harmonic_map) {
        // insert leaves an order that is already in the caller's map unchanged, and the map is not
        // cleared first.
        out->insert({order, record.amp});
    }
    return RESULT_OK;
}

// --- synthesis ------------------------------------------------------------------

void cfg_bswv_main_t::init_harmonic_wave_ids()
{
    harmonic_wave_ids.clear();
    for (int n = 2; n <= 10; ++n) {
        // Driver wave numbers of the harmonic tables: 208 for order 2 up to 216 for order 10.
        harmonic_wave_ids[n] = 206 + n;
    }
}

void cfg_bswv_main_t::build_harmonic_samples()
{
    synthesize_harmonics();
}

int cfg_bswv_main_t::phase_to_sample_shift(double degrees, int order)
{
    // One period of order n covers 16384 / n samples, rounded down. For order 2 that is 8192, so
    // 90 degrees is a shift of 2048 samples.
    return static_cast<int>(std::trunc(degrees / 360 * (kTablePoints / order)));
}

void cfg_bswv_main_t::shift_samples_by_phase(std::vector<int16_t>& t, int order, double degrees)
{
    if (t.empty()) {
        return;
    }
    long long len = static_cast<long long>(t.size());
    long long s = phase_to_sample_shift(degrees, order) % len;
    // The remainder keeps the sign of the phase; adding the length turns -100 into 16284 for 16384
    // samples, so the index below is never negative.
    if (s < 0) {
        s += len;
    }
    // Rotates from a copy, because in place the first samples would be overwritten before the end
    // of the loop reads them.
    std::vector<int16_t> c = t;
    for (long long j = 0; j < len; ++j) {
        t[j] = c[(j + s) % len];
    }
}

void cfg_bswv_main_t::synthesize_harmonics()
{
    // An unknown type leaves the samples and the scale of the last synthesis in place.
    if (harmonic_type < 0 || harmonic_type > 2) {
        return;
    }
    // A working copy: add_scaled raises it when it scales the samples down, while the channel's
    // own amplitude must stay unchanged.
    double a = amp;
    harmonic_scale = 1.0;
    drv().get_wave_data(0, &harmonic_samples, 0);
    double max_order = harmonic_map.empty() ? 0 : sine.get_max_harmonic_order(channel);
    wave_sample_math_t math;
    for (const auto& [order, record] : harmonic_map) {
        // Orders above the channel's limit are left out of the samples but keep their records.
        if (!harmonic_included(order) || order > max_order) {
            continue;
        }
        std::vector<int16_t> t;
        drv().get_wave_data(harmonic_wave_ids[order], &t, 0);
        shift_samples_by_phase(t, order, record.phase);
        // Each factor divides a and multiplies harmonic_scale, so their product stays equal to
        // amp. A later harmonic is weighted against the raised a: after 2 has become 3, an
        // amplitude of 1 is added at one third.
        harmonic_scale *= math.add_scaled(harmonic_samples, a, t, record.amp);
    }
}

void cfg_bswv_main_t::recheck_harmonic_limits()
{
    // Frequency comes first because the amplitude checks below take it as an input.
    double f = frq;
    if (range_check.check_frq(&f, channel, sine) == RESULT_ABOVE_MAX) {
        frq = f;
        recheck_dependents();
    }
    double a = amp;
    if (range_check.check_amp(&a, get_output_offset(), frq, load_ohm, sine) == RESULT_ABOVE_MAX) {
        amp = a;
        recheck_harmonic_amps();
        // recheck_harmonic_amps has already ended with update_combine, so the last check is not
        // needed.
        return;
    }
    a = get_output_amp();
    if (range_check.check_amp(&a, get_output_offset(), frq, load_ohm, sine) == RESULT_ABOVE_MAX) {
        update_combine();
    }
}

void cfg_bswv_main_t::recheck_harmonic_amps()
{
    if (wave_type == CFG_WAVE_SINE && harmonic_switch == 1) {
        bool moved = false;
        for (const auto& [order, record] : harmonic_map) {
            // Exact comparison works because the setters store dBc from this same function; a
            // difference appears once amp has changed.
            if (harmonic_included(order) && record.dbc != convert_harmonic_amp_to_dbc(record.amp)) {
                moved = true;
                break;
            }
        }
        if (moved) {
            // The harmonics keep their dBc when the fundamental changes.
            for (auto& [order, record] : harmonic_map) {
                // A harmonic of amplitude 0 must stay at 0; converting its stored floor of -80 dBc
                // would switch it on at 0.0001 of the fundamental. At -20 dBc a fundamental raised
                // from 2 to 4 takes the harmonic from 0.2 to 0.4.
                if (harmonic_included(order) && record.amp > 0) {
                    record.amp = convert_dbc_to_harmonic_amp(record.dbc);
                }
            }
        }
    }
    // Runs in every case, also when no harmonic has moved or harmonics are off.
    update_combine();
}

int cfg_bswv_main_t::get_current_wave_data(std::vector<int16_t>* out)
{
    if (out == nullptr) {
        return err_lib_pointer_error("get_current_wave_data");
    }
    switch (wave_type) {
    case CFG_WAVE_SINE:
        // With harmonics on, the caller gets a copy of the last synthesis; nothing is computed
        // here.
        if (harmonic_switch == 1) {
            *out = harmonic_samples;
        } else {
            drv().get_wave_data(_get_wave_id(CFG_WAVE_SINE), out, 0);
        }
        return 0;
    case CFG_WAVE_RAMP:
        // The ramp is the one shape here that passes its symmetry on to the driver.
        drv().get_wave_data(_get_wave_id(CFG_WAVE_RAMP), out, static_cast<float>(sym));
        return 0;
    case CFG_WAVE_NOISE:
        drv().get_wave_data(_get_wave_id(CFG_WAVE_NOISE), out, 0);
        return 0;
    case CFG_WAVE_ARB:
        drv().get_arb_wave_data(channel, out);
        return 0;
    default:
        return err_lib_invalid_parameter("get_current_wave_data");
    }
}

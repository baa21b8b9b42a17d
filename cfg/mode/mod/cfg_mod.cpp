/*
 * Keeps the settings of one modulation type on one channel and passes them to the driver while
 * that channel's output is on in modulation mode. The base holds the source, modulating wave,
 * frequency and deviation; the types replace the parts that differ, such as limits, saved fields
 * and driver steps. Numeric setters usually clamp against limits taken from the present carrier,
 * store the result and call update, which resends a few values, whereas output sends the whole
 * setup and restarts the carrier's output. init has to run first, since it fills the wave table,
 * the frequency limits and the settings-file binding that the rest relies on.
 */
#include "cfg/mode/mod/cfg_mod.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <glog/logging.h>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "core/err_lib_error.h"
#include "core/file_store.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

const char kSquareFile[] = "50_square_ram.bin";
const char kSineFile[] = "0_sine_ram.bin";
constexpr int kDefaultArbIndex = 2;
// Used for a modulating frequency limit that the limit data cannot supply.
constexpr double kMissingLimit = 0.001;
// The narrowest pulse side a width deviation leaves.
constexpr double kPwmEdgeMargin = 1.5e-8;

cfg_bswv_main_t* carrier_of(int ch) { return cfg_main_get_bswv(ch); }

double carrier_period(int ch)
{
    unit_value_t t{};
    carrier_of(ch)->get_prd(&t);
    return t.value;
}

std::string lower(std::string s)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Resolves links and relative parts and ends the result with a slash, so two spellings of one
// folder compare equal: "/a/b" and "/a/./b/" both give "/a/b/". A folder that does not exist gives
// an empty string, which callers must rule out before comparing.
std::string real_dir(const std::string& dir)
{
    char buf[PATH_MAX];
    if (!realpath(dir.c_str(), buf)) {
        return "";
    }
    std::string s(buf);
    return s.back() == '/' ? s : s + "/";
}

// A user wave file the driver can take: regular, of 1 to 8388608 samples.
bool readable_user_wave(const std::string& name)
{
    const std::string path = cfg_user_wave_dir() + name;
    const size_t max = static_cast<size_t>(drv().get_arb_max_points());
    shared_bytes_t uploaded;  // a wave just uploaded may not be on disk yet
    if (file_store_read(path, &uploaded)) {
        // A sample takes two bytes, so one byte is too short and 16777216 bytes are exactly
        // 8388608 samples.
        return uploaded.size >= 2 && uploaded.size / 2 <= max;
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link is not a regular file here and is turned
    // down.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 2 &&
           static_cast<size_t>(st.st_size) / 2 <= max;
}

bool is_build_in_name(const std::string& name)
{
    int id = 0;
    return drv().find_build_in_wave_id(name, id) == RESULT_OK;
}

}  // namespace

const char* cfg_mod_type_name(int type)
{
    static const char* const names[] = {"AM", "FM", "PM", "ASK", "FSK", "PSK", "DSB_AM", "PWM"};
    // The order of the names must match the type values, which the index takes to start at 1. A
    // type outside the range gives an empty name.
    return type >= CFG_MOD_AM && type <= CFG_MOD_PWM ? names[type - 1] : "";
}

// --- the base -----------------------------------------------------------------

void cfg_mod_t::init(int ch, int t)
{
    type = t;
    channel = ch;
    build_in_wave_map = {{CFG_MOD_WAVE_SINE, kSineFile},          {CFG_MOD_WAVE_SQUARE, kSquareFile},
                         {CFG_MOD_WAVE_NOISE, "1_noise_ram.bin"},  {CFG_MOD_WAVE_TRIANGLE, "39_triang_ram.bin"},
                         {CFG_MOD_WAVE_UP_RAMP, "8_upramp_ram.bin"}, {CFG_MOD_WAVE_DOWN_RAMP, "9_dnramp_ram.bin"}};
    mod_wave_file = kSineFile;
    build_in_arb_wave = kDefaultArbIndex;
    // The deviation is missing from this list because set_default_deviation gives it a value that
    // depends on the type: 100 in the base, 0.00019 for PWM.
    cfg_mod_xml_t::set_defaults({key_field(cfg_mod_xml_t::SOURCE), key_field(cfg_mod_xml_t::ARB_WAVE),
                                 key_field(cfg_mod_xml_t::MOD_WAVE), key_field(cfg_mod_xml_t::FRQ)});
    set_default_deviation();
    double v = 0;
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    // A negative answer means the limit was not found, and v is then ignored in favour of the
    // fallback.
    min_mod_frq_limit = limits.get_mod_min_mod_frq(v, type, ch) < 0 ? kMissingLimit : v;
    max_mod_frq_limit = limits.get_mod_max_mod_frq(v, type, ch) < 0 ? kMissingLimit : v;
    xml.init(ch, cfg_mod_type_name(type));
}

// Ties a settings-file key to the member that holds it, so that save and load share one
// description. The arbitrary wave goes through its setter instead of a plain pointer, so loading a
// name also updates the built-in wave index. Any key without a case of its own is treated as the
// source.
cfg_mod_xml_t::field_t cfg_mod_t::key_field(cfg_mod_xml_t::key_t k)
{
    switch (k) {
    case cfg_mod_xml_t::ARB_WAVE:
        return {k, cfg_key_field_t::of_string([this] { return arb_wave_name; },
                                              [this](const std::string& name) { set_arb_wave_name(name); })};
    case cfg_mod_xml_t::MOD_WAVE:
        return {k, &wave_id};
    case cfg_mod_xml_t::FRQ:
        return {k, &frq};
    case cfg_mod_xml_t::DEVIATION:
        return {k, &deviation};
    default:
        return {cfg_mod_xml_t::SOURCE, &source.value};
    }
}

void cfg_mod_t::save(const std::string& path)
{
    xml.save(path, {key_field(cfg_mod_xml_t::SOURCE), key_field(cfg_mod_xml_t::ARB_WAVE),
                    key_field(cfg_mod_xml_t::MOD_WAVE), key_field(cfg_mod_xml_t::FRQ),
                    key_field(cfg_mod_xml_t::DEVIATION)});
}

void cfg_mod_t::load(const std::string& path)
{
    xml.load(path, {key_field(cfg_mod_xml_t::SOURCE), key_field(cfg_mod_xml_t::ARB_WAVE),
                    key_field(cfg_mod_xml_t::MOD_WAVE), key_field(cfg_mod_xml_t::FRQ),
                    key_field(cfg_mod_xml_t::DEVIATION)});
    // The file name of the modulating wave is not saved; it is worked out again from the loaded
    // wave id and arbitrary wave name. Loading sends nothing to the driver.
    follow_shape();
}

void cfg_mod_t::follow_shape()
{
    mod_wave_file = wave_id == CFG_MOD_WAVE_ARB ? arb_wave_name : build_in_wave_map[wave_id];
}

int cfg_mod_t::set_deviation(unit_value_t value)
{
    // This comes before the limits are asked for, because the ASK, FSK and DSB-AM limit getters
    // report a mode error.
    if (type == CFG_MOD_ASK || type == CFG_MOD_FSK || type == CFG_MOD_PSK || type == CFG_MOD_DSB_AM) {
        return RESULT_REFUSED;  // these types have no deviation
    }
    int rc = cfg_range_clamp(get_max_deviation(), get_min_deviation(), &value.value);
    // An invalid value leaves the stored deviation as it was. Any other result is stored and
    // handed back, so the caller can tell a clamped value from an accepted one.
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    deviation = value;
    update(type, false);
    return rc;
}

unit_value_t cfg_mod_t::get_deviation() { return deviation; }

void cfg_mod_t::send_frequency_and_depth(int t, double modulating)
{
    drv().set_mod_frequency(channel, t, modulating, carrier());
    drv().set_mod_depth(channel, t, get_deviation().value);
}

// Sends the full setup and ends with the carrier's output. load_wave is false when the wave has
// not changed, which spares loading it again.
void cfg_mod_t::output(int t, bool load_wave)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_source(channel, t, get_source());
    drv().set_mod_type(channel, t);
    send_frequency_and_depth(t, frq.value);
    if (load_wave) {
        drv().load_mod_wave(channel, mod_wave_file);
    }
    carrier_of(channel)->output(1);
}

// The light version of output for a changed number: it touches neither source, type nor wave, and
// does not restart the carrier's output.
void cfg_mod_t::update(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_frequency(channel, t, frq.value, carrier());
    drv().set_mod_depth(channel, t, deviation.value);
}

void cfg_mod_t::set_default_deviation() { deviation = cfg_base(100); }

double cfg_mod_t::get_max_key_frq() { return 0; }
double cfg_mod_t::get_min_key_frq() { return get_min_mod_frq_limit(); }
double cfg_mod_t::get_min_mod_frq() { return get_min_mod_frq_limit(); }

// The modulating frequency may not exceed the carrier, held within the type's limits. With limits
// of 0.001 and 1e6, a carrier of 5e6 gives 1e6, one of 1000 gives 1000, and one of 0.0001 gives
// 0.001.
double cfg_mod_t::get_max_mod_frq()
{
    double c = carrier();
    if (c > get_max_mod_frq_limit()) {
        return get_max_mod_frq_limit();
    }
    return c < get_min_mod_frq() ? get_min_mod_frq() : c;
}

double cfg_mod_t::get_min_mod_frq_limit() { return min_mod_frq_limit; }
double cfg_mod_t::get_max_mod_frq_limit() { return max_mod_frq_limit; }
double cfg_mod_t::get_min_deviation() { return 0; }
double cfg_mod_t::get_max_deviation() { return 0; }

// More than a test: when the output is on but the channel is in another run mode, it also sets the
// driver's modulation type to 0. Calling output or update after leaving modulation mode therefore
// switches the modulation off.
bool cfg_mod_t::is_active()
{
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    if (w == nullptr || !w->is_output_active()) {
        return false;
    }
    if (w->get_wave_switch() != CFG_WAVE_SWITCH_MOD) {
        drv().set_mod_type(channel, 0);
        return false;
    }
    return true;
}

double cfg_mod_t::carrier() const
{
    unit_value_t f{};
    carrier_of(channel)->get_frq(&f);
    return f.value;
}

int cfg_mod_t::set_frq(unit_value_t* value)
{
    double lower = get_min_mod_frq();
    double upper = get_max_mod_frq();
    double c = carrier();
    // With the base get_max_mod_frq this changes something only for a carrier below the lower
    // limit; otherwise upper is already no higher than the carrier.
    if (c < upper) {
        upper = c;
    }
    int rc = cfg_range_clamp(upper, lower, &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    // The clamp worked on the caller's own value, so the caller sees the frequency that was
    // stored.
    frq = *value;
    update(type, false);
    return rc;
}

void cfg_mod_t::set_source(int s)
{
    mode_source_set(&source, s);
    output(type, false);
}

// An unknown id is reported and returns before any member changes, so the previous wave stays
// selected. The arbitrary wave is handled apart because it has no entry in the map.
int cfg_mod_t::set_wave_id(int id)
{
    if (id == CFG_MOD_WAVE_ARB) {
        mod_wave_file = arb_wave_name;
    } else {
        auto it = build_in_wave_map.find(id);
        if (it == build_in_wave_map.end()) {
            std::string name = "convert_wave_type2name";
            err_lib_invalid_parameter_int(name, id);
            return RESULT_INVALID_PARAM;
        }
        mod_wave_file = it->second;
    }
    wave_id = id;
    drv().load_mod_wave(channel, mod_wave_file);
    carrier_of(channel)->output(0);
    return RESULT_OK;
}

// Every check comes before the first change of a member, so a refused path leaves the present wave
// in place. A bare name is looked for among the built-in waves and in the user-wave folder; a name
// with a folder must first pass the folder test.
int cfg_mod_t::select_wave_file(const std::string& path)
{
    // The path is compared in lower case, so ".BIN" is accepted too.
    if (lower(path).find(".bin") == std::string::npos) {
        return RESULT_FAIL;
    }
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!cfg_is_plain_wave_name(name)) {
        return RESULT_FAIL;
    }
    if (slash != std::string::npos) {
        // A file of the USB stick is copied into the user-wave folder first;
        // a file anywhere else but that folder is not taken.
        const std::string dir = real_dir(plat_product_path(path.substr(0, slash + 1)));
        const std::string usb = real_dir(plat_product_path(VEK_USB_MOUNT));
        // Without a stick usb is empty, and an unresolvable folder gives an empty dir as well; the
        // test for empty keeps those two from matching.
        if (!usb.empty() && dir == usb) {
            cfg_bswv_arb_t().copy_from_usb(path);
        } else if (dir.empty() || dir != real_dir(cfg_user_wave_dir())) {
            LOG(WARNING) << "modulating wave " << path << " is neither in the user-wave folder nor on the stick";
            return RESULT_FAIL;
        }
    }
    // A built-in wave needs no file. For the others this also catches a copy from the stick that
    // left no usable file behind.
    if (!is_build_in_name(name) && !readable_user_wave(name)) {
        LOG(WARNING) << "modulating wave " << name << " cannot be read";
        return RESULT_FAIL;
    }
    wave_id = CFG_MOD_WAVE_ARB;
    set_arb_wave_name(name);
    mod_wave_file = name;
    // The wave itself has changed, so it must be loaded along with the settings.
    output(type, true);
    return RESULT_OK;
}

void cfg_mod_t::set_arb_wave_name(const std::string& name)
{
    arb_wave_name = name;
    int id = 0;
    // A user file has no built-in id, so build_in_arb_wave then keeps the last built-in wave
    // chosen.
    if (drv().find_build_in_wave_id(name, id) == RESULT_OK) {
        build_in_arb_wave = id;
    }
}

int cfg_mod_t::get_mod_wave_data(std::vector<int16_t>* out)
{
    if (out == nullptr) {
        return err_lib_pointer_error("cfg_mod_t::get_mod_wave_data");
    }
    return drv().read_wave_file_data(mod_wave_file, *out);
}

// --- AM, FM ------------------------------------------------------------------

void cfg_mod_am_t::output(int t, bool load_wave)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_type(channel, t);
    drv().set_mod_source(channel, t, get_source());
    drv().set_mod_frequency(channel, t, frq.value, carrier());
    // The stored deviation is not overwritten by the external case, so it takes effect again once
    // the source returns to internal. A source that is neither 0 nor 1 is reported and leaves the
    // depth as it was, while the remaining steps still run.
    switch (get_source()) {
    case 1:
        drv().set_mod_depth(channel, t, 100);  // the external signal sets the depth
        break;
    case 0:
        drv().set_mod_depth(channel, t, deviation.value);
        break;
    default:
        err_lib_print_error("cfg_mod_am_t::output::mod source is invalid!");
        break;
    }
    if (load_wave) {
        drv().load_mod_wave(channel, mod_wave_file);
    }
    carrier_of(channel)->output(0);
}

// Keeps carrier minus deviation at or above 0 and carrier plus deviation at or below the carrier's
// maximum. With a maximum of 100 MHz, a 30 MHz carrier allows 30 MHz and an 80 MHz carrier allows
// 20 MHz; a carrier above the maximum allows 0.
double cfg_mod_fm_t::get_max_deviation()
{
    double f = carrier();
    double top = carrier_of(channel)->get_max_frq();
    if (f <= top * 0.5) {
        return f;
    }
    return std::max(top - f, 0.0);
}

// --- ASK -----------------------------------------------------------------------

void cfg_mod_ask_t::save(const std::string& path)
{
    xml.save(path, {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::KEY, &key_frq}});
}

void cfg_mod_ask_t::load(const std::string& path)
{
    // No wave name has to be worked out after loading, because output loads the square wave
    // regardless of any chosen shape.
    xml.load(path, {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::KEY, &key_frq}});
}

// Keying switches between two states, so the square wave is loaded each time and the flag is
// ignored. The key frequency takes the place of the modulating frequency, and no depth is sent.
void cfg_mod_ask_t::output(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_type(channel, t);
    drv().set_mod_source(channel, t, get_source());
    drv().load_mod_wave(channel, kSquareFile);
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
    carrier_of(channel)->output(0);
}

void cfg_mod_ask_t::update(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
}

// At least three carrier periods must fit into one key period: a 3000 Hz carrier allows keying up
// to 1000 Hz, unless the type's own limit is lower.
double cfg_mod_ask_t::get_max_key_frq() { return std::min(carrier() / 3, get_max_mod_frq_limit()); }

double cfg_mod_ask_t::get_min_deviation()
{
    err_lib_mode_error("cfg_mod_ask_t::get_min_deviation");
    return 0;
}

double cfg_mod_ask_t::get_max_deviation()
{
    err_lib_mode_error("cfg_mod_ask_t::get_max_deviation");
    return 0;
}

int cfg_mod_ask_t::set_key_frq(unit_value_t value)
{
    int rc = cfg_range_clamp(get_max_key_frq(), get_min_key_frq(), &value.value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    key_frq = value;
    update(type, false);
    return rc;
}

// --- FSK -----------------------------------------------------------------------

void cfg_mod_fsk_t::save(const std::string& path)
{
    xml.save(path,
             {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::KEY, &key_frq}, {cfg_mod_xml_t::JUMP, &jump_frq}});
}

void cfg_mod_fsk_t::load(const std::string& path)
{
    xml.load(path,
             {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::JUMP, &jump_frq}, {cfg_mod_xml_t::KEY, &key_frq}});
}

void cfg_mod_fsk_t::output(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_type(channel, t);
    drv().set_mod_source(channel, t, get_source());
    drv().load_mod_wave(channel, kSquareFile);
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
    // Read through the getter, not from the member, so the hop frequency fits the carrier's
    // present range before it is sent.
    drv().set_fsk_hop_frequency(channel, get_jump_frq().value);
    carrier_of(channel)->output(1);
}

void cfg_mod_fsk_t::update(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
    drv().set_fsk_hop_frequency(channel, get_jump_frq().value);
}

// Unlike ASK and PSK, the key frequency is not tied to the carrier.
double cfg_mod_fsk_t::get_max_key_frq() { return get_max_mod_frq_limit(); }

double cfg_mod_fsk_t::get_min_deviation()
{
    err_lib_mode_error("cfg_mod_fsk_t::get_min_deviation");
    return 0;
}

double cfg_mod_fsk_t::get_max_deviation()
{
    err_lib_mode_error("cfg_mod_fsk_t::get_max_deviation");
    return 0;
}

// Takes a pointer, unlike the ASK and PSK versions, so a clamped frequency is visible to the
// caller.
int cfg_mod_fsk_t::set_key_frq(unit_value_t* value)
{
    int rc = cfg_range_clamp(get_max_key_frq(), get_min_key_frq(), &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    key_frq = *value;
    update(type, false);
    return rc;
}

int cfg_mod_fsk_t::set_jump_frq(unit_value_t* value)
{
    cfg_bswv_main_t* c = carrier_of(channel);
    // The jump frequency replaces the carrier, so the carrier's range applies, not the modulating
    // one.
    int rc = cfg_range_clamp(c->get_max_frq(), c->get_min_frq(), &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    jump_frq = *value;
    update(type, false);
    return rc;
}

// Reading can change the stored value: if the carrier's maximum has dropped to 20 MHz, a jump
// frequency of 50 MHz becomes 20 MHz and stays there when the maximum rises again.
unit_value_t cfg_mod_fsk_t::get_jump_frq()
{
    cfg_bswv_main_t* c = carrier_of(channel);
    cfg_range_clamp(c->get_max_frq(), c->get_min_frq(), &jump_frq.value);
    return jump_frq;
}

// --- PSK -----------------------------------------------------------------------

void cfg_mod_psk_t::save(const std::string& path)
{
    xml.save(path, {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::KEY, &key_frq}, {cfg_mod_xml_t::PHASE, &phase},
                    {cfg_mod_xml_t::POLARITY, &polarity}});
}

void cfg_mod_psk_t::load(const std::string& path)
{
    xml.load(path, {key_field(cfg_mod_xml_t::SOURCE), {cfg_mod_xml_t::KEY, &key_frq}, {cfg_mod_xml_t::PHASE, &phase},
                    {cfg_mod_xml_t::POLARITY, &polarity}});
}

void cfg_mod_psk_t::output(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_type(channel, t);
    drv().set_mod_source(channel, t, get_source());
    drv().load_mod_wave(channel, kSquareFile);
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
    drv().set_psk_phase(channel, phase.value);
    drv().set_psk_polarity(channel, polarity);
    carrier_of(channel)->output(0);
}

void cfg_mod_psk_t::update(int t, bool)
{
    if (!is_active()) {
        return;
    }
    drv().set_mod_frequency(channel, t, key_frq.value, carrier());
    // The polarity is not resent here because set_polarity passes it to the driver itself.
    drv().set_psk_phase(channel, phase.value);
}

// The same bound as for ASK: a third of the carrier, or the type's limit if that is lower.
double cfg_mod_psk_t::get_max_key_frq() { return std::min(carrier() / 3, get_max_mod_frq_limit()); }

int cfg_mod_psk_t::set_key_frq(unit_value_t value)
{
    int rc = cfg_range_clamp(get_max_key_frq(), get_min_key_frq(), &value.value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    key_frq = value;
    update(type, false);
    return rc;
}

void cfg_mod_psk_t::set_phase(unit_value_t value)
{
    phase = value;
    update(type, false);
}

void cfg_mod_psk_t::set_polarity(int p)
{
    polarity = p;
    drv().set_psk_polarity(channel, p);
}

// --- DSB-AM --------------------------------------------------------------------

void cfg_mod_dsb_am_t::save(const std::string& path)
{
    // The base's list without the deviation, which this type does not have.
    xml.save(path, {key_field(cfg_mod_xml_t::SOURCE), key_field(cfg_mod_xml_t::ARB_WAVE),
                    key_field(cfg_mod_xml_t::MOD_WAVE), key_field(cfg_mod_xml_t::FRQ)});
}

void cfg_mod_dsb_am_t::load(const std::string& path)
{
    xml.load(path, {key_field(cfg_mod_xml_t::SOURCE), key_field(cfg_mod_xml_t::ARB_WAVE),
                    key_field(cfg_mod_xml_t::MOD_WAVE), key_field(cfg_mod_xml_t::FRQ)});
    // Unlike the keyed types, this one uses the chosen shape, so the file name must follow the
    // loaded wave id.
    follow_shape();
}

double cfg_mod_dsb_am_t::get_min_deviation()
{
    err_lib_mode_error("cfg_mod_dsb_am_t::get_min_deviation");
    return 0;
}

double cfg_mod_dsb_am_t::get_max_deviation()
{
    err_lib_mode_error("cfg_mod_dsb_am_t::get_max_deviation");
    return 0;
}

// --- PWM -----------------------------------------------------------------------

void cfg_mod_pwm_t::set_default_deviation() { deviation = cfg_base(0.00019); }

// The deviation is a time by which the pulse width swings, so both the pulse and the gap after it
// must keep the margin. With a period of 0.001 and a width of 0.0002, the pulse side decides and
// gives 0.000199985. A pulse or gap narrower than the margin gives 0 instead of a negative limit.
double cfg_mod_pwm_t::get_max_deviation()
{
    unit_value_t w{};
    carrier_of(channel)->get_pulse_width(&w);
    double period = carrier_period(channel);
    double m = std::min(w.value - kPwmEdgeMargin, period - w.value - kPwmEdgeMargin);
    return m < 0 ? 0 : m;
}

// Turns a percentage of the carrier period into a width: 5 percent of 0.001 is 0.00005. The clamp
// and the result are those of set_deviation.
int cfg_mod_pwm_t::set_deviation_duty(double percent)
{
    return set_deviation(cfg_base(carrier_period(channel) * percent / 100));
}

// Only the width is stored, so the percentage moves with the carrier: 0.00005 is 5 percent of a
// 0.001 period but 2.5 percent of 0.002.
unit_value_t cfg_mod_pwm_t::get_deviation_duty()
{
    return cfg_base(deviation.value / carrier_period(channel) * 100);
}

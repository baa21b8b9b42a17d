/*
 * Looks up keys and values in comma-separated parameter lists, converts and formats numbers, and
 * decides which keys suit a channel's current wave. A handler normally calls read_all_params
 * first, which takes the command's whole parameter text and normalizes it, and then asks for
 * values by key; the lookups compare exactly and rely on that normalizing. They walk the list
 * through for_each_token, and the typed getters build on get_value. The is_..._allowed tests do
 * not use the list: they ask the installed channel queries, which are shared by all parser
 * objects.
 */
#include "remote/scpi_param_parser.h"

#include <cctype>
#include <sstream>

#include "remote/scpi_errors.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_units.h"

namespace {


// Compacts the string in place: out never passes the character being read, so no unread character
// is overwritten. Tabs are kept.
void remove_blanks(std::string& text)
{
    size_t out = 0;
    for (char c : text) {
        if (c != ' ' && c != '\r' && c != '\n') {
            text[out++] = c;
        }
    }
    text.resize(out);
}

// The tokens of a comma-separated list, in order; f returns true to stop.
template <class F>
void for_each_token(const std::string& list, F f)
{
    // Passes offsets rather than copies. Empty tokens count, so "A,,B" gives three tokens, "A,"
    // gives two and an empty list gives one; f must therefore cope with start equal to end.
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        bool last = comma == std::string::npos;
        size_t end = last ? list.size() : comma;
        if (f(start, end, last) || last) {
            return;
        }
        start = comma + 1;
    }
}

// Wave types of the basic wave, as the configuration numbers them.
enum { kSine, kSquare, kRamp, kPulse, kNoise, kDc, kArb };
// A wave type becomes one bit, so a set of types fits an int and membership is a single AND. Sine
// is 1 and arb is 64, which makes kPeriodic 1 + 2 + 4 + 8 + 64 = 79.
constexpr int bit(int type) { return 1 << type; }
constexpr int kPeriodic = bit(kSine) | bit(kSquare) | bit(kRamp) | bit(kPulse) | bit(kArb);
constexpr int kAnalog = bit(kSine) | bit(kSquare) | bit(kRamp) | bit(kPulse);
constexpr int kOffset = kPeriodic | bit(kDc);
constexpr int kPhase = bit(kSine) | bit(kSquare) | bit(kRamp) | bit(kArb);
// The load value that stands for high impedance; it is compared for equality, so the installed
// load query must return exactly this number.
constexpr int kHighImpedance = 1000000;

// Both queries are null until installed, and the tests then answer false.
scpi_param_parser_t::channel_query_t g_wave_type = nullptr;
scpi_param_parser_t::channel_query_t g_load = nullptr;

// True when the channel's wave type is one of types (never for -1).
bool wave_in(int channel, int types)
{
    int type = g_wave_type != nullptr ? g_wave_type(channel) : -1;
    // The range is checked before bit(type), because shifting by -1 is undefined. For noise, type
    // 4, the bit is 16, and 79 & 16 is 0, so a periodic-only key is refused.
    return type >= kSine && type <= kArb && (types & bit(type)) != 0;
}

}  // namespace

// Replaces both queries at once; passing null for wave_type turns all the tests off, while null
// for load affects is_ampdbm_allowed alone.
void scpi_param_parser_t::install_channel_queries(channel_query_t wave_type, channel_query_t load)
{
    g_wave_type = wave_type;
    g_load = load;
}

bool scpi_param_parser_t::is_frq_allowed(int channel) const { return wave_in(channel, kPeriodic); }
bool scpi_param_parser_t::is_peri_allowed(int channel) const { return wave_in(channel, kPeriodic); }
bool scpi_param_parser_t::is_amp_allowed(int channel) const { return wave_in(channel, kPeriodic); }
// Narrower than is_amp_allowed: an arb wave accepts an amplitude but not its Vrms form.
bool scpi_param_parser_t::is_ampvrms_allowed(int channel) const { return wave_in(channel, kAnalog); }
// A load of 50 passes for a sine, 1000000 does not. The wave is tested first, so the load query is
// not called for an unsuitable type.
bool scpi_param_parser_t::is_ampdbm_allowed(int channel) const
{
    return wave_in(channel, kAnalog) && g_load != nullptr && g_load(channel) != kHighImpedance;
}
// The periodic waves plus DC, which is refused by the other tests here.
bool scpi_param_parser_t::is_ofst_allowed(int channel) const { return wave_in(channel, kOffset); }
bool scpi_param_parser_t::is_hlev_allowed(int channel) const { return wave_in(channel, kPeriodic); }
bool scpi_param_parser_t::is_llev_allowed(int channel) const { return wave_in(channel, kPeriodic); }
// Pulse is the one periodic wave left out; it has is_dly_allowed instead.
bool scpi_param_parser_t::is_phse_allowed(int channel) const { return wave_in(channel, kPhase); }
bool scpi_param_parser_t::is_square_duty_allowed(int channel) const { return wave_in(channel, bit(kSquare)); }
bool scpi_param_parser_t::is_pulse_duty_allowed(int channel) const { return wave_in(channel, bit(kPulse)); }
bool scpi_param_parser_t::is_sym_allowed(int channel) const { return wave_in(channel, bit(kRamp)); }
bool scpi_param_parser_t::is_width_allowed(int channel) const { return wave_in(channel, bit(kPulse)); }
bool scpi_param_parser_t::is_rise_allowed(int channel) const { return wave_in(channel, bit(kPulse)); }
bool scpi_param_parser_t::is_fall_allowed(int channel) const { return wave_in(channel, bit(kPulse)); }
bool scpi_param_parser_t::is_dly_allowed(int channel) const { return wave_in(channel, bit(kPulse)); }
bool scpi_param_parser_t::is_stdev_allowed(int channel) const { return wave_in(channel, bit(kNoise)); }
bool scpi_param_parser_t::is_mean_allowed(int channel) const { return wave_in(channel, bit(kNoise)); }
bool scpi_param_parser_t::is_band_allowed(int channel) const { return wave_in(channel, bit(kNoise)); }
bool scpi_param_parser_t::is_harm_allowed(int channel) const { return wave_in(channel, bit(kSine)); }

int scpi_string_to_upper(std::string& text)
{
    for (char& c : text) {
        // The cast matters: toupper is undefined for negative values, which a plain char above 127
        // can have.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return 1;
}

// Fills both maps from one array, so name and number lookups stay inverse to each other. The array
// order must match the enum kSine to kArb, and the loop bound must grow with it.
scpi_param_parser_t::scpi_param_parser_t()
{
    static const char* const kNames[] = {"SINE", "SQUARE", "RAMP", "PULSE", "NOISE", "DC", "ARB"};
    for (int i = 0; i < 7; ++i) {
        wave_names_[i] = kNames[i];
        wave_types_[kNames[i]] = i;
    }
}

void scpi_param_parser_t::read_all_params(scpi_context_t* ctx, std::string& out) const
{
    if (ctx == nullptr) {
        return;
    }
    // The current command's parameter text ends at its own ';'.
    const char* text = ctx->param_ptr;
    size_t len = text != nullptr ? ctx->param_len : 0;
    if (text != nullptr) {
        ctx->param_ptr = text + len;
    }
    ctx->param_len = 0;  // all consumed: the parser queues no -108
    // Appended, not assigned, but the two steps below run over the whole of out, so text the
    // caller had already put there is upper-cased and stripped as well.
    out.append(text != nullptr ? text : "", len);
    scpi_string_to_upper(out);
    remove_blanks(out);
}

// Compares with tokens at all positions, so a value counts as a key too: "WVTP,SINE" has the key
// "SINE". The search stops at the first match.
bool scpi_param_parser_t::has_key(const std::string& list, const std::string& key) const
{
    bool found = false;
    for_each_token(list, [&](size_t start, size_t end, bool last) {
        std::string token = list.substr(start, end - start);
        if (last) {
            remove_blanks(token);
        }
        found = token == key;
        return found;
    });
    return found;
}

// Finds the key, then takes the token after it: "WVTP,SINE,FRQ,1000" with "FRQ" gives "1000". The
// key is compared with the raw token, so a blank beside it in the list prevents the match; the
// value has its blanks removed afterwards.
int scpi_param_parser_t::get_value(const std::string& list, const std::string& key,
                                   std::string& value) const
{
    bool key_seen = false;
    bool found = false;
    std::string result;
    for_each_token(list, [&](size_t start, size_t end, bool) {
        if (key_seen) {
            result = list.substr(start, end - start);
            found = true;
            return true;
        }
        key_seen = list.compare(start, end - start, key) == 0;
        return false;
    });
    if (!key_seen && !found) {
        return -1;
    }
    remove_blanks(result);
    value = result;  // empty when the key is the last token
    return 1;
}

int scpi_param_parser_t::get_int_value(const std::string& list, const std::string& key,
                                       int& value) const
{
    std::string text;
    if (get_value(list, key, text) != 1) {
        return -1;
    }
    // Skips whatever stands before the first digit: "CH12" gives 12. Reading stops at the first
    // character that does not fit an int, so "1.9" gives 1.
    size_t digit = text.find_first_of("0123456789");
    value = digit == std::string::npos ? 0 : string_to_int(text.substr(digit));
    return 1;
}

int scpi_param_parser_t::get_double_value(const std::string& list, const std::string& key,
                                          double& value, int* unit) const
{
    std::string text;
    if (get_value(list, key, text) != 1) {
        return -1;
    }
    std::istringstream in(text);
    double number = 0.0;
    if (!(in >> number)) {
        return SCPI_ERR_ILLEGAL_VALUE;  // nothing can be read: not a zero
    }
    // tellg gives -1 once the number has used up the text, because the stream is then at its end;
    // that means no suffix. For "500MV" the number ends at 3 and the suffix is "MV".
    std::streampos used = in.tellg();
    std::string suffix = used < 0 ? std::string() : text.substr(static_cast<size_t>(used));
    int unit_code = SCPI_UNIT_NONE;
    if (!suffix.empty()) {
        const scpi_unit_def_t* u = scpi_unit_find(scpi_units_def, suffix.data(), suffix.size());
        if (u == nullptr) {
            return SCPI_ERR_INVALID_SUFFIX;
        }
        number *= u->mult;
        unit_code = u->unit;
    }
    // Results are stored after the last check, so a failed read leaves value and unit as they
    // were.
    value = number;
    if (unit != nullptr) {
        *unit = unit_code;
    }
    return 1;
}

int scpi_param_parser_t::get_checked_number(const std::string& list, const std::string& key,
                                            double& value, int* unit) const
{
    std::string text;
    if (get_value(list, key, text) != 1) {
        return -1;
    }
    return scpi_read_checked_number(scpi_units_def, text.data(), text.size(), &value, unit);
}

// Consumes its input: for "C1, 20,ON" and n = 1, both text and the result become "20", and the
// other fields are gone. A caller that needs several fields must pass a fresh copy for each. An n
// past the last field, or negative, leaves both empty.
std::string scpi_param_parser_t::get_field(std::string& text, int n) const
{
    remove_blanks(text);
    std::string field;
    int index = 0;
    for_each_token(text, [&](size_t start, size_t end, bool) {
        if (index++ == n) {
            field = text.substr(start, end - start);
            return true;
        }
        return false;
    });
    // Assigned after the walk, since the offsets refer to the uncut text.
    text = field;
    return field;
}

// The name must match in full and in upper case. find is used because operator[] would insert an
// unknown name and cannot be called on a const map.
int scpi_param_parser_t::get_wave_type(const std::string& name) const
{
    auto it = wave_types_.find(name);
    return it == wave_types_.end() ? -1 : it->second;
}

std::string scpi_param_parser_t::get_wave_name(int number) const
{
    auto it = wave_names_.find(number);
    return it == wave_names_.end() ? std::string() : it->second;
}

int scpi_param_parser_t::string_to_int(const std::string& text) const
{
    // The stream leaves 0 when nothing converts and the nearest limit of
    // the type when the number is out of range (failing in both cases), so
    // an overlong number saturates rather than reading as 0.
    std::istringstream in(text);
    int value = 0;
    in >> value;
    return value;
}

double scpi_param_parser_t::string_to_double(const std::string& text) const
{
    std::istringstream in(text);
    double value = 0.0;
    // Differs from string_to_int for numbers out of range: "1E999" makes the stream fail and gives
    // 0, not the nearest limit.
    if (!(in >> value)) {
        return 0.0;
    }
    return value;
}

void scpi_param_parser_t::strip_blanks(std::string& text) const
{
    remove_blanks(text);
}

std::string scpi_param_parser_t::int_to_string(int value) const
{
    return std::to_string(value);
}

std::string scpi_param_parser_t::float_to_string(float value) const
{
    std::ostringstream out;
    // Relies on the stream's default precision of 6: 1234567 comes out as "1.23457e+06".
    out << value;
    return out.str();
}

std::string scpi_param_parser_t::double_to_string(double value) const
{
    std::ostringstream out;
    // Ten digits keep 1234567.891 whole, where the default of six would round it.
    out.precision(10);
    out << value;
    return out.str();
}

/*
 * Looks up hardware limits by building colon-separated key paths and reading them from two XML
 * files, the override file first and the limit file second. Getters that take a channel go through
 * read_wave, read_mod, read_sweep or read_section, which try more general keys until one answers,
 * and they end in read_value. The out value is written only by a successful read, so a caller's
 * default survives a failure. The last part puts the limit file of a hardware series in place;
 * limits read before that come from whatever file was there.
 */
#include "cfg/limits/cfg_limit_data_xml.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <sstream>
#include <vector>

#include <glog/logging.h>

#include "core/atomic_file.h"
#include "core/console_line.h"
#include "dev/lib_xml.h"
#include "core/result.h"
#include "drv/fpga/drv_fpga_ops.h"
#include "platform/plat.h"

// The 28 items, in the order of the key strings.
enum cfg_limit_data_t::item_t : int {
    // The first four items must stay in front: wave_attempt and mod_attempt test item <= MAX_AMP
    // to decide whether the "public:" group may stand in.
    MIN_FRQ,
    MAX_FRQ,
    MIN_AMP,
    MAX_AMP,
    MATCH_AMP,
    MATCH_FRQ,
    MIN_WIDTH,
    MIN_EDGE,
    MAX_EDGE,
    EDGE_COEF,
    WIDTH_DEV,
    MIN_OFFSET,
    MAX_OFFSET,
    MAX_BANDWIDTH,
    MIN_BANDWIDTH,
    MAX_SAMPLE_RATE,
    MIN_SAMPLE_RATE,
    MIN_MOD_FRQ,
    MAX_MOD_FRQ,
    MIN_AM_DEPTH,
    MAX_AM_DEPTH,
    MIN_FM_DEV,
    MIN_SWEEP_TIME,
    MAX_SWEEP_TIME,
    MIN_DC_FRQ,
    MAX_DC_FRQ,
    MIN_AC_FRQ,
    MAX_AC_FRQ,
    ITEM_COUNT,
};

namespace {

// Indexed by item_t, so a new item takes the same position in both lists, and items_ in the class
// grows with them. The two match names have no colon because load_table_of appends the row number,
// giving "match_amp_1:".
const char* const kItemNames[] = {
    "min_frq:",        "max_frq:",        "min_amp:",       "max_amp:",       "match_amp_",
    "match_frq_",      "min_width:",      "min_edge:",      "max_edge:",      "edge_coef:",
    "width_dev:",      "min_offset:",     "max_offset:",    "max_bandwidth:", "min_bandwidth:",
    "max_sample_rate:", "min_sample_rate:", "min_mod_frq:",  "max_mod_frq:",   "min_am_depth:",
    "max_am_depth:",   "min_fm_dev:",     "min_sweep_time:", "max_sweep_time:", "min_dc_frq:",
    "max_dc_frq:",     "min_ac_frq:",     "max_ac_frq:",
};
// Catches a name added or dropped, since the constructor would read past the end of a shorter
// array. Two swapped names pass unnoticed.
static_assert(sizeof(kItemNames) / sizeof(kItemNames[0]) == 28, "28 limit items");

// Callers pass these numbers as the section argument of the get_section_ getters, so the values
// are part of the public interface.
enum { SECTION_MOD = 0, SECTION_SWEEP = 1, SECTION_BURST = 2, SECTION_BSWV = 3 };

// Any channel but 0 gives "ch_1:" here; numbers other than 0 and 1 are turned away later by
// resolve().
const char* channel_key(int ch)
{
    return ch == 0 ? "ch_0:" : "ch_1:";
}

// The wave type is the array index, so 3 gives "pulse:". A type outside 0..6 gives "public:",
// which makes the first lookup go straight to the public value.
const char* wave_group(int wave_type)
{
    static const char* const groups[] = {"sine:", "square:", "ramp:", "pulse:", "noise:", "dc:", "arb:"};
    return wave_type >= 0 && wave_type < 7 ? groups[wave_type] : "public:";
}

// Modulation types count from 1, hence the minus one: 1 gives "am:", 8 gives "pwm:", and 0 or 9
// gives "public:".
const char* mod_group(int mod_type)
{
    static const char* const groups[] = {"am:", "fm:", "pm:", "ask:", "fsk:", "psk:", "dsb-am:", "pwm:"};
    return mod_type >= 1 && mod_type <= 8 ? groups[mod_type - 1] : "public:";
}

// The last segment of a key path, with its colon.
std::string last_item(const std::string& key)
{
    // For a key of one character or none, size() - 2 would wrap around to a huge position.
    if (key.size() < 2) {
        return key;
    }
    // The search starts left of the closing colon, so "ch_0:bswv:sine:max_frq:" yields "max_frq:"
    // and not an empty string.
    size_t colon = key.rfind(':', key.size() - 2);
    return colon == std::string::npos ? key : key.substr(colon + 1);
}

// Items that a section shares between its groups: read on channel 0 only
// when present, so that a wave without its own value quietly takes the
// public one.
bool is_shared_item(int section, const std::string& item)
{
    // Sweep and burst keys have no group level, so there is nothing to share between groups.
    if (section != SECTION_MOD && section != SECTION_BSWV) {
        return false;
    }
    if (item == "min_frq:" || item == "max_frq:" || item == "min_amp:" || item == "max_amp:") {
        return true;
    }
    // The same two items get the public fallback in mod_attempt; keep both conditions in step.
    return section == SECTION_MOD && (item == "min_mod_frq:" || item == "max_mod_frq:");
}

}  // namespace

cfg_limit_data_t::cfg_limit_data_t(const std::string& limit_path, const std::string& override_path)
    : limit_path_(limit_path),
      limit_root_("limit_data_root"),
      override_path_(override_path),
      override_root_("vek_upgrade_info_root"),
      key_limit_("limit:"),
      key_public_("public:")
{
    for (int i = 0; i < ITEM_COUNT; ++i) {
        items_[i] = kItemNames[i];
    }
    // With nothrow a failed allocation leaves a null pointer, which read_value and key_exists test
    // for before using the limit file.
    limit_file_.reset(new (std::nothrow) lib_xml_t(limit_path_, limit_root_));
    override_file_.reset(new (std::nothrow) lib_xml_t(override_path_, override_root_));
    // Whether overrides apply is decided once, here. A "limit:" element added to the file later is
    // not noticed by this object, although changed values below an existing one are read.
    if (override_file_ && override_file_->node_exists(key_limit_) == 1) {
        has_override_ = true;
    } else {
        override_file_.reset();
    }
}

// Defined here because the header only forward-declares lib_xml_t, and unique_ptr needs the
// complete type to delete it.
cfg_limit_data_t::~cfg_limit_data_t() = default;

const std::string& cfg_limit_data_t::key_of(item_t item) const
{
    return items_[item];
}

// Tries "limit:" + key in the override file, then the plain key in the limit file. An override
// that is missing, unreadable or not finite falls through to the limit file and is not an error.
// The number is read into a local first, so out keeps its old value on every failure.
int cfg_limit_data_t::read_value(const std::string& key, double& out)
{
    double value = 0;
    int rc;
    if (has_override_ && override_file_->node_exists(key_limit_ + key) == 1 &&
        override_file_->get_double(key_limit_ + key, value) == RESULT_OK && std::isfinite(value)) {
        // Each use of an override is shown on the console, because the value then differs from the
        // one in the limit file.
        std::ostringstream line;
        line << "Limit has special node:[" << key_limit_ << key << "] = " << value << "\n";
        console_line("%s", line.str().c_str());
        out = value;
        return RESULT_OK;
    }
    if (!limit_file_) {
        LOG(ERROR) << "no limit file!";
        return RESULT_NOT_FOUND;
    }
    rc = limit_file_->get_double(key, value);
    if (rc != RESULT_OK) {
        return rc;
    }
    // "nan" and "inf" are texts the number reader takes; no limit is one.
    if (!std::isfinite(value)) {
        LOG(ERROR) << "limit value is not a finite number: " << key;
        return RESULT_INVALID_PARAM;
    }
    out = value;
    return RESULT_OK;
}

// A key counts as present when either file has it, so an override can supply a limit that the
// limit file lacks. It says nothing about whether the text is a valid number.
bool cfg_limit_data_t::key_exists(const std::string& key)
{
    if (has_override_ && override_file_->node_exists(key_limit_ + key) == 1) {
        return true;
    }
    return limit_file_ && limit_file_->node_exists(key) == 1;
}

// Reads one exact key and applies the per-channel rule for missing ones; the fallback to other
// keys is left to the callers, which react to a negative result.
int cfg_limit_data_t::resolve(const std::string& key, int section, int ch, double& out)
{
    if (ch == 0) {
        // A missing shared item is refused before the XML reader is asked for it. Other items on
        // channel 0 go straight to read_value, so a missing one returns the reader's own code.
        if (is_shared_item(section, last_item(key))) {
            return key_exists(key) ? read_value(key, out) : RESULT_INVALID_PARAM;
        }
        return read_value(key, out);
    }
    if (ch == 1) {
        // Channel 1 may leave out any key, so each one is checked first and its absence just sends
        // the caller on to channel 0.
        return key_exists(key) ? read_value(key, out) : RESULT_INVALID_PARAM;
    }
    return RESULT_INVALID_PARAM;
}

int cfg_limit_data_t::wave_attempt(int ch, int wave_type, item_t item, double& out)
{
    const std::string base = std::string(channel_key(ch)) + "bswv:";
    int rc = resolve(base + wave_group(wave_type) + key_of(item), SECTION_BSWV, ch, out);
    if (rc < 0 && item <= MAX_AMP) {
        rc = resolve(base + key_public_ + key_of(item), SECTION_BSWV, ch, out);
    }
    return rc;
}

// Channel 1 exhausts its own keys before channel 0's. For a sine MAX_FRQ the order is ch_1
// "sine:", ch_1 "public:", ch_0 "sine:", ch_0 "public:". Only when the last one fails is an error
// logged.
int cfg_limit_data_t::read_wave(int ch, int wave_type, item_t item, double& out)
{
    int rc = wave_attempt(ch, wave_type, item, out);
    if (rc < 0 && ch == 1) {
        rc = wave_attempt(0, wave_type, item, out);
    }
    if (rc < 0) {
        LOG(ERROR) << key_of(item) << " load limit xml failed !";
    }
    return rc;
}

// Works like wave_attempt, with the modulation rate limits added to the items that may come from
// the public group.
int cfg_limit_data_t::mod_attempt(int ch, int mod_type, item_t item, double& out)
{
    const std::string base = std::string(channel_key(ch)) + "mod:";
    int rc = resolve(base + mod_group(mod_type) + key_of(item), SECTION_MOD, ch, out);
    if (rc < 0 && (item <= MAX_AMP || item == MIN_MOD_FRQ || item == MAX_MOD_FRQ)) {
        rc = resolve(base + key_public_ + key_of(item), SECTION_MOD, ch, out);
    }
    return rc;
}

int cfg_limit_data_t::read_mod(int ch, int mod_type, item_t item, double& out)
{
    int rc = mod_attempt(ch, mod_type, item, out);
    if (rc < 0 && ch == 1) {
        rc = mod_attempt(0, mod_type, item, out);
    }
    if (rc < 0) {
        LOG(ERROR) << key_of(item) << " load limit xml failed !";
    }
    return rc;
}

// Sweep keys have no group, so the only fallback is from channel 1 to the same key on channel 0.
int cfg_limit_data_t::read_sweep(int ch, item_t item, double& out)
{
    int rc = resolve(std::string(channel_key(ch)) + "sweep:" + key_of(item), SECTION_SWEEP, ch, out);
    if (rc < 0 && ch == 1) {
        rc = resolve(std::string(channel_key(0)) + "sweep:" + key_of(item), SECTION_SWEEP, 0, out);
    }
    if (rc < 0) {
        LOG(ERROR) << key_of(item) << " load limit xml failed !";
    }
    return rc;
}

// Reads the value of a section as a whole, so modulation and basic wave go directly to their
// public group. An unknown section is refused before any key is built.
int cfg_limit_data_t::read_section(int ch, int section, item_t item, double& out)
{
    std::string prefix;
    switch (section) {
    case SECTION_MOD:
        prefix = "mod:" + key_public_;
        break;
    case SECTION_SWEEP:
        prefix = "sweep:";
        break;
    case SECTION_BURST:
        prefix = "burst:";
        break;
    case SECTION_BSWV:
        prefix = "bswv:" + key_public_;
        break;
    default:
        LOG(ERROR) << "load limit xml failed !";
        return RESULT_INVALID_PARAM;
    }
    int rc = resolve(channel_key(ch) + prefix + key_of(item), section, ch, out);
    if (rc < 0 && ch == 1) {
        // This calls read_value and not resolve, so a key missing on both channels returns the XML
        // reader's code.
        rc = read_value(channel_key(0) + prefix + key_of(item), out);
    }
    if (rc < 0) {
        LOG(ERROR) << "load limit xml failed !";
    }
    return rc;
}

int cfg_limit_data_t::read_frq_counter_item(double& out, const std::string& item)
{
    return read_value("frq_counter:" + item, out);
}

// Collects the numbered rows of one channel. Success is 0 here, unlike the single-value reads, and
// rows already added stay in the table whatever follows.
int cfg_limit_data_t::load_table_of(int ch, cfg_bswv_amp_table_t& table)
{
    const std::string base = std::string(channel_key(ch)) + "bswv:" + key_public_;
    const std::string amp_key = base + key_of(MATCH_AMP);
    const std::string frq_key = base + key_of(MATCH_FRQ);
    int rows = 0;
    int rc = RESULT_REFUSED;
    for (int i = 1;; ++i) {
        const std::string n = std::to_string(i) + ":";
        double amplitude = 0;
        // The first missing amplitude ends the table, so numbering must have no gaps: with rows 1,
        // 2 and 4, row 4 is never reached.
        if (!key_exists(amp_key + n)) {
            break;
        }
        rc = resolve(amp_key + n, SECTION_BSWV, ch, amplitude);
        if (rc < 0) {
            break;
        }
        double frequency = 0;
        if (resolve(frq_key + n, SECTION_BSWV, ch, frequency) < 0) {
            // A row without its frequency is left out; the rows after it count.
            LOG(ERROR) << "load limit xml failed !";
            continue;
        }
        // Rows are keyed by frequency, so a repeated frequency replaces the earlier amplitude,
        // including one the caller had in the table.
        table[frequency] = amplitude;
        ++rows;
    }
    // With no usable row the last amplitude error is returned. If the amplitudes were readable but
    // every frequency failed, rc is not negative and RESULT_REFUSED takes its place.
    return rows > 0 ? 0 : (rc < 0 ? rc : RESULT_REFUSED);
}

// The channels are not mixed: one usable row on channel 1 is enough to keep channel 0's rows out.
int cfg_limit_data_t::load_max_amp_table(cfg_bswv_amp_table_t& table, int ch)
{
    int rc = load_table_of(ch, table);
    if (rc == 0) {
        return 0;
    }
    if (ch == 1) {
        rc = load_table_of(0, table);
        if (rc == 0) {
            return 0;
        }
    }
    LOG(ERROR) << "load limit xml failed !";
    return rc;
}

int cfg_limit_data_t::get_bswv_min_frq(double& out, int wave_type, int ch)
{
    return read_wave(ch, wave_type, MIN_FRQ, out);
}

int cfg_limit_data_t::get_bswv_max_frq(double& out, int wave_type, int ch)
{
    return read_wave(ch, wave_type, MAX_FRQ, out);
}

int cfg_limit_data_t::get_bswv_min_amp(double& out, int wave_type, int ch)
{
    return read_wave(ch, wave_type, MIN_AMP, out);
}

int cfg_limit_data_t::get_bswv_max_amp(double& out, int wave_type, int ch)
{
    return read_wave(ch, wave_type, MAX_AMP, out);
}

int cfg_limit_data_t::get_section_min_frq(double& out, int section, int ch)
{
    return read_section(ch, section, MIN_FRQ, out);
}

int cfg_limit_data_t::get_section_max_frq(double& out, int section, int ch)
{
    return read_section(ch, section, MAX_FRQ, out);
}

int cfg_limit_data_t::get_section_min_amp(double& out, int section, int ch)
{
    return read_section(ch, section, MIN_AMP, out);
}

int cfg_limit_data_t::get_section_max_amp(double& out, int section, int ch)
{
    return read_section(ch, section, MAX_AMP, out);
}

// Wave type 3 selects the "pulse:" group in wave_group. The pulse items lie beyond MAX_AMP, so
// they fall back to channel 0 but not to the public group.
int cfg_limit_data_t::get_pulse_min_width(double& out, int ch)
{
    return read_wave(ch, 3, MIN_WIDTH, out);
}

int cfg_limit_data_t::get_pulse_min_edge(double& out, int ch)
{
    return read_wave(ch, 3, MIN_EDGE, out);
}

int cfg_limit_data_t::get_pulse_max_edge(double& out, int ch)
{
    return read_wave(ch, 3, MAX_EDGE, out);
}

int cfg_limit_data_t::get_pulse_edge_coef(double& out, int ch)
{
    return read_wave(ch, 3, EDGE_COEF, out);
}

int cfg_limit_data_t::get_pulse_width_dev(double& out, int ch)
{
    return read_wave(ch, 3, WIDTH_DEV, out);
}

// Wave type 5 is the "dc:" group.
int cfg_limit_data_t::get_dc_min_offset(double& out, int ch)
{
    return read_wave(ch, 5, MIN_OFFSET, out);
}

int cfg_limit_data_t::get_dc_max_offset(double& out, int ch)
{
    return read_wave(ch, 5, MAX_OFFSET, out);
}

// Wave type 4 is the "noise:" group.
int cfg_limit_data_t::get_noise_min_bandwidth(double& out, int ch)
{
    return read_wave(ch, 4, MIN_BANDWIDTH, out);
}

int cfg_limit_data_t::get_noise_max_bandwidth(double& out, int ch)
{
    return read_wave(ch, 4, MAX_BANDWIDTH, out);
}

// Wave type 6 is the "arb:" group.
int cfg_limit_data_t::get_arb_max_sample_rate(double& out, int ch)
{
    return read_wave(ch, 6, MAX_SAMPLE_RATE, out);
}

int cfg_limit_data_t::get_arb_min_sample_rate(double& out, int ch)
{
    return read_wave(ch, 6, MIN_SAMPLE_RATE, out);
}

// One of the two modulation items with a public fallback; the depth and deviation getters below
// have only the channel fallback.
int cfg_limit_data_t::get_mod_min_mod_frq(double& out, int mod_type, int ch)
{
    return read_mod(ch, mod_type, MIN_MOD_FRQ, out);
}

int cfg_limit_data_t::get_mod_max_mod_frq(double& out, int mod_type, int ch)
{
    return read_mod(ch, mod_type, MAX_MOD_FRQ, out);
}

// Modulation type 1 is the "am:" group; get_fm_min_dev uses 2 for "fm:".
int cfg_limit_data_t::get_am_min_depth(double& out, int ch)
{
    return read_mod(ch, 1, MIN_AM_DEPTH, out);
}

int cfg_limit_data_t::get_am_max_depth(double& out, int ch)
{
    return read_mod(ch, 1, MAX_AM_DEPTH, out);
}

int cfg_limit_data_t::get_fm_min_dev(double& out, int ch)
{
    return read_mod(ch, 2, MIN_FM_DEV, out);
}

int cfg_limit_data_t::get_sweep_min_time(double& out, int ch)
{
    return read_sweep(ch, MIN_SWEEP_TIME, out);
}

int cfg_limit_data_t::get_sweep_max_time(double& out, int ch)
{
    return read_sweep(ch, MAX_SWEEP_TIME, out);
}

// The counter keys have no channel part, for example "frq_counter:max_dc_frq:", and so no second
// place to look.
int cfg_limit_data_t::get_frq_counter_max_dc_frq(double& out)
{
    return read_frq_counter_item(out, key_of(MAX_DC_FRQ));
}

int cfg_limit_data_t::get_frq_counter_min_dc_frq(double& out)
{
    return read_frq_counter_item(out, key_of(MIN_DC_FRQ));
}

int cfg_limit_data_t::get_frq_counter_max_ac_frq(double& out)
{
    return read_frq_counter_item(out, key_of(MAX_AC_FRQ));
}

int cfg_limit_data_t::get_frq_counter_min_ac_frq(double& out)
{
    return read_frq_counter_item(out, key_of(MIN_AC_FRQ));
}

// The static is built on the first call, with the default file paths, and C++ makes that
// construction thread-safe.
cfg_limit_data_t& cfg_limit_data_instance()
{
    static cfg_limit_data_t instance;
    return instance;
}

// --- installing the series' limit file ---------------------------------------

namespace {

// The installed file is flushed with its folder: it is always either the
// old or the new one.
atomic_file_options_t limit_file_options()
{
    atomic_file_options_t options;
    options.sync_dir = true;
    return options;
}

// Returns true only when reading reached the end of the file. An empty file succeeds with an empty
// string; after a read error out may hold part of the content.
bool read_whole_file(const std::string& path, std::string& out)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    out.clear();
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return n == 0;
}

}  // namespace

// The series picks the source file name, and an unknown series is refused before any file is
// touched. If the source cannot be read, the file in place stays as it is.
int cfg_limit_install_for_series(int series)
{
    const char* name = series == DRV_SERIES_TOVAN   ? "tovan"
                       : series == DRV_SERIES_MIREL ? "mirel"
                                                    : nullptr;
    if (name == nullptr) {
        LOG(ERROR) << "no limit file for series " << series;
        return RESULT_INVALID_PARAM;
    }
    const std::string source = plat_app_path(std::string("config/limit/VEK_limit_data_") + name + ".xml");
    const std::string target = plat_app_path(VEK_FILE_LIMITS);
    std::string wanted;
    if (!read_whole_file(source, wanted)) {
        LOG(ERROR) << "limit file of the series is missing: " << source;
        return RESULT_NOT_FOUND;
    }
    std::string present;
    // Equal content is left alone, which spares a write at each start. A target that is missing or
    // unreadable counts as different and is written.
    if (read_whole_file(target, present) && present == wanted) {
        return RESULT_OK;
    }
    if (!atomic_file_write(target, wanted.data(), wanted.size(), limit_file_options())) {
        LOG(ERROR) << "cannot install the limit file " << source;
        return RESULT_FAIL;
    }
    LOG(INFO) << "limit file of the " << name << " series installed";
    return RESULT_OK;
}

// The modulation drivers of the facade: the channel's modulation control
// register, the modulating-frequency, depth, FSK hop and PSK phase words,
// and the modulating wave memory with the reading of the waves it takes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdio>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/file_store.h"
#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "drv/fpga/drv_scaling.h"
#include "drv/wave/drv_wave_data.h"
#include "platform/board_io.h"
#include "platform/plat.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

namespace {

// The configuration's type ids.
enum { AM = 1, FM = 2, PM = 3, ASK = 4, FSK = 5, PSK = 6, DSB_AM = 7, PWM = 8 };

// The kind of a modulating table's content key (drv_content_key).
constexpr int kModWaveKind = 100;

bool valid_ch(int ch) { return ch == 0 || ch == 1; }

// The error call is given a named string, and the answer is fixed here whatever that call returns.
int refuse_channel(const char* op, int ch)
{
    std::string name = op;
    err_lib_invalid_parameter_int(name, ch);
    return RESULT_INVALID_PARAM;
}

// True means refuse. Only NaN and the infinities are refused; negative values pass and become 0 in
// the word conversions.
bool refuse_number(const char* op, double v)
{
    if (std::isfinite(v)) {
        return false;
    }
    LOG(WARNING) << op << ": value not a number";
    return true;
}

drv_fpga_t* fpga() { return drv_get_fpga(); }

// Lowest 16 bits first: with count 3, 0x123456789ABC goes out as 0x9ABC, 0x5678, 0x1234. Bits
// beyond 16 * count are dropped.
void write_words(const int* regs, int count, uint64_t word)
{
    for (int i = 0; i < count; ++i) {
        fpga()->reg_write(regs[i], static_cast<uint16_t>((word >> (16 * i)) & 0xFFFF));
    }
}

// With 16 bits, 70000 gives 65535, 2.6 gives 3 and -5 gives 0; NaN gives 0 as well. The shift
// needs bits below 64.
uint64_t saturate(double w, int bits)
{
    const double full = std::ldexp(1.0, bits);
    if (!(w > 0)) {
        return 0;
    }
    return w >= full ? (uint64_t(1) << bits) - 1 : static_cast<uint64_t>(std::nearbyint(w));
}

// The modulating DDS word of a frequency on the type's path.
uint64_t mod_frq_word(int type, double hz)
{
    // FM runs from a divided clock, so the same frequency needs a word larger by the divider.
    // After a change to or from FM the frequency must therefore be written again.
    double clock = DRV_FPGA_CLOCK_HZ / (type == FM ? DRV_MOD_FRQ_FM_CLOCK_DIVIDER : 1);
    return saturate(hz / clock * std::ldexp(1.0, DRV_MOD_FRQ_WORD_BITS), DRV_MOD_FRQ_WORD_BITS);
}

// The PM deviation routine: degrees into the word of the registers given.
void write_pm_word(const int* regs, int count, double degrees)
{
    // The limit follows the register count: 48 bits for the three depth registers, 32 for the two
    // PSK phase registers. Negative degrees give 0.
    write_words(regs, count, saturate(degrees / 360.0 * DRV_MOD_PM_WORD_PER_TURN, 16 * count));
}

// The name is appended as it stands, so it must have passed plain_name first.
std::string user_wave_path(const std::string& name) { return plat_app_path("usr/usr/") + name; }

// Keeps a name inside the user wave directory: empty names, either kind of slash and ".." are
// refused. The last test is broad, so "a..b" is refused too.
bool plain_name(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// 8388608 samples of two bytes are 16 MiB.
constexpr size_t kMaxFileSamples = 8388608;

// A user wave file's samples (a wave just uploaded may not be on disk yet).
int read_user_wave(const std::string& name, std::vector<int16_t>& out)
{
    const std::string path = user_wave_path(name);
    shared_bytes_t uploaded;
    // The stored upload is preferred to the disk. Its size limits match those of the file branch
    // below, so a wave gets the same verdict from either place.
    if (file_store_read(path, &uploaded)) {
        if (uploaded.size / 2 > kMaxFileSamples) {
            return RESULT_ABOVE_MAX;
        }
        if (uploaded.size < 2) {
            return RESULT_INVALID_PARAM;
        }
        out = drv_samples_t::of(uploaded).to_vector();
        return RESULT_OK;
    }
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return RESULT_INVALID_PARAM;
    }
    struct stat st;
    int rc = RESULT_OK;
    // fstat examines the file already open, so the check and the read concern the same file even
    // if the name is replaced meanwhile. The type test is needed because a directory can also be
    // opened for reading.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 2) {
        rc = RESULT_INVALID_PARAM;
    } else if (static_cast<size_t>(st.st_size) / 2 > kMaxFileSamples) {
        rc = RESULT_ABOVE_MAX;
    } else {
        // Samples are little-endian int16 in the file; this host reads them as they are.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "user waves are read as host samples");
        // An odd last byte is left out: 2001 bytes give 1000 samples.
        out.resize(static_cast<size_t>(st.st_size) / 2);
        if (!plat_read_all(fd, out.data(), out.size() * 2)) {
            rc = RESULT_INVALID_PARAM;
        }
    }
    ::close(fd);
    // After a failed read, out may hold partial data; read_wave_file_data clears it.
    return rc;
}

}  // namespace

int drv_if_t::set_mod_type(int ch, int type)
{
    op_scope_t op("set_mod_type", ch, [&]() -> std::string { return args_t()("type", type).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_mod_type", ch);
    }
    const int reg = DRV_REG_MOD_CTRL[ch];
    // The ASK bit is dropped for each type and put back below for ASK alone, so no earlier ASK
    // setting outlives a change of type.
    uint16_t v = static_cast<uint16_t>(fpga()->reg_read(reg) & ~DRV_MOD_CTRL_ASK);
    // ASK and unknown types keep code 0; ASK is told apart by its own bit.
    uint16_t code = 0;
    switch (type) {
    case AM: code = DRV_MOD_TYPE_CODE_AM; break;
    case FM: code = DRV_MOD_TYPE_CODE_FM; break;
    case PM: code = DRV_MOD_TYPE_CODE_PM; break;
    // PSK shares the code of PM; the path bit below separates the two.
    case PSK: code = DRV_MOD_TYPE_CODE_PM; break;
    case FSK: code = DRV_MOD_TYPE_CODE_FSK; break;
    case DSB_AM: code = DRV_MOD_TYPE_CODE_DSB_AM; break;
    case PWM: code = DRV_MOD_TYPE_CODE_PWM; break;
    default: break;
    }
    v = static_cast<uint16_t>((v & ~DRV_MOD_CTRL_TYPE_MASK) | code);
    if (type == ASK) {
        v |= DRV_MOD_CTRL_ASK;
    }
    // The PSK path: set for PSK, cleared by PM, kept by the other types.
    if (type == PSK) {
        v |= DRV_MOD_CTRL_PSK_PATH;
    } else if (type == PM) {
        v = static_cast<uint16_t>(v & ~DRV_MOD_CTRL_PSK_PATH);
    }
    // The word is built up in v and written once, so the hardware sees no half-changed combination
    // of type, ASK and path bits.
    fpga()->reg_write(reg, v);
    return RESULT_OK;
}

int drv_if_t::set_mod_source(int ch, int type, int source)
{
    op_scope_t op("set_mod_source", ch, [&]() -> std::string { return args_t()("type", type)("source", source).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_mod_source", ch);
    }
    const int reg = DRV_REG_MOD_CTRL[ch];
    uint16_t v = fpga()->reg_read(reg);
    // Only 1 means external; any other value counts as internal.
    const bool external = source == 1;
    v = external ? static_cast<uint16_t>(v | DRV_MOD_CTRL_EXTERNAL) : static_cast<uint16_t>(v & ~DRV_MOD_CTRL_EXTERNAL);
    // The routing field is replaced only for an external source; an internal one leaves the old
    // routing in place. ASK and FSK switch between two states, so they take the key routing
    // instead of the analogue one.
    if (external) {
        uint16_t routing = (type == ASK || type == FSK) ? DRV_MOD_ROUTING_KEY : DRV_MOD_ROUTING_ANALOGUE;
        v = static_cast<uint16_t>((v & ~DRV_MOD_CTRL_ROUTING_MASK) | (routing << DRV_MOD_CTRL_ROUTING_SHIFT));
    }
    // Other types leave the ASK key source untouched, so it has to be set by a call with type ASK.
    if (type == ASK) {
        uint16_t key_source = external ? 0 : 2;
        v = static_cast<uint16_t>((v & ~DRV_MOD_CTRL_ASK_KEY_SOURCE_MASK) |
                                  (key_source << DRV_MOD_CTRL_ASK_KEY_SOURCE_SHIFT));
    }
    fpga()->reg_write(reg, v);
    return RESULT_OK;
}

int drv_if_t::set_mod_frequency(int ch, int type, double mod_hz, double carrier_hz)
{
    op_scope_t op("set_mod_frequency", ch, [&]() -> std::string { return args_t()("type", type)("f", mod_hz)("carrier", carrier_hz).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_mod_frequency", ch);
    }
    // Both values are tested before the first write, so a refused call changes neither frequency.
    if (refuse_number("drv_if_t::set_mod_frequency", mod_hz) || refuse_number("drv_if_t::set_mod_frequency", carrier_hz)) {
        return RESULT_INVALID_PARAM;
    }
    // set_burst_period writes its rate to these same registers, so for one channel the later of
    // the two calls decides the word.
    write_words(DRV_REG_MOD_FRQ[ch], 3, mod_frq_word(type, mod_hz));
    fpga()->fpga_set_carrier_word(ch, drv_dds_word(carrier_hz));
    return RESULT_OK;
}

// The type decides both the unit of value and the scale of the word, and all types share one set
// of registers. After a change of type the depth must be written again.
int drv_if_t::set_mod_depth(int ch, int type, double value)
{
    op_scope_t op("set_mod_depth", ch, [&]() -> std::string { return args_t()("type", type)("value", value).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_mod_depth", ch);
    }
    if (refuse_number("drv_if_t::set_mod_depth", value)) {
        return RESULT_INVALID_PARAM;
    }
    const int* regs = DRV_REG_MOD_DEPTH[ch];
    switch (type) {
    case AM:
        // Value is a percentage: 50 gives half of DRV_MOD_AM_DEPTH_PER_100.
        write_words(regs, 3, saturate(value / 100.0 * DRV_MOD_AM_DEPTH_PER_100, 48));
        break;
    case DSB_AM:
        // Value is ignored here; the depth is fixed at the 100 percent word.
        write_words(regs, 3, static_cast<uint64_t>(DRV_MOD_AM_DEPTH_PER_100));
        break;
    case FM:
        // The deviation in hertz uses the carrier's scale: 1 kHz gives 1876499845.
        write_words(regs, 3, drv_dds_word(value));
        break;
    case PM:
        write_pm_word(regs, 3, value);
        break;
    case PWM:
        // Value is in seconds: 1 us is 150 clock ticks, then multiplied by the fractions per tick.
        write_words(regs, 3, saturate(value * DRV_FPGA_CLOCK_HZ * DRV_MOD_PWM_TICK_FRACTIONS, 48));
        break;
    default:
        break;  // ASK, FSK and PSK have no depth
    }
    return RESULT_OK;
}

int drv_if_t::set_fsk_hop_frequency(int ch, double hz)
{
    op_scope_t op("set_fsk_hop_frequency", ch, [&]() -> std::string { return args_t()("f", hz).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_fsk_hop_frequency", ch);
    }
    if (refuse_number("drv_if_t::set_fsk_hop_frequency", hz)) {
        return RESULT_INVALID_PARAM;
    }
    // Same scale as the carrier word, so the hop is an absolute frequency, not an offset from the
    // carrier.
    write_words(DRV_REG_MOD_HOP[ch], 3, drv_dds_word(hz));
    return RESULT_OK;
}

// A value of 180 writes the word for 90 degrees, a quarter of DRV_MOD_PM_WORD_PER_TURN.
int drv_if_t::set_psk_phase(int ch, double degrees)
{
    op_scope_t op("set_psk_phase", ch, [&]() -> std::string { return args_t()("phase", degrees).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_psk_phase", ch);
    }
    if (refuse_number("drv_if_t::set_psk_phase", degrees)) {
        return RESULT_INVALID_PARAM;
    }
    // The key swings the phase by half the value either way.
    write_pm_word(DRV_REG_MOD_PSK_PHASE[ch], 2, degrees / 2.0);
    return RESULT_OK;
}

int drv_if_t::set_psk_polarity(int ch, int polarity)
{
    op_scope_t op("set_psk_polarity", ch, [&]() -> std::string { return args_t()("polarity", polarity).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::set_psk_polarity", ch);
    }
    // Values other than 0 and 1 leave the bit alone and answer RESULT_OK.
    if (polarity == 0 || polarity == 1) {
        fpga()->reg_set_bits(DRV_REG_MOD_CTRL[ch], DRV_MOD_CTRL_PSK_POLARITY, polarity == 1);
    }
    return RESULT_OK;
}

int drv_if_t::read_wave_file_data(const std::string& name, std::vector<int16_t>& out)
{
    out.clear();
    drv_wave_data_t* data = drv_get_wave_data();
    int id = 0;
    int rc = RESULT_INVALID_PARAM;
    // Built-in names are tried first, so a user file with the same name is not reached. A name
    // that is neither built-in nor plain keeps RESULT_INVALID_PARAM without any file access.
    if (data->find_build_in_wave_id(name, id) == RESULT_OK) {
        rc = data->get_wave_data(id, &out, 0.0f);
    } else if (plain_name(name)) {
        rc = read_user_wave(name, out);
        // Too large a file is reported twice: by its own message here and by the general one
        // below.
        if (rc == RESULT_ABOVE_MAX) {
            err_lib_print_error("_get_fs_wave_data::file too big");
        }
    }
    if (rc != RESULT_OK) {
        out.clear();
        std::string what = "_get_wave_data";
        err_lib_invalid_parameter_text(what, name);
    }
    return rc;
}

int drv_if_t::load_mod_wave(int ch, const std::string& name)
{
    op_scope_t op("load_mod_wave", ch, [&]() -> std::string { return args_t()("name", name).str(); });
    if (!valid_ch(ch)) {
        return refuse_channel("drv_if_t::load_mod_wave", ch);
    }
    // A built-in wave is named by its id; a user file's content may change
    // under its name, so it is loaded every time.
    int id = 0;
    const uint64_t key = drv_get_wave_data()->find_build_in_wave_id(name, id) == RESULT_OK
                             ? drv_content_key(kModWaveKind, {static_cast<double>(id)})
                             : 0;
    // A built-in wave already in the memory ends the call here, before any reading or transfer.
    if (fpga()->holds(ch, drv_fpga_t::MEMORY_MOD, key)) {
        return RESULT_OK;
    }
    std::vector<int16_t> samples;
    int rc = read_wave_file_data(name, samples);
    // Tested before the load strobe, so a wave that cannot be read leaves the memory undisturbed.
    // A read that succeeds with no samples answers RESULT_INVALID_PARAM.
    if (rc != RESULT_OK || samples.empty()) {
        LOG(WARNING) << "modulating wave " << name << " not loaded (" << rc << "), the memory keeps its wave";
        return rc != RESULT_OK ? rc : RESULT_INVALID_PARAM;
    }
    // 64 bits wide so that i * n below cannot overflow for the largest files.
    const uint64_t n = samples.size();
    std::vector<int16_t> points;
    if (n == static_cast<uint64_t>(DRV_MOD_WAVE_POINTS)) {
        points.swap(samples);  // lands unchanged
    } else {
        points.resize(DRV_MOD_WAVE_POINTS);
        for (uint64_t i = 0; i < static_cast<uint64_t>(DRV_MOD_WAVE_POINTS); ++i) {
            // Stretches or thins the wave by picking samples, without interpolation: at half the
            // needed length each sample is used twice, at double length every second one is taken.
            // As i stays below DRV_MOD_WAVE_POINTS, the index stays below n.
            points[i] = samples[i * n / DRV_MOD_WAVE_POINTS];
        }
    }
    // Strobed only once the points are complete, directly before the transfer.
    fpga()->fpga_strobe_wave_load(ch, 1);
    rc = reg_write_fpga_block_buff(&board_io(), reinterpret_cast<const uint8_t*>(points.data()), points.size() * 2);
    // Recorded only after a transfer that did not fail; otherwise a later call could skip loading
    // a wave that never arrived.
    if (rc >= 0) {
        fpga()->set_held(ch, drv_fpga_t::MEMORY_MOD, key);
    }
    return rc;
}

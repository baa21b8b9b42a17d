/*
 * Brings up the FPGA from a checked bitstream, then serves as the one layer that turns channel
 * settings into register reads, masked updates and split words on the board port. The register
 * helpers are the base: the setters pick a channel's register or bit from drv_ch_regs and hand it
 * to a read-modify-write, a plain write or a low/high pair. Beside the registers it keeps a table
 * of content keys per channel memory, which loaders consult to skip repeated loads and which
 * strobes, resets and bitstream loads empty. Wave data goes separately, as a block stream to the
 * memory strobed beforehand.
 */
#include "drv/fpga/drv_fpga.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "core/crc_lib.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/ui_hooks.h"

namespace {

// Relaxed access is enough, because the flag stands alone and no other data is published through
// it.
std::atomic<bool> g_skip_held{true};

constexpr size_t kProgressThreshold = 1843200;
constexpr long kMaxBitstreamBytes = 64L << 20;

// Succeeds only for a regular file of at most max bytes that was read in full; an empty file also
// succeeds, so callers that need content check for it. After a failure out may already be resized
// and must not be used.
bool read_whole_file(const std::string& path, long max, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    struct stat st;
    bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

// Touches driver memory only, no register. Run before fpga_init_registers, it makes that call mask
// overload detection, since the protection flag is then 0.
void drv_fpga_t::reset_state()
{
    output_state_[0] = output_state_[1] = 0;
    overload_protect_ = 0;
    forget_held();
}

void drv_fpga_t::forget_held()
{
    for (auto& ch : held_) {
        for (uint64_t& key : ch) {
            key = 0;
        }
    }
}

// Key 0 never matches, so an emptied entry always leads to a load. A ch other than 0 means the
// second channel; memory indexes the row directly and must be one of the MEMORY_ values.
bool drv_fpga_t::holds(int ch, int memory, uint64_t key) const
{
    return g_skip_held.load(std::memory_order_relaxed) && key != 0 && held_[ch == 0 ? 0 : 1][memory] == key;
}

void drv_fpga_t::set_held(int ch, int memory, uint64_t key)
{
    held_[ch == 0 ? 0 : 1][memory] = key;
}

// Equal keys need the same kind and the same values in the same order. The raw bytes are hashed,
// so 0.0 and -0.0 give different keys although they compare equal.
uint64_t drv_content_key(int kind, std::initializer_list<double> values)
{
    // FNV-1a over the kind and the values' bytes.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ b[i]) * 1099511628211ull;
        }
    };
    mix(&kind, sizeof kind);
    for (double v : values) {
        mix(&v, sizeof v);
    }
    // 0 is reserved for "no key", so a hash that lands on it is moved to 1.
    return h == 0 ? 1 : h;
}

void drv_set_skip_held_loads(bool on)
{
    g_skip_held.store(on, std::memory_order_relaxed);
}

int drv_fpga_t::fpga_load_bitstream(const std::string& path, const std::string& md5_path)
{
    std::vector<uint8_t> image;
    if (!read_whole_file(path, kMaxBitstreamBytes, image) || image.empty()) {
        LOG(ERROR) << "FPGA bitstream " << path << " cannot be read";
        return RESULT_INVALID_PARAM;
    }
    std::vector<uint8_t> stored;
    // The digest file holds 16 raw bytes; the same digest as 32 hexadecimal characters is read but
    // refused here.
    if (!read_whole_file(md5_path, 64, stored) || stored.size() != 16) {
        LOG(ERROR) << "FPGA bitstream digest " << md5_path << " missing or not 16 bytes";
        return RESULT_INVALID_PARAM;
    }
    md5_ctx_t ctx;
    unsigned char digest[16];
    md5_init(&ctx);
    md5_update(&ctx, image.data(), image.size());
    md5_final(digest, &ctx);
    if (std::memcmp(digest, stored.data(), 16) != 0) {
        LOG(ERROR) << "FPGA bitstream " << path << " does not match its digest";
        return RESULT_INVALID_PARAM;
    }
    board_io_t& io = board_io();
    // Done before the port is opened, so the keys are gone even when the configuration fails
    // halfway.
    forget_held();  // a new configuration starts with empty memories
    if (io.fpga_config_begin() < 0) {
        LOG(ERROR) << "FPGA configuration port not ready";
        return RESULT_REFUSED;
    }
    for (size_t done = 0; done < image.size();) {
        size_t n = std::min<size_t>(DRV_DMA_TRANSFER_BYTES, image.size() - done);
        if (io.fpga_config_write(image.data() + done, n) < 0) {
            LOG(ERROR) << "FPGA configuration write failed at byte " << done;
            return RESULT_REFUSED;
        }
        done += n;
    }
    // Only exactly 1 counts as started, unlike the begin and write calls, where just a negative
    // answer is a failure.
    if (io.fpga_config_end() != 1) {
        LOG(ERROR) << "FPGA did not start the design of " << path;
        return RESULT_REFUSED;
    }
    return RESULT_OK;
}

// Writes whole registers, so every other bit of the channel and output controls goes to 0. A
// failed channel write does not stop the rest; it is reported at the end.
int drv_fpga_t::fpga_init_registers()
{
    int result = RESULT_OK;
    for (int ch = 0; ch < 2; ++ch) {
        const drv_ch_regs_t& r = drv_ch_regs(ch);
        if (reg_write(r.ctrl, DRV_CH_CTRL_GATE_CLOSED) < 0) {
            result = RESULT_FAIL;
        }
    }
    uint16_t out_ctrl = overload_protect_ ? 0 : DRV_OUTPUT_CTRL_OVERLOAD_MASKED;
    if (reg_write(DRV_REG_OUTPUT_CTRL, out_ctrl) < 0 || reg_write(DRV_REG_POLARITY, 0) < 0) {
        result = RESULT_FAIL;
    }
    return result;
}

uint16_t drv_fpga_t::reg_read(int reg)
{
    return board_io().fpga_reg_read(reg);
}

int drv_fpga_t::reg_write(int reg, uint16_t value)
{
    return board_io().fpga_reg_write(reg, value);
}

int drv_fpga_t::reg_set_bits(int reg, uint16_t mask, bool on)
{
    uint16_t v = reg_read(reg);
    v = on ? static_cast<uint16_t>(v | mask) : static_cast<uint16_t>(v & ~mask);
    return reg_write(reg, v);
}

// The answer 1 says that a write was issued, not that the port accepted it.
int drv_fpga_t::reg_change_bits(int reg, uint16_t mask, bool on)
{
    uint16_t old = reg_read(reg);
    uint16_t v = on ? static_cast<uint16_t>(old | mask) : static_cast<uint16_t>(old & ~mask);
    if (v == old) {
        return 0;
    }
    reg_write(reg, v);
    return 1;
}

uint16_t drv_fpga_t::fpga_get_version()
{
    return reg_read(DRV_REG_VERSION);
}

void drv_fpga_t::fpga_take_effect()
{
    reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_TAKE_EFFECT, true);
    reg_set_bits(DRV_REG_GLOBAL_CTRL, DRV_GLOBAL_TAKE_EFFECT, false);
}

// The register bit means closed, so the sense is inverted: open == 0 sets it.
void drv_fpga_t::fpga_set_output_gate(int ch, int open)
{
    reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_GATE_CLOSED, open == 0);
}

void drv_fpga_t::fpga_set_output_switch(int ch, int on)
{
    reg_set_bits(DRV_REG_OUTPUT_CTRL, drv_ch_regs(ch).output_switch_bit, on != 0);
}

// Reads the hardware bit, not the state kept by remember_output_state.
int drv_fpga_t::fpga_get_output_switch(int ch)
{
    return (reg_read(DRV_REG_OUTPUT_CTRL) & drv_ch_regs(ch).output_switch_bit) ? 1 : 0;
}

void drv_fpga_t::fpga_set_polarity_bit(int ch, int inverted)
{
    reg_set_bits(DRV_REG_POLARITY, drv_ch_regs(ch).polarity_bit, inverted != 0);
}

void drv_fpga_t::fpga_set_noise_bit(int ch, int on)
{
    reg_change_bits(DRV_REG_NOISE, drv_ch_regs(ch).noise_bit, on != 0);
}

void drv_fpga_t::fpga_set_pulse_mode(int ch, int on)
{
    reg_change_bits(drv_ch_regs(ch).pulse_ctrl, DRV_PULSE_CTRL_MODE, on != 0);
}

void drv_fpga_t::fpga_set_sampex(int ch, int on)
{
    reg_change_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_SAMPEX, on != 0);
}

void drv_fpga_t::fpga_set_adder_dac(int ch, uint16_t code)
{
    reg_write(drv_ch_regs(ch).adder_dac, code);
}

// Splits the 48-bit word, lowest part first: 0x123456789ABC goes out as 0x9ABC, 0x5678, 0x1234.
// Bits above 47 are dropped.
void drv_fpga_t::fpga_set_carrier_word(int ch, uint64_t word)
{
    const drv_ch_regs_t& r = drv_ch_regs(ch);
    reg_write(r.dds_word[0], static_cast<uint16_t>(word & 0xFFFF));
    reg_write(r.dds_word[1], static_cast<uint16_t>((word >> 16) & 0xFFFF));
    reg_write(r.dds_word[2], static_cast<uint16_t>((word >> 32) & 0xFFFF));
}

void drv_fpga_t::fpga_set_phase_word(int ch, uint16_t word)
{
    reg_write(drv_ch_regs(ch).phase, word);
}

// regs[0] takes the low half and regs[1] the high half: 0x00012345 is written as 0x2345, then
// 0x0001.
void drv_fpga_t::write_pair(const int* regs, uint32_t value)
{
    reg_write(regs[0], static_cast<uint16_t>(value & 0xFFFF));
    reg_write(regs[1], static_cast<uint16_t>(value >> 16));
}

void drv_fpga_t::fpga_set_pulse_words(int ch, uint32_t width, uint32_t rise, uint32_t fall)
{
    const drv_ch_regs_t& r = drv_ch_regs(ch);
    write_pair(r.pulse_width, width);
    write_pair(r.pulse_rise, rise);
    write_pair(r.pulse_fall, fall);
}

void drv_fpga_t::fpga_set_noise_band_code(int ch, uint32_t code)
{
    write_pair(drv_ch_regs(ch).noise_band, code);
}

void drv_fpga_t::fpga_strobe_wave_load(int ch, int memory)
{
    uint16_t bit = memory == 0 ? DRV_CH_CTRL_WAVE_LOAD : DRV_CH_CTRL_MOD_WAVE_LOAD;
    // The first memory's load bit also serves the sweep profile table, so the control register
    // decides which key is dropped. The profile bit must therefore be set as intended before the
    // strobe.
    int target = memory != 0 ? MEMORY_MOD
                 : (reg_read(drv_ch_regs(ch).ctrl) & DRV_CH_CTRL_SWEEP_PROFILE) != 0 ? MEMORY_PROFILE
                                                                                     : MEMORY_WAVE;
    // The old content no longer counts from here on, so a loader records its new key with set_held
    // after the strobe, or this line would erase it.
    set_held(ch, target, 0);
    reg_set_bits(drv_ch_regs(ch).ctrl, bit, false);
    reg_set_bits(drv_ch_regs(ch).ctrl, bit, true);
}

void drv_set_ch_output_state(drv_fpga_t* fpga, int ch, int on)
{
    fpga->remember_output_state(ch, on);
    fpga->fpga_set_output_gate(ch, on);
    fpga->fpga_set_output_switch(ch, on);
}

// Null data is accepted with length 0: the stream is opened and closed without a transfer and the
// answer is RESULT_OK.
int reg_write_fpga_block_buff(board_io_t* device, const uint8_t* data, size_t length)
{
    if (!device || (!data && length)) {
        return RESULT_NULL_POINTER;
    }
    drv_block_progress_cb_t cb = ui_hooks().download_progress;
    bool report = cb && length >= kProgressThreshold;
    int state = RESULT_OK;
    int next_tenth = 1;
    if (report) {
        cb(0.0f, state);
    }
    // The data stay put until the stream ends, so the board may take the
    // transfers in one go; they are all in the memory before the last report.
    // The stream ends however this function is left.
    struct stream_t {
        board_io_t* device;
        explicit stream_t(board_io_t* d) : device(d) { device->fpga_block_stream_begin(); }
        ~stream_t() { end(); }
        // Clearing device makes a second call do nothing, so the destructor does not end the
        // stream again after the explicit end below.
        void end()
        {
            if (device) {
                device->fpga_block_stream_end();
                device = nullptr;
            }
        }
    } stream(device);
    size_t done = 0;
    while (done < length) {
        size_t n = std::min<size_t>(DRV_DMA_TRANSFER_BYTES, length - done);
        state = device->fpga_block_write(data + done, n);
        if (state < 0) {
            break;
        }
        done += n;
        // A loop, since one transfer could pass several tenths. For 1843200 bytes in transfers of
        // 4096, 0.1 is reported after transfer 45, when done is 184320. Tenths stop at 9, because
        // 1.0 waits for the end of the stream.
        while (report && next_tenth <= 9 && done * 10 >= length * static_cast<size_t>(next_tenth)) {
            cb(static_cast<float>(next_tenth) / 10.0f, state);
            ++next_tenth;
        }
    }
    // Ended before the final report, so that 1.0 means the data have arrived and not merely been
    // queued.
    stream.end();
    if (state < 0) {
        LOG(ERROR) << "wave memory transfer failed at byte " << done << " of " << length << ": " << state;
        if (report) {
            cb(static_cast<float>(static_cast<double>(done) / static_cast<double>(length)), state);
        }
        return state;
    }
    if (report) {
        cb(1.0f, state);
    }
    return RESULT_OK;
}

// A running transfer keeps the callback it fetched at its start; a null one there means no
// reports.
void drv_set_block_transfer_progress_cb(drv_block_progress_cb_t cb)
{
    ui_hooks_set(&ui_hooks_t::download_progress, cb);
}

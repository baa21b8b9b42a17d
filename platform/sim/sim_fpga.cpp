#include "platform/sim/sim_fpga.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/plat.h"
#include "platform/sim/sim_ad9122.h"
#include "platform/sim/sim_fpga_amp.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_fpga_fb_adc.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_plat.h"
#include "platform/sim/sim_wave_shape.h"

namespace {

// Bounds of the in-memory logs: the oldest entries go first.
constexpr size_t kMaxWrites = 1u << 17;
constexpr size_t kMaxJournal = 1u << 14;
constexpr size_t kMaxPulseSeqs = 1u << 14;  // the newest pulses' seqs kept; the counts stay whole

// A bitstream is accepted when it holds the configuration sync word; the
// design's version word follows it.
const uint8_t kSyncWord[4] = {0xAA, 0x99, 0x55, 0x66};

bool valid_ch(int ch)
{
    return ch == 0 || ch == 1;
}

// The board's reading of the words, from what the hardware is (not from the
// drivers' scaling, so a wrong constant there shows in a test).

// The FPGA runs from a 150 MHz oscillator; the carrier DDS adds its word to a
// 48-bit phase accumulator at every clock, so a word w gives w / 2^48 turns
// per clock.
constexpr double kSimClockHz = 150.0e6;
constexpr int kSimAccumulatorBits = 48;

double sim_dds_frequency(uint64_t word)
{
    return static_cast<double>(word) * kSimClockHz / std::ldexp(1.0, kSimAccumulatorBits);
}

// The phase word is the top 16 bits of the accumulator's start value.
constexpr int kSimPhaseBits = 16;

double sim_phase_degrees(uint16_t word)
{
    return word * 360.0 / std::ldexp(1.0, kSimPhaseBits);
}

// Pulse width and edges are compared with the top 32 bits of the carrier
// accumulator: a word is that fraction of one period.
constexpr int kSimPulseCompareBits = 32;

double sim_period_fraction(uint32_t word)
{
    return word / std::ldexp(1.0, kSimPulseCompareBits);
}

// The noise filter's corner is a 20-bit fraction of the FPGA clock.
constexpr int kSimNoiseBandBits = 20;

double sim_noise_bandwidth_hz(uint32_t code)
{
    return code * kSimClockHz / std::ldexp(1.0, kSimNoiseBandBits);
}

// Copies a DMA transfer into a wave memory. Where the memory is aligned the
// copy uses streaming stores, which do not read each destination line into
// the cache only to overwrite it: a large wave is written once and read much
// later, and the plain copy spent about half its time on those reads. The
// stores are weakly ordered: each copying thread fences them before anyone
// else may look.
void stream_copy(void* dst, const void* src, size_t n)
{
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(dst) & 15) == 0) {
        auto* d = static_cast<__m128i*>(dst);
        auto* s = static_cast<const __m128i*>(src);
        const size_t blocks = n / 64;
        for (size_t i = 0; i < blocks; ++i, d += 4, s += 4) {
            __m128i a = _mm_loadu_si128(s);
            __m128i b = _mm_loadu_si128(s + 1);
            __m128i c = _mm_loadu_si128(s + 2);
            __m128i e = _mm_loadu_si128(s + 3);
            _mm_stream_si128(d, a);
            _mm_stream_si128(d + 1, b);
            _mm_stream_si128(d + 2, c);
            _mm_stream_si128(d + 3, e);
        }
        const size_t done = blocks * 64;
        std::memcpy(static_cast<char*>(dst) + done, static_cast<const char*>(src) + done, n - done);
        return;
    }
#endif
    std::memcpy(dst, src, n);
}

void store_fence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// A large stream is copied by several threads, as a DMA engine works beside
// the processor: one thread alone is bound by its own copy bandwidth.
constexpr size_t kBytesPerCopyThread = 2u << 20;
constexpr size_t kMaxCopyThreads = 4;

// Appends, dropping the oldest quarter when full; answers how many went.
template <typename T>
size_t push_bounded(std::vector<T>& v, T item, size_t max)
{
    size_t dropped = 0;
    if (v.size() >= max) {
        dropped = max / 4;
        v.erase(v.begin(), v.begin() + static_cast<long>(dropped));
    }
    v.push_back(std::move(item));
    return dropped;
}

}  // namespace

// A wave memory's dump: the file stays open and mapped, so writing it is one
// copy into pages already in memory.
sim_fpga_t::mapped_dump_t::~mapped_dump_t()
{
    close_file();
}

void sim_fpga_t::mapped_dump_t::close_file()
{
    if (map != nullptr) {
        munmap(map, mapped);
    }
    map = nullptr;
    mapped = 0;
    file.close_file();
}

bool sim_fpga_t::mapped_dump_t::write(const std::string& to, const void* data, size_t size)
{
    bool reopened = false;
    if (!file.ready(to, O_RDWR | O_CREAT, &reopened)) {
        close_file();
        return false;
    }
    const int fd = file.fd;
    if (reopened || size != mapped) {  // a new file, or another size: map it again
        if (map != nullptr) {
            munmap(map, mapped);
            map = nullptr;
            mapped = 0;
        }
        // Blocks reserved up front: a full disk fails here, not as a fault
        // while copying into the mapping.
        if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
            (size != 0 && posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0)) {
            return false;
        }
        if (size != 0) {
            void* m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m == MAP_FAILED) {
                return false;
            }
            map = m;
        }
        mapped = size;
    }
    if (size != 0) {
        std::memcpy(map, data, size);
    }
    return true;
}

// The state files stay open from one operation to the next; a file removed
// or replaced under its name is opened again. They are rewritten in place:
// a replace by rename costs a flush of the new file on ext4 at every facade
// operation. Readers poll them after an operation has ended.
sim_fpga_t::kept_file_t::~kept_file_t()
{
    close_file();
}

void sim_fpga_t::kept_file_t::close_file()
{
    if (fd >= 0) {
        close(fd);
    }
    fd = -1;
    path.clear();
}

bool sim_fpga_t::kept_file_t::ready(const std::string& to, int flags, bool* reopened)
{
    struct stat open_st {};
    struct stat named_st {};
    if (fd >= 0 && to == path && fstat(fd, &open_st) == 0 && stat(to.c_str(), &named_st) == 0 &&
        open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino) {
        return true;
    }
    if (reopened != nullptr) {
        *reopened = true;
    }
    close_file();
    fd = open(to.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    path = to;
    size = fstat(fd, &open_st) == 0 ? static_cast<size_t>(open_st.st_size) : 0;
    return true;
}

bool sim_fpga_t::kept_file_t::write_in_place(const std::string& to, const void* data, size_t n)
{
    if (!ready(to, O_WRONLY | O_CREAT) || !plat_write_all(fd, data, n, 0) ||
        (n < size && ftruncate(fd, static_cast<off_t>(n)) != 0)) {
        close_file();
        return false;
    }
    size = n;
    return true;
}

bool sim_fpga_t::kept_file_t::append(const std::string& to, const void* data, size_t n)
{
    if (!ready(to, O_WRONLY | O_CREAT | O_APPEND) || !plat_write_all(fd, data, n, -1)) {
        close_file();
        return false;
    }
    return true;
}

// Writes text to the file unless the last call wrote the same text there. A
// text shorter than the last one is padded with line ends to its length,
// so a reader polling the file never sees the end of an older text.
bool sim_fpga_t::write_text_if_changed(kept_file_t& file, const std::string& path, const std::string& text,
                                       std::string& last)
{
    std::string key = path + '\n' + text;
    if (key == last) {
        return true;
    }
    std::string padded = text;
    if (last.compare(0, path.size() + 1, path + '\n') == 0 && last.size() > key.size()) {
        padded.append(last.size() - key.size(), '\n');
    }
    if (!file.write_in_place(path, padded.data(), padded.size())) {
        return false;
    }
    last = path + '\n' + padded;
    return true;
}

sim_fpga_t::sim_fpga_t()
{
    reset();
}

sim_fpga_t::~sim_fpga_t()
{
    {
        std::lock_guard<std::mutex> guard(dump_lock_);
        dump_stop_ = true;
    }
    dump_changed_.notify_all();
    if (dumper_.joinable()) {
        dumper_.join();
    }
}

// --- wave dumps --------------------------------------------------------------

void sim_fpga_t::queue_wave_dump(int ch, const std::string& path)
{
    std::lock_guard<std::mutex> guard(dump_lock_);
    if (dump_stop_) {
        return;
    }
    wave_job_t& job = wave_jobs_[ch];
    job.due = true;
    job.path = path;
    job.samples = memories_[ch][0].samples;
    if (!dumper_.joinable()) {
        dumper_ = std::thread([this] { dump_waves(); });
    }
    dump_changed_.notify_all();
}

void sim_fpga_t::dump_waves()
{
    std::unique_lock<std::mutex> guard(dump_lock_);
    for (;;) {
        dump_changed_.wait(guard, [this] { return dump_stop_ || wave_jobs_[0].due || wave_jobs_[1].due; });
        if (!wave_jobs_[0].due && !wave_jobs_[1].due) {
            return;  // stopping, with every dump done
        }
        int ch = wave_jobs_[0].due ? 0 : 1;
        wave_job_t job = std::move(wave_jobs_[ch]);
        wave_jobs_[ch] = wave_job_t();
        dumps_running_ = true;
        guard.unlock();
        const samples_t& mem = *job.samples;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        bool written = wave_dumps_[ch].write(job.path, mem.data(), mem.size() * 2);
#else
        std::vector<uint8_t> bytes(mem.size() * 2);
        for (size_t i = 0; i < mem.size(); ++i) {
            bytes[2 * i] = static_cast<uint8_t>(mem[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(mem[i]) >> 8) & 0xFF);
        }
        bool written = wave_dumps_[ch].write(job.path, bytes.data(), bytes.size());
#endif
        if (!written) {
            wave_dumps_[ch].close_file();
        }
        guard.lock();
        // Under the lock, before the next download looks for a free memory
        // (see see_released_memory).
        job.samples.reset();
        dumps_running_ = false;
        dump_changed_.notify_all();
    }
}

// A memory whose last other holder has let go is about to be reused. The
// dump thread lets go of its memory under dump_lock_, so taking that lock
// orders the dump's reads before the reuse.
void sim_fpga_t::see_released_memory()
{
    std::lock_guard<std::mutex> guard(dump_lock_);
}

void sim_fpga_t::wait_dumps()
{
    std::unique_lock<std::mutex> guard(dump_lock_);
    dump_changed_.wait(guard, [this] { return !dumps_running_ && !wave_jobs_[0].due && !wave_jobs_[1].due; });
}

// Locks the simulation for one entry: whoever enters sees an open stream's
// transfers in the memory. fpga_block_write() alone locks without it.
std::unique_lock<std::mutex> sim_fpga_t::enter() const
{
    std::unique_lock<std::mutex> guard(lock_);
    const_cast<sim_fpga_t*>(this)->take_pending_locked();
    return guard;
}

void sim_fpga_t::reset()
{
    std::unique_lock<std::mutex> guard = enter();
    configured_ = false;
    streaming_ = false;
    ++state_changes_;
    config_loads_ = 0;
    config_open_ = false;
    config_buffer_.clear();
    bitstream_.clear();
    version_override_ = false;
    version_ = 0;
    std::memset(regs_, 0, sizeof(regs_));
    seq_ = 0;
    writes_.clear();
    journal_.clear();
    journal_dumped_ = 0;
    op_depth_ = 0;
    op_name_.clear();
    op_index_ = 0;
    take_effects_.clear();
    dds_resets_[0].clear();
    dds_resets_[1].clear();
    take_effect_count_ = 0;
    dds_reset_counts_[0] = 0;
    dds_reset_counts_[1] = 0;
    relay_word_ = 0;
    relay_latches_ = 0;
    for (auto& ch : memories_) {
        for (auto& m : ch) {
            m = memory_t();
        }
    }
    dma_ch_ = -1;
    dma_memory_ = 0;
    fail_countdown_ = 0;
    for (int ch = 0; ch < 2; ++ch) {
        latched_[ch] = latched_t();
        wave_dirty_[ch] = true;
        mod_wave_dirty_[ch] = true;
        manual_triggers_[ch] = 0;
        profile_dirty_[ch] = true;
    }
    dump_enabled_ = true;
    dumped_registers_.clear();
    dumped_state_.clear();
    virtual_ms_ = 0;
    sim_inputs_reset();
    sim_ad9122_reset();
    for (int ch = 0; ch < 2; ++ch) {
        burst_run_mode_[ch] = burst_latches_[ch] = 0;
    }
    sim_fb_adc_reset();
    sim_amp_reset();
    sim_fb_plant_reset();
}

void sim_fpga_t::set_version(uint16_t version)
{
    std::unique_lock<std::mutex> guard = enter();
    version_override_ = true;
    version_ = version;
    if (configured_) {
        regs_[DRV_REG_VERSION] = version;
        ++state_changes_;
    }
}

void sim_fpga_t::fail_block_transfer_at(int k)
{
    std::unique_lock<std::mutex> guard = enter();
    fail_countdown_ = k > 0 ? k : 0;
}

void sim_fpga_t::poke(int reg, uint16_t value)
{
    std::unique_lock<std::mutex> guard = enter();
    if (reg >= 0 && reg < DRV_REG_COUNT) {
        regs_[reg] = value;
        if (reg == DRV_REG_VERSION) {
            ++state_changes_;  // state.txt shows the version
        }
    }
}

void sim_fpga_t::set_dump_enabled(bool on)
{
    std::unique_lock<std::mutex> guard = enter();
    dump_enabled_ = on;
}

// --- configuration port ----------------------------------------------------

int sim_fpga_t::fpga_config_begin()
{
    std::unique_lock<std::mutex> guard = enter();
    // Clearing the device drops the running design and all its state.
    configured_ = false;
    ++state_changes_;
    config_open_ = true;
    config_buffer_.clear();
    std::memset(regs_, 0, sizeof(regs_));
    dma_ch_ = -1;
    return 1;
}

int sim_fpga_t::fpga_config_write(const uint8_t* data, size_t size)
{
    std::unique_lock<std::mutex> guard = enter();
    if (!config_open_ || (!data && size)) {
        return -1;
    }
    config_buffer_.insert(config_buffer_.end(), data, data + size);
    return 1;
}

int sim_fpga_t::fpga_config_end()
{
    std::unique_lock<std::mutex> guard = enter();
    if (!config_open_) {
        return 0;
    }
    config_open_ = false;
    const auto& b = config_buffer_;
    auto it = std::search(b.begin(), b.end(), kSyncWord, kSyncWord + 4);
    if (it == b.end() || b.end() - it < 6) {
        return 0;
    }
    uint16_t design_version = static_cast<uint16_t>((it[4] << 8) | it[5]);
    bitstream_ = config_buffer_;
    configured_ = true;
    ++state_changes_;
    ++config_loads_;
    regs_[DRV_REG_VERSION] = version_override_ ? version_ : design_version;
    if (dump_enabled_ && op_depth_ == 0) {
        dump_locked();
    }
    return 1;
}

// --- register port -----------------------------------------------------------

uint16_t sim_fpga_t::fpga_reg_read(int reg)
{
    std::unique_lock<std::mutex> guard = enter();
    if (!configured_ || reg < 0 || reg >= DRV_REG_COUNT) {
        return 0xFFFF;
    }
    uint16_t flash_value = 0;
    if (sim_flash_read(reg, &flash_value)) {
        return flash_value;  // the serial flash behind the FPGA
    }
    if (reg == DRV_REG_FB_ADC) {
        // Feedback ADC: the analogue plant's word while it is on.
        uint16_t v = sim_fb_adc_read();
        const samples_t& w0 = *memories_[0][0].samples;
        const samples_t& w1 = *memories_[1][0].samples;
        const sim_fb_view_t view{regs_, relay_word_,
                                 {w0.empty() ? int16_t(0) : w0[0], w1.empty() ? int16_t(0) : w1[0]},
                                 {sim_fb_fsc_code(0), sim_fb_fsc_code(1)}};
        uint16_t word = 0;
        if (sim_fb_plant_read(view, &word)) {
            v = static_cast<uint16_t>((v & DRV_FB_ADC_READY) | word);
        }
        return v;
    }
    return sim_inputs_read(regs_, reg, relay_word_);  // counter input and clock lock
}

int sim_fpga_t::fpga_reg_write(int reg, uint16_t value)
{
    std::unique_lock<std::mutex> guard = enter();
    if (!configured_ || reg < 0 || reg >= DRV_REG_COUNT) {
        return -1;
    }
    uint16_t old = regs_[reg];
    regs_[reg] = value;
    if (reg == DRV_REG_VERSION && old != value) {
        ++state_changes_;  // state.txt shows the version
    }
    ++seq_;
    push_bounded(writes_, write_record_t{seq_, reg, value, op_index_}, kMaxWrites);

    if (reg == DRV_REG_GLOBAL_CTRL && !(old & DRV_GLOBAL_TAKE_EFFECT) && (value & DRV_GLOBAL_TAKE_EFFECT)) {
        ++take_effect_count_;
        push_bounded(take_effects_, seq_, kMaxPulseSeqs);
        ++state_changes_;
        for (int ch = 0; ch < 2; ++ch) {
            latched_[ch] = decode_locked(ch);
        }
    }
    const uint16_t coupling_bits =
        DRV_GLOBAL_SPECIAL_COUPLING | DRV_GLOBAL_EN_RESET_DDS | DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING;
    if (reg == DRV_REG_GLOBAL_CTRL && ((old ^ value) & coupling_bits)) {
        ++state_changes_;
    }
    if (is_mod_register(reg) && old != value) {
        ++state_changes_;  // state.txt shows the modulation
    }
    if (sync_combine_reg(reg) && old != value) {
        ++state_changes_;
    }
    if (reg == DRV_REG_RELAY_LATCH && !(old & DRV_RELAY_LATCH) && (value & DRV_RELAY_LATCH)) {
        relay_word_ = regs_[DRV_REG_RELAY_WORD];
        ++relay_latches_;
        ++state_changes_;
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (reg != drv_ch_regs(ch).ctrl) {
            continue;
        }
        if (!(old & DRV_CH_CTRL_DDS_RESET) && (value & DRV_CH_CTRL_DDS_RESET)) {
            ++dds_reset_counts_[ch];
            push_bounded(dds_resets_[ch], seq_, kMaxPulseSeqs);
            ++state_changes_;
        }
        const uint16_t loads[2] = {DRV_CH_CTRL_WAVE_LOAD, DRV_CH_CTRL_MOD_WAVE_LOAD};
        for (int load = 0; load < 2; ++load) {
            if (!(old & loads[load]) && (value & loads[load])) {
                // The first memory's strobe fills the sweep profile while its bit is set.
                const int m = (load == 0 && (value & DRV_CH_CTRL_SWEEP_PROFILE)) ? 2 : load;
                // A rising load bit starts a new download into that memory.
                // The memory it replaces stays as the spare of the next
                // download once no latched state shows it any more, so a
                // large wave does not fault in fresh pages each time.
                memory_t& mem = memories_[ch][m];
                samples_ptr next = std::move(mem.spare);
                if (!next || next.use_count() > 1) {
                    next = std::make_shared<samples_t>();
                } else {
                    see_released_memory();
                }
                next->clear();
                if (next->capacity() < mem.samples->size()) {
                    next->reserve(mem.samples->size());
                }
                mem.spare = std::move(mem.samples);
                mem.samples = std::move(next);
                mem.transfers.clear();
                ++mem.loads;
                ++mem.version;
                dma_ch_ = ch;
                dma_memory_ = m;
                if (m == 0) {
                    wave_dirty_[ch] = true;
                } else {
                    (m == 1 ? mod_wave_dirty_ : profile_dirty_)[ch] = true;
                    ++state_changes_;
                }
            }
        }
    }
    if (burst_on_write_locked(reg, old, value)) {
        ++state_changes_;
    }
    sweep_on_write_locked(reg, old, value);
    sim_inputs_on_write(regs_, reg, old, relay_word_);  // counter input and clock lock
    sim_ad9122_on_write(regs_, reg);                     // the DAC's serial port
    sim_flash_on_write(reg, value);                     // the serial flash behind the FPGA
    if (sim_amp_on_write(reg, value)) {                 // frequency-response table, multiplexer
        ++state_changes_;                                // state.txt shows the tables
    }
    sim_fb_plant_on_write(reg);                         // the feedback plant's file
    return 1;
}

void sim_fpga_t::copy_transfers(uint8_t* memory, const std::vector<pending_transfer_t>& transfers)
{
    size_t bytes = 0;
    for (const pending_transfer_t& t : transfers) {
        bytes += t.size;
    }
    auto copy = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            stream_copy(memory + transfers[i].offset, transfers[i].data, transfers[i].size);
        }
        store_fence();
    };
    // Equal shares in order; helpers take all but the first, which is
    // copied here together with the shares no thread could be made for.
    const size_t n = transfers.size();
    const size_t shares = std::min(kMaxCopyThreads, 1 + bytes / kBytesPerCopyThread);
    std::vector<std::thread> helpers;
    size_t k = 1;
    try {
        helpers.reserve(shares - 1);
        for (; k < shares; ++k) {
            helpers.emplace_back(copy, n * k / shares, n * (k + 1) / shares);
        }
    } catch (const std::exception&) {
        copy(n * k / shares, n);
    }
    copy(0, n / shares);
    for (std::thread& t : helpers) {
        t.join();
    }
}

void sim_fpga_t::take_pending_locked()
{
    if (pending_.empty()) {
        return;
    }
    memory_t& m = memories_[dma_ch_][dma_memory_];
    copy_transfers(reinterpret_cast<uint8_t*>(m.samples->data()), pending_);
    ++m.version;
    pending_.clear();
}

void sim_fpga_t::fpga_block_stream_begin()
{
    std::unique_lock<std::mutex> guard = enter();
    streaming_ = true;
    stream_thread_ = std::this_thread::get_id();  // only its transfers wait
}

void sim_fpga_t::fpga_block_stream_end()
{
    std::unique_lock<std::mutex> guard = enter();
    streaming_ = false;
}

int sim_fpga_t::fpga_block_write(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!configured_ || !data || size == 0 || size > static_cast<size_t>(DRV_DMA_TRANSFER_BYTES) ||
        dma_ch_ < 0) {
        return -1;
    }
    if (fail_countdown_ > 0 && --fail_countdown_ == 0) {
        return -5;
    }
    memory_t& m = memories_[dma_ch_][dma_memory_];
    if (m.samples.use_count() > 1) {
        // A latched state still shows the memory as it was.
        take_pending_locked();
        m.samples = std::make_shared<samples_t>(*m.samples);
    } else {
        see_released_memory();  // the wave dump may just have let go
    }
    m.transfers.push_back(size);
    ++m.version;
    samples_t& mem = *m.samples;
    const size_t base = mem.size();
    mem.resize(base + size / 2);  // a move keeps the places of waiting transfers
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (streaming_ && stream_thread_ == std::this_thread::get_id()) {
        pending_.push_back(pending_transfer_t{base * 2, data, size / 2 * 2});
    } else {
        // A transfer outside a stream: the driver streams its downloads.
        stream_copy(mem.data() + base, data, size / 2 * 2);
        store_fence();
    }
#else
    for (size_t i = 0; i + 1 < size; i += 2) {
        mem[base + i / 2] = static_cast<int16_t>(data[i] | (data[i + 1] << 8));
    }
#endif
    if (dma_memory_ == 0) {
        wave_dirty_[dma_ch_] = true;
    } else {
        (dma_memory_ == 1 ? mod_wave_dirty_ : profile_dirty_)[dma_ch_] = true;
    }
    return 1;
}

void sim_fpga_t::delay_ms(double ms)
{
    std::unique_lock<std::mutex> guard = enter();
    virtual_ms_ += ms;
}

void sim_fpga_t::board_series(int series)
{
    sim_amp_set_series(series);
}

void sim_fpga_t::op_begin(const char* name, int ch, const std::string& args)
{
    std::unique_lock<std::mutex> guard = enter();
    if (op_depth_++ > 0) {
        return;
    }
    op_name_ = name ? name : "";
    auto known = op_indices_.find(op_name_);
    if (known != op_indices_.end()) {
        op_index_ = known->second;
    } else if (op_names_.size() < UINT16_MAX) {
        op_index_ = static_cast<uint16_t>(op_names_.size());
        op_names_.push_back(op_name_);
        op_indices_.emplace(op_name_, op_index_);
    } else {
        op_index_ = 0;  // more names than an index holds: logged as outside an operation
    }
    size_t dropped = push_bounded(journal_, sim_fpga_op_t{op_name_, ch, args}, kMaxJournal);
    journal_dumped_ = journal_dumped_ > dropped ? journal_dumped_ - dropped : 0;
}

void sim_fpga_t::op_end()
{
    std::unique_lock<std::mutex> guard = enter();
    if (op_depth_ == 0 || --op_depth_ > 0) {
        return;
    }
    op_name_.clear();
    op_index_ = 0;
    if (dump_enabled_) {
        dump_locked();
    }
}

// --- read-back -------------------------------------------------------------

bool sim_fpga_t::configured() const
{
    std::unique_lock<std::mutex> guard = enter();
    return configured_;
}

int sim_fpga_t::config_loads() const
{
    std::unique_lock<std::mutex> guard = enter();
    return config_loads_;
}

std::vector<uint8_t> sim_fpga_t::bitstream() const
{
    std::unique_lock<std::mutex> guard = enter();
    return bitstream_;
}

uint16_t sim_fpga_t::reg(int reg) const
{
    std::unique_lock<std::mutex> guard = enter();
    return reg >= 0 && reg < DRV_REG_COUNT ? regs_[reg] : 0;
}

std::vector<sim_fpga_write_t> sim_fpga_t::write_log() const
{
    std::unique_lock<std::mutex> guard = enter();
    std::vector<sim_fpga_write_t> out;
    out.reserve(writes_.size());
    for (const write_record_t& w : writes_) {
        out.push_back(sim_fpga_write_t{w.seq, w.reg, w.value, w.op < op_names_.size() ? op_names_[w.op] : ""});
    }
    return out;
}

std::vector<sim_fpga_op_t> sim_fpga_t::journal() const
{
    std::unique_lock<std::mutex> guard = enter();
    return journal_;
}

void sim_fpga_t::clear_logs()
{
    std::unique_lock<std::mutex> guard = enter();
    writes_.clear();
    journal_.clear();
    journal_dumped_ = 0;
}

int sim_fpga_t::take_effect_count() const
{
    std::unique_lock<std::mutex> guard = enter();
    return static_cast<int>(take_effect_count_);
}

std::vector<uint64_t> sim_fpga_t::take_effect_seqs() const
{
    std::unique_lock<std::mutex> guard = enter();
    return take_effects_;
}

sim_wave_memory_t sim_fpga_t::wave_memory(int ch, int memory) const
{
    std::unique_lock<std::mutex> guard = enter();
    sim_wave_memory_t out;
    if (!valid_ch(ch) || memory < 0 || memory > 2) {
        return out;
    }
    const memory_t& m = memories_[ch][memory];
    out.samples.assign(m.samples->begin(), m.samples->end());
    out.transfers = m.transfers;
    out.loads = m.loads;
    return out;
}

sim_channel_state_t sim_fpga_t::channel_state(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    sim_channel_state_t out;
    if (valid_ch(ch)) {
        out = latched_[ch].state;
        out.samples.assign(latched_[ch].samples->begin(), latched_[ch].samples->end());
    }
    return out;
}

sim_channel_state_t sim_fpga_t::decode_channel(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    sim_channel_state_t out;
    if (valid_ch(ch)) {
        latched_t now = decode_locked(ch);
        out = now.state;
        out.samples.assign(now.samples->begin(), now.samples->end());
    }
    return out;
}

double sim_fpga_t::virtual_time_ms() const
{
    std::unique_lock<std::mutex> guard = enter();
    return virtual_ms_;
}

int sim_fpga_t::dds_reset_count(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    return valid_ch(ch) ? static_cast<int>(dds_reset_counts_[ch]) : 0;
}

std::vector<uint64_t> sim_fpga_t::dds_reset_seqs(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    return valid_ch(ch) ? dds_resets_[ch] : std::vector<uint64_t>();
}

uint16_t sim_fpga_t::relay_word() const
{
    std::unique_lock<std::mutex> guard = enter();
    return relay_word_;
}

int sim_fpga_t::relay_latches() const
{
    std::unique_lock<std::mutex> guard = enter();
    return relay_latches_;
}

sim_fpga_t::latched_t sim_fpga_t::decode_locked(int ch) const
{
    const drv_ch_regs_t& r = drv_ch_regs(ch);
    latched_t out;
    out.samples = memories_[ch][0].samples;
    sim_channel_state_t& s = out.state;
    uint16_t ctrl = regs_[r.ctrl];
    uint64_t word = uint64_t(regs_[r.dds_word[0]]) | (uint64_t(regs_[r.dds_word[1]]) << 16) |
                    (uint64_t(regs_[r.dds_word[2]]) << 32);
    double dds = sim_dds_frequency(word);
    const samples_t& mem = *out.samples;
    if (regs_[DRV_REG_NOISE] & r.noise_bit) {
        s.source = "noise";
    } else if (regs_[r.pulse_ctrl] & DRV_PULSE_CTRL_MODE) {
        s.source = "pulse";
    } else if (ctrl & DRV_CH_CTRL_SAMPEX) {
        s.source = "sampex";
    } else {
        s.source = "wave";
    }
    if (s.source == "sampex") {
        s.sample_rate = dds;
        s.frequency = mem.empty() ? 0.0 : dds / static_cast<double>(mem.size());
    } else {
        s.frequency = dds;
    }
    s.phase = sim_phase_degrees(regs_[r.phase]);
    const sim_amp_level_t level = sim_amp_level(regs_, relay_word_, ch);
    const memory_t& own = named(memories_[ch][0]);
    // A wave memory of one value makes no peak-to-peak.
    const bool constant = s.source != "pulse" && s.source != "noise" && own.constant;
    s.amplitude = constant ? 0.0 : level.amplitude;
    s.offset = level.offset;
    if (s.source == "pulse" && s.frequency > 0) {
        auto u32 = [this](const int* pair) {
            return static_cast<uint32_t>(regs_[pair[0]]) | (static_cast<uint32_t>(regs_[pair[1]]) << 16);
        };
        double period = 1.0 / s.frequency;
        s.pulse_width = sim_period_fraction(u32(r.pulse_width)) * period;
        s.pulse_rise = sim_period_fraction(u32(r.pulse_rise)) * period;
        s.pulse_fall = sim_period_fraction(u32(r.pulse_fall)) * period;
    }
    if (s.source == "noise") {
        uint32_t code = static_cast<uint32_t>(regs_[r.noise_band[0]]) |
                        (static_cast<uint32_t>(regs_[r.noise_band[1]]) << 16);
        s.noise_bandwidth = sim_noise_bandwidth_hz(code);
    }
    s.gate_open = !(ctrl & DRV_CH_CTRL_GATE_CLOSED);
    s.output_on = (regs_[DRV_REG_OUTPUT_CTRL] & r.output_switch_bit) != 0;
    s.inverted = (regs_[DRV_REG_POLARITY] & r.polarity_bit) != 0;
    s.path = sim_relay_path(relay_word_, sim_amp_series(), ch);
    s.square_level = sim_square_level(regs_, sim_amp_series(), ch);
    combine_locked(ch, out);
    // The generators name their own waves; a memory is named by what it holds.
    if (s.source == "noise" || s.source == "pulse") {
        s.wave_type = s.source;
    } else if (out.samples == own.samples) {
        s.wave_type = own.shape;
    } else {
        s.wave_type = sim_wave_shape(out.samples->data(), out.samples->size());
    }
    return out;
}

const sim_fpga_t::memory_t& sim_fpga_t::named(const memory_t& m)
{
    if (m.named_version != m.version) {
        const samples_t& mem = *m.samples;
        m.constant = std::adjacent_find(mem.begin(), mem.end(), std::not_equal_to<int16_t>()) == mem.end();
        m.shape = sim_wave_shape(mem.data(), mem.size());
        m.named_version = m.version;
    }
    return m;
}

void sim_fpga_t::dump_locked()
{
    // Runs at the end of every facade operation, so it formats only what
    // can have changed and touches the disk only for what did.
    std::string dir = plat_sim_root() + "fpga/";
    struct stat st {};
    if (dir != dump_dir_ || ::stat(dir.c_str(), &st) != 0 || st.st_dev != dump_dir_dev_ ||
        st.st_ino != dump_dir_ino_) {
        if (!plat_make_dirs(dir) || ::stat(dir.c_str(), &st) != 0) {
            return;
        }
        // A new folder (or one made again): every file afresh.
        dump_dir_ = dir;
        dump_dir_dev_ = st.st_dev;
        dump_dir_ino_ = st.st_ino;
        registers_file_.close_file();
        state_file_.close_file();
        journal_file_.close_file();
        dumped_registers_.clear();
        dumped_state_.clear();
        dumped_state_changes_ = state_changes_ - 1;
    }
    std::string regs;
    regs.reserve(DRV_REG_COUNT * 12);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < DRV_REG_COUNT; ++i) {
        char line[24];
        char* end = std::to_chars(line, line + 8, i).ptr;
        const uint16_t v = regs_[i];
        const char tail[] = {' ', '0', 'x', kHex[v >> 12], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15], '\n'};
        std::memcpy(end, tail, sizeof tail);
        regs.append(line, static_cast<size_t>(end - line) + sizeof tail);
    }
    bool written = write_text_if_changed(registers_file_, dir + "registers.txt", regs, dumped_registers_);

    if (dumped_state_changes_ != state_changes_) {
        std::ostringstream st;
        st.precision(17);
        st << "configured=" << (configured_ ? 1 : 0) << "\n";
        st << "version=" << regs_[DRV_REG_VERSION] << "\n";
        st << "take_effects=" << take_effect_count_ << "\n";
        const uint16_t global = regs_[DRV_REG_GLOBAL_CTRL];
        st << "special_coupling=" << ((global & DRV_GLOBAL_SPECIAL_COUPLING) ? 1 : 0) << "\n";
        st << "en_reset_dds=" << ((global & DRV_GLOBAL_EN_RESET_DDS) ? 1 : 0) << "\n";
        st << "track_or_special_coupling=" << ((global & DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING) ? 1 : 0) << "\n";
        st << "relay_word=" << relay_word_ << "\n";
        st << "relay_latches=" << relay_latches_ << "\n";
        for (int ch = 0; ch < 2; ++ch) {
            const sim_channel_state_t& s = latched_[ch].state;
            std::string p = "ch" + std::to_string(ch) + ".";
            st << p << "dds_resets=" << dds_reset_counts_[ch] << "\n";
            st << p << "wave_type=" << s.wave_type << "\n"
               << p << "source=" << s.source << "\n"
               << p << "frequency=" << s.frequency << "\n"
               << p << "sample_rate=" << s.sample_rate << "\n"
               << p << "phase=" << s.phase << "\n"
               << p << "amplitude=" << s.amplitude << "\n"
               << p << "offset=" << s.offset << "\n"
               << p << "pulse_width=" << s.pulse_width << "\n"
               << p << "pulse_rise=" << s.pulse_rise << "\n"
               << p << "pulse_fall=" << s.pulse_fall << "\n"
               << p << "noise_bandwidth=" << s.noise_bandwidth << "\n"
               << p << "gate_open=" << (s.gate_open ? 1 : 0) << "\n"
               << p << "output_on=" << (s.output_on ? 1 : 0) << "\n"
               << p << "inverted=" << (s.inverted ? 1 : 0) << "\n"
               << p << "path=" << s.path << "\n"
               << p << "square_level=" << s.square_level << "\n"
               << p << "points=" << latched_[ch].samples->size() << "\n";
        }
        dump_mod_locked(dir, st);
        dump_sweep_locked(dir, st);
        st << sync_combine_text_locked();
        st << burst_text_locked();
        st << sim_freq_resp_text();
        if (write_text_if_changed(state_file_, dir + "state.txt", st.str(), dumped_state_)) {
            dumped_state_changes_ = state_changes_;
        } else {
            written = false;
        }
    }

    for (int ch = 0; ch < 2; ++ch) {
        if (!wave_dirty_[ch]) {
            continue;
        }
        queue_wave_dump(ch, dir + "ch" + std::to_string(ch) + "_wave.bin");
        wave_dirty_[ch] = false;
    }

    if (journal_dumped_ > journal_.size()) {
        journal_dumped_ = 0;
    }
    if (journal_dumped_ < journal_.size()) {
        std::string lines;
        for (size_t i = journal_dumped_; i < journal_.size(); ++i) {
            const sim_fpga_op_t& op = journal_[i];
            lines += op.name;
            lines += " ch=";
            lines += std::to_string(op.ch);
            lines += ' ';
            lines += op.args;
            lines += '\n';
        }
        if (journal_file_.append(dir + "journal.log", lines.data(), lines.size())) {
            journal_dumped_ = journal_.size();
        } else {
            written = false;  // the lines go with the next operation's
        }
    }
    if (!written) {
        dump_dir_.clear();  // the folder may have gone: make it again next time
    }
}

sim_fpga_t& sim_fpga()
{
    static sim_fpga_t fpga;
    return fpga;
}

board_io_t& board_io_default()
{
    return sim_fpga();
}

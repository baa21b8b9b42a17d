// The simulated FPGA of the signal board, behind the board-I/O seam on a PC.
//
// It holds the register file (reads return the last value written), the
// configuration port, two wave memories per channel filled by DMA transfers
// after a load strobe, and the take-effect pulses of the global control
// register. At every take effect it latches what each channel would emit,
// decoded from the registers (map of platform/fpga_regs.h) with the board's own
// reading of the words.
//
// Tests read all of it back through the functions below. For tests that run
// the whole process, the state is also written under "<sim root>fpga/" at
// the end of every facade operation:
//   registers.txt  one line per register, "<number> 0x<value>"
//   state.txt      "configured", "version", "take_effects", the coupling bits
//                  of register 10 ("special_coupling", "en_reset_dds",
//                  "track_or_special_coupling", as they are now), the relay
//                  word last latched ("relay_word", decimal) and the number
//                  of latches ("relay_latches") and, per channel,
//                  "ch<n>.dds_resets" (phase-reset pulses since the reset)
//                  and "ch<n>.<field>=<value>" of the latched channel state;
//                  then, as the registers are now, "sync_enabled",
//                  "sync_ch", "ch<n>.combine" and "combine_scale"
//   ch<n>_wave.bin the channel's first wave memory, raw little-endian int16,
//                  written a moment after the operation (wait_dumps)
//   journal.log    the facade operations, "<name> ch=<n> <args>" per line
//   and, per channel, "ch<n>.mod.<field>=<value>" in state.txt: the channel's
//   modulation decoded from its registers as they are at the dump, and
//   ch<n>_mod_wave.bin, its modulating wave memory (sim_fpga_mod.cpp)
//   and, per channel, "ch<n>.burst.<field>=<value>": the burst as the board
//   reads it (sim_fpga_burst.cpp)
//   and, per channel, "ch<n>.sweep.<field>=<value>": the sweep decoded
//   from the registers as they are at the dump, with the manual-trigger
//   strobes counted since the reset, and ch<n>_sweep_profile.bin, the
//   profile table (sim_fpga_sweep.cpp)
//   and, per channel, "ch<n>.freq_resp.<field>=<value>": the frequency-
//   response table as the board reads it (sim_fpga_amp.h)
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/board_io.h"
#include "platform/fpga_regs.h"

struct sim_fpga_write_t {
    uint64_t seq;    // position among all register writes since the reset
    int reg;
    uint16_t value;
    std::string op;  // the facade operation that was running, "" outside one
};

struct sim_fpga_op_t {
    std::string name;
    int ch;          // -1 when the operation has no channel
    std::string args;
};

struct sim_wave_memory_t {
    std::vector<int16_t> samples;   // as downloaded (after the DAC-width rescale)
    std::vector<size_t> transfers;  // byte size of each DMA transfer of the last download
    int loads = 0;                  // load strobes since the reset
};

// What a channel emits, decoded from the registers and its first wave memory.
struct sim_channel_state_t {
    // What the channel plays: "noise" or "pulse" from the generator bits,
    // otherwise the shape its samples hold (sim_wave_shape.h): "sine",
    // "square", "ramp", "dc", "arb", "" with an empty memory.
    std::string wave_type;
    std::string source;     // "wave" (DDS over the wave memory), "sampex", "pulse" or "noise"
    double frequency = 0;   // Hz: one period of the wave memory, pulse or sampex pass
    double sample_rate = 0; // sampex only
    double phase = 0;       // degrees
    double amplitude = 0;   // V peak-to-peak at the connector without load
    double offset = 0;      // V at the connector without load
    double pulse_width = 0, pulse_rise = 0, pulse_fall = 0;  // seconds
    double noise_bandwidth = 0;  // Hz, 0 = full bandwidth
    bool gate_open = false;
    bool output_on = false;
    bool inverted = false;
    // Smaller series: the output path of the relay word ("sine", "square",
    // "both", "none") and the square comparator level (V); "" and 0 on the
    // larger series.
    std::string path;
    double square_level = 0;
    // Combining (its bit in register 86): the samples are the sum of both
    // channels' first wave memories, CH1's weighted by the combine scale and
    // CH2's by one minus it, over this channel's memory length (the other
    // memory read at the same fraction of its period).
    bool combine = false;
    std::vector<int16_t> samples;
};

// A channel's modulation, decoded from its registers and its modulating
// wave memory.
struct sim_mod_state_t {
    std::string type;       // "off", "AM", "FM", "PM", "ASK", "FSK", "PSK", "DSB_AM", "PWM"
    bool external = false;  // the external input modulates (keys)
    int routing = 0;        // the external input's path: 0 none, 1 key input, 2 analogue input
    int ask_key_source = 0; // 0 external input, 2 internal key
    double frequency = 0;   // modulating or key frequency, Hz
    double depth = 0;       // AM and DSB-AM percent, FM Hz, PM degrees, PWM seconds
    double hop_frequency = 0;  // FSK, Hz
    double psk_phase = 0;      // degrees between the two keyed phases
    int psk_polarity = 0;
    int wave_loads = 0;        // load strobes of the modulating memory since the reset
    std::vector<int16_t> samples;  // the modulating memory
};

// A channel's burst, read from its registers as the board reads them.
struct sim_burst_state_t {
    int run_mode = 0;         // latched by the bit-8 strobe: 0 continuous, 1 N-cycle, 2 gated, 3 infinite
    int run_latches = 0;      // strobes since the reset
    std::string trigger_source;  // "INT", "EXT", "MAN" or "none"
    bool edge_bit = false;    // bit 9: rising edge, positive polarity, N-cycle
    uint32_t cycles = 0;
    int32_t delay_ticks = 0;  // ticks of the 150 MHz clock
    double delay = 0;         // seconds
    int start_address = 0;    // of 16384 points per turn
    double start_phase = 0;   // degrees
    double rate = 0;          // bursts per second, from the modulating-frequency word
    bool trig_out = false;    // the unit's trigger output is on and follows this channel
    int manual_triggers = 0;  // manual strobes that fired this channel
};

// A channel's sweep, decoded from its registers and its profile table.
struct sim_sweep_state_t {
    bool on = false;          // the FM path is selected (the sweep's type code)
    double rate = 0;          // sweeps per second (Hz), from the modulating word
    double centre = 0;        // carrier frequency, Hz
    double span = 0;          // twice the FM deviation, Hz
    std::string source;       // "INT", "EXT", "MAN" from the trigger source code
    bool trigger_enable = false;
    std::string edge;         // "RISE" (bit 9 set) or "FALL"
    bool trig_out_enabled = false;  // register 82: the trigger output on
    int trig_out_ch = 0;            // and the channel that holds it
    bool ext_input_path = false;    // register 82 bit 4
    int manual_triggers = 0;  // strobes of register 84 that reached this channel
    int profile_loads = 0;    // load strobes of the profile table since the reset
    std::vector<int16_t> profile;
};

// The sync output's routing, decoded from register 82.
struct sim_sync_output_t {
    bool enabled = false;
    int channel = 0;
};

class sim_fpga_t : public board_io_t {
public:
    sim_fpga_t();
    ~sim_fpga_t() override;

    // board_io_t
    int fpga_config_begin() override;
    int fpga_config_write(const uint8_t* data, size_t size) override;
    int fpga_config_end() override;
    uint16_t fpga_reg_read(int reg) override;
    int fpga_reg_write(int reg, uint16_t value) override;
    int fpga_block_write(const uint8_t* data, size_t size) override;
    void fpga_block_stream_begin() override;
    void fpga_block_stream_end() override;
    void delay_ms(double ms) override;
    // The series the drivers drive: the amplitude path the board models.
    void board_series(int series) override;
    bool traces() const override { return true; }
    void op_begin(const char* name, int ch, const std::string& args) override;
    void op_end() override;

    // --- test API -------------------------------------------------------
    // Power-on state: not configured, registers 0, memories empty, logs
    // cleared, no faults, no version override, virtual time 0.
    void reset();
    // The version register's value after a configuration; without it the
    // version is taken from the bitstream.
    void set_version(uint16_t version);
    // The k-th DMA transfer from now fails (1 = the next one); 0 clears it.
    void fail_block_transfer_at(int k);
    // Sets a register as the design itself would (a status bit, for
    // example); not logged as a write.
    void poke(int reg, uint16_t value);
    // Whether the state files are written (on by default).
    void set_dump_enabled(bool on);
    // Waits until the wave memories' files hold what the last operation
    // left in them (they are written behind it).
    void wait_dumps();

    bool configured() const;
    int config_loads() const;            // successful configurations since the reset
    std::vector<uint8_t> bitstream() const;  // the last bitstream received
    uint16_t reg(int reg) const;         // direct read, not logged
    std::vector<sim_fpga_write_t> write_log() const;
    std::vector<sim_fpga_op_t> journal() const;
    void clear_logs();                   // write log and journal
    int take_effect_count() const;
    std::vector<uint64_t> take_effect_seqs() const;  // write seq of each pulse's set, the newest 16384
    sim_wave_memory_t wave_memory(int ch, int memory) const;  // memory 0 first, 1 modulating, 2 sweep profile
    // Latched at the last take effect.
    sim_channel_state_t channel_state(int ch) const;
    // Decoded from the registers as they are now.
    sim_channel_state_t decode_channel(int ch) const;
    double virtual_time_ms() const;
    // DDS phase-reset pulses of the channel (its bit set, then cleared)
    // since the reset, and the write seq of each pulse's set (the newest
    // 16384).
    int dds_reset_count(int ch) const;
    std::vector<uint64_t> dds_reset_seqs(int ch) const;
    // The channel's modulation as the registers hold it now.
    sim_mod_state_t mod_state(int ch) const;
    // The channel's sweep as the registers hold it now (memory 2 of
    // wave_memory is its profile table).
    sim_sweep_state_t sweep_state(int ch) const;
    // The relay word last latched, and the number of latches.
    uint16_t relay_word() const;
    int relay_latches() const;
    // Sync routing and the combine scale (register 88 / 65535), as now.
    sim_sync_output_t sync_output() const;
    double combine_scale() const;
    // The channel's burst as the registers hold it now.
    sim_burst_state_t burst_state(int ch) const;

private:
    // A DMA transfer grows the memory by exactly the bytes it brings, so the
    // growth leaves the new samples uninitialised instead of zeroing them
    // first; for a large wave the zeroing cost as much as the copy.
    template <typename T>
    struct uninit_allocator_t : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = uninit_allocator_t<U>;
        };
        uninit_allocator_t() = default;
        template <typename U>
        uninit_allocator_t(const uninit_allocator_t<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... A>
        void construct(U* p, A&&... a) { ::new (static_cast<void*>(p)) U(std::forward<A>(a)...); }
    };
    using samples_t = std::vector<int16_t, uninit_allocator_t<int16_t>>;
    using samples_ptr = std::shared_ptr<samples_t>;
    struct memory_t {
        samples_ptr samples = std::make_shared<samples_t>();
        samples_ptr spare;  // the memory before the last load, reused when free
        std::vector<size_t> transfers;
        int loads = 0;
        uint64_t version = 0;  // counts the changes of the samples
        // What the samples hold, named once per version: every take effect
        // decodes both channels, most of them over unchanged memories.
        mutable uint64_t named_version = ~uint64_t(0);
        mutable const char* shape = "";
        mutable bool constant = true;  // one value throughout (or none)
    };
    // The memory's shape and constancy, named again only after a change.
    static const memory_t& named(const memory_t& m);
    // The decoded state without its samples, which are shared with the memory.
    struct latched_t {
        sim_channel_state_t state;
        samples_ptr samples = std::make_shared<samples_t>();
    };
    std::unique_lock<std::mutex> enter() const;
    void see_released_memory();
    // The transfers of an open stream wait here (their data stay valid until
    // its end) and go into the memory at the end or at the next entry.
    struct pending_transfer_t {
        size_t offset;  // bytes into the memory
        const uint8_t* data;
        size_t size;
    };
    void take_pending_locked();
    static void copy_transfers(uint8_t* memory, const std::vector<pending_transfer_t>& transfers);
    latched_t decode_locked(int ch) const;
    // Modulation (sim_fpga_mod.cpp): decoding, the state lines, the
    // modulating memories' files, and whether a register is one of them.
    sim_mod_state_t decode_mod_locked(int ch, bool with_samples) const;
    void dump_mod_locked(const std::string& dir, std::ostream& state);
    static bool is_mod_register(int reg);
    // Sweep (sim_fpga_sweep.cpp): the manual-trigger strobes, the state
    // lines and the profile tables' files.
    void sweep_on_write_locked(int reg, uint16_t old, uint16_t value);
    sim_sweep_state_t decode_sweep_locked(int ch, bool with_samples) const;
    void dump_sweep_locked(const std::string& dir, std::ostream& state);
    void dump_locked();
    // Sync and combine (sim_fpga_combine.cpp): whether a write to the
    // register changes what state.txt shows, a combining channel's sum,
    // and the state.txt lines.
    static bool sync_combine_reg(int reg);
    void combine_locked(int ch, latched_t& out) const;
    std::string sync_combine_text_locked() const;
    // Burst (sim_fpga_burst.cpp): the run-mode latch and manual strobes a
    // write makes (true when state.txt changes), decoding, the state lines.
    bool burst_on_write_locked(int reg, uint16_t old, uint16_t value);
    sim_burst_state_t decode_burst_locked(int ch) const;
    std::string burst_text_locked() const;
    int burst_run_mode_[2] = {0, 0};
    int burst_latches_[2] = {0, 0};

    struct kept_file_t {
        std::string path;
        int fd = -1;
        size_t size = 0;  // of the file as last written
        ~kept_file_t();
        // Open on the file that to names now; *reopened tells whether it
        // had to open it (anew).
        bool ready(const std::string& to, int flags, bool* reopened = nullptr);
        bool write_in_place(const std::string& to, const void* data, size_t n);
        bool append(const std::string& to, const void* data, size_t n);
        void close_file();
    };
    static bool write_text_if_changed(kept_file_t& file, const std::string& path, const std::string& text,
                                      std::string& last);
    kept_file_t registers_file_;  // the state files, under lock_
    kept_file_t state_file_;
    kept_file_t journal_file_;

    struct mapped_dump_t {
        kept_file_t file;
        void* map = nullptr;
        size_t mapped = 0;
        ~mapped_dump_t();
        bool write(const std::string& to, const void* data, size_t size);
        void close_file();
    };
    // The wave memories are written to their files by a thread of their
    // own, behind the operation.
    struct wave_job_t {
        bool due = false;
        std::string path;
        samples_ptr samples;
    };
    void queue_wave_dump(int ch, const std::string& path);
    void dump_waves();
    mapped_dump_t wave_dumps_[2];  // the dump thread's
    std::mutex dump_lock_;
    std::condition_variable dump_changed_;
    wave_job_t wave_jobs_[2];
    bool dumps_running_ = false;
    bool dump_stop_ = false;
    std::thread dumper_;

    mutable std::mutex lock_;
    bool configured_ = false;
    int config_loads_ = 0;
    bool config_open_ = false;
    std::vector<uint8_t> config_buffer_;
    std::vector<uint8_t> bitstream_;
    bool version_override_ = false;
    uint16_t version_ = 0;
    uint16_t regs_[DRV_REG_COUNT] = {};
    uint64_t seq_ = 0;
    // The write log as kept: the operation by its index in op_names_, so a
    // full log is one block that allocates nothing more per write.
    struct write_record_t {
        uint64_t seq;
        int reg;
        uint16_t value;
        uint16_t op;
    };
    std::vector<write_record_t> writes_;
    std::vector<std::string> op_names_{""};  // every operation name seen; 0 is "" (outside one)
    std::unordered_map<std::string, uint16_t> op_indices_{{"", 0}};
    uint16_t op_index_ = 0;                  // of the operation running
    std::vector<sim_fpga_op_t> journal_;
    size_t journal_dumped_ = 0;  // entries of journal_ already in journal.log
    int op_depth_ = 0;
    std::string op_name_;
    std::vector<uint64_t> take_effects_;  // the newest pulses' seqs
    std::vector<uint64_t> dds_resets_[2];
    uint64_t take_effect_count_ = 0;
    uint64_t dds_reset_counts_[2] = {};
    uint16_t relay_word_ = 0;
    int relay_latches_ = 0;
    memory_t memories_[2][3];  // per channel: first, modulating, sweep profile
    int dma_ch_ = -1;
    int dma_memory_ = 0;
    bool streaming_ = false;
    std::thread::id stream_thread_;  // opened the stream
    std::vector<pending_transfer_t> pending_;  // into memories_[dma_ch_][dma_memory_]
    int fail_countdown_ = 0;
    latched_t latched_[2];
    bool wave_dirty_[2] = {true, true};
    bool dump_enabled_ = true;
    bool mod_wave_dirty_[2] = {true, true};
    kept_file_t mod_wave_files_[2];
    int manual_triggers_[2] = {0, 0};
    bool profile_dirty_[2] = {true, true};
    kept_file_t profile_files_[2];
    std::string dumped_registers_;  // path and text of the last write of each state file
    std::string dumped_state_;
    uint64_t state_changes_ = 0;         // changes of what state.txt shows
    uint64_t dumped_state_changes_ = 0;  // as of its last write
    std::string dump_dir_;               // the folder made for the state files
    dev_t dump_dir_dev_ = 0;             // and its identity, to see it made again
    ino_t dump_dir_ino_ = 0;
    double virtual_ms_ = 0;
};

// The simulated FPGA of this process (the PC's default board).
sim_fpga_t& sim_fpga();

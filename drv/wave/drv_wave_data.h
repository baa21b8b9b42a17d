// The wave-data driver family: the built-in wave store, the generated
// tables, the arbitrary wave of each channel and the download of samples
// into a channel's wave memory. One class per series.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/file_store.h"

// Built-in wave ids beyond the store: the ramp generated for a symmetry and
// the sine harmonics of orders 2 to 10 (id = 206 + order).
enum {
    DRV_WAVE_ID_SINE = 0,
    DRV_WAVE_ID_NOISE = 1,
    DRV_WAVE_ID_RAMP = 207,
    DRV_WAVE_ID_HARMONIC_FIRST = 208,
    DRV_WAVE_ID_HARMONIC_LAST = 216,
};

// The wave index a channel plays after start-up (catalogue wave "M0").
constexpr int DRV_DEFAULT_ARB_INDEX = 2;

// Samples as the wave memory takes them: little-endian int16, in memory
// shared with whoever made them (an uploaded wave stays where it arrived).
struct drv_samples_t {
    std::shared_ptr<const void> owner;  // keeps bytes alive; empty for a view
    const uint8_t* bytes = nullptr;     // count * 2 bytes
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    int16_t at(size_t i) const { return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
    std::vector<int16_t> to_vector() const;

    // Takes the vector over.
    static drv_samples_t of(std::vector<int16_t> samples);
    // The bytes of a file (an odd last byte is left out).
    static drv_samples_t of(const shared_bytes_t& bytes);
    // Valid while v lives and is not changed.
    static drv_samples_t view(const std::vector<int16_t>& v);
};

class drv_wave_data_t {
public:
    virtual ~drv_wave_data_t() = default;

    // Series constants.
    virtual int get_dac_bits() const = 0;
    int get_max_points() const { return 8388608; }
    int get_standard_length() const;

    // Bring-up: empties the store, looks for the built-in wave files in
    // "config/wave/" and logs the ones missing. The store then fills on first
    // use of each wave, from its file or, for a missing file, generated.
    // Answers the number of files found.
    int check_build_in_files();

    // Replaces *out with a built-in table: 1, -13 for an unknown id (out
    // untouched), -14 for a null out.
    int get_wave_data(int id, std::vector<int16_t>* out, float symmetry);
    // Appends a ramp of `points` points for the symmetry (percent).
    void get_ramp_wave_data(double symmetry, int points, std::vector<int16_t>& out);
    // The built-in file name of an index ("2_stairup_ram.bin"); an unknown
    // index is reported and answers the table's first name.
    std::string get_build_in_wave_name(int id);
    // 1 with the index when the name is a built-in file name, else 0 with id
    // unchanged.
    int find_build_in_wave_id(const std::string& name, int& id);

    // Strobes the channel's first wave memory and sends the samples,
    // rescaled to the DAC width: 1, or the block writer's negative result.
    int download_to_channel(int ch, const drv_samples_t& samples);

    // Arbitrary wave of each channel.
    void reset_channels();
    // Selects a built-in wave by index: 1, or -13 for an index without a table.
    int select_arb_wave(int ch, int index);
    // Loads a user wave file (raw little-endian int16) as the channel's wave:
    // 1; -13 when the file is outside the user-wave and USB roots, not a
    // regular file, empty or unreadable; -10 when it holds more than
    // get_max_points() samples. Nothing changes on a refusal.
    int load_arb_wave_file(int ch, const std::string& path);
    const drv_samples_t& arb_samples(int ch) const { return arb_[ch == 0 ? 0 : 1].samples; }
    int arb_index(int ch) const { return arb_[ch == 0 ? 0 : 1].index; }
    const std::string& arb_path(int ch) const { return arb_[ch == 0 ? 0 : 1].path; }
    // Puts back the wave the last selection or load replaced.
    void undo_arb_change(int ch);
    // Changes whenever the channel's arbitrary wave is replaced.
    uint64_t arb_revision(int ch) const { return arb_[ch == 0 ? 0 : 1].revision; }

private:
    // The samples of a stored built-in wave, read from its file or generated
    // on first use; nullptr for an index without a file.
    const std::vector<int16_t>* store_entry(int index);

    struct arb_t {
        int index = DRV_DEFAULT_ARB_INDEX;
        std::string path;  // empty while a built-in wave plays
        drv_samples_t samples;
        uint64_t revision = 0;
    };

    std::mutex store_lock_;
    std::map<int, std::vector<int16_t>> store_;
    arb_t arb_[2];
    arb_t previous_[2];
    uint64_t revisions_ = 0;
    std::vector<uint8_t> rescaled_;  // download buffer where the DAC is narrower
};

class drv_wave_data_mirel_t : public drv_wave_data_t {
public:
    int get_dac_bits() const override { return 14; }
};

class drv_wave_data_tovan_t : public drv_wave_data_t {
public:
    int get_dac_bits() const override { return 16; }
};

// Where the built-in wave files live, relative to the application directory.
extern const char* const DRV_BUILD_IN_WAVE_DIR;

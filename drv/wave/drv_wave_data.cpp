/*
 * Supplies wave samples and remembers which arbitrary wave each of the two channels plays.
 * Built-in waves are kept in a store filled on demand, from a file of the exact size or else from
 * the generator; ramps and harmonics are computed at each request. Selecting a built-in wave or
 * loading a user file first obtains all samples, then saves the channel's present wave for one
 * undo and replaces it under a new revision number. Samples travel as little-endian byte views
 * with a shared owner, so a download can pass them to the FPGA without a copy when the DAC takes
 * all 16 bits. The store has a lock of its own, which does not cover the channels' waves.
 */
#include "drv/wave/drv_wave_data.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "platform/vek_paths.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/wave/drv_wave_gen.h"
#include "platform/plat.h"

// Relative to the application's folder; it must end in a slash because file names are appended
// directly.
const char* const DRV_BUILD_IN_WAVE_DIR = "config/wave/";

namespace {

// Two bytes a sample; a built-in file of any other size is not used.
constexpr size_t kBuildInBytes = static_cast<size_t>(DRV_WAVE_STANDARD_LENGTH) * 2;

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Reads exactly count samples. After a failure the contents of out mean nothing, so callers must
// test the result.
bool read_samples_le(int fd, size_t count, std::vector<int16_t>& out)
{
    if (kLittleEndian) {
        // The file's bytes are the samples as this processor holds them.
        out.resize(count);
        return plat_read_all(fd, out.data(), count * 2);
    }
    std::vector<uint8_t> bytes(count * 2);
    if (!plat_read_all(fd, bytes.data(), bytes.size())) {
        return false;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The low byte comes first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return true;
}

}  // namespace

std::vector<int16_t> drv_samples_t::to_vector() const
{
    std::vector<int16_t> out(count);
    if (kLittleEndian) {
        // An empty wave may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (count != 0) {
            std::memcpy(out.data(), bytes, count * 2);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            out[i] = at(i);
        }
    }
    return out;
}

drv_samples_t drv_samples_t::of(std::vector<int16_t> samples)
{
    drv_samples_t out;
    // Taken before the vector is moved from, after which its size no longer counts.
    out.count = samples.size();
    if (kLittleEndian) {
        // The vector moves to shared storage and bytes points into it; owner keeps it alive, so
        // copies of the result share the samples instead of duplicating them.
        auto owned = std::make_shared<const std::vector<int16_t>>(std::move(samples));
        out.bytes = reinterpret_cast<const uint8_t*>(owned->data());
        out.owner = std::move(owned);
    } else {
        auto owned = std::make_shared<std::vector<uint8_t>>(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            (*owned)[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
            (*owned)[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(samples[i]) >> 8) & 0xFF);
        }
        out.bytes = owned->data();
        out.owner = std::move(owned);
    }
    return out;
}

drv_samples_t drv_samples_t::of(const shared_bytes_t& bytes)
{
    drv_samples_t out;
    out.owner = bytes.owner;
    out.bytes = reinterpret_cast<const uint8_t*>(bytes.data());
    // Nothing is copied: the result shares the owner of the bytes. An odd last byte is left out,
    // so 5 bytes give 2 samples.
    out.count = bytes.size / 2;
    return out;
}

drv_samples_t drv_samples_t::view(const std::vector<int16_t>& v)
{
    // The bytes must be little-endian, so a big-endian processor has to make a converted copy.
    if (!kLittleEndian) {
        return of(v);
    }
    // No owner is set: the caller must keep v alive and unchanged for as long as the view is used.
    drv_samples_t out;
    out.bytes = reinterpret_cast<const uint8_t*>(v.data());
    out.count = v.size();
    return out;
}

namespace {

std::string real_dir(const std::string& dir)
{
    char buf[PATH_MAX];
    // Links and ".." are resolved so that folders can be compared as text. A folder that does not
    // exist gives "".
    if (!realpath(dir.c_str(), buf)) {
        return "";
    }
    std::string s(buf);
    if (s.empty() || s.back() != '/') {
        // The closing slash keeps a neighbour out: "/a/usr/" is no prefix of "/a/usr2/x", while
        // "/a/usr" would be.
        s += '/';
    }
    return s;
}

bool starts_with(const std::string& s, const std::string& prefix)
{
    // An empty prefix would match every path, so a root that could not be resolved must match
    // none.
    return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

// A caller's path as a file of this system ("" stays "").
std::string local_path(const std::string& path)
{
    return path.empty() ? path : plat_product_path(path);
}

}  // namespace

int drv_wave_data_t::get_standard_length() const
{
    return DRV_WAVE_STANDARD_LENGTH;
}

int drv_wave_data_t::check_build_in_files()
{
    {
        // The store fills again from the files as they are now.
        std::lock_guard<std::mutex> guard(store_lock_);
        // This also ends the life of the vectors that store_entry handed out pointers to.
        store_.clear();
    }
    int found = 0;
    std::string missing;
    int missing_count = 0;
    for (const drv_build_in_wave_t& w : drv_build_in_wave_table()) {
        struct stat st;
        std::string path = plat_app_path(std::string(DRV_BUILD_IN_WAVE_DIR) + w.file);
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == kBuildInBytes) {
            ++found;
        } else if (++missing_count <= 3) {
            // Every missing file is counted but only the first three are named; with five missing,
            // the log shows three names and then ", ...".
            missing += (missing.empty() ? "" : ", ") + w.file;
        }
    }
    if (missing_count) {
        LOG(INFO) << missing_count << " built-in wave files not in " << DRV_BUILD_IN_WAVE_DIR << " (" << missing
                  << (missing_count > 3 ? ", ..." : "") << "): generated when first used";
    }
    return found;
}

const std::vector<int16_t>* drv_wave_data_t::store_entry(int index)
{
    // Held through the file read and the generation, so two callers asking for the same wave do
    // not make it twice.
    std::lock_guard<std::mutex> guard(store_lock_);
    auto it = store_.find(index);
    if (it != store_.end()) {
        return &it->second;
    }
    const drv_build_in_wave_t* w = drv_build_in_wave_find(index);
    if (!w) {
        return nullptr;
    }
    std::vector<int16_t> samples;
    std::string path = plat_app_path(std::string(DRV_BUILD_IN_WAVE_DIR) + w->file);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool loaded = false;
    if (fd >= 0) {
        struct stat st;
        // Checks the opened file itself, so the size tested belongs to the file that is read.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == kBuildInBytes) {
            loaded = read_samples_le(fd, DRV_WAVE_STANDARD_LENGTH, samples);
        } else {
            LOG(WARNING) << path << " is not a built-in wave of " << DRV_WAVE_STANDARD_LENGTH << " points";
        }
        close(fd);
    }
    // The generator steps in for a file that is absent, has the wrong size or could not be read in
    // full.
    if (!loaded && !drv_wave_gen_build_in(index, samples)) {
        // Nothing is kept, so the wave is made once a generator is there.
        LOG(ERROR) << path << " is missing and no generator can make it";
        return nullptr;
    }
    // The pointer leads into the store and must not be used after check_build_in_files clears it.
    return &store_.emplace(index, std::move(samples)).first->second;
}

int drv_wave_data_t::get_wave_data(int id, std::vector<int16_t>* out, float symmetry)
{
    if (!out) {
        return err_lib_pointer_error("drv_wave_data_t::get_wave_data");
    }
    // The ramp depends on the symmetry, so it is computed for each call and never stored; the
    // other waves ignore that argument.
    if (id == DRV_WAVE_ID_RAMP) {
        out->clear();
        get_ramp_wave_data(symmetry, DRV_WAVE_STANDARD_LENGTH, *out);
        return RESULT_OK;
    }
    if (id >= DRV_WAVE_ID_HARMONIC_FIRST && id <= DRV_WAVE_ID_HARMONIC_LAST) {
        // An id of 206 + n passes n to the sine generator.
        drv_wave_gen_sine(DRV_WAVE_STANDARD_LENGTH, id - 206, *out);
        return RESULT_OK;
    }
    const std::vector<int16_t>* stored = store_entry(id);
    if (!stored) {
        std::string name = "drv_wave_data_t::get_wave_data";
        err_lib_invalid_parameter_int(name, id);
        return RESULT_INVALID_PARAM;
    }
    *out = *stored;
    return RESULT_OK;
}

void drv_wave_data_t::get_ramp_wave_data(double symmetry, int points, std::vector<int16_t>& out)
{
    drv_wave_gen_ramp(symmetry, points, out);
}

std::string drv_wave_data_t::get_build_in_wave_name(int id)
{
    if (const drv_build_in_wave_t* w = drv_build_in_wave_find(id)) {
        return w->file;
    }
    // An unknown id is reported, but the caller still gets a usable name, that of the table's
    // first wave. The table must therefore not be empty.
    console_line("_get_build_in_wave_name::wave_id = %d\n", id);
    std::string name = "_get_build_in_wave_name";
    err_lib_invalid_parameter_int(name, id);
    return drv_build_in_wave_table().front().file;
}

int drv_wave_data_t::find_build_in_wave_id(const std::string& name, int& id)
{
    for (const drv_build_in_wave_t& w : drv_build_in_wave_table()) {
        // Compares the whole file name, case included; id is left alone when nothing matches.
        if (w.file == name) {
            id = w.index;
            return RESULT_OK;
        }
    }
    return RESULT_FAIL;
}

int drv_wave_data_t::download_to_channel(int ch, const drv_samples_t& samples)
{
    drv_fpga_t* fpga = drv_get_fpga();
    // A 14-bit DAC gives a shift of 2, so 32767 becomes 8191 and -32768 becomes -8192. With 16
    // bits the shift is 0 and the samples' own bytes are sent.
    const int shift = 16 - get_dac_bits();
    const uint8_t* bytes = samples.bytes;
    if (shift != 0) {
        rescaled_.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            // Arithmetic shift: the DAC takes the top bits of each sample.
            int v = samples.at(i) >> shift;
            // Low byte first, as in the unscaled samples: 8191 (0x1FFF) is stored as 0xFF, 0x1F.
            rescaled_[2 * i] = static_cast<uint8_t>(v & 0xFF);
            rescaled_[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
        bytes = rescaled_.data();
    }
    // The strobe must come first: it names the channel, which the block write does not.
    fpga->fpga_strobe_wave_load(ch, 0);
    int r = reg_write_fpga_block_buff(&board_io(), bytes, samples.size() * 2);
    // Done after the write, because bytes may point into this buffer. Up to the standard length
    // the buffer is kept for the next download; the swap gives its memory back, which clear would
    // not.
    if (rescaled_.capacity() > kBuildInBytes) {
        std::vector<uint8_t>().swap(rescaled_);  // a large wave's copy is not kept
    }
    return r;
}

void drv_wave_data_t::reset_channels()
{
    for (int ch = 0; ch < 2; ++ch) {
        arb_[ch] = arb_t();
        // Revisions come from one counter for both channels, so no number is used twice and a
        // changed wave can be told by its revision.
        arb_[ch].revision = ++revisions_;
        previous_[ch] = arb_t();
        if (const std::vector<int16_t>* s = store_entry(DRV_DEFAULT_ARB_INDEX)) {
            // The stored vector is copied, so the channel's wave outlives a clearing of the store.
            // If the default wave cannot be made, the channel is left with no samples.
            arb_[ch].samples = drv_samples_t::of(*s);
        }
        // An undo straight after the reset thus brings back the same default wave.
        previous_[ch] = arb_[ch];
    }
}

void drv_wave_data_t::undo_arb_change(int ch)
{
    int i = ch == 0 ? 0 : 1;
    arb_[i] = previous_[i];
    // The restored wave gets a new number instead of its old one, so it counts as a change. There
    // is one step of undo: a second call restores the same wave again.
    arb_[i].revision = ++revisions_;
}

int drv_wave_data_t::select_arb_wave(int ch, int index)
{
    std::vector<int16_t> samples;
    // Fetched into a local first, so a bad index leaves the channel and its undo copy as they
    // were. The symmetry of 0 matters only if index is the ramp's id.
    if (get_wave_data(index, &samples, 0.0f) != RESULT_OK) {
        return RESULT_INVALID_PARAM;
    }
    arb_t& a = arb_[ch == 0 ? 0 : 1];
    previous_[ch == 0 ? 0 : 1] = a;
    a.index = index;
    // An empty path marks a wave that did not come from a file.
    a.path.clear();
    a.samples = drv_samples_t::of(std::move(samples));
    a.revision = ++revisions_;
    return RESULT_OK;
}

int drv_wave_data_t::load_arb_wave_file(int ch, const std::string& path)
{
    // Only files below the user-wave folder or the USB stick are read.
    std::string roots[2] = {real_dir(plat_product_path(VEK_INSTALL_DIR "usr/usr")),
                            real_dir(plat_product_path(VEK_USB_MOUNT))};
    // A root that did not resolve, such as the stick's when none is mounted, is "" and admits
    // nothing.
    auto inside_roots = [&](const std::string& resolved) {
        return (!roots[0].empty() && starts_with(resolved, roots[0])) ||
               (!roots[1].empty() && starts_with(resolved, roots[1]));
    };
    std::string local = local_path(path);
    drv_samples_t samples;
    shared_bytes_t uploaded;
    size_t slash = local.rfind('/');
    // The file itself may not exist yet, so realpath could fail on it; its folder is resolved
    // instead. Fewer than two bytes hold no sample and are refused.
    if (slash != std::string::npos && file_store_read(local, &uploaded)) {
        // A wave just uploaded, perhaps not yet on disk: its folder decides.
        if (!inside_roots(real_dir(local.substr(0, slash))) || uploaded.size < 2) {
            LOG(WARNING) << path << ":not a user wave file";
            return RESULT_INVALID_PARAM;
        }
        // Shares the uploaded bytes without copying them.
        samples = drv_samples_t::of(uploaded);
        if (samples.size() > static_cast<size_t>(get_max_points())) {
            LOG(ERROR) << path << ":file too big !";
            return RESULT_ABOVE_MAX;
        }
    } else {
        char resolved[PATH_MAX];
        // The test is made on the resolved path, so a link inside a root that leads elsewhere is
        // refused.
        if (local.empty() || !realpath(local.c_str(), resolved) || !inside_roots(resolved)) {
            LOG(WARNING) << path << ":not a user wave file";
            return RESULT_INVALID_PARAM;
        }
        // Opens the resolved path, not the caller's; O_NOFOLLOW makes the open fail if its last
        // part has become a link since.
        int fd = open(resolved, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            LOG(WARNING) << path << ":cannot open";
            return RESULT_INVALID_PARAM;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 2) {
            close(fd);
            LOG(WARNING) << path << ":not a user wave file";
            return RESULT_INVALID_PARAM;
        }
        size_t count = static_cast<size_t>(st.st_size) / 2;  // an odd trailing byte is ignored
        // Tested before the read, so no buffer is allocated for a file over the limit.
        if (count > static_cast<size_t>(get_max_points())) {
            close(fd);
            LOG(ERROR) << path << ":file too big !";
            return RESULT_ABOVE_MAX;
        }
        std::vector<int16_t> read;
        bool ok = read_samples_le(fd, count, read);
        close(fd);
        if (!ok) {
            LOG(WARNING) << path << ":cannot read";
            return RESULT_INVALID_PARAM;
        }
        samples = drv_samples_t::of(std::move(read));
    }
    // Reached only with all samples in hand; every failure above returns with the channel and its
    // undo copy unchanged. The path is kept as the caller gave it, and index keeps its earlier
    // value.
    arb_t& a = arb_[ch == 0 ? 0 : 1];
    previous_[ch == 0 ? 0 : 1] = a;
    a.path = path;
    a.samples = std::move(samples);
    a.revision = ++revisions_;
    return RESULT_OK;
}

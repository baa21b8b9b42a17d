// The built-in arbitrary waves by name ("M0" ... "M196") and the loading of
// a named wave's samples (built-in or user wave file) for the remote
// read-back; the user wave folder and its plain file names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/message.h"

// Largest user wave accepted from a controller or loaded for the
// read-back: the size of the wave memory.
enum { CFG_USER_WAVE_MAX_SAMPLES = 8388608 };

// Bounds of the user wave folder for uploads. It shares the data partition
// with the settings, the logs and the calibration backup, so uploads alone
// must never fill it: room for eight waves of the largest size, and for as
// many files as the wave list and the file browser show without a long
// wait. An upload past either bound is refused before anything is written.
constexpr unsigned long long CFG_USER_WAVE_FOLDER_MAX_BYTES = 8ull * 2 * CFG_USER_WAVE_MAX_SAMPLES;
constexpr size_t CFG_USER_WAVE_FOLDER_MAX_FILES = 1000;

// The user wave folder, appdir + "usr/usr/" (with its trailing '/').
std::string cfg_user_wave_dir();

// True for a plain wave name as a controller may give it: not empty, at
// most 64 bytes, no '/', '\\', "..", and no control characters.
bool cfg_is_plain_wave_name(const std::string& name);

// True when the path names a file directly inside the user wave folder
// (its last component a plain name).
bool cfg_is_user_wave_path(const std::string& path);

// Name -> driver wave index: "M"n -> n + 2 for n = 0..28, n + 5 for n = 29..196.
class cfg_build_in_wave_map_t {
public:
    cfg_build_in_wave_map_t();
    // Replaces samples with the named built-in wave; a name that is not in
    // the map leaves them unchanged. Always 0.
    int get_wave_data(const std::string& name, std::vector<int16_t>* samples);
    // The wave index; 0 when the name is not in the map.
    int get_index(const std::string& name) const;
    size_t size() const { return map.size(); }

private:
    std::map<std::string, int> map;
};

// Loads a user wave file (raw little-endian int16): 1 loaded, -13 when the
// path is not inside the user wave folder, cannot be opened or holds more
// than the wave memory (samples unchanged then).
int cfg_get_user_define_wave(const std::string& path, std::vector<int16_t>* samples);

// Message records, carried by pointer in the request's value area.
struct cfg_build_in_wave_record_t {
    std::string* name;
    std::vector<int16_t>* samples;
};
struct cfg_build_in_wave_index_record_t {
    std::string* name;
    int* index;
};

void cfg_build_in_wave_register_messages(message_receive_t& receiver);

// Clients (any task but Config): the samples of a built-in wave name or of
// a user wave path inside the user wave folder; the wave index of a name
// (0 when unknown). Each answers the request's result.
int cfg_if_get_build_in_wave(const std::string& name, std::vector<int16_t>* samples);
int cfg_if_get_build_in_wave_index(const std::string& name, int* index);

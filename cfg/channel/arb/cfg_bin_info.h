// The ".info" side-car of a user wave: an XML document with the root
// element "bin_info_root" holding the frequency, amplitude, offset and phase
// ("frq:", "amp:", "offset:", "phase:") that belong with the wave.
#pragma once

#include <string>

#include "core/unit_value.h"

class cfg_bin_info_main_t {
public:
    // An instrument path or a path inside the application directory.
    explicit cfg_bin_info_main_t(const std::string& path);

    // Each get reads one key as a double with unit code 14 and answers 1,
    // -12 for a missing key, -13 when the file does not exist.
    int get_amp(unit_value_t* out) { return get("amp:", out); }
    int get_frq(unit_value_t* out) { return get("frq:", out); }
    int get_offset(unit_value_t* out) { return get("offset:", out); }
    int get_phase(unit_value_t* out) { return get("phase:", out); }

    // Each set writes one key (the file is created when missing); 1 or 0.
    int set_amp(double v) { return set("amp:", v); }
    int set_frq(double v) { return set("frq:", v); }
    int set_offset(double v) { return set("offset:", v); }
    int set_phase(double v) { return set("phase:", v); }

private:
    int get(const char* key, unit_value_t* out);
    int set(const char* key, double value);
    std::string path;
};

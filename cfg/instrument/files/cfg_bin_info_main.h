// The ".info" side-car of a user wave: an XML document with the root
// element "bin_info_root" holding the frequency, amplitude, offset and phase
// ("frq", "amp", "offset", "phase", base units) that belong with the wave.
// Children appear in the order they are first written; numbers are written
// with up to 9 significant digits.
#pragma once

#include <memory>
#include <string>

class lib_xml_common_t;

// The side-car path of a wave file: the path with its trailing ".bin"
// replaced by ".info"; "" when the path does not end in ".bin".
std::string cfg_bin_info_path_of(const std::string& bin_path);

class cfg_bin_info_main_t {
public:
    // An instrument path or a path inside the application directory.
    // Opens nothing.
    explicit cfg_bin_info_main_t(const std::string& path);
    ~cfg_bin_info_main_t();
    cfg_bin_info_main_t(const cfg_bin_info_main_t&) = delete;
    cfg_bin_info_main_t& operator=(const cfg_bin_info_main_t&) = delete;

    // Each get reads one child: 1 with the value; -13 when the file is
    // missing or does not parse (a get never creates or rewrites a file);
    // -12 when the child is missing; -13 when its text is not a number
    // ("stold error!! " logged). The out value changes only on 1.
    int get_amp(double& out) { return get(amp_key, out); }
    int get_frq(double& out) { return get(frq_key, out); }
    int get_offset(double& out) { return get(offset_key, out); }
    int get_phase(double& out) { return get(phase_key, out); }

    // Each set writes one child and saves the whole file at once: 1; -13
    // when the file cannot be saved; -14 when no document can be had. A
    // missing or unparsable file is replaced by an empty root first.
    int set_amp(double v) { return set(amp_key, v); }
    int set_frq(double v) { return set(frq_key, v); }
    int set_offset(double v) { return set(offset_key, v); }
    int set_phase(double v) { return set(phase_key, v); }

    // Fills the side-car from the header of a CSV source (a name holding
    // ".csv" or ".CSV"): only when its first 1 MiB holds "xpos,value", the
    // lines "frequency", "amp", "offset" and "phase" are written, in this
    // order, as frq, amp, offset and phase. 1 when the side-car can be read
    // afterwards, 0 otherwise.
    int read_csv_header(const std::string& source);

    // The value of the first line of text whose first field starts with the
    // key word: the text after the first comma of that line, to its end,
    // read as a float (leading blanks skipped, the number's longest prefix
    // taken). 1 with the value; -13 when no line matches, the line has no
    // comma or no value, or the value is not a float ("stof error!! "
    // logged).
    static int parse_header_line(const std::string& text, const std::string& key, float& out);

private:
    int get(const char* key, double& out);
    int set(const char* key, double value);

    std::unique_ptr<lib_xml_common_t> document;
    std::string path;
    const char* const root_name = "bin_info_root";
    const char* const amp_key = "amp:";
    const char* const frq_key = "frq:";
    const char* const phase_key = "phase:";
    const char* const offset_key = "offset:";
};

// Parameter lists of the instrument's commands ("WVTP,SINE,FRQ,1000,AMP,2"):
// reading the current command's list, looking up keys and values,
// converting values, and formatting numbers and units for answers. Command
// handlers build one on their stack, in the SCPI task.
#pragma once

#include <map>
#include <string>

struct scpi_context_t;

// toupper on every character; 1.
int scpi_string_to_upper(std::string& text);

class scpi_param_parser_t {
public:
    scpi_param_parser_t();

    // Appends the current command's parameter list, upper-cased and without
    // blanks, CR and LF, to out, and marks it consumed. The list ends at the
    // command's own ';' (never includes a later command of the message).
    void read_all_params(scpi_context_t* ctx, std::string& out) const;

    // True when one comma-separated token equals the key (only the last
    // token has blanks, CR and LF removed before the comparison).
    bool has_key(const std::string& list, const std::string& key) const;
    // 1 and the token after the first token equal to the key (blanks, CR
    // and LF removed; empty when the key is last); -1 when the key is
    // missing (value unchanged).
    int get_value(const std::string& list, const std::string& key, std::string& value) const;
    // The value from its first decimal digit on, read as an int (a sign is
    // lost; 0 when nothing can be read); 1, or -1 when the key is missing.
    int get_int_value(const std::string& list, const std::string& key, int& value) const;
    // The value read as a number with an optional unit suffix of the
    // readers' table ("500MV" is 0.5, "1KHZ" 1000). 1; -1 when the key is
    // missing; -224 when no number can be read ("ABC", "NAN", an empty value);
    // -131 for a suffix not in the table (value and unit unchanged on each). unit, when given, receives the suffix's unit code
    // (SCPI_UNIT_NONE without a suffix), so a handler can check that it
    // fits the key's quantity.
    int get_double_value(const std::string& list, const std::string& key, double& value,
                         int* unit = nullptr) const;
    // The value read whole as a finite number (IEEE 488.2 forms) with an
    // optional unit suffix of the readers' table. 1, value and unit set; -1
    // when the key is missing; otherwise the error to queue, value and unit
    // unchanged: -224 nothing readable (an empty value, "ABC", "NAN"), -222 an
    // infinite value ("1E999"), -131 a suffix not in the table.
    int get_checked_number(const std::string& list, const std::string& key, double& value,
                           int* unit = nullptr) const;
    // Removes blanks, LF and CR in place; returns field n (0: the text
    // before the first comma) and cuts text to it.
    std::string get_field(std::string& text, int n) const;

    // Wave type names and numbers: -1 / "" for anything else.
    int get_wave_type(const std::string& name) const;
    std::string get_wave_name(int number) const;

    int string_to_int(const std::string& text) const;
    double string_to_double(const std::string& text) const;
    void strip_blanks(std::string& text) const;

    // Which keys apply to a channel's current basic wave, for the commands
    // and the front panel alike. The wave type (0 SINE ... 6 ARB, -1 when
    // unknown) and the load in ohms come from the queries the configuration
    // installs; without them no key applies.
    using channel_query_t = int (*)(int channel);
    static void install_channel_queries(channel_query_t wave_type, channel_query_t load);
    bool is_frq_allowed(int channel) const;
    bool is_peri_allowed(int channel) const;
    bool is_amp_allowed(int channel) const;
    bool is_ampvrms_allowed(int channel) const;
    bool is_ampdbm_allowed(int channel) const;  // and the load is not high impedance
    bool is_ofst_allowed(int channel) const;
    bool is_hlev_allowed(int channel) const;
    bool is_llev_allowed(int channel) const;
    bool is_phse_allowed(int channel) const;
    bool is_square_duty_allowed(int channel) const;
    bool is_pulse_duty_allowed(int channel) const;
    bool is_sym_allowed(int channel) const;
    bool is_width_allowed(int channel) const;
    bool is_rise_allowed(int channel) const;
    bool is_fall_allowed(int channel) const;
    bool is_dly_allowed(int channel) const;
    bool is_stdev_allowed(int channel) const;
    bool is_mean_allowed(int channel) const;
    bool is_band_allowed(int channel) const;
    bool is_harm_allowed(int channel) const;

    // Answer formatting.
    std::string int_to_string(int value) const;
    // At most 6 significant digits, the shorter notation, no trailing zeros.
    std::string float_to_string(float value) const;
    // The same with 10 significant digits.
    std::string double_to_string(double value) const;
    void append_unit_hz(std::string& text) const { text += "HZ"; }
    void append_unit_s(std::string& text) const { text += "S"; }
    void append_unit_v(std::string& text) const { text += "V"; }
    void append_unit_vrms(std::string& text) const { text += "Vrms"; }
    void append_unit_dbm(std::string& text) const { text += "dBm"; }
    void append_unit_dbc(std::string& text) const { text += "dBc"; }

private:
    std::map<int, std::string> wave_names_;
    std::map<std::string, int> wave_types_;
};

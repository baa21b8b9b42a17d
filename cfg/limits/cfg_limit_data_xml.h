// The limit file: the ranges that depend on the hardware model, read from
// "config/VEK_limit_data.xml" (root "limit_data_root") with an optional
// override under the element "limit:" of the customisation file
// "firmdata0/VEK_glemma_config_info.xml". Nothing is cached: every getter
// reads the files again through the device task's XML service.
//
// Every getter takes the out value first and answers 1 when it was set, or
// a negative code when it was not (the out value is then untouched and the
// caller keeps its own default): -12 missing key, -13 missing on both
// channels or not a finite number, -51 no limit file.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dev/dev_files.h"

class lib_xml_t;

// The frequency-to-maximum-amplitude table: frequency (Hz) -> largest
// amplitude (Vpp into high impedance) allowed up to that frequency.
using cfg_bswv_amp_table_t = std::map<double, double>;

class cfg_limit_data_t {
public:
    // The instrument uses the default files; a test may point the object at
    // others. Both files are opened (or created empty with their root) by
    // the device task.
    explicit cfg_limit_data_t(const std::string& limit_path = VEK_FILE_LIMITS,
                              const std::string& override_path = VEK_FILE_UPGRADE_INFO);
    ~cfg_limit_data_t();
    cfg_limit_data_t(const cfg_limit_data_t&) = delete;
    cfg_limit_data_t& operator=(const cfg_limit_data_t&) = delete;

    // Basic waves: wave type 0..6 (other types read the "public:" group).
    int get_bswv_min_frq(double& out, int wave_type, int ch);
    int get_bswv_max_frq(double& out, int wave_type, int ch);
    int get_bswv_min_amp(double& out, int wave_type, int ch);
    int get_bswv_max_amp(double& out, int wave_type, int ch);
    // Sections: 0 modulation, 1 sweep, 2 burst, 3 basic wave (public values).
    int get_section_min_frq(double& out, int section, int ch);
    int get_section_max_frq(double& out, int section, int ch);
    int get_section_min_amp(double& out, int section, int ch);
    int get_section_max_amp(double& out, int section, int ch);
    int get_pulse_min_width(double& out, int ch);
    int get_pulse_min_edge(double& out, int ch);
    int get_pulse_max_edge(double& out, int ch);
    int get_pulse_edge_coef(double& out, int ch);
    int get_pulse_width_dev(double& out, int ch);
    int get_dc_min_offset(double& out, int ch);
    int get_dc_max_offset(double& out, int ch);
    int get_noise_min_bandwidth(double& out, int ch);
    int get_noise_max_bandwidth(double& out, int ch);
    int get_arb_max_sample_rate(double& out, int ch);
    int get_arb_min_sample_rate(double& out, int ch);
    // Modulation: type 1 AM .. 8 PWM (other types read the "public:" group).
    int get_mod_min_mod_frq(double& out, int mod_type, int ch);
    int get_mod_max_mod_frq(double& out, int mod_type, int ch);
    int get_am_min_depth(double& out, int ch);
    int get_am_max_depth(double& out, int ch);
    int get_fm_min_dev(double& out, int ch);
    int get_sweep_min_time(double& out, int ch);
    int get_sweep_max_time(double& out, int ch);
    // Frequency counter (no channel).
    int get_frq_counter_max_dc_frq(double& out);
    int get_frq_counter_min_dc_frq(double& out);
    int get_frq_counter_max_ac_frq(double& out);
    int get_frq_counter_min_ac_frq(double& out);

    // Adds the rows "match_frq_<i>:" / "match_amp_<i>:" (i = 1, 2, ... up to
    // the first missing amplitude row) of the channel to the table (not
    // cleared first). Channel 1 without rows takes channel 0's. 0 when at
    // least one row was read, negative otherwise.
    int load_max_amp_table(cfg_bswv_amp_table_t& table, int ch);

    // The frequency-counter read kind: "frq_counter:" + item, no fallback.
    int read_frq_counter_item(double& out, const std::string& item);

private:
    enum item_t : int;

    int read_value(const std::string& key, double& out);
    bool key_exists(const std::string& key);
    int resolve(const std::string& key, int section, int ch, double& out);
    int wave_attempt(int ch, int wave_type, item_t item, double& out);
    int read_wave(int ch, int wave_type, item_t item, double& out);
    int mod_attempt(int ch, int mod_type, item_t item, double& out);
    int read_mod(int ch, int mod_type, item_t item, double& out);
    int read_sweep(int ch, item_t item, double& out);
    int read_section(int ch, int section, item_t item, double& out);
    int load_table_of(int ch, cfg_bswv_amp_table_t& table);

    const std::string& key_of(item_t item) const;

    std::string limit_path_;
    std::string limit_root_;
    std::string override_path_;
    std::string override_root_;
    std::string key_limit_;   // "limit:"
    std::string key_public_;  // "public:"
    std::string items_[28];
    std::unique_ptr<lib_xml_t> limit_file_;
    std::unique_ptr<lib_xml_t> override_file_;
    bool has_override_ = false;
};

// The one limit-file object of the program, built on first use.
cfg_limit_data_t& cfg_limit_data_instance();

// Puts the limit file of the series (0 larger "tovan", 1 smaller "mirel"),
// shipped as "config/limit/VEK_limit_data_<series>.xml", in place as
// "config/VEK_limit_data.xml": written to a temporary file beside it and
// renamed over it, only when the content differs. Run by the Config task
// after the series is chosen and before the limit file is first read.
// 1 when the file in place is the series' file, 0 when it could not be
// written, -13 for an unknown series, -51 when the series' file is missing.
int cfg_limit_install_for_series(int series);

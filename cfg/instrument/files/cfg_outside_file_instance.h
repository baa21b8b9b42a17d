// The root's converters of CSV and DAT files into ".bin" waves, chosen by
// the source's extension.
#pragma once

#include <string>

#include "cfg/instrument/files/cfg_outside_file.h"

class cfg_outside_file_instance_t {
public:
    // By the last four characters: ".csv"/".CSV" CFG_OUTFILE_CSV,
    // ".dat"/".DAT" CFG_OUTFILE_DAT, anything else CFG_OUTFILE_UNSUPPORTED.
    static int get_file_type(const std::string& name);

    // Converts the CSV or DAT file at source into a ".bin" wave in dest_dir
    // and puts the produced file's path into bin_path; loads nothing and
    // writes no side-car. 1 or the converter's negative result; -12 for
    // another type ("Not support outside file!" on standard output).
    int convert_file(const std::string& source, const std::string& dest_dir, std::string& bin_path);
    // Converts and loads the wave for the channel (see convert_and_load);
    // -12 for a type that is not converted (logged).
    int convert_for_channel(int ch, const std::string& source, const std::string& dest_dir);

private:
    cfg_outfile2bin_wave_data_main_t* converter(int type);

    cfg_csv2bin_wave_data_main_t csv;
    cfg_dat2bin_wave_data_main_t dat;
};

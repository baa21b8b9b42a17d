/*
 * Picks a converter for an outside wave file by its extension and hands the work to it. Both entry
 * points take the same path: the name gives a type, the type gives one of the two converter
 * members, and that member does the conversion. A name without a converter ends the call with
 * RESULT_REFUSED before a converter runs.
 */
#include "cfg/instrument/files/cfg_outside_file_instance.h"

#include <cstdio>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/result.h"

int cfg_outside_file_instance_t::get_file_type(const std::string& name)
{
    // Keeps the subtraction below from wrapping: substr with a start past the end throws
    // std::out_of_range.
    if (name.size() < 4) {
        return CFG_OUTFILE_UNSUPPORTED;
    }
    // "a.csv" has 5 characters, so the cut starts at 1 and gives ".csv"; a mixed case such as
    // ".Csv" matches neither spelling.
    const std::string ext = name.substr(name.size() - 4);
    if (ext == ".csv" || ext == ".CSV") {
        return CFG_OUTFILE_CSV;
    }
    if (ext == ".dat" || ext == ".DAT") {
        return CFG_OUTFILE_DAT;
    }
    return CFG_OUTFILE_UNSUPPORTED;
}

// The pointer refers to a member, so it must not outlive this instance.
cfg_outfile2bin_wave_data_main_t* cfg_outside_file_instance_t::converter(int type)
{
    if (type == CFG_OUTFILE_CSV) {
        return &csv;
    }
    if (type == CFG_OUTFILE_DAT) {
        return &dat;
    }
    return nullptr;
}

int cfg_outside_file_instance_t::convert_file(const std::string& source, const std::string& dest_dir,
                                              std::string& bin_path)
{
    cfg_outfile2bin_wave_data_main_t* c = converter(get_file_type(source));
    if (c == nullptr) {
        console_line("Not support outside file!\n");
        return RESULT_REFUSED;
    }
    return c->do_convert(source, dest_dir, bin_path);
}

int cfg_outside_file_instance_t::convert_for_channel(int ch, const std::string& source, const std::string& dest_dir)
{
    cfg_outfile2bin_wave_data_main_t* c = converter(get_file_type(source));
    if (c == nullptr) {
        LOG(ERROR) << "Not support outside file!";
        return RESULT_REFUSED;
    }
    return c->convert_and_load(ch, source, dest_dir);
}

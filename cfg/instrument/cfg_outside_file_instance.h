// Stand-in: the CSV and DAT converters of the root; they convert nothing.
#pragma once

#include <string>

class cfg_outside_file_instance_t {
public:
    // Converts the CSV or DAT file at source into a ".bin" wave in dest_dir
    // and puts the produced file's path into bin_path. Converts nothing yet:
    // answers 0 and leaves bin_path as it is.
    int convert_file(const std::string& source, const std::string& dest_dir, std::string& bin_path)
    {
        (void)source;
        (void)dest_dir;
        (void)bin_path;
        return 0;
    }
};

// The side-car messages of user waves: each reads or writes one value of a
// ".info" file in the Config task. The path is the side-car's own.
#pragma once

#include <string>

#include "core/message.h"

// What the four messages carry: the caller's path and the value written or
// the place for the value read.
struct cfg_bin_info_value_t {
    std::string* path;
    double value;
};

// Each set writes the value (base units) into the side-car at *path; each
// get reads it into out. Both answer the accessor's result (see
// cfg_bin_info_main_t); a get changes out only on 1.
int cfg_if_set_bin_info_file_amp(std::string* path, double value);
int cfg_if_get_bin_info_file_amp(std::string* path, double* out);
int cfg_if_set_bin_info_file_frq(std::string* path, double value);
int cfg_if_get_bin_info_file_frq(std::string* path, double* out);
int cfg_if_set_bin_info_file_offset(std::string* path, double value);
int cfg_if_get_bin_info_file_offset(std::string* path, double* out);
int cfg_if_set_bin_info_file_phase(std::string* path, double value);
int cfg_if_get_bin_info_file_phase(std::string* path, double* out);

// Registers the amp, frq, offset and phase messages, in this order.
void cfg_bin_info_register_messages(message_receive_t& receiver);

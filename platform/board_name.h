// The controller board's name, as the "Hardware" line of /proc/cpuinfo gives
// it (the names the product knows are in core/vek_os.h).
#pragma once

#include <stddef.h>

// The name read from /proc/cpuinfo (on a PC its mapped file); "" when the
// line is missing.
const char* get_hardware_name();
// The parser alone: the text between "Hardware\t: " and the line before
// "Revision\t: ", cut to size - 1 characters; "" when either is missing.
void get_hardware_name_from_text(const char* cpuinfo, char* name, size_t size);

// Text helpers shared by the host simulators: escaped and hexadecimal
// forms of binary data, a millisecond clock, parent folders of a path.
#pragma once

#include <stdint.h>

#include <string>

namespace host_tool {

int hex_value(char c);
// "\n", "\r", "\t", "\\" and "\xHH" to bytes; false for a bad escape.
bool unescape(const std::string& in, std::string& out);
std::string escape(const std::string& in);
std::string to_hex(const std::string& in);
bool from_hex(const std::string& in, std::string& out);
int64_t now_ms();
void make_parent_dirs(const std::string& path);

}  // namespace host_tool

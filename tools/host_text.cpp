/*
 * Converts binary strings to printable text and back, either with backslash escapes or as plain
 * hex digits, and adds a clock reading and folder creation. Both decoders rest on the same digit
 * parser and report bad input by returning false. What the encoders write, the matching decoder
 * turns back into the same bytes.
 */
#include "tools/host_text.h"

#include <stdio.h>
#include <sys/stat.h>

#include <chrono>

namespace host_tool {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescape(const std::string& in, std::string& out)
{
    // Clearing first means in and out must be different strings; after a false return, out holds
    // the bytes decoded so far.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // Both digits must exist: with i on the x, the last one read is at i + 2.
            if (i + 2 >= in.size()) return false;
            int hi = hex_value(in[i + 1]);
            int lo = hex_value(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::string escape(const std::string& in)
{
    std::string out;
    char buf[8];
    // Unsigned, so that bytes from 0x80 up don't turn negative and print as more than two digits.
    for (unsigned char c : in) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\x22";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            snprintf(buf, sizeof(buf), "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string to_hex(const std::string& in)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : in) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool from_hex(const std::string& in, std::string& out)
{
    out.clear();
    std::string digits;
    for (char c : in) {
        if (c != ' ') digits += c;
    }
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = hex_value(digits[i]);
        int lo = hex_value(digits[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

int64_t now_ms()
{
    // Steady time has no fixed calendar origin, so only differences between readings mean
    // anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void make_parent_dirs(const std::string& path)
{
    // Starting at 1 skips a leading slash; "a/b/c.txt" makes "a", then "a/b", and leaves the last
    // part alone.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
    }
}

}  // namespace host_tool

// The calibration's console lines: "[INFO]:" in blue and "[WARNNING]:" in
// yellow, each with the function's name and the source line, then the text.
#pragma once

#include <string>

// Prints the coloured tag, "<who>():line=<line>:" and the formatted text
// on standard output.
void cali_log_line(const char* tag, const char* who, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Appends the formatted text to out.
void cali_appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define CALI_INFO(who, ...) cali_log_line("\33[34m[INFO]:\33[0m", (who), __LINE__, __VA_ARGS__)
#define CALI_WARN(who, ...) cali_log_line("\33[33m[WARNNING]:\33[0m", (who), __LINE__, __VA_ARGS__)

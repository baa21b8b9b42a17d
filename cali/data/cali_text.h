// Text building of the calibration prints.
#pragma once

#include <string>

// Appends the formatted text to out.
void cali_appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

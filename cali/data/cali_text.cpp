#include "cali/data/cali_text.h"

#include <cstdarg>
#include <cstdio>

void cali_appendf(std::string& out, const char* format, ...)
{
    // One line of the print at a time.
    char text[200];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n > 0) {
        out.append(text, static_cast<size_t>(n) < sizeof(text) ? static_cast<size_t>(n) : sizeof(text) - 1);
    }
}

/*
 * Formats each line fully in memory, then hands it to the stream in one fwrite and flushes it; the
 * two public functions differ only in the stream they pass.
 */
#include "core/console_line.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

void write_line(FILE* stream, const char* format, va_list args)
{
    // Short lines need no allocation (the exit handler prints one).
    char text[1024];
    va_list again;
    // The first vsnprintf uses up args, so the second pass over a long line needs this copy.
    va_copy(again, args);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n leaves out the terminator: 1023 characters still fit, 1024 take the allocating branch.
    if (static_cast<size_t>(n) < sizeof(text)) {
        std::fwrite(text, 1, static_cast<size_t>(n), stream);
    } else {
        std::string long_text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&long_text[0], long_text.size(), format, again);
        std::fwrite(long_text.data(), 1, static_cast<size_t>(n), stream);
    }
    va_end(again);
    std::fflush(stream);
}

}  // namespace

void console_line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(stdout, format, args);
    va_end(args);
}

void console_line_stderr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(stderr, format, args);
    va_end(args);
}

// The console lines whose texts are fixed. Each goes out whole, in one write,
// exactly as formatted: the caller writes the line break (a few fixed lines
// have none). Diagnostics whose text nothing fixes go to glog instead.
#pragma once

// Prefixes of the coloured lines; each takes the function's name and the
// source line, then the caller's text follows.
#define CONSOLE_INFO "\33[34m[INFO]:\33[0m%s():line=%d:"
#define CONSOLE_WARN "\33[33m[WARNNING]:\33[0m%s():line=%d:"
// The red error line up to its line number; it takes the task's name and the
// function's name.
#define CONSOLE_ERROR_HEAD "\33[31mError[module:\33[0m%s\33[31m func:\33[0m%s\33[31m line:\33[0m"
// The red error line with its line number as five digits; the detail follows.
#define CONSOLE_ERROR CONSOLE_ERROR_HEAD "%05d\33[31m]:: \33[0m"

// On standard output.
void console_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// On standard error.
void console_line_stderr(const char* format, ...) __attribute__((format(printf, 1, 2)));

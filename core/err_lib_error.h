// Error reports in one console format that names the task in which the
// error happened: "<task> module error:<detail>".
#pragma once

#include <string>

// The calling thread's task name ("Main Thread", a task name, or "null").
const char* err_lib_current_module_name();

void err_lib_print_error(const std::string& text);
void err_lib_report(const std::string& kind, const std::string& text);
int err_lib_pointer_error(const std::string& text);       // returns -14
int err_lib_invalid_parameter(const std::string& text);   // returns -13
// Append ":<value>" / ":<text>" to the caller's name, then report it.
void err_lib_invalid_parameter_int(std::string& name, int value);
void err_lib_invalid_parameter_text(std::string& name, const std::string& text);
void err_lib_mode_error(const std::string& text);
// "<name> = <monotonic milliseconds>".
void err_lib_print_time_ms(const std::string& name);
// Reports "<task> module error:<code>" at ERROR and ends the process.
[[noreturn]] void err_lib_module_fatal(int code);

// Error kinds 0 to 2: "pointer", "invalid parameter", "mode"; "" otherwise.
const char* err_lib_kind_name(int kind);
bool err_lib_is_null(const void* pointer);

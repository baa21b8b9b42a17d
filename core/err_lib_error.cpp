/*
 * Builds error lines that name the calling thread's task. The reporters take their kind word from
 * one table and pass through err_lib_report to err_lib_print_error, which adds the task name and
 * prints to the console. The fatal report goes to the log instead and ends the process.
 */
#include "core/err_lib_error.h"

#include <unistd.h>

#include <cstdio>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/module.h"
#include "core/vek_os.h"

namespace {

const char kKinds[3][30] = {"pointer", "invalid parameter", "mode"};

}  // namespace

const char* err_lib_current_module_name()
{
    return mod_if_get_name(mod_if_current_id());
}

void err_lib_print_error(const std::string& text)
{
    console_line("%s module error:%s\n", err_lib_current_module_name(), text.c_str());
}

void err_lib_report(const std::string& kind, const std::string& text)
{
    err_lib_print_error(kind + "-type:" + text);
}

int err_lib_pointer_error(const std::string& text)
{
    err_lib_report(kKinds[0], text);
    return -14;
}

int err_lib_invalid_parameter(const std::string& text)
{
    err_lib_report(kKinds[1], text);
    return -13;
}

void err_lib_invalid_parameter_int(std::string& name, int value)
{
    // The caller's own string grows: "port" with 70000 becomes "port:70000", and a second call on
    // it would append again.
    name += ":" + std::to_string(value);
    err_lib_report(kKinds[1], name);
}

void err_lib_invalid_parameter_text(std::string& name, const std::string& text)
{
    name += ":" + text;
    err_lib_report(kKinds[1], name);
}

void err_lib_mode_error(const std::string& text)
{
    err_lib_report(kKinds[2], text);
}

void err_lib_print_time_ms(const std::string& name)
{
    gos_monotonic_time_t now;
    gos_get_monotonic_time(&now);
    // Widened before multiplying, so a narrow seconds type cannot overflow; 12 s and 345678 us
    // give 12345.
    long long ms = static_cast<long long>(now.seconds) * 1000 + now.microseconds / 1000;
    console_line("%s = %lld\n", name.c_str(), ms);
}

void err_lib_module_fatal(int code)
{
    LOG(ERROR) << err_lib_current_module_name() << " module error:" << code;
    // _exit runs no exit handlers and flushes no stdio buffers, so the log and both streams are
    // flushed by hand first.
    google::FlushLogFiles(google::GLOG_INFO);
    std::fflush(stdout);
    std::fflush(stderr);
    // Start-up stops here; nothing after the report runs.
    _exit(1);
}

const char* err_lib_kind_name(int kind)
{
    return (kind >= 0 && kind < 3) ? kKinds[kind] : "";
}

bool err_lib_is_null(const void* pointer)
{
    return pointer == nullptr;
}

/*
 * Turns patterns and names from command units into table registrations, channel-prefixed names and
 * answer texts, and passes UI refresh requests to the front panel's hooks. A registration copies
 * the long and the short form to the heap and hands each to the SCPI task through
 * scpi_if_register_command, which waits for the result. The UI calls fetch their hook from the
 * shared hook table each time, so it must be installed before a refresh has any effect.
 */
#include "remote/scpi_lib.h"

#include <cstdio>
#include <cstring>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_main.h"
#include "remote/scpi_status.h"

namespace {

// The system's red error line: task, function, line and the detail.
void print_red_error(const char* func, int line, const char* detail)
{
    console_line(CONSOLE_ERROR_HEAD "%d\33[31m]\33[0m%s\n", err_lib_current_module_name(), func, line, detail);
}

// A heap copy of the pattern registered with flag 1; the copy is kept for
// the life of the process unless the registration failed.
int register_copy(const std::string& pattern, scpi_command_callback_t handler, int line)
{
    // The command table keeps the pointer and not the text, so the pattern needs memory that
    // outlives the caller's string; a copy is deleted only when it got no table entry.
    char* copy = new char[pattern.size() + 1];
    std::memcpy(copy, pattern.c_str(), pattern.size() + 1);
    int index = scpi_if_register_command(copy, handler, 1);
    if (index == 0) {
        console_line("[ERROR]:%s():line=%d:register scpi command fail!\n",
                     "scpi_lib_register_scpi_command", line);
        delete[] copy;
    }
    return index;
}

// name must not point into out, because the first assignment overwrites out before name is read.
int build(const char* name, std::string& out, const char* prefix, const char* suffix)
{
    if (name == nullptr) {
        return 0;
    }
    out = prefix;
    out += name;
    out += suffix;
    return 1;
}

}  // namespace

// Digits and punctuation stay as they are: "SYSTem:ERRor?" gives "SYST:ERR?". The text is gathered
// in a local string, so out may even be the same object as pattern.
int scpi_short_form(const std::string& pattern, std::string& out)
{
    std::string result;
    bool upper_seen = false;
    for (char c : pattern) {
        if ((c >= 'a' && c <= 'z') || c == '_') {
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            upper_seen = true;
        }
        result.push_back(c);
    }
    if (!upper_seen) {
        return 0;
    }
    out = result;
    return 1;
}

int scpi_lib_register_scpi_command(const char* pattern, scpi_command_callback_t handler)
{
    if (handler == nullptr) {
        print_red_error("scpi_lib_register_scpi_command", 205, "pf_callback == NULL");
        return 0;
    }
    if (pattern == nullptr) {
        return 0;
    }
    std::string long_form(pattern);
    register_copy(long_form, handler, 214);
    std::string short_form;
    if (!scpi_short_form(long_form, short_form)) {
        return 0;
    }
    // The number only goes into the failure text: 214 marks the long form, 226 the short one. The
    // short form's result is returned even when the long form failed before it.
    return register_copy(short_form, handler, 226);
}

int scpi_lib_make_c1_name(const char* name, std::string& out)
{
    return build(name, out, "C1:", "");
}

int scpi_lib_make_c2_name(const char* name, std::string& out)
{
    return build(name, out, "C2:", "");
}

int scpi_lib_make_c1_query(const char* name, std::string& out)
{
    return build(name, out, "C1:", "?");
}

int scpi_lib_make_c2_query(const char* name, std::string& out)
{
    return build(name, out, "C2:", "?");
}

int scpi_lib_make_query(const char* name, std::string& out)
{
    return build(name, out, "", "?");
}

int scpi_lib_make_name(const char* name, std::string& out)
{
    return build(name, out, "", "");
}

int scpi_lib_copy_name(const char* name, std::string& out)
{
    return build(name, out, "", "");
}

int scpi_lib_prefix_space(std::string& text)
{
    text.insert(0, " ");
    return 1;
}

int scpi_lib_prefix_comma(std::string& text)
{
    text.insert(0, ",");
    return 1;
}

int scpi_lib_register_update_window(scpi_update_window_fn hook)
{
    if (hook == nullptr) {
        return 0;
    }
    ui_hooks_set(&ui_hooks_t::scpi_update_window, hook);
    return 1;
}

// The hook gets the address of this call's own copy, so it must copy the record if it needs it
// after returning.
int scpi_lib_update_window(scpi_update_window_t record)
{
    scpi_update_window_fn hook = ui_hooks().scpi_update_window;
    if (hook == nullptr) {
        print_red_error("scpi_lib_update_window", 263,
                        "Please register SCPI update window function!");
        return 0;
    }
    return hook(&record);
}

int scpi_lib_update_window_menu(int menu_id, int param)
{
    // Just the low 16 bits of the id get through: 65537 arrives as 1.
    scpi_update_window_t record{0, static_cast<uint16_t>(menu_id), param};
    return scpi_lib_update_window(record);
}

void scpi_lib_register_update_ui(const scpi_ui_func_t* hook)
{
    ui_hooks_set(&ui_hooks_t::scpi_update_ui, hook != nullptr ? hook->update_pf : nullptr);
}

void scpi_lib_update_ui()
{
    void (*hook)() = ui_hooks().scpi_update_ui;
    if (hook == nullptr) {
        console_line("[WARNING][SCPI]%s():func.update_pf==NULL\n", "scpi_lib_update_ui");
        return;
    }
    hook();
}

// ---------------------------------------------------------------------------
// Keyword maps

scpi_keyword_map_t::scpi_keyword_map_t()
{
    add_defaults();
}

scpi_keyword_map_t::scpi_keyword_map_t(bool with_defaults)
{
    if (with_defaults) {
        add_defaults();
    }
}

void scpi_keyword_map_t::add_defaults()
{
    add("ON", 1);
    add("OFF", 0);
}

// emplace does not replace, so among synonyms the first keyword names the number: after add("ON",
// 1) and add("TRUE", 1) both words give 1, but get_name(1) gives "ON".
int scpi_keyword_map_t::add(const std::string& keyword, const int& value)
{
    values_.emplace(keyword, value);
    names_.emplace(value, keyword);
    return 1;
}

int scpi_keyword_map_t::get_value(const std::string& keyword, int& out) const
{
    // The match is exact, case included: "on" does not find the entry "ON".
    auto it = values_.find(keyword);
    if (it == values_.end()) {
        out = 0;
        return 0;
    }
    out = it->second;
    return 1;
}

int scpi_keyword_map_t::get_name(int value, std::string& out) const
{
    auto it = names_.find(value);
    if (it == names_.end()) {
        out.clear();
        return 0;
    }
    out = it->second;
    return 1;
}

int scpi_keyword_map_t::read_value(scpi_context_t* ctx, const std::string& keyword, int& out) const
{
    auto it = values_.find(keyword);
    if (it == values_.end()) {
        // out is not zeroed here, unlike in get_value, so a handler must test the result before it
        // uses out.
        scpi_error_push(ctx, -224);
        return 0;
    }
    out = it->second;
    return 1;
}

// Helpers of the instrument's command units: command names with the channel
// prefixes, registration of a pattern and its short form, answer prefixes,
// keyword maps, and the hooks through which a remote change asks the UI to
// refresh.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "remote/scpi_parser.h"

struct scpi_context_t;

// Registers the pattern (copied to the heap for the life of the process)
// with flag 1, then its short form with the same handler when the pattern
// has an upper-case letter. The table index of the last registration made;
// 0 when it failed, for a null handler, or when there is no short form.
int scpi_lib_register_scpi_command(const char* pattern, scpi_command_callback_t handler);

// Drops every lower-case letter and '_' of the pattern. 1 and the short form
// when the pattern holds an upper-case letter; 0 (out unchanged) otherwise.
int scpi_short_form(const std::string& pattern, std::string& out);

// Name builders: 0 for a null name (out unchanged), else 1.
int scpi_lib_make_c1_name(const char* name, std::string& out);   // "C1:" + name
int scpi_lib_make_c2_name(const char* name, std::string& out);   // "C2:" + name
int scpi_lib_make_c1_query(const char* name, std::string& out);  // "C1:" + name + "?"
int scpi_lib_make_c2_query(const char* name, std::string& out);  // "C2:" + name + "?"
int scpi_lib_make_query(const char* name, std::string& out);     // name + "?"
int scpi_lib_make_name(const char* name, std::string& out);      // name
int scpi_lib_copy_name(const char* name, std::string& out);      // name

// Answer prefixes; 1.
int scpi_lib_prefix_space(std::string& text);
int scpi_lib_prefix_comma(std::string& text);

// What a remote change asks the UI to refresh.
struct scpi_update_window_t {
    int update_id;     // 0: refresh all windows
    uint16_t menu_id;  // the SCPI menu id the UI maps to one of its menus
    int param;
};
typedef int (*scpi_update_window_fn)(scpi_update_window_t* record);

struct scpi_ui_func_t {
    void (*update_pf)();
};

// The two hooks are members of the front panel's hook table
// (platform/ui_hooks.h); the registrations replace that member.
// 0 for a null hook, else stored and 1.
int scpi_lib_register_update_window(scpi_update_window_fn hook);
// The hook's result; without a hook an error line and 0.
int scpi_lib_update_window(scpi_update_window_t record);
// Update id 0, the menu id cut to 16 bits.
int scpi_lib_update_window_menu(int menu_id, int param);
// Stores the hook (null accepted).
void scpi_lib_register_update_ui(const scpi_ui_func_t* hook);
// Calls the hook; without one a warning line.
void scpi_lib_update_ui();

// Keyword to number and number to keyword, filled together. The default map
// holds "ON" = 1 and "OFF" = 0. Lookups never insert: a word or number the
// map does not know leaves the map as it is, so remote input cannot grow it.
class scpi_keyword_map_t {
public:
    scpi_keyword_map_t();
    explicit scpi_keyword_map_t(bool with_defaults);
    virtual ~scpi_keyword_map_t() = default;

    void add_defaults();
    // Inserts into both maps; an existing key in either keeps its value. 1.
    int add(const std::string& keyword, const int& value);
    // 1 and the number of a known keyword; 0 and out = 0 for an unknown one.
    int get_value(const std::string& keyword, int& out) const;
    // 1 and the keyword of a known number; 0 and an empty out otherwise.
    int get_name(int value, std::string& out) const;
    // For command handlers: as get_value, but an unknown keyword queues
    // -224 "Illegal parameter value" in ctx and leaves out unchanged.
    int read_value(scpi_context_t* ctx, const std::string& keyword, int& out) const;

private:
    std::map<std::string, int> values_;
    std::map<int, std::string> names_;
};

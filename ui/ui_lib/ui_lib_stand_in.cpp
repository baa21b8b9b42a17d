// The stand-ins' notes (ui_lib_stand_in.h).
#include "ui/ui_lib/ui_lib_stand_in.h"

#include <mutex>

namespace {

// Keeps the newest notes only: a running instrument notes on every message.
constexpr size_t kNotesKept = 1000;

// Written by the UI task until the process ends: never destroyed.
std::mutex& g_lock = *new std::mutex;
std::vector<std::string>& g_notes = *new std::vector<std::string>;

}  // namespace

void ui_lib_stand_in_note(const std::string& note)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_notes.size() >= 2 * kNotesKept) {
        g_notes.erase(g_notes.begin(), g_notes.end() - kNotesKept);
    }
    g_notes.push_back(note);
}

std::vector<std::string> ui_lib_stand_in_notes()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_notes;
}

int ui_lib_stand_in_pass_key(const char* name, int key)
{
    ui_lib_stand_in_note(std::string(name) + " " + std::to_string(key));
    return 1;
}

// Until the function-key part is built:
int ui_lib_function_key_pre_handlers(int key) { return ui_lib_stand_in_pass_key("function_key_pre_handlers", key); }
int ui_lib_function_key_close_screens()
{
    ui_lib_stand_in_note("function_key_close_screens");
    return 1;
}
int ui_lib_check_is_set_arb_mode()
{
    ui_lib_stand_in_note("check_is_set_arb_mode");
    return 1;
}
int ui_lib_set_arb_mode_flag(int flag)
{
    ui_lib_stand_in_note("set_arb_mode_flag " + std::to_string(flag));
    return 0;
}
void ui_lib_reset_arb_mode_flag() { ui_lib_stand_in_note("reset_arb_mode_flag"); }
int ui_lib_check_sampex_support()
{
    ui_lib_stand_in_note("check_sampex_support");
    return 0;
}
int ui_lib_get_curr_ch_id(uint16_t*)
{
    ui_lib_stand_in_note("get_curr_ch_id");
    return 0;
}
int ui_lib_set_curr_ch_wave(uint16_t wave)
{
    ui_lib_stand_in_note("set_curr_ch_wave " + std::to_string(wave));
    return 0;
}
void ui_lib_switch_curr_ch_to_arb() { ui_lib_stand_in_note("switch_curr_ch_to_arb"); }
void ui_lib_init_attr_by_function_mode() { ui_lib_stand_in_note("init_attr_by_function_mode"); }
void ui_lib_refresh_function_mode_ui() { ui_lib_stand_in_note("refresh_function_mode_ui"); }

// Until the panel-row part is built:
void ui_lib_redraw_para_panel() { ui_lib_stand_in_note("redraw_para_panel"); }
void ui_lib_show_input_window() { ui_lib_stand_in_note("show_input_window"); }
void ui_lib_hide_input_window() { ui_lib_stand_in_note("hide_input_window"); }
void ui_lib_update_para_row(uint16_t row) { ui_lib_stand_in_note("update_para_row " + std::to_string(row)); }
void ui_lib_update_para_extra_rows() { ui_lib_stand_in_note("update_para_extra_rows"); }

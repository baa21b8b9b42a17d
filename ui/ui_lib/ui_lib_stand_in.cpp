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

// Until the digit cursor, the configuration bridge and the focus setter are built:
namespace {

int noted(const std::string& call)
{
    ui_lib_stand_in_note(call);
    return 0;
}

}  // namespace

int ui_lib_if_set_para_show(ui_lib_para_id_t id) { return noted("set_para_show " + std::to_string(id)); }
int ui_lib_if_move_cursor(int key) { return noted("move_cursor " + std::to_string(key)); }
int ui_lib_if_reset_cursor() { return noted("reset_cursor"); }
int ui_lib_if_get_knob_value(int key, double*) { return noted("get_knob_value " + std::to_string(key)); }
int ui_lib_if_save_cursor_exp() { return noted("save_cursor_exp"); }
int ui_lib_if_restore_cursor(double) { return noted("restore_cursor"); }
int ui_lib_if_get_focus_input_pos(int*, int*) { return noted("get_focus_input_pos"); }
int ui_lib_if_set_para_value(ui_lib_para_id_t id, double, uint8_t unit)
{
    return noted("set_para_value " + std::to_string(id) + " " + std::to_string(unit));
}
int ui_lib_if_update_focus_para_from_cfg() { return noted("update_focus_para_from_cfg"); }
// (end of the block)

// The stand-ins' notes (ui_lib_stand_in.h).
#include "ui/ui_lib/ui_lib_stand_in.h"

#include <mutex>

#include "ui/ui_lib/ui_lib_menu.h"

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

int ui_lib_stand_in_block_in_menu(const std::string& note, uint16_t menu_id)
{
    ui_lib_stand_in_note(note);
    uint16_t menu = 0;
    return ui_lib_if_get_curr_menu_id(&menu) == 1 && menu == menu_id ? 0 : 1;
}

// Until the counter screen is built:
int pui_counter_exit()
{
    ui_lib_stand_in_note("pui_counter_exit");
    return 1;
}

// Until the UI patterns are built:
void ui_lib_set_wave_window_pressed_color() { ui_lib_stand_in_note("set_wave_window_pressed_color"); }

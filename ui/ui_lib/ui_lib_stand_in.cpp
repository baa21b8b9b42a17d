// The stand-ins' notes (ui_lib_stand_in.h).
#include "ui/ui_lib/ui_lib_stand_in.h"

#include <atomic>
#include <mutex>

#include "ui/ui_lib/ui_lib_data.h"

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

// Until menu switching is built:
namespace {

// The menus a test chose; a negative current menu when none.
std::atomic<int> g_test_curr_menu{-1};
std::atomic<int> g_test_last_menu{0};

}  // namespace

int ui_lib_stand_in_get_menus(uint16_t* curr, uint16_t* last)
{
    if (curr == nullptr || last == nullptr) {
        return 0;
    }
    const int chosen = g_test_curr_menu;
    if (chosen >= 0) {
        *curr = static_cast<uint16_t>(chosen);
        *last = static_cast<uint16_t>(g_test_last_menu.load());
        return 1;
    }
    const ui_lib_data_t* data = ui_lib_data_instance();
    *last = data->last_menu_id[data->curr_ch < 2 ? data->curr_ch : 0];
    return ui_lib_if_get_curr_menu_id(curr);
}

void ui_lib_stand_in_set_menus(int curr, int last)
{
    g_test_last_menu = last;
    g_test_curr_menu = curr;
}

void ui_lib_if_set_curr_menu_id(uint16_t menu_id)
{
    ui_lib_stand_in_note("set_curr_menu_id " + std::to_string(menu_id));
    ui_lib_data_t* data = ui_lib_data_instance();
    data->curr_menu_id[data->curr_ch < 2 ? data->curr_ch : 0] = menu_id;
}

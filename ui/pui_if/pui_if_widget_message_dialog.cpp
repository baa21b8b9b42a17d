// Stand-in: the message dialog and progress bar screens (pui_if_widget_message_dialog.h).
#include "ui/pui_if/pui_if_widget_message_dialog.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

#include <stdint.h>

namespace {

constexpr GUI_COLOR kWhite = 0xFFFFFF;
constexpr int kFont18 = 5, kDialogFont = 6;

// A group's two lines: their ids, entries and key word.
struct group_t {
    unsigned line1;
    uint32_t entries;
    const char* key_word;
};
// In the order the lines are made.
const group_t kGroups[] = {
    {129, 49, "message_dialog_basic_wave"}, {131, 9, "message_dialog_burst"},
    {133, 11, "message_dialog_sweep"},      {135, 27, "message_dialog_mod"},
    {137, 31, "message_dialog_utility"},    {139, 18, "message_dialog_store_recall"},
    {143, 57, "message_dialog_other"},      {141, 21, "message_dialog_frq_counter"},
};

}  // namespace

int pui_if_widget_progress_bar_initialize(int id)
{
    const ui_hwnd_t bar = pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false);
    const pui_widget_text_t title[] = {
        {128, {103, 100, 400, 60}, kFont18, kWhite, 0, "", 6, 5, "progress_bar_info"},
    };
    return pui_widget_texts(bar, title, 1);
}

int pui_if_widget_message_dialog_initialize(int id)
{
    const ui_hwnd_t dialog = pui_widget_stand_in(static_cast<unsigned>(id), {40, 90, 400, 60}, false);
    for (const group_t& g : kGroups) {
        const uint32_t empty = g.entries - 1;
        const pui_widget_text_t lines[] = {
            {g.line1, {63, 10, 340, 40}, kDialogFont, kWhite, 0, " ", g.entries, empty, g.key_word},
            {g.line1 + 1, {63, 30, 340, 40}, kDialogFont, kWhite, 0, " ", g.entries, empty, g.key_word},
        };
        if (!pui_widget_texts(dialog, lines, 2)) {
            return 0;
        }
    }
    for (unsigned child = 129; child <= 144; ++child) {
        pui_hide_wm(pui_get_child_wm_hwnd(child));
    }
    return 1;
}

void pui_close_message_dialog()
{
    pui_hide_wm(pui_get_func_wm_hwnd(22));
    ui_lib_wake_screen_saver();
    ui_lib_stand_in_note("close_message_dialog");
}

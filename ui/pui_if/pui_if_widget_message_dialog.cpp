// The message dialog and progress bar screens (pui_if_widget_message_dialog.h).
#include "ui/pui_if/pui_if_widget_message_dialog.h"

#include <stdint.h>

#include <atomic>
#include <mutex>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Runs the message dialog and the progress bar. Both screens are built once, with the dialog's
// lines hidden; showing a message then picks one group's pair of lines, gives them their text
// types and makes the dialog's menu current, and closing puts the earlier menus back. Alongside
// the windows, a copy of what they show is kept under one lock, so readers in other tasks never
// touch a window. The initializers must run before the show functions, which look windows up by
// id.
constexpr GUI_COLOR kWhite = 0xFFFFFF;
constexpr int kFont18 = 5, kDialogFont = 6;
constexpr unsigned kDialog = 22, kFirstLine = 129, kLastLine = 144, kProgressBar = 21, kProgressTitle = 128;

// A group's two lines: their ids, entries and key word.
struct group_t {
    // Id of the first line; the second line is always this id plus one.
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

// Per channel: whether the dialog was shown while it was current, and the
// menu it returns to there (the current channel may change while the
// dialog is up, by a remote command).
std::atomic<bool> g_shown_on[2] = {{false}, {false}};
std::atomic<int> g_menu_before[2] = {{0}, {0}};

// What the dialog's lines show, for readers in other tasks. Written by the
// UI task until the process ends: never destroyed.
std::mutex& g_lines_lock = *new std::mutex;
std::vector<std::string>& g_lines = *new std::vector<std::string>;

// The progress bar as it shows, under the same lock.
pui_progress_bar_view_t& g_bar = *new pui_progress_bar_view_t{false, 0, ""};

// A translated text's string of a type in the current language.
std::string text_of_type(ui_hwnd_t holder, int type)
{
    // Starting empty keeps the result defined even if the call below writes nothing.
    char text[128] = "";
    ui_if_get_text_tr_info(holder, static_cast<uint32_t>(type), ui_if_get_curr_language(), text, sizeof text);
    return text;
}

// Screen 22 on top with the two lines from line1_child on their text types.
void show_lines(unsigned line1_child, int text1, int text2)
{
    const ui_hwnd_t dialog = pui_get_func_wm_hwnd(kDialog);
    pui_show_wm(dialog);
    pui_bring_wm_to_top(dialog);
    const int types[] = {text1, text2};
    // Both texts are gathered here first and stored together under the lock, so a reader gets
    // either the old set or the complete new pair, never one line of each.
    std::vector<std::string> shown;
    for (unsigned i = 0; i < 2; ++i) {
        const ui_hwnd_t line = pui_get_child_wm_hwnd(line1_child + i);
        ui_if_text_tr_set_type_info(line, static_cast<uint32_t>(types[i]));
        pui_show_wm(line);
        shown.push_back(text_of_type(line, types[i]));
    }
    std::lock_guard<std::mutex> guard(g_lines_lock);
    g_lines = shown;
}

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
        // The last entry of a group is its empty one: 49 entries number 0 to 48, so both lines
        // start on 48.
        const uint32_t empty = g.entries - 1;
        const pui_widget_text_t lines[] = {
            {g.line1, {63, 10, 340, 40}, kDialogFont, kWhite, 0, " ", g.entries, empty, g.key_word},
            {g.line1 + 1, {63, 30, 340, 40}, kDialogFont, kWhite, 0, " ", g.entries, empty, g.key_word},
        };
        if (!pui_widget_texts(dialog, lines, 2)) {
            return 0;
        }
    }
    // The eight groups use ids 129 to 144 without a gap, so this range reaches every line;
    // show_lines later shows just the two it needs.
    for (unsigned child = kFirstLine; child <= kLastLine; ++child) {
        pui_hide_wm(pui_get_child_wm_hwnd(child));
    }
    return 1;
}

void pui_hide_message_dialog()
{
    pui_hide_wm(pui_get_func_wm_hwnd(kDialog));
    {
        // The inner block releases the lock before the window calls that follow.
        std::lock_guard<std::mutex> guard(g_lines_lock);
        g_lines.clear();
    }
    for (unsigned child = kFirstLine; child <= kLastLine; ++child) {
        pui_hide_wm(pui_get_child_wm_hwnd(child));
    }
}

void pui_show_group_message_dialog(unsigned line1_child, int text1, int text2)
{
    cfg_if_set_beeping(1);
    uint16_t curr = 0;
    ui_lib_if_get_curr_menu_id(&curr);
    uint16_t ch = 0;
    ui_lib_if_get_curr_ch(&ch);
    // The channel indexes two-element arrays, so anything above 1 falls back to 0.
    ch = ch < 2 ? ch : 0;
    // When the dialog is already up, the remembered menu must stay as it is. Opened from menu 12
    // and shown again, it still holds 12; storing the current menu the second time would make
    // closing return to the dialog itself. Hiding first also clears the previous group's lines,
    // which may differ from the new ones.
    if (curr == PUI_MESSAGE_DIALOG_MENU) {
        pui_hide_message_dialog();
    } else {
        g_menu_before[ch] = curr;
    }
    g_shown_on[ch] = true;
    show_lines(line1_child, text1, text2);
    ui_lib_if_set_curr_menu_id(PUI_MESSAGE_DIALOG_MENU);
    pui_if_set_curr_menu(PUI_MESSAGE_DIALOG_MENU);
}

// Each of these wrappers passes the first line id of its group in kGroups, so the two must change
// together.
void pui_show_bswv_message_dialog(int text1, int text2) { pui_show_group_message_dialog(129, text1, text2); }
void pui_show_burst_message_dialog(int text1, int text2) { pui_show_group_message_dialog(131, text1, text2); }
void pui_show_sweep_message_dialog(int text1, int text2) { pui_show_group_message_dialog(133, text1, text2); }
void pui_show_mod_message_dialog(int text1, int text2) { pui_show_group_message_dialog(135, text1, text2); }
void pui_show_utility_message_dialog(int text1, int text2) { pui_show_group_message_dialog(137, text1, text2); }
void pui_show_store_recall_message_dialog(int text1, int text2) { pui_show_group_message_dialog(139, text1, text2); }
void pui_show_frq_counter_message_dialog(int text1, int text2) { pui_show_group_message_dialog(141, text1, text2); }
void pui_show_other_message_dialog(int text1, int text2) { pui_show_group_message_dialog(143, text1, text2); }

void pui_show_store_recall_prompt(int text1, int text2)
{
    // Neither the menu nor the shown flag is recorded here, so a later close has nothing to
    // restore on account of this prompt.
    cfg_if_set_beeping(1);
    show_lines(139, text1, text2);
}

std::vector<std::string> pui_message_dialog_lines()
{
    std::lock_guard<std::mutex> guard(g_lines_lock);
    // The returned copy is made before the guard unlocks, so the caller owns a consistent list.
    return g_lines;
}

void pui_close_message_dialog()
{
    pui_hide_message_dialog();
    ui_lib_wake_screen_saver();
    // Each channel the dialog was shown on gets its menu back, unless a menu
    // was opened there meanwhile; then the current channel's menu shows.
    ui_lib_data_t* data = ui_lib_data_instance();
    for (uint16_t ch = 0; ch < 2; ++ch) {
        // The exchange comes first so the flag is cleared even when another menu is now open on
        // that channel; a second close then cannot restore an outdated menu.
        if (g_shown_on[ch].exchange(false) && data->curr_menu_id[ch] == PUI_MESSAGE_DIALOG_MENU) {
            ui_lib_set_ch_curr_menu_id(ch, static_cast<uint16_t>(g_menu_before[ch].load()));
        }
    }
    // Read only after the loop, since the loop may just have changed the current channel's menu.
    uint16_t curr = 0;
    ui_lib_if_get_curr_menu_id(&curr);
    pui_if_set_curr_menu(curr);
}

void pui_set_progress_bar_value(unsigned percent)
{
    std::lock_guard<std::mutex> guard(g_lines_lock);
    // Values above the range are cut, so 130 is stored as 100.
    g_bar.percent = percent > 100 ? 100 : percent;
}

unsigned pui_get_progress_bar_value()
{
    std::lock_guard<std::mutex> guard(g_lines_lock);
    return g_bar.percent;
}

void pui_show_progress_bar_window()
{
    const ui_hwnd_t bar = pui_get_func_wm_hwnd(kProgressBar);
    pui_show_wm(bar);
    pui_bring_wm_to_top(bar);
    std::lock_guard<std::mutex> guard(g_lines_lock);
    g_bar.shown = true;
}

void pui_show_progress_bar(int title_type)
{
    // This call takes and releases g_lines_lock itself. The mutex is not recursive, so it has to
    // finish before the lock is taken below.
    pui_show_progress_bar_window();
    const ui_hwnd_t title = pui_get_child_wm_hwnd(kProgressTitle);
    ui_if_text_tr_set_type_info(title, static_cast<uint32_t>(title_type));
    pui_show_wm(title);
    const std::string text = text_of_type(title, title_type);
    std::lock_guard<std::mutex> guard(g_lines_lock);
    g_bar.title = text;
}

void pui_hide_progress_bar()
{
    pui_hide_wm(pui_get_func_wm_hwnd(kProgressBar));
    std::lock_guard<std::mutex> guard(g_lines_lock);
    // Only the flag changes; the percent and title stay and reappear in the view at the next show.
    g_bar.shown = false;
}

void pui_paint_progress_bar()
{
    pui_display_wm(pui_get_func_wm_hwnd(kProgressBar));
    ui_if_wm_exec();
}

void pui_set_progress_bar_title(const char* text)
{
    // Assigning a null pointer to the std::string title would be undefined, so null leaves both
    // the window and the stored title unchanged.
    if (text == nullptr) {
        return;
    }
    ui_if_text_set_info(pui_get_child_wm_hwnd(kProgressTitle), 0, text);
    std::lock_guard<std::mutex> guard(g_lines_lock);
    g_bar.title = text;
}

pui_progress_bar_view_t pui_progress_bar_view()
{
    std::lock_guard<std::mutex> guard(g_lines_lock);
    return g_bar;
}

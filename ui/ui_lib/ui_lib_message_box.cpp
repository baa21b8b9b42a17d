// The message boxes (ui_lib_message_box.h).
#include "ui/ui_lib/ui_lib_message_box.h"

#include <atomic>
#include <string>

#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/types/cfg_info.h"
#include "core/console_line.h"
#include "core/timer_main.h"
#include "ui/menus/clock/time_base_cali_menu.h"
#include "ui/menus/counter/counter_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

// Shows message dialogs that close on their own, and turns configuration notices into such dialogs
// and the redraws that go with them. The plain and the value messages both end in
// start_auto_close, which raises the message flag and starts the timer; the timer callback only
// posts to the UI. While the flag is 1, ui_lib_wake_screen_saver does nothing.
// ui_lib_message_dialog_timer_register has to run before the first message, and it registers the
// progress bar's timer along with the dialog's.
constexpr int kAutoCloseSeconds = 3;
// The first line's child of each group.
constexpr unsigned kBasicWave = 129, kBurst = 131, kSweep = 133, kMod = 135, kUtility = 137, kStoreRecall = 139,
                   kFrqCounter = 141, kOther = 143;
constexpr int kUtilityEmpty = 30, kOtherEmpty = 56;
// The panel rows of the output and of the time-base calibration's counter
// reading.
constexpr uint16_t kOutputRow = 7, kCaliCounterRow = 18;

std::atomic<int> g_message_box{0};
std::atomic<int> g_dialog_timer{-1};

int dialog_timer_cb(timer_entry_t*)
{
    ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(int32_t{0});
    return 1;
}

void start_auto_close()
{
    // Set before the timer and kept even when the start fails, since the dialog is on the screen
    // in both cases. Clearing it is left to callers of ui_lib_set_message_box_flag.
    g_message_box = 1;
    const int ret = timer_start(g_dialog_timer, kAutoCloseSeconds);
    if (ret != 1) {
        // The message stays until a key or the next message closes it.
        console_line("[ERROR][UI_LIB]%s():the dialog's auto-close did not start, ret=%d\n", "start_auto_close", ret);
    }
}

void plain_message(unsigned line1, int text1, int text2)
{
    pui_show_group_message_dialog(line1, text1, text2);
    start_auto_close();
}

// A line's stored text of a type in the current language; empty when none.
std::string stored_text(ui_hwnd_t line, int type)
{
    // Starts empty, so a lookup that writes nothing gives an empty text.
    char text[128] = "";
    ui_if_get_text_tr_info(line, static_cast<uint32_t>(type), ui_if_get_curr_language(), text, sizeof text);
    return text;
}

void store_text(ui_hwnd_t line, int type, const std::string& text)
{
    ui_if_save_text_tr_str(line, static_cast<uint32_t>(type), ui_if_get_curr_language(), text.c_str());
}

bool fits(const std::string& text, const std::string& value)
{
    // A sum equal to the limit still fits.
    return text.size() + value.size() <= static_cast<size_t>(UI_LIB_DIALOG_LINE_MAX);
}

// The lines take the value for the showing only: their stored texts are put
// back afterwards, so a later message of the same types shows them plain.
void value_message(unsigned line1, int para_id, int text1, int text2)
{
    const char* shown = ui_lib_if_get_para_show_str(static_cast<ui_lib_para_id_t>(para_id));
    // Copied at once into a string of its own; a null text becomes an empty value.
    const std::string value = shown != nullptr ? shown : "";
    const ui_hwnd_t c1 = pui_get_child_wm_hwnd(line1), c2 = pui_get_child_wm_hwnd(line1 + 1);
    const std::string t1 = stored_text(c1, text1), t2 = stored_text(c2, text2);
    // With the first text "Freq: " and the value "1 kHz" the first line reads "Freq: 1 kHz", and a
    // second line with text gets the value too, or only the value if both do not fit. When the
    // first line has no room, it stays plain and the value takes over the second line. An empty
    // first text means that the value is not shown at all.
    if (!t1.empty()) {
        if (!fits(t1, value)) {
            store_text(c2, text2, value);
        } else {
            store_text(c1, text1, t1 + value);
            if (!t2.empty()) {
                store_text(c2, text2, fits(t2, value) ? t2 + value : value);
            }
        }
    }
    // Has to stand between storing the changed texts and putting the old ones back, because the
    // dialog is given only the text types.
    pui_show_group_message_dialog(line1, text1, text2);
    // Both lines are restored whatever branch was taken, including a second line that was empty
    // before the value went into it.
    store_text(c1, text1, t1);
    store_text(c2, text2, t2);
    start_auto_close();
}

// Kinds 5 to 10: the notice of a feature switched off on a channel, its
// first text for channel 0 (the next one for channel 1).
int switched_off_text(int kind)
{
    // The first texts do not rise with the kind (6 has 45, 7 has 37), so they are listed instead
    // of computed. The -1 tells the caller to show nothing.
    switch (kind) {
    case 5: return 35;
    case 6: return 45;
    case 7: return 37;
    case 8: return 39;
    case 9: return 41;
    case 10: return 43;
    default: return -1;
    }
}

}  // namespace

int ui_lib_get_message_box_flag() { return g_message_box; }
void ui_lib_set_message_box_flag(int flag) { g_message_box = flag; }

void ui_lib_wake_screen_saver()
{
    // Only the value 1 holds the reset back.
    if (g_message_box != 1) {
        cfg_if_reset_scrnsvr();
    }
}

int ui_lib_get_screen_saver_flag() { return cfg_if_get_scrnsvr_flag(); }

void ui_lib_show_utility_message(int text1, int text2) { plain_message(kUtility, text1, text2); }
void ui_lib_show_store_recall_message(int text1, int text2) { plain_message(kStoreRecall, text1, text2); }
void ui_lib_show_other_message(int text1, int text2) { plain_message(kOther, text1, text2); }

void ui_lib_show_basic_wave_value_message(int para_id, int text1, int text2)
{
    value_message(kBasicWave, para_id, text1, text2);
}
void ui_lib_show_mod_value_message(int para_id, int text1, int text2) { value_message(kMod, para_id, text1, text2); }
void ui_lib_show_sweep_value_message(int para_id, int text1, int text2)
{
    value_message(kSweep, para_id, text1, text2);
}
void ui_lib_show_burst_value_message(int para_id, int text1, int text2)
{
    value_message(kBurst, para_id, text1, text2);
}
void ui_lib_show_frq_counter_value_message(int para_id, int text1, int text2)
{
    value_message(kFrqCounter, para_id, text1, text2);
}

// Unlike the messages above, this starts no countdown and leaves the message flag alone.
void ui_lib_show_store_recall_prompt(int text1, int text2) { pui_show_store_recall_prompt(text1, text2); }

void ui_lib_deal_cfg_dialog_msg(const cfg_info_record_t& record)
{
    // Read as a channel only for the kinds 5 to 10 at the end; kind 2 uses the same field as a
    // selector.
    const int ch = record.detail1;
    switch (record.kind) {
    case 0:
        ui_lib_update_ch_output_from_cfg(0);
        ui_lib_update_ch_output_from_cfg(1);
        ui_lib_update_para_row(kOutputRow);  // the output's row alone: the focus keeps its digit
        ui_lib_update_ch_bar();
        ui_lib_show_utility_message(1, kUtilityEmpty);
        return;
    case 1:
        pui_if_set_button_curr_option(32, 2, 0);
        pui_if_set_menu_select_button(32, 2);
        ui_lib_show_utility_message(0, kUtilityEmpty);
        return;
    case 2:
        // Any other combination of the two details shows nothing.
        if (record.detail1 == 1) {
            ui_lib_show_other_message(21, kOtherEmpty);
        } else if (record.detail1 == 0 && record.detail2 == 1000000) {
            ui_lib_show_other_message(19, 20);
        } else if (record.detail1 == 0 && record.detail2 == 10000000) {
            ui_lib_show_other_message(33, 34);
        }
        return;
    case 3:
        counter_ui_update_counter_window();
        // Row 18 holds the counter reading only while the calibration is shown; otherwise it
        // belongs to the main panel.
        if (time_base_cali_ui_check_is_active() == 1) {
            ui_lib_update_para_row(kCaliCounterRow);
        }
        return;
    case 4:
        // The 1 is the parameter whose value is added; 3 and 48 are the text types of the two
        // lines.
        ui_lib_show_basic_wave_value_message(1, 3, 48);
        return;
    default:
        break;
    }
    const int text = switched_off_text(record.kind);
    // Kind 8 on channel 1 gives text 40. A channel of 2 must not get through: for kind 5 it would
    // give 37, the first text of kind 7.
    if (text >= 0 && (ch == 0 || ch == 1)) {
        ui_lib_show_other_message(text + ch, kOtherEmpty);
    }
}

void ui_lib_message_dialog_timer_register()
{
    g_dialog_timer = timer_register(dialog_timer_cb);
    ui_lib_progress_bar_timer_register();
}

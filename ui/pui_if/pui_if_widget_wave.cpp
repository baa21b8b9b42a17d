// The wave preview, harmonic spectrum, lock logo, channel mode and wave combine windows (pui_if_widget_wave.h).
#include "ui/pui_if/pui_if_widget_wave.h"

#include <initializer_list>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/menus/combine/wave_combine_menu.h"
#include "ui/menus/mode/mode_menu.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/pui_if/pui_if_text.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

constexpr unsigned kPanel = 1, kWavePreview = 2, kHarmonicSpectrum = 3, kLockLogo = 36;
constexpr GUI_COLOR kBlack = 0, kWhite = 0xFFFFFF, kSelect = 0xDC9700;
// The patterns the windows paint.
constexpr int kPanelFrame = 2, kWaveWindow = 4, kHarmonicBars = 5, kLockPicture = 58, kCombinePicture = 65,
              kUpperSelector = 66, kLowerSelector = 67, kLockedFrame = 68, kIndependentFrame = 69,
              kLockedPicture = 70, kIndependentPicture = 71;
constexpr uint16_t kWaveFstMenu = 0, kHarmonicMenu = 16;
// The choice and selector windows' record room.
constexpr int kChoiceExtraBytes = 100;
constexpr int kCaptionFont = 13;

// Shown by its operations (1) or not (0).
int g_spectrum_state = 0;

ui_hwnd_t screen(unsigned id) { return pui_get_func_wm_hwnd(id); }

// A paint: the background in the colour, then the patterns. 1 for a paint;
// any other message went to the kit's default procedure.
int paint(WM_MESSAGE* msg, GUI_COLOR background, std::initializer_list<int> patterns)
{
    if (pui_default_paint_cb(msg, background) != 1) {
        return 0;
    }
    for (int p : patterns) {
        ui_lib_if_draw_pattern(p, 0);
    }
    return 1;
}

// A press on the preview opens the first wave menu of the current run
// mode's set-up, drawn pressed until the finger is lifted.
void wave_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId != WM_TOUCH) {
        paint(msg, kBlack, {kWaveWindow});
        return;
    }
    if (ui_lib_check_touch_pressed_msg(msg) == 1) {
        ui_lib_set_wave_window_pressed_color();
        ui_lib_update_function_mode_ui();
        pui_display_wave_window();
        ui_lib_if_clear_num_input();
        ui_lib_update_para_panel();
        ui_lib_if_switch_menu(kWaveFstMenu);
        ui_lib_update_key_leds();
        return;
    }
    if (ui_lib_check_touch_released_msg(msg) != 1) {
        console_line("[WARNING]UI_TOUCH message invalid! :%s()\n\n", __func__);
    }
    ui_lib_set_wave_window_normal_color();
    pui_display_wave_window();
}

// A press on the spectrum opens the harmonic menu.
void harmonic_spectrum_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId != WM_TOUCH) {
        paint(msg, kBlack, {kHarmonicBars});
        return;
    }
    pui_redraw_harmonic_spectra();
    if (ui_lib_check_touch_pressed_msg(msg) == 1) {
        ui_lib_if_clear_num_input();
        ui_lib_update_para_panel();
        ui_lib_if_switch_menu(kHarmonicMenu);
    }
}

void lock_logo_cb(WM_MESSAGE* msg) { paint(msg, kWhite, {kLockPicture}); }

// The mode and combine screens: the panel's frame round the picture.
void mode_and_combine_cb(WM_MESSAGE* msg) { paint(msg, kBlack, {kPanelFrame, kCombinePicture}); }

// A choice or a selector: its background and patterns; a press on the
// window itself hands the choice on.
template <GUI_COLOR Background, void (*Choose)(), int... Patterns>
void choice_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId == WM_TOUCH) {
        if (ui_lib_check_touch_pressed_msg(msg) == 1) {
            Choose();
        }
        return;
    }
    paint(msg, Background, {Patterns...});
}

// A choice's caption: black behind it; touches stop here.
void caption_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId != WM_TOUCH && msg->MsgId != WM_TOUCH_CHILD) {
        pui_default_paint_cb(msg, kBlack);
    }
}

int creation_failed(int id, ui_hwnd_t hwnd)
{
    err_lib_print_error("[PUI]create wave widget fail !");
    console_line("widget_id = %d; hwnd = %d\n", id, hwnd);
    return 0;
}

ui_hwnd_t top_level(int id, pui_rect_t rect, bool shown, WM_CALLBACK* cb)
{
    return pui_if_creat_func_wm(static_cast<unsigned>(id), rect, shown ? WM_CF_SHOW : 0, cb);
}

// A shown choice or selector window of the screen.
ui_hwnd_t part_of(ui_hwnd_t screen_hwnd, unsigned id, pui_rect_t rect, WM_CALLBACK* cb)
{
    return screen_hwnd != 0
               ? pui_if_creat_func_window_child_wm(id, rect, screen_hwnd, WM_CF_SHOW, cb, kChoiceExtraBytes)
               : 0;
}

// A choice's caption: the entry shown of the two of its key word.
int caption(ui_hwnd_t choice, unsigned child_id, const char* placeholder, const char* key_word)
{
    const pui_rect_t rect{4, 150, 230, 40};
    return pui_if_creat_text_tr(choice, child_id, caption_cb, &rect, &pui_layout_font[kCaptionFont], kWhite,
                                GUI_TA_HCENTER | GUI_TA_VCENTER, placeholder, 2, 1, key_word);
}

}  // namespace

int pui_if_widget_wave_initialize(int id)
{
    const ui_hwnd_t h = pui_if_creat_func_window_child_wm(static_cast<unsigned>(id), {10, 15, 200, 100},
                                                          screen(kPanel), WM_CF_SHOW, wave_cb, 0);
    return h != 0 ? 1 : creation_failed(id, h);
}

int pui_if_widget_harmonic_spectra_initialize(int id)
{
    g_spectrum_state = 0;
    const ui_hwnd_t h = top_level(id, {10, 144, 200, 75}, true, harmonic_spectrum_cb);
    return h != 0 ? 1 : creation_failed(id, h);
}

int pui_if_widget_lock_logo_initialize(int id)
{
    const ui_hwnd_t h = top_level(id, {425, 200, 20, 20}, true, lock_logo_cb);
    return h != 0 ? 1 : creation_failed(id, h);
}

int pui_if_widget_mode_initialize(int id)
{
    const ui_hwnd_t mode = top_level(id, {0, 24, 480, 208}, false, mode_and_combine_cb);
    const ui_hwnd_t locked = part_of(mode, 41, {2, 5, 237, 198},
                                     choice_cb<kBlack, mode_ui_select_phase_locked, kLockedFrame, kLockedPicture>);
    const ui_hwnd_t independent =
        part_of(mode, 42, {239, 5, 239, 198},
                choice_cb<kBlack, mode_ui_select_independent, kIndependentFrame, kIndependentPicture>);
    const bool made = locked != 0 && independent != 0 &&
                      caption(locked, 332, "locked", "mode_select_locked_text") == 1 &&
                      caption(independent, 333, "unlocked", "mode_select_independent_text") == 1;
    return made ? 1 : creation_failed(id, mode);
}

int pui_if_widget_wave_combine_initialize(int id)
{
    const ui_hwnd_t combine = top_level(id, {0, 26, 480, 208}, false, mode_and_combine_cb);
    const bool made =
        part_of(combine, 39, {280, 45, 22, 44}, choice_cb<kSelect, wave_combine_ui_change_ch1, kUpperSelector>) != 0 &&
        part_of(combine, 40, {280, 125, 21, 44}, choice_cb<kSelect, wave_combine_ui_change_ch2, kLowerSelector>) != 0;
    return made ? 1 : creation_failed(id, combine);
}

void pui_display_wave_window() { pui_display_wm(screen(kWavePreview)); }

void pui_show_harmonic_spectra()
{
    pui_show_wm(screen(kHarmonicSpectrum));
    g_spectrum_state = 1;
}

void pui_hide_harmonic_spectra()
{
    pui_hide_wm(screen(kHarmonicSpectrum));
    g_spectrum_state = 0;
}

int pui_get_harmonic_spectra_state() { return g_spectrum_state; }

void pui_redraw_harmonic_spectra() { pui_display_wm(screen(kHarmonicSpectrum)); }

void pui_display_lock_logo() { pui_display_wm(screen(kLockLogo)); }

// Stand-in: the channel bar (pui_if_widget_ch.h).
#include "ui/pui_if/pui_if_widget_ch.h"

#include <string>

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

constexpr GUI_COLOR kBlack = 0;
constexpr int kCentred = GUI_TA_HCENTER | GUI_TA_VCENTER, kRight = GUI_TA_RIGHT | GUI_TA_VCENTER;

}  // namespace

int pui_if_widget_ch_initialize(int id)
{
    const ui_hwnd_t bar = pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 24}, true);
    static const pui_widget_text_t texts[] = {
        {0, {5, 1, 176, 22}, 1, kBlack, kCentred, " "},
        {1, {245, 1, 176, 22}, 1, kBlack, kCentred, " "},
        {2, {182, 1, 53, 22}, 1, kBlack, kRight, " "},
        {3, {422, 1, 53, 22}, 1, kBlack, kRight, " "},
        {4, {0, 0, 480, 24}, 1, kBlack, kCentred, "xxx:xxx"},
    };
    const int made = pui_widget_texts(bar, texts, 5);
    pui_hide_wm(pui_get_child_wm_hwnd(4));  // the status text starts hidden
    return made;
}

void pui_update_output_window() {}

int pui_creat_text(ui_hwnd_t, unsigned child_id, WM_CALLBACK*, const pui_rect_t*, const GUI_FONT*, GUI_COLOR, int,
                   const char*)
{
    ui_lib_stand_in_note("creat_text " + std::to_string(child_id));
    return 0;
}

int pui_creat_text_shifted(ui_hwnd_t, unsigned child_id, WM_CALLBACK*, const pui_rect_t*, const GUI_FONT*, GUI_COLOR,
                           int, const char*)
{
    ui_lib_stand_in_note("creat_text_shifted " + std::to_string(child_id));
    return 0;
}

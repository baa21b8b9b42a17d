// Stand-in: the parameter panel, the centred panel and the input field (pui_if_widget_parameter.h).
#include "ui/pui_if/pui_if_widget_parameter.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"

namespace {

constexpr GUI_COLOR kWhite = 0xFFFFFF;
constexpr int kPanelFont = 3, kCentredPanelFont = 8;

}  // namespace

int pui_if_widget_parameter_initialize(int id)
{
    const ui_hwnd_t panel = pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 208}, true);
    int made = panel != 0 ? 1 : 0;
    // Rows 0 to 7 on the right, 8 to 10 below the wave preview.
    for (unsigned row = 0; row <= 10 && made; ++row) {
        const int left = row <= 7 ? 240 : 6;
        const int y = 10 + 24 * static_cast<int>(row <= 7 ? row : row - 3);
        const pui_widget_text_t texts[] = {
            {5 + row, {left, y, 96, 20}, kPanelFont, kWhite, 0, " "},
            {28 + row, {left + 100, y, 133, 20}, kPanelFont, kWhite, 0, " "},
        };
        made = pui_widget_texts(panel, texts, 2);
    }
    return made && pui_widget_child_stand_in(4, {335, 10, 135, 20}, static_cast<unsigned>(id), true) != 0 ? 1 : 0;
}

int pui_if_widget_centered_para_window_initialize(int id)
{
    const ui_hwnd_t panel = pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 208}, false);
    int made = panel != 0 ? 1 : 0;
    for (unsigned i = 0; i < 7 && made; ++i) {
        const int y = 10 + 25 * static_cast<int>(i);
        const pui_widget_text_t texts[] = {
            {21 + i, {60, y, 180, 20}, kCentredPanelFont, kWhite, 0, " "},
            {44 + i, {280, y, 150, 20}, kCentredPanelFont, kWhite, 0, " "},
        };
        made = pui_widget_texts(panel, texts, 2);
    }
    return made;
}

int pui_if_widget_input_field_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {335, 10, 138, 20}, false) != 0 ? 1 : 0;
}


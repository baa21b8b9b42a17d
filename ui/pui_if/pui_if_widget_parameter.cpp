// Stand-in: the parameter panel, the centred panel and the input field (pui_if_widget_parameter.h).
#include "ui/pui_if/pui_if_widget_parameter.h"

#include "core/console_line.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/pui_if/pui_if_widget_stand_in.h"

namespace {

constexpr GUI_COLOR kWhite = 0xFFFFFF, kBlack = 0;
constexpr int kPanelFont = 3, kCentredPanelFont = 8;
constexpr unsigned kFirstNameText = 5, kLastNameText = 86, kFirstValueText = 28, kLastValueText = 74;

// The panel clears its background, so that nothing a window over it drew
// (the message dialog, which paints no background of its own) stays there.
void paint_panel(WM_MESSAGE* msg) { pui_default_paint_cb(msg, kBlack); }

// A null text writes the blanks given; an id outside first..last prints the
// line (with the id and the text) and answers 0.
int set_parameter_text(const char* line, const char* blanks, unsigned first, unsigned last, unsigned text_id,
                       const char* text)
{
    if (text_id < first || text_id > last) {
        console_line(line, text_id, text != nullptr ? text : "(null)", 0);
        return 0;
    }
    return pui_set_child_wm_str(text_id, text != nullptr ? text : blanks);
}

}  // namespace

int pui_if_widget_parameter_initialize(int id)
{
    const ui_hwnd_t panel = pui_if_creat_func_wm(static_cast<unsigned>(id), {0, 24, 480, 208}, WM_CF_SHOW, paint_panel);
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
        // The panel paints nothing behind them: a text that changes clears
        // what it showed before.
        for (const pui_widget_text_t& t : texts) {
            ui_if_text_set_bkcolor(pui_get_child_wm_hwnd(t.child_id), 0, kBlack);
        }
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


int pui_if_set_parameter_name_text(unsigned text_id, const char* text)
{
    return set_parameter_text("[ERROR][PUI] parameter name_text: pui_set_text(para_text_id=%u)=\"%s\";ret=%d';\n",
                              "    ", kFirstNameText, kLastNameText, text_id, text);
}

int pui_if_set_parameter_value_text(unsigned text_id, const char* text)
{
    return set_parameter_text(
        "[ERROR][PUI]pui_if_set_parameter_value_text():parameter value_text: pui_set_text(para_text_id=%u)=\"%s\";ret=%d';\n",
        "        ", kFirstValueText, kLastValueText, text_id, text);
}

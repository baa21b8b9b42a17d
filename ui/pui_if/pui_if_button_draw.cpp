/*
 * Paints the soft keys and the shaded panel elements. For a key, pui_draw_button_by_style refills
 * the shared font, collects the button's size, selection and language into one face_t, and hands
 * that to the painter of the style. A painter fills its background first and then centres the
 * texts, since a later fill would cover them. Missing texts are reported on the console and
 * skipped, so the rest of the key still appears. The panel elements share one routine and differ
 * in their fill and edge colours.
 */
#include "ui/pui_if/pui_if_button_draw.h"

#include <cstring>
#include <string>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_coupling_types.h"
#include "core/console_line.h"
#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI_Fonts.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/pui_if/pui_if_wave_preview.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_format.h"

namespace {

// The kit's face with the GB2312 encoding of the UI's texts.
GUI_FONT button_font()
{
    // Works on a copy, so the encoding is replaced only here and the library's own font object
    // keeps its own.
    GUI_FONT f = GUI_Font_gb16_hz_button;
    f.pEnc = lcd_gb2312_encoding();
    return f;
}

}  // namespace

GUI_FONT gb16_hz_button = button_font();

namespace {

constexpr GUI_COLOR kBlack = 0;
constexpr int kCentred = GUI_TA_HCENTER | GUI_TA_VCENTER;
constexpr int kLineDistance = 16;

// The button being painted, its size and its look.
struct face_t {
    ui_hwnd_t button;
    int w, h;
    int cx, y1, y3;  // centre, and the middles of the two halves
    bool selected;
    // Read once per paint, so a key's title and option come from the same language.
    int lang;
};

face_t face_of(ui_hwnd_t button)
{
    face_t f{button, ui_if_get_wm_width(button), ui_if_get_wm_high(button), 0, 0, 0, false, 0};
    f.cx = f.w / 2;
    f.y1 = f.h / 4;
    // The quarter is rounded down before it is multiplied: a height of 62 gives 15 and 45, not 46.
    f.y3 = 3 * (f.h / 4);
    f.selected = pui_check_button_selected(button) == 1;
    f.lang = ui_if_get_curr_language();
    return f;
}

void fill_whole(const face_t& f, GUI_COLOR c) { ui_if_gui_fill_rect(0, 0, f.w, f.h, c); }
void fill_top(const face_t& f, GUI_COLOR c) { ui_if_gui_fill_rect(0, 0, f.w, f.h / 2, c); }
// Both halves include row h / 2, so the later fill owns it; the callers fill the top first. An odd
// height of 61 ends this half at 60.
void fill_bottom(const face_t& f, GUI_COLOR c) { ui_if_gui_fill_rect(0, f.h / 2, f.w, f.h / 2 + f.h / 2, c); }

// A text centred on its point; the lines of a text with line feeds each on
// its own centre, 16 pixels apart, from that point down.
void draw_text(const char* text, int x, int y, GUI_COLOR c)
{
    // The text must not be null. "A\nB" at y 30 puts A at 30 and B at 46; a text without a line
    // feed is drawn once and ends the loop.
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        const std::string piece = end != nullptr ? std::string(line, end) : std::string(line);
        ui_if_gui_draw_string(piece.c_str(), x, y, c, &gb16_hz_button, kCentred);
        if (end == nullptr) {
            return;
        }
        line = end + 1;
        y += kLineDistance;
    }
}

// Can return null after reporting it, so a painter must test the result before drawing it.
const char* title_or_report(const face_t& f)
{
    const char* title = ui_if_get_button_title_str(f.button, f.lang);
    if (title == nullptr) {
        console_line("[PUI][ERROR]NULL == ui_if_get_button_title_str(button_hwnd=%d, lang_id=%d)!\n", f.button,
                     f.lang);
    }
    return title;
}

// index_name only labels the number in the report; it has no part in the lookup. The result can be
// null.
const char* option_or_report(const face_t& f, int option, const char* index_name)
{
    const char* text = ui_if_get_button_option_str(f.button, option, f.lang);
    if (text == nullptr) {
        console_line("NULL == ui_if_get_button_option_str(button_hwnd=%d, %s=%d, lang_id=%d)\n", f.button, index_name,
                     option, f.lang);
    }
    return text;
}

// "PWM" is always greyed, "PhaseDev" while the channels are independent.
GUI_COLOR title_colour(const char* title)
{
    // The whole title must match, in whatever language it was fetched. The channel mode is asked
    // for only when the title is "PhaseDev".
    if (std::strcmp(title, "PWM") == 0) {
        return PUI_TITLE_GREYED;
    }
    if (std::strcmp(title, "PhaseDev") == 0 && cfg_if_get_channel_mode() == CFG_CHANNEL_MODE_INDEPENDENT) {
        return PUI_TITLE_GREYED;
    }
    return kBlack;
}

// Two texts, one of them current: the current half marked.
void draw_toggle(const face_t& f)
{
    const GUI_COLOR marked = f.selected ? PUI_FACE_SELECTED : PUI_FACE_CURRENT;
    // Any current option other than 1 marks the upper half, so exactly one half is marked.
    const bool second = ui_if_get_button_curr_option(f.button) == 1;
    fill_top(f, second ? PUI_FACE_ORDINARY : marked);
    fill_bottom(f, second ? marked : PUI_FACE_ORDINARY);
    const int count = ui_if_get_button_option_num(f.button);
    // The halves are already filled here, so a button with another number of options keeps its
    // colours but gets no text.
    if (count != 2) {
        console_line("[ERROR]%s()option_num=%d!!\n", "pui_if_button_option_option", count);
        return;
    }
    if (const char* first = option_or_report(f, 0, "index")) {
        draw_text(first, f.cx, f.y1, kBlack);
    }
    if (const char* other = option_or_report(f, 1, "index")) {
        draw_text(other, f.cx, f.y3, kBlack);
    }
}

// One title, on the ordinary or the channel's face.
void draw_title(const face_t& f, bool channel_face)
{
    // Hidden is tested before selected, so a hidden key shows the plain face even while it is the
    // selected one.
    if (pui_check_button_hidden(f.button)) {
        fill_whole(f, PUI_FACE_ORDINARY);
        return;
    }
    // Selection wins over the channel's colour, which in turn wins over the ordinary face.
    fill_whole(f, f.selected ? PUI_FACE_SELECTED : channel_face ? ui_lib_get_curr_ch_color() : PUI_FACE_ORDINARY);
    const char* title = title_or_report(f);
    if (title == nullptr) {
        return;
    }
    // A title with a line feed starts higher to leave room for its second line: at height 60 the
    // lines sit at 17 and 33, while a single line sits at 30.
    const int y = ui_lib_check_string_has_newline(title) ? (f.h / 2) / 2 + 2 : f.h / 2;
    draw_text(title, f.cx, y, title_colour(title));
}

// A title over the current option.
void draw_option(const face_t& f)
{
    if (pui_check_button_hidden(f.button)) {
        fill_whole(f, PUI_FACE_ORDINARY);
        return;
    }
    fill_top(f, PUI_FACE_ORDINARY);
    // Only the lower half shows the selection; the title's half stays ordinary.
    fill_bottom(f, f.selected ? PUI_FACE_SELECTED : PUI_FACE_CURRENT);
    if (const char* title = title_or_report(f)) {
        draw_text(title, f.cx, f.y1, kBlack);
    }
    if (const char* option = option_or_report(f, ui_if_get_button_curr_option(f.button), "curr_option_id")) {
        draw_text(option, f.cx, f.y3, kBlack);
    }
}

// A title, a second line and an arrow pointing right.
void draw_value(const face_t& f)
{
    fill_whole(f, f.selected ? PUI_FACE_SELECTED : PUI_FACE_ORDINARY);
    if (const char* title = title_or_report(f)) {
        draw_text(title, f.cx, f.y1, kBlack);
    }
    // The second line is option 0 whatever the button's current option is.
    if (const char* value = option_or_report(f, 0, "index")) {
        draw_text(value, f.cx, f.y3, kBlack);
    }
    // Fixed window coordinates with the tip at (74, 30): the arrow does not follow the button's
    // width or height, so another key size needs other points.
    static const GUI_POINT arrow[] = {{67, 27}, {67, 33}, {74, 30}};
    ui_if_gui_fill_polygon(arrow, 3, 0, 0, kBlack);
}

// A title over the icon of the wave it names (icon 0 for any other title).
void draw_sketch(const face_t& f)
{
    fill_whole(f, f.selected ? PUI_FACE_SELECTED : PUI_FACE_ORDINARY);
    const char* title = title_or_report(f);
    if (title != nullptr) {
        draw_text(title, f.cx, f.y1, kBlack);
    }
    int icon = 0;
    ui_lib_get_sketch_map_id(title, &icon);
    const GUI_COLOR black = kBlack;
    ui_lib_draw_sketch_icon(f.cx, f.y3 - 3, icon, &black);
}

// The panel: five shaded columns on each side, a shaded line above and
// below, the inner area filled.
void draw_element(const char* func, int x, int y, int w, int h, GUI_COLOR fill, GUI_COLOR edge)
{
    // The side columns take 10 pixels and the two lines take 2 rows. A width of 11 leaves one
    // inner column, x + 5; a height of 4 leaves two inner rows.
    if (w <= 10 || h <= 3) {
        console_line("Error: Draw UI element use wrong size.[w=%d;h=%d;]%s()\n", w, h, func);
        return;
    }
    static const GUI_COLOR shades[5] = {0x606060, 0x505050, 0x404040, 0x303030, 0x202020};
    for (int i = 0; i < 5; ++i) {
        // The innermost column takes the caller's edge colour, so the last shade appears only in
        // the bottom line.
        const GUI_COLOR c = i == 4 ? edge : shades[i];
        ui_if_gui_fill_rect(x + i, y, x + i, y + h - 1, c);
        ui_if_gui_fill_rect(x + w - 1 - i, y, x + w - 1 - i, y + h - 1, c);
    }
    ui_if_gui_fill_rect(x + 5, y, x + w - 6, y, shades[0]);
    ui_if_gui_fill_rect(x + 5, y + h - 1, x + w - 6, y + h - 1, shades[4]);
    ui_if_gui_fill_rect(x + 5, y + 1, x + w - 6, y + h - 2, fill);
}

// Each channel at half its strength.
GUI_COLOR darker(GUI_COLOR c) { return (c >> 1) & 0x7F7F7F; }

}  // namespace

void pui_draw_button_by_style(ui_hwnd_t button, uint16_t style)
{
    gb16_hz_button = button_font();
    // The header gives the range as 1 to 7. Six of these have a painter below; the remaining one
    // passes this test unreported and paints nothing.
    if (style < PUI_STYLE_TOGGLE || style > PUI_STYLE_CH_COLOUR) {
        UI_IF_ERROR("[ERROR][PUI]%s(button_hwnd=%d,style=%u)\n", __func__, button, style);
        return;
    }
    const face_t f = face_of(button);
    switch (style) {
    case PUI_STYLE_TOGGLE:
        draw_toggle(f);
        break;
    case PUI_STYLE_TITLE:
        draw_title(f, false);
        break;
    case PUI_STYLE_OPTION:
        draw_option(f);
        break;
    case PUI_STYLE_VALUE:
        draw_value(f);
        break;
    case PUI_STYLE_SKETCH:
        draw_sketch(f);
        break;
    case PUI_STYLE_CH_COLOUR:
        draw_title(f, true);
        break;
    default:  // PUI_STYLE_NONE paints nothing
        break;
    }
}

void pui_if_draw_black_element_module(int x, int y, int w, int h)
{
    draw_element(__func__, x, y, w, h, 0x000000, 0x101010);
}

void pui_if_draw_gray0x10_element_module(int x, int y, int w, int h)
{
    draw_element(__func__, x, y, w, h, 0x101010, 0x202020);
}

void pui_if_draw_colour_element_module(int x, int y, int w, int h, GUI_COLOR colour)
{
    // The shift drops each channel's lowest bit into the channel below, and the mask clears it
    // there: 0xDC9700 becomes 0x6E4B80, then 0x6E4B00. The edge keeps the full colour.
    draw_element(__func__, x, y, w, h, darker(colour), colour);
}

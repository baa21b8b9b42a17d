/*
 * Supplies the fixed numbers and fonts that the screens draw with. The soft-key getters return
 * constants, while the font table is filled by calls during static initialisation, each entry
 * taking a kit face and replacing its encoding.
 */
#include "ui/pui_if/pui_if_layout.h"

#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI_Fonts.h"

int pui_get_menu_button_width() { return 78; }
int pui_get_menu_button_height() { return 40; }
int pui_get_menu_button_x0() { return 0; }
int pui_get_menu_button_y0() { return 0; }
int pui_get_menu_button_pitch() { return 80; }

const pui_rect_t pui_rect_file_row_text{2, 2, 476, 21};
const pui_rect_t pui_rect_help_page{0, 24, 480, 210};

namespace {

GUI_FONT screen_font(const GUI_FONT& face)
{
    // Only the copy is changed, so the kit's own face keeps its encoding.
    GUI_FONT f = face;
    f.pEnc = lcd_gb2312_encoding();
    return f;
}

}  // namespace

// Callers pick a font by its position, so the order is fixed: PUI_LAYOUT_FONT_24 is 14 and needs
// the 24-pixel face last.
GUI_FONT pui_layout_font[PUI_LAYOUT_FONT_COUNT] = {
    screen_font(GUI_Font_gb16_ascii_wide),  // 0
    screen_font(GUI_Font_gb16_ascii_wide),  // 1
    screen_font(GUI_Font_gb16_ascii),       // 2
    screen_font(GUI_Font_gb16_ascii_wide),  // 3
    screen_font(GUI_Font_gb16_ascii_wide),  // 4
    screen_font(GUI_Font_gb18_hz),          // 5
    screen_font(GUI_Font_gb18_hz),          // 6
    screen_font(GUI_Font_gb16_hz),          // 7
    screen_font(GUI_Font_gb16_ascii_wide),  // 8
    screen_font(GUI_Font_gb16_ascii_wide),  // 9
    screen_font(GUI_Font_gb16_ascii_wide),  // 10
    screen_font(GUI_Font_gb16_ascii_wide),  // 11
    screen_font(GUI_Font_gb18_hz_light),    // 12
    screen_font(GUI_Font_gb16_hz_small),    // 13
    screen_font(GUI_Font_gb24_ascii),       // PUI_LAYOUT_FONT_24
};

// The kit's font faces, generated at build time (tools/gen_gui_fonts).
// Every face holds ASCII 0x20 to 0x7E; the "hz" faces add GB2312 symbols,
// the Cyrillic letters and level-1 characters at full width.
#pragma once

#include "platform/gui/GUI.h"

extern const GUI_FONT GUI_Font_gb16_ascii;       // line 16, 'A' 9 px, 0xA6B8
extern const GUI_FONT GUI_Font_gb16_ascii_wide;  // line 16, 'A' 11 px, a few symbols and Cyrillic
extern const GUI_FONT GUI_Font_gb18_hz;          // line 18, 'A' 11 px, characters 17 px
extern const GUI_FONT GUI_Font_gb16_hz;          // line 16, 'A' 9 px, characters 16 px
extern const GUI_FONT GUI_Font_gb18_hz_light;    // line 18, 'A' 11 px thin, characters 16 px
extern const GUI_FONT GUI_Font_gb16_hz_small;    // line 16, 'A' 8 px, 2899 characters 12 px
extern const GUI_FONT GUI_Font_gb16_hz_button;   // the soft keys' face: as gb16_hz
extern const GUI_FONT GUI_Font_gb24_ascii;       // line 24, ASCII only

// The front panel's pictures: 16-bit 5-6-5 bitmaps drawn with
// GUI_DrawBitmap, rendered at build time by tools/pictures/gen_pictures
// from tools/pictures/pictures.txt. Each bitmap carries its name (the
// enum value's name in lower case without the prefix) for the draw trace.
#pragma once

#include "platform/gui/GUI.h"

// One value a picture; the variants of a picture follow each other in
// the order given (the combine states 0 to 3, channel 1 before 2).
enum pui_picture_t {
    PUI_PICTURE_LAN_CONNECTED,     // 20 x 20: a network of three linked boxes in blue
    PUI_PICTURE_LAN_DISCONNECTED,  // 20 x 20: the same in grey, crossed out in red
    PUI_PICTURE_LOCK_CLOSED,       // 20 x 20: a closed blue padlock marked "P"
    PUI_PICTURE_LOCK_OPEN,         // 20 x 20: an open blue padlock
    PUI_PICTURE_COMBINE_0,         // 320 x 185: the wave combine diagram, only channel 2 sums
    PUI_PICTURE_COMBINE_1,         // no channel sums
    PUI_PICTURE_COMBINE_2,         // both channels sum
    PUI_PICTURE_COMBINE_3,         // only channel 1 sums
    PUI_PICTURE_PHASE_LOCKED_CH1,  // 231 x 178: the phase-locked mode, padlock in green
    PUI_PICTURE_PHASE_LOCKED_CH2,  // padlock in orange
    PUI_PICTURE_INDEPENDENT_CH1,   // 230 x 180: the independent mode, padlock in green
    PUI_PICTURE_INDEPENDENT_CH2,   // padlock in orange
    PUI_PICTURE_USB,               // 20 x 16: a USB stick
    PUI_PICTURE_USB_HIGHLIGHTED,   // its variant for the focused row
    PUI_PICTURE_DISK,              // 20 x 18: a disk drive
    PUI_PICTURE_DISK_HIGHLIGHTED,  // its variant for the focused row
    PUI_PICTURE_COUNT
};

// The picture's bitmap; null for a value outside the list.
const GUI_BITMAP* pui_picture(pui_picture_t id);

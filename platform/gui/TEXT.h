// The TEXT widget: a window that shows a copy of a text in its font,
// colour and alignment within its rectangle. Without a background colour
// (the default) it is see-through.
#pragma once

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"

typedef WM_HWIN TEXT_Handle;

constexpr GUI_COLOR GUI_INVALID_COLOR = 0xFFFFFFFF;  // no background

// Window flags as for a child window; ExFlags and Id are accepted and unused.
TEXT_Handle TEXT_CreateEx(int x0, int y0, int xsize, int ysize, WM_HWIN parent, int flags,
                          int ex_flags, int id, const char* text);
void TEXT_SetText(TEXT_Handle h, const char* text);  // copies and repaints
void TEXT_SetFont(TEXT_Handle h, const GUI_FONT* font);
void TEXT_SetTextColor(TEXT_Handle h, GUI_COLOR color);
void TEXT_SetBkColor(TEXT_Handle h, GUI_COLOR color);
void TEXT_SetTextAlign(TEXT_Handle h, int align);

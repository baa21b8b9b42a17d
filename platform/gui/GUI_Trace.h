// The kit's test hooks: a trace of the texts it draws, a trace of every
// drawing call, and a dump of the window tree, for tests that check what a
// window tree shows. Without an observer each trace costs one pointer test
// a line of text or a call: nothing is built, formatted or allocated.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"

// One line of text as it is drawn: the window it is drawn in (the selected
// one), its top left corner after the alignment in that window's
// coordinates, its bytes and the font.
struct GUI_TEXT_SEEN {
    WM_HWIN hWin;
    int x, y;
    std::string text;
    const GUI_FONT* font;
};
typedef void GUI_TEXT_OBSERVER(const GUI_TEXT_SEEN& seen, void* user);
// Installs the observer of every line drawn (null removes it).
void GUI_SetTextObserver(GUI_TEXT_OBSERVER* observer, void* user);

// One drawing call as it is made: its name ("GUI_DrawLine"), the selected
// window, the call's points in screen coordinates (with its offset added),
// and the state it draws with. Only the call made from outside the kit is
// seen, not the calls it makes itself (a polygon's lines, a text's
// characters).
//   points: line, rectangle and fill corners as given; a pixel or point; a
//     horizontal line (x0, y), (x1, y); a vertical line (x, y0), (x, y1);
//     the centre of a circle, ellipse or arc; each corner of a polygon or
//     polyline; the top left corner of a picture; for texts the top left
//     corner of each line after the alignment (one record a line, as the
//     text trace sees it; the TEXT widget's lines are "TEXT"); GUI_Clear
//     none.
//   rx, ry: the radii (a circle's twice), a picture's width and height.
//   a0, a1: an arc's angles.
//   text: the line's bytes; picture: the bitmap's name ("" without one).
struct GUI_DRAW_POINT {
    int x, y;
    bool operator==(const GUI_DRAW_POINT& o) const { return x == o.x && y == o.y; }
};
struct GUI_DRAW_SEEN {
    const char* call;
    WM_HWIN hWin;
    std::vector<GUI_DRAW_POINT> points;
    int rx, ry;
    int a0, a1;
    GUI_COLOR color;
    int pen;
    const GUI_FONT* font;
    std::string text;
    std::string picture;
};
typedef void GUI_DRAW_OBSERVER(const GUI_DRAW_SEEN& seen, void* user);
// Installs the observer of every drawing call (null removes it).
void GUI_SetDrawObserver(GUI_DRAW_OBSERVER* observer, void* user);

// A window of the tree: depth 0 is the desktop; the rectangle in screen
// coordinates, the position also relative to the parent; flags as created
// (WM_CF_SHOW follows show and hide); visible when it and all its parents
// are shown.
struct WM_DUMP_ITEM {
    WM_HWIN hWin, hParent;
    int depth;
    GUI_RECT rect;
    int x, y;  // relative to the parent
    int xSize, ySize;
    U8 flags;
    bool visible;
    bool focus;
};
// The tree, parents before their children, siblings bottom to top.
std::vector<WM_DUMP_ITEM> WM_DumpTree(void);
// The same as text, one indented line a window, for failure messages.
std::string WM_DumpText(void);

// The kit's test hooks: a trace of the texts it draws and a dump of the
// window tree, for tests that check what a window tree shows. Without an
// observer the trace costs one pointer test a line of text.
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

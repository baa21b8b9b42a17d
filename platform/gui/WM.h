// The graphics kit's window manager: a tree of windows under the desktop,
// each sibling list in z-order (last on top). A window is painted only at
// an execution step, when it was invalidated (or something over or under
// it changed), clipped to what of it shows, in its own coordinates.
#pragma once

#include <cstddef>

#include "platform/gui/GUI.h"

typedef I16 WM_HWIN;  // 0: no window
typedef WM_HWIN GUI_HWIN;
typedef I16 GUI_HMEM;

// Creation flags.
constexpr U8 WM_CF_HASTRANS = 1;  // see-through: the parent shows where it does not paint
constexpr U8 WM_CF_SHOW = 2;
constexpr U8 WM_CF_MEMDEV = 4;  // accepted; every step ends in a full copy anyway

// Message ids.
constexpr int WM_DELETE = 11;      // the window is being deleted
constexpr int WM_TOUCH = 12;       // Data.p: const GUI_PID_STATE*, window coordinates
constexpr int WM_TOUCH_CHILD = 13; // hWinSrc: the child; Data.p: the child's WM_MESSAGE
constexpr int WM_KEY = 14;         // Data.p: const WM_KEY_INFO*
constexpr int WM_PAINT = 15;
constexpr int WM_SET_FOCUS = 31;   // Data.v: 1 gained, 0 lost
constexpr int WM_USER = 1024;

struct WM_KEY_INFO {
    int Key;
    int PressedCnt;
};

struct WM_MESSAGE {
    int MsgId;
    WM_HWIN hWin;
    WM_HWIN hWinSrc;
    union {
        const void* p;
        int v;
        GUI_COLOR Color;
    } Data;
};

typedef void WM_CALLBACK(WM_MESSAGE* msg);

// The window object. A window's extra bytes start right after it
// (GUI_ALLOC_h2p(h) + 1), aligned for any type, and never move.
struct alignas(alignof(std::max_align_t)) WM_Obj {
    GUI_RECT Rect;  // screen coordinates
    WM_HWIN hParent;
    WM_HWIN hFirstChild;  // bottom of the children's z-order
    WM_HWIN hNext;        // the next sibling above
    WM_CALLBACK* cb;
    U8 Status;  // creation flags; WM_CF_SHOW follows show and hide
    int NumExtraBytes;
};

// Width or height 0 of a child takes its parent's; x0, y0 of a child are
// relative to the parent (parent 0: the desktop). Returns 0 on failure.
WM_HWIN WM_CreateWindow(int x0, int y0, int xsize, int ysize, U8 flags, WM_CALLBACK* cb,
                        int extra_bytes);
WM_HWIN WM_CreateWindowAsChild(int x0, int y0, int xsize, int ysize, WM_HWIN parent, U8 flags,
                               WM_CALLBACK* cb, int extra_bytes);
// Deletes the window and its children (each gets WM_DELETE first).
void WM_DeleteWindow(WM_HWIN h);

WM_Obj* GUI_ALLOC_h2p(GUI_HMEM h);

void WM_ShowWindow(WM_HWIN h);
void WM_HideWindow(WM_HWIN h);
int WM_IsVisible(WM_HWIN h);
void WM_InvalidateWindow(WM_HWIN h);
void WM_MoveWindow(WM_HWIN h, int dx, int dy);
void WM_MoveTo(WM_HWIN h, int x, int y);
void WM_ResizeWindow(WM_HWIN h, int dx, int dy);
void WM_BringToTop(WM_HWIN h);
WM_HWIN WM_GetParent(WM_HWIN h);
WM_HWIN WM_GetDesktopWindow(void);
int WM_GetWindowSizeX(WM_HWIN h);
int WM_GetWindowSizeY(WM_HWIN h);

// Sends WM_SET_FOCUS only when the focus changes; returns the window that
// had it.
WM_HWIN WM_SetFocus(WM_HWIN h);
WM_HWIN WM_GetFocussedWindow(void);

// Selects the window the drawing calls draw into; returns the previous one.
WM_HWIN WM_SelectWindow(WM_HWIN h);

void WM_SendMessage(WM_HWIN h, WM_MESSAGE* msg);
// Default handling: WM_TOUCH_CHILD goes on to the parent; everything else,
// keys included, stops here.
void WM_DefaultProc(WM_MESSAGE* msg);

// One step: a pending touch, or the repaint of one invalid area. 1 when it
// did something.
int WM_Exec1(void);
// Steps until nothing is left, then flushes the port; 1 when anything was
// done.
int WM_Exec(void);
// Paints the window (and what covers it) now.
void WM_Paint(WM_HWIN h);

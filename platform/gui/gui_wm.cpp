// The window manager: window table, z-order, invalid areas, painting and
// message delivery.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gui/gui_private.h"

namespace {

using gui::ctx;
using gui::rect_and;
using gui::rect_empty;

// Keeps a tree of windows in a table indexed by handle and turns changes to it into messages and
// repainting. Changes that affect the screen add areas to a list of invalid rectangles, and
// WM_Exec1 does one job a call, a pending touch before one area. Painting points the shared
// drawing context at each window in turn and sends WM_PAINT. Window rectangles are in screen
// coordinates with inclusive edges. Callbacks may delete windows, so handles are looked up again
// after a message.
constexpr std::align_val_t kAlign{alignof(WM_Obj)};

struct wm_state_t {
    std::vector<WM_Obj*> table{nullptr};  // index = handle; 0 unused
    WM_HWIN desktop = 0;
    WM_HWIN focus = 0;
    std::vector<GUI_RECT> invalid;  // screen areas to repaint
    GUI_PID_STATE touch{-1, -1, 0};
    bool touch_pending = false;
    WM_HWIN touch_window = 0;  // the window the pen went down on
    // The last pressed state delivered. A release is stored as -1, -1 and takes its position from
    // here.
    GUI_PID_STATE touch_last{-1, -1, 0};
};

wm_state_t& wm() {
    // The drawing task may still run while the process exits, so the
    // windows and their table are never destroyed.
    static wm_state_t& s = *new wm_state_t;
    return s;
}

// Gives null for 0, for a handle out of range and for a freed one, so it doubles as the test
// whether a window still exists.
WM_Obj* obj(WM_HWIN h) {
    const auto& t = wm().table;
    return h > 0 && static_cast<size_t>(h) < t.size() ? t[h] : nullptr;
}

GUI_RECT screen_rect() {
    return GUI_RECT{0, 0, static_cast<I16>(gui::screen_x_size() - 1),
                    static_cast<I16>(gui::screen_y_size() - 1)};
}

bool contains(const GUI_RECT& outer, const GUI_RECT& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

bool overlap(const GUI_RECT& a, const GUI_RECT& b) { return !rect_empty(rect_and(a, b)); }

// The bounding box of both, which can include pixels that lie in neither.
GUI_RECT rect_or(const GUI_RECT& a, const GUI_RECT& b) {
    return GUI_RECT{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                    std::max(a.y1, b.y1)};
}

void add_invalid(GUI_RECT r) {
    r = rect_and(r, screen_rect());
    if (rect_empty(r)) return;
    auto& list = wm().invalid;
    // Merge with every area it touches, so the list stays disjoint.
    for (bool merged = true; merged;) {
        merged = false;
        // The search starts over after each merge, because the grown rectangle may now touch areas
        // already passed. With columns 0 to 9 and 20 to 29 listed in the same rows, adding 5 to 24
        // grows to 0 to 24 and then to 0 to 29.
        for (size_t i = 0; i < list.size(); ++i) {
            if (overlap(list[i], r)) {
                r = rect_or(list[i], r);
                list.erase(list.begin() + static_cast<long>(i));
                merged = true;
                break;
            }
        }
    }
    list.push_back(r);
}

WM_HWIN alloc_handle() {
    auto& t = wm().table;
    // The table grows before any slot is used again, so a stale handle finds null until the table
    // is full. The slot stays null until the caller stores its window there.
    if (t.size() < 0x7FFF) {
        t.push_back(nullptr);
        return static_cast<WM_HWIN>(t.size() - 1);
    }
    for (size_t i = 1; i < t.size(); ++i)
        if (!t[i]) return static_cast<WM_HWIN>(i);
    return 0;
}

// Sibling links: the children of p from bottom to top.
std::vector<WM_HWIN> children(WM_HWIN p) {
    // The list is a copy, so callers can go on through it while callbacks change the links or
    // free_tree frees the children.
    std::vector<WM_HWIN> out;
    for (WM_HWIN c = obj(p) ? obj(p)->hFirstChild : 0; c; c = obj(c)->hNext) out.push_back(c);
    return out;
}

void unlink(WM_HWIN h) {
    WM_Obj* w = obj(h);
    WM_Obj* p = obj(w->hParent);
    if (!p) return;
    if (p->hFirstChild == h) {
        p->hFirstChild = w->hNext;
    } else {
        // The links run one way only, so the sibling below must be searched for. hParent is left
        // as it was.
        for (WM_HWIN c = p->hFirstChild; c; c = obj(c)->hNext) {
            if (obj(c)->hNext == h) {
                obj(c)->hNext = w->hNext;
                break;
            }
        }
    }
    w->hNext = 0;
}

// The top window is the last in the list, as painting runs from first to last. The window must be
// out of any list before, and the parent must exist.
void link_on_top(WM_HWIN h, WM_HWIN parent) {
    WM_Obj* p = obj(parent);
    obj(h)->hParent = parent;
    obj(h)->hNext = 0;
    if (!p->hFirstChild) {
        p->hFirstChild = h;
        return;
    }
    WM_HWIN c = p->hFirstChild;
    while (obj(c)->hNext) c = obj(c)->hNext;
    obj(c)->hNext = h;
}

void shift_tree(WM_HWIN h, int dx, int dy) {
    WM_Obj* w = obj(h);
    w->Rect.x0 = static_cast<I16>(w->Rect.x0 + dx);
    w->Rect.x1 = static_cast<I16>(w->Rect.x1 + dx);
    w->Rect.y0 = static_cast<I16>(w->Rect.y0 + dy);
    w->Rect.y1 = static_cast<I16>(w->Rect.y1 + dy);
    // Children hold screen coordinates of their own, so they must move along with their parent.
    for (WM_HWIN c : children(h)) shift_tree(c, dx, dy);
}

// The windows that show in r, in painting order (parents before their
// children, siblings bottom to top), with what of each shows.
struct paint_item_t {
    WM_HWIN h;
    // Clipped by the screen and the ancestors, not by siblings that lie above.
    GUI_RECT vis;
};

void collect(WM_HWIN h, const GUI_RECT& parent_vis, const GUI_RECT& r,
             std::vector<paint_item_t>& out) {
    const WM_Obj* w = obj(h);
    if (!(w->Status & WM_CF_SHOW)) return;
    const GUI_RECT vis = rect_and(parent_vis, w->Rect);
    // The whole subtree can be skipped, since the children are clipped to the same visible part.
    if (!overlap(vis, r)) return;
    out.push_back({h, vis});
    for (WM_HWIN c : children(h)) collect(c, vis, r, out);
}

// Sends to a handle that no longer exists are dropped. A window without a callback gets the
// default handling.
void send(WM_HWIN h, WM_MESSAGE* msg) {
    WM_Obj* w = obj(h);
    if (!w) return;
    msg->hWin = h;
    if (w->cb)
        w->cb(msg);
    else
        WM_DefaultProc(msg);
}

void paint_area(const GUI_RECT& r) {
    std::vector<paint_item_t> items;
    collect(wm().desktop, screen_rect(), r, items);
    // Below the topmost opaque window that covers the whole area nothing shows.
    size_t start = 0;
    // The items are in painting order, so everything before the one found is painted under it, its
    // parents included. If none covers the area, painting starts at the desktop.
    for (size_t i = items.size(); i-- > 0;) {
        const WM_Obj* w = obj(items[i].h);
        if (!(w->Status & WM_CF_HASTRANS) && contains(items[i].vis, r)) {
            start = i;
            break;
        }
    }
    gui::context_t& k = ctx();
    const gui::context_t saved = k;
    for (size_t i = start; i < items.size(); ++i) {
        const WM_HWIN h = items[i].h;
        if (!obj(h)) continue;  // deleted by an earlier paint
        // The context is set by hand because WM_SelectWindow would clip to the window's whole
        // visible part instead of the share inside r.
        k.selected = h;
        k.org_x = obj(h)->Rect.x0;
        k.org_y = obj(h)->Rect.y0;
        k.clip = rect_and(items[i].vis, r);
        if (h == wm().desktop) {
            gui::fill(k.clip.x0, k.clip.y0, k.clip.x1, k.clip.y1, 0);  // the desktop shows black
            continue;
        }
        WM_MESSAGE msg{};
        msg.MsgId = WM_PAINT;
        send(h, &msg);
    }
    // Read before the restore overwrites them. Font, text mode, alignment, text position and
    // selection go back to what they were before the paint.
    const GUI_COLOR color = k.color, bk = k.bk_color;
    const int pen = k.pen_size;
    k = saved;
    // Colours and the pen set by a painter stay set, as with any drawing call.
    k.color = color;
    k.bk_color = bk;
    k.pen_size = pen;
    // A painter may have deleted the window that was selected before.
    if (!obj(k.selected)) WM_SelectWindow(wm().desktop);
}

// Only frees memory and clears the slots; send_delete must have run first so that widgets release
// what they own. The children go first, while the parent can still be asked for them.
void free_tree(WM_HWIN h) {
    for (WM_HWIN c : children(h)) free_tree(c);
    WM_Obj* w = obj(h);
    ::operator delete(static_cast<void*>(w), kAlign);
    wm().table[h] = nullptr;
}

// Children hear of it before their parent. Nothing is freed here, so the callbacks can still use
// the windows of the tree.
void send_delete(WM_HWIN h) {
    for (WM_HWIN c : children(h)) send_delete(c);
    WM_MESSAGE msg{};
    msg.MsgId = WM_DELETE;
    send(h, &msg);
}

// Climbs from h to the top, so the windows on the way must not have been freed yet.
bool in_tree(WM_HWIN root, WM_HWIN h) {
    for (; h; h = obj(h) ? obj(h)->hParent : 0)
        if (h == root) return true;
    return false;
}

WM_HWIN window_at(WM_HWIN h, const GUI_RECT& parent_vis, int x, int y) {
    const WM_Obj* w = obj(h);
    if (!(w->Status & WM_CF_SHOW)) return 0;
    const GUI_RECT vis = rect_and(parent_vis, w->Rect);
    if (x < vis.x0 || x > vis.x1 || y < vis.y0 || y > vis.y1) return 0;
    const std::vector<WM_HWIN> kids = children(h);
    // Siblings are tried from the top down, so the uppermost window under the point wins, and a
    // child wins over its parent.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (WM_HWIN hit = window_at(*it, vis, x, y)) return hit;
    return h;
}

void deliver_touch() {
    wm_state_t& s = wm();
    // Cleared before any message goes out, so a touch stored by a callback stays pending for the
    // next round.
    s.touch_pending = false;
    WM_HWIN target;
    GUI_PID_STATE st;
    if (s.touch.Pressed) {
        // Looked up on every pressed state, so a pen that slides onto another window is delivered
        // there, and the release follows it.
        target = window_at(s.desktop, screen_rect(), s.touch.x, s.touch.y);
        st = s.touch;
        s.touch_window = target;
        s.touch_last = s.touch;
    } else {
        target = s.touch_window;  // the release goes where the press went
        st = s.touch_last;
        st.Pressed = 0;
        s.touch_window = 0;
    }
    if (!obj(target) || target == s.desktop) return;
    // Made relative to the target: a pen at 120, 80 on a window at 100, 50 arrives as 20, 30.
    st.x -= obj(target)->Rect.x0;
    st.y -= obj(target)->Rect.y0;
    WM_MESSAGE msg{};
    msg.MsgId = WM_TOUCH;
    msg.Data.p = &st;
    send(target, &msg);
    // The callback may have deleted its own window; then there is no parent to tell.
    if (!obj(target)) return;
    WM_MESSAGE up{};
    up.MsgId = WM_TOUCH_CHILD;
    up.hWinSrc = target;
    // Points to the message just delivered, which lives on this stack, so a receiver must not keep
    // the pointer.
    up.Data.p = &msg;
    const WM_HWIN parent = obj(target)->hParent;
    if (parent && parent != s.desktop) send(parent, &up);
}

}  // namespace

namespace gui {

void wm_reset() {
    wm_state_t& s = wm();
    if (s.desktop) {
        send_delete(s.desktop);  // so widgets free what they own
        free_tree(s.desktop);
    }
    // Clears the table, focus, touch and invalid areas at once, so the windows must be freed
    // before. The new desktop then gets handle 1.
    s = wm_state_t{};
    s.desktop = alloc_handle();
    void* mem = ::operator new(sizeof(WM_Obj), kAlign);
    WM_Obj* d = new (mem) WM_Obj{};
    d->Rect = screen_rect();
    d->Status = WM_CF_SHOW;
    s.table[s.desktop] = d;
    // The context may still name a window of the old table, so the selection must be renewed.
    WM_SelectWindow(s.desktop);
    add_invalid(d->Rect);
}

void wm_invalidate_all() {
    if (WM_Obj* d = obj(wm().desktop)) {
        // The desktop follows a changed screen size here, and the selection below is renewed
        // because its clip is a stored copy.
        d->Rect = screen_rect();
        add_invalid(d->Rect);
    }
    if (obj(ctx().selected)) WM_SelectWindow(ctx().selected);
}

GUI_RECT wm_visible_rect(WM_HWIN h) {
    GUI_RECT r = screen_rect();
    // One hidden window on the way up makes the result empty. Windows lying above h are not taken
    // off.
    for (; h; h = obj(h)->hParent) {
        const WM_Obj* w = obj(h);
        if (!w || !(w->Status & WM_CF_SHOW)) return GUI_RECT{0, 0, -1, -1};
        r = rect_and(r, w->Rect);
    }
    return r;
}

}  // namespace gui

WM_HWIN WM_CreateWindowAsChild(int x0, int y0, int xsize, int ysize, WM_HWIN parent, U8 flags,
                               WM_CALLBACK* cb, int extra_bytes) {
    // The desktop is made on first use, so no earlier setup call is needed for it.
    if (!wm().desktop) gui::wm_reset();
    if (!parent) parent = wm().desktop;
    const WM_Obj* p = obj(parent);
    if (!p || extra_bytes < 0 || xsize < 0 || ysize < 0) {
        gui::warn("WM_CreateWindowAsChild: no such parent or a negative size");
        return 0;
    }
    // A size of 0 takes the parent's full size, not the rest beside the offset: at x0 = 10 in a
    // parent 100 wide the window covers columns 10 to 109, and the last 10 are clipped.
    if (xsize == 0) xsize = p->Rect.x1 - p->Rect.x0 + 1;
    if (ysize == 0) ysize = p->Rect.y1 - p->Rect.y0 + 1;
    const WM_HWIN h = alloc_handle();
    if (!h) {
        gui::warn("WM_CreateWindowAsChild: no window handle left");
        return 0;
    }
    // The extra bytes follow the WM_Obj in the same block and start out zeroed. The alignment must
    // be the one free_tree passes to delete.
    void* mem = ::operator new(sizeof(WM_Obj) + static_cast<size_t>(extra_bytes), kAlign);
    std::memset(mem, 0, sizeof(WM_Obj) + static_cast<size_t>(extra_bytes));
    WM_Obj* w = new (mem) WM_Obj{};
    const int sx = p->Rect.x0 + x0, sy = p->Rect.y0 + y0;
    w->Rect = GUI_RECT{static_cast<I16>(sx), static_cast<I16>(sy),
                       static_cast<I16>(sx + xsize - 1), static_cast<I16>(sy + ysize - 1)};
    w->cb = cb;
    w->Status = flags;
    w->NumExtraBytes = extra_bytes;
    wm().table[h] = w;
    link_on_top(h, parent);
    // Adds nothing when the flags lack WM_CF_SHOW or a parent is hidden. It must follow the
    // linking, as the area depends on the parents.
    add_invalid(gui::wm_visible_rect(h));
    return h;
}

WM_HWIN WM_CreateWindow(int x0, int y0, int xsize, int ysize, U8 flags, WM_CALLBACK* cb,
                        int extra_bytes) {
    return WM_CreateWindowAsChild(x0, y0, xsize, ysize, 0, flags, cb, extra_bytes);
}

void WM_DeleteWindow(WM_HWIN h) {
    if (!obj(h) || h == wm().desktop) return;
    send_delete(h);
    // A callback may have deleted the window already while handling WM_DELETE.
    if (!obj(h)) return;
    add_invalid(gui::wm_visible_rect(h));
    wm_state_t& s = wm();
    // Focus, touch and selection are checked while the tree can still be walked, so none of them
    // keeps a handle to a freed window.
    if (in_tree(h, s.focus)) s.focus = 0;
    if (in_tree(h, s.touch_window)) s.touch_window = 0;
    const bool selected = in_tree(h, ctx().selected);
    unlink(h);
    free_tree(h);
    if (selected) WM_SelectWindow(s.desktop);
}

WM_Obj* GUI_ALLOC_h2p(GUI_HMEM h) { return obj(h); }

void WM_ShowWindow(WM_HWIN h) {
    WM_Obj* w = obj(h);
    if (!w || (w->Status & WM_CF_SHOW)) return;
    w->Status |= WM_CF_SHOW;
    // The flag has to be set first, as a hidden window has an empty visible rectangle.
    add_invalid(gui::wm_visible_rect(h));
}

void WM_HideWindow(WM_HWIN h) {
    WM_Obj* w = obj(h);
    if (!w || !(w->Status & WM_CF_SHOW) || h == wm().desktop) return;
    // Taken before the flag is cleared; afterwards the visible rectangle would be empty and the
    // old picture would stay on the screen.
    add_invalid(gui::wm_visible_rect(h));
    w->Status &= static_cast<U8>(~WM_CF_SHOW);
}

// Tests the window's own flag only, so a window inside a hidden parent still counts as visible.
int WM_IsVisible(WM_HWIN h) { return obj(h) && (obj(h)->Status & WM_CF_SHOW) ? 1 : 0; }

void WM_InvalidateWindow(WM_HWIN h) {
    if (obj(h)) add_invalid(gui::wm_visible_rect(h));
}

void WM_MoveWindow(WM_HWIN h, int dx, int dy) {
    if (!obj(h) || h == wm().desktop || (dx == 0 && dy == 0)) return;
    // Both the old place and the new one need repainting, so the area is added before and after
    // the shift.
    add_invalid(gui::wm_visible_rect(h));
    shift_tree(h, dx, dy);
    add_invalid(gui::wm_visible_rect(h));
    // The context holds copies of the origin and clip, which are out of date once the selected
    // window has moved.
    if (in_tree(h, ctx().selected)) WM_SelectWindow(ctx().selected);
}

void WM_MoveTo(WM_HWIN h, int x, int y) {
    const WM_Obj* w = obj(h);
    if (!w) return;
    const WM_Obj* p = obj(w->hParent);
    const int px = p ? p->Rect.x0 : 0, py = p ? p->Rect.y0 : 0;
    // x and y count from the parent's corner. A window at 30 in a parent at 10 has offset 20;
    // moving it to 50 gives dx 30 and screen position 60.
    WM_MoveWindow(h, x - (w->Rect.x0 - px), y - (w->Rect.y0 - py));
}

void WM_ResizeWindow(WM_HWIN h, int dx, int dy) {
    WM_Obj* w = obj(h);
    if (!w || h == wm().desktop) return;
    add_invalid(gui::wm_visible_rect(h));
    // dx and dy change the size. The far edge stops at x0 - 1, which is width 0, so a window 10
    // wide shrunk by 50 ends up empty, not negative. The children keep their place and size.
    w->Rect.x1 = static_cast<I16>(std::max<int>(w->Rect.x0 - 1, w->Rect.x1 + dx));
    w->Rect.y1 = static_cast<I16>(std::max<int>(w->Rect.y0 - 1, w->Rect.y1 + dy));
    add_invalid(gui::wm_visible_rect(h));
}

void WM_BringToTop(WM_HWIN h) {
    WM_Obj* w = obj(h);
    // Without a next sibling the window is on top already.
    if (!w || h == wm().desktop || w->hNext == 0) return;
    const WM_HWIN parent = w->hParent;
    unlink(h);
    link_on_top(h, parent);
    add_invalid(gui::wm_visible_rect(h));
}

WM_HWIN WM_GetParent(WM_HWIN h) { return obj(h) ? obj(h)->hParent : 0; }
WM_HWIN WM_GetDesktopWindow(void) { return wm().desktop; }

int WM_GetWindowSizeX(WM_HWIN h) { return obj(h) ? obj(h)->Rect.x1 - obj(h)->Rect.x0 + 1 : 0; }
int WM_GetWindowSizeY(WM_HWIN h) { return obj(h) ? obj(h)->Rect.y1 - obj(h)->Rect.y0 + 1 : 0; }

WM_HWIN WM_SetFocus(WM_HWIN h) {
    wm_state_t& s = wm();
    const WM_HWIN old = s.focus;
    if (!obj(h) || h == old) return old;
    // Stored before the messages, so a callback that asks for the focus sees the new window. The
    // old window hears 0 first, then the new one 1.
    s.focus = h;
    WM_MESSAGE msg{};
    msg.MsgId = WM_SET_FOCUS;
    if (obj(old)) {
        msg.Data.v = 0;
        send(old, &msg);
    }
    // Built afresh, as the first callback had the message in its hands and may have changed it.
    msg = WM_MESSAGE{};
    msg.MsgId = WM_SET_FOCUS;
    msg.Data.v = 1;
    send(h, &msg);
    return old;
}

// Checks that the window still exists.
WM_HWIN WM_GetFocussedWindow(void) { return obj(wm().focus) ? wm().focus : 0; }

WM_HWIN WM_SelectWindow(WM_HWIN h) {
    gui::context_t& k = ctx();
    const WM_HWIN old = k.selected;
    // An unknown handle or 0 selects the desktop. Before there is a desktop the context is left
    // alone.
    if (!obj(h)) h = wm().desktop;
    const WM_Obj* w = obj(h);
    if (!w) return old;
    k.selected = h;
    k.org_x = w->Rect.x0;
    k.org_y = w->Rect.y0;
    k.clip = gui::wm_visible_rect(h);
    return old;
}

void WM_SendMessage(WM_HWIN h, WM_MESSAGE* msg) {
    if (msg) send(h, msg);
}

void WM_DefaultProc(WM_MESSAGE* msg) {
    if (!msg || msg->MsgId != WM_TOUCH_CHILD) return;
    const WM_HWIN parent = WM_GetParent(msg->hWin);
    if (!parent || parent == wm().desktop) return;
    // WM_TOUCH_CHILD climbs parent by parent until a callback keeps it or the desktop is next. The
    // copy leaves the sender's hWin alone, while hWinSrc goes on naming the window touched.
    WM_MESSAGE up = *msg;
    send(parent, &up);
}

void GUI_TOUCH_StoreState(int x, int y) {
    wm_state_t& s = wm();
    GUI_PID_STATE st{x, y, 1};
    // A negative coordinate means the pen is up. All such calls become the same state, so repeated
    // ones fall out at the comparison below.
    if (x < 0 || y < 0) st = GUI_PID_STATE{-1, -1, 0};
    if (st.x == s.touch.x && st.y == s.touch.y && st.Pressed == s.touch.Pressed) return;
    s.touch = st;
    // There is one slot and no queue: a newer state replaces one that WM_Exec1 has not delivered
    // yet.
    s.touch_pending = true;
}

void GUI_TOUCH_GetState(GUI_PID_STATE* state) {
    if (state) *state = wm().touch;
}

void GUI_SendKeyMsg(int key, int pressed_count) {
    const WM_HWIN h = WM_GetFocussedWindow();
    if (!h) return;
    // Lives on this stack, so the receiver must not keep the pointer.
    WM_KEY_INFO info{key, pressed_count};
    WM_MESSAGE msg{};
    msg.MsgId = WM_KEY;
    msg.Data.p = &info;
    send(h, &msg);
}

int WM_Exec1(void) {
    wm_state_t& s = wm();
    if (!s.desktop) return 0;
    if (s.touch_pending) {
        deliver_touch();
        return 1;
    }
    if (s.invalid.empty()) return 0;
    const GUI_RECT r = s.invalid.front();
    // Removed before painting, so an area that a painter invalidates becomes a new job and is not
    // lost.
    s.invalid.erase(s.invalid.begin());
    paint_area(r);
    return 1;
}

// Runs until no work is left, so a painter that invalidates something on each paint would keep it
// from returning. The port is flushed once at the end, even when nothing was done.
int WM_Exec(void) {
    int did = 0;
    while (WM_Exec1()) did = 1;
    const GUI_PORT* port = ctx().port;
    if (port && port->Flush) port->Flush();
    return did;
}

// Paints at once, including other windows that show in the area. The list of invalid areas is left
// as it is, so a pending repaint still follows.
void WM_Paint(WM_HWIN h) {
    if (!obj(h)) return;
    const GUI_RECT r = gui::wm_visible_rect(h);
    if (!rect_empty(r)) paint_area(r);
}

namespace {

void dump(WM_HWIN h, int depth, bool shown, std::vector<WM_DUMP_ITEM>& out) {
    const WM_Obj* w = obj(h);
    const WM_Obj* p = obj(w->hParent);
    // Unlike WM_IsVisible this takes the parents into account, as each level passes its result
    // down.
    const bool visible = shown && (w->Status & WM_CF_SHOW);
    out.push_back(WM_DUMP_ITEM{h, w->hParent, depth, w->Rect, w->Rect.x0 - (p ? p->Rect.x0 : 0),
                               w->Rect.y0 - (p ? p->Rect.y0 : 0), w->Rect.x1 - w->Rect.x0 + 1,
                               w->Rect.y1 - w->Rect.y0 + 1, w->Status, visible, h == wm().focus});
    for (WM_HWIN c : children(h)) dump(c, depth + 1, visible, out);
}

}  // namespace

std::vector<WM_DUMP_ITEM> WM_DumpTree(void) {
    std::vector<WM_DUMP_ITEM> out;
    if (obj(wm().desktop)) dump(wm().desktop, 0, true, out);
    return out;
}

std::string WM_DumpText(void) {
    std::string out;
    for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
        char line[160];
        // The %*s with an empty string indents by two spaces per level, and snprintf cuts a line
        // that would not fit the buffer.
        snprintf(line, sizeof line, "%*swin %d at %d,%d (screen %d,%d) size %dx%d flags %d%s%s%s\n",
                 2 * d.depth, "", d.hWin, d.x, d.y, d.rect.x0, d.rect.y0, d.xSize, d.ySize, d.flags,
                 d.flags & WM_CF_HASTRANS ? " see-through" : "", d.visible ? " visible" : " hidden",
                 d.focus ? " focus" : "");
        out += line;
    }
    return out;
}

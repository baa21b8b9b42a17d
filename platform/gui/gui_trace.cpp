// The draw trace: the records of the drawing calls for its observer.
#include "platform/gui/gui_private.h"

namespace gui {

namespace {

// Builds the records of drawing calls and hands them to the installed observer. A record starts as
// a snapshot of the context's window, colour, pen and font, then seen_call adds the points, moved
// to screen coordinates by the selected window's origin.
GUI_DRAW_SEEN blank(const char* call) {
    const context_t& k = ctx();
    return GUI_DRAW_SEEN{call, k.selected, {}, 0, 0, 0, 0, k.color, k.pen_size, k.font, {}, {}};
}

}  // namespace

GUI_DRAW_SEEN seen_call(const char* call, std::initializer_list<GUI_DRAW_POINT> points) {
    GUI_DRAW_SEEN s = blank(call);
    for (const GUI_DRAW_POINT& p : points) s.points.push_back({ctx().org_x + p.x, ctx().org_y + p.y});
    return s;
}

GUI_DRAW_SEEN seen_call(const char* call, const GUI_POINT* points, int n, int dx, int dy) {
    GUI_DRAW_SEEN s = blank(call);
    // A null array gives a record without points; dx and dy shift the points before the origin is
    // added.
    for (int i = 0; points && i < n; ++i)
        s.points.push_back({ctx().org_x + dx + points[i].x, ctx().org_y + dy + points[i].y});
    return s;
}

// Without an observer the record is dropped.
void report(const GUI_DRAW_SEEN& seen) {
    if (GUI_DRAW_OBSERVER* observer = ctx().draw_observer) observer(seen, ctx().draw_observer_user);
}

void report_round(const char* call, int x0, int y0, int rx, int ry, int a0, int a1) {
    GUI_DRAW_SEEN s = seen_call(call, {{x0, y0}});
    s.rx = rx;
    s.ry = ry;
    s.a0 = a0;
    s.a1 = a1;
    report(s);
}

}  // namespace gui

void GUI_SetDrawObserver(GUI_DRAW_OBSERVER* observer, void* user) {
    gui::ctx().draw_observer = observer;
    gui::ctx().draw_observer_user = user;
}

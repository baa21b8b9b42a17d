// Antialiased shapes. A shape is a test of a point in screen coordinates;
// each pixel of its bounding box (within the clip) is sampled factor x
// factor times and mixed with what lies under it by the covered share.
#include <algorithm>
#include <cmath>

#include "platform/gui/gui_private.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

GUI_COLOR mix(GUI_COLOR under, GUI_COLOR over, int part, int whole) {
    GUI_COLOR out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        const int v = (a * (whole - part) + b * part + whole / 2) / whole;
        out |= static_cast<GUI_COLOR>(v) << shift;
    }
    return out;
}

// What a pixel's samples need: none covered, all covered, or each tested.
enum class cover_t { none, all, sample };

// Paints the pixels of the screen box [x0, x1] x [y0, y1] that `inside`
// covers (inside takes screen coordinates of a sample); `classify` (screen
// coordinates of a pixel's centre) may answer for all its samples at once.
template <typename Classify, typename Inside>
void paint_shape(double x0, double y0, double x1, double y1, Classify classify, Inside inside) {
    gui::context_t& k = gui::ctx();
    if (!k.port) return;
    const GUI_RECT box = gui::rect_and(
        GUI_RECT{static_cast<I16>(std::floor(x0)), static_cast<I16>(std::floor(y0)),
                 static_cast<I16>(std::ceil(x1)), static_cast<I16>(std::ceil(y1))},
        k.clip);
    const int f = std::max(1, k.aa_factor);
    const int whole = f * f;
    for (int py = box.y0; py <= box.y1; ++py) {
        for (int px = box.x0; px <= box.x1; ++px) {
            const cover_t cover = classify(px, py);
            if (cover == cover_t::none) continue;
            if (cover == cover_t::all) {
                gui::put_pixel(px, py, k.color);
                continue;
            }
            int part = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i)
                    part += inside(px - 0.5 + (i + 0.5) / f, py - 0.5 + (j + 0.5) / f) ? 1 : 0;
            if (part == 0) continue;
            gui::put_pixel(px, py,
                           part == whole ? k.color : mix(gui::get_pixel(px, py), k.color, part, whole));
        }
    }
}

template <typename Inside>
void paint_shape(double x0, double y0, double x1, double y1, Inside inside) {
    paint_shape(x0, y0, x1, y1, [](int, int) { return cover_t::sample; }, inside);
}

// Distance of (x, y) to the segment from a to b.
double segment_distance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Whether the segment from a to b touches the square of half side h around
// (x, y) (Liang-Barsky clipping of the segment to the square).
bool segment_touches_square(double x, double y, double h, double ax, double ay, double bx, double by) {
    double t0 = 0, t1 = 1;
    const double d[2] = {bx - ax, by - ay};
    const double lo[2] = {x - h - ax, y - h - ay}, hi[2] = {x + h - ax, y + h - ay};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (lo[axis] > 0 || hi[axis] < 0) return false;
            continue;
        }
        double ta = lo[axis] / d[axis], tb = hi[axis] / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

void GUI_AA_SetFactor(int factor) { gui::ctx().aa_factor = std::clamp(factor, 1, 16); }
int GUI_AA_GetFactor(void) { return gui::ctx().aa_factor; }

void GUI_AA_DrawLine(int x0, int y0, int x1, int y1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_AA_DrawLine", {{x0, y0}, {x1, y1}}));
    const gui::context_t& k = gui::ctx();
    const double ax = k.org_x + x0, ay = k.org_y + y0, bx = k.org_x + x1, by = k.org_y + y1;
    const double half = 0.5;  // one pixel wide, round ends
    paint_shape(std::min(ax, bx) - 1, std::min(ay, by) - 1, std::max(ax, bx) + 1,
                std::max(ay, by) + 1, [&](double x, double y) {
                    return segment_distance(x, y, ax, ay, bx, by) <= half;
                });
}

void GUI_AA_FillCircle(int x0, int y0, int r) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_AA_FillCircle", x0, y0, r, r);
    if (r < 0) return;
    const gui::context_t& k = gui::ctx();
    const double cx = k.org_x + x0, cy = k.org_y + y0, rr = r + 0.5;
    paint_shape(cx - rr, cy - rr, cx + rr, cy + rr, [&](double x, double y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr * rr;
    });
}

void GUI_AA_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_AA_DrawArc", x0, y0, rx, ry, a0, a1);
    if (rx <= 0 || ry <= 0) return;
    if (a1 < a0) std::swap(a0, a1);
    const gui::context_t& k = gui::ctx();
    const double cx = k.org_x + x0, cy = k.org_y + y0;
    const double span = a1 - a0;
    const double start = std::fmod(std::fmod(a0, 360.0) + 360.0, 360.0);
    paint_shape(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, [&](double x, double y) {
        const double u = x - cx, v = y - cy;
        // Distance to the ellipse, to first order: |f| / |grad f|.
        const double f = u * u / (double(rx) * rx) + v * v / (double(ry) * ry) - 1;
        const double gx = 2 * u / (double(rx) * rx), gy = 2 * v / (double(ry) * ry);
        const double g = std::sqrt(gx * gx + gy * gy);
        if (g == 0 || std::fabs(f) / g > 0.5) return false;
        if (span >= 360) return true;
        double a = std::atan2(-v, u) * 180 / kPi - start;
        a = std::fmod(a + 720.0, 360.0);
        return a <= span;
    });
}

void GUI_AA_FillPolygon(const GUI_POINT* pts, int n, int x0, int y0) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_AA_FillPolygon", pts, n, x0, y0));
    if (!pts || n <= 0) return;
    const gui::context_t& k = gui::ctx();
    const double ox = k.org_x + x0, oy = k.org_y + y0;
    double left = pts[0].x, right = left, top = pts[0].y, bottom = top;
    for (int i = 1; i < n; ++i) {
        left = std::min<double>(left, pts[i].x);
        right = std::max<double>(right, pts[i].x);
        top = std::min<double>(top, pts[i].y);
        bottom = std::max<double>(bottom, pts[i].y);
    }
    // Inside (even-odd), or an edge passes through the pixel-sized square
    // around the point: the polygon grown by a pixel square, so an upright
    // rectangle covers its corners' pixels whole.
    auto edge_distance = [&](double x, double y) {
        double d = 1e9;
        for (int i = 0; i < n; ++i) {
            const GUI_POINT& a = pts[i];
            const GUI_POINT& b = pts[(i + 1) % n];
            d = std::min(d, segment_distance(x, y, ox + a.x, oy + a.y, ox + b.x, oy + b.y));
        }
        return d;
    };
    auto within = [&](double x, double y) {
        bool in = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const double xi = ox + pts[i].x, yi = oy + pts[i].y, xj = ox + pts[j].x, yj = oy + pts[j].y;
            if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
        }
        return in;
    };
    auto near_edge = [&](double x, double y) {
        for (int i = 0; i < n; ++i) {
            const GUI_POINT& a = pts[i];
            const GUI_POINT& b = pts[(i + 1) % n];
            if (segment_touches_square(x, y, 0.5, ox + a.x, oy + a.y, ox + b.x, oy + b.y)) return true;
        }
        return false;
    };
    // A pixel's samples lie within reach of its centre. The growth covers
    // every point within half a pixel of an edge and none further than half
    // a diagonal, so far enough from the edges all samples fall alike.
    const int f = std::max(1, k.aa_factor);
    const double reach = (f - 1) / (2.0 * f) * std::sqrt(2.0) + 1e-9;
    const double half_diagonal = 0.5 * std::sqrt(2.0);
    paint_shape(ox + left - 1, oy + top - 1, ox + right + 1, oy + bottom + 1,
                [&](int px, int py) {
                    const double d = edge_distance(px, py);
                    if (within(px, py)) return d > reach ? cover_t::all : cover_t::sample;
                    if (d + reach <= 0.5) return cover_t::all;
                    return d - reach > half_diagonal ? cover_t::none : cover_t::sample;
                },
                [&](double x, double y) { return within(x, y) || near_edge(x, y); });
}

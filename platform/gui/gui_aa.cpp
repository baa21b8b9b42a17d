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

// Paints the pixels of the screen box [x0, x1] x [y0, y1] that `inside`
// covers (inside takes screen coordinates of a sample).
template <typename Inside>
void paint_shape(double x0, double y0, double x1, double y1, Inside inside) {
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

}  // namespace

void GUI_AA_SetFactor(int factor) { gui::ctx().aa_factor = std::clamp(factor, 1, 16); }
int GUI_AA_GetFactor(void) { return gui::ctx().aa_factor; }

void GUI_AA_DrawLine(int x0, int y0, int x1, int y1) {
    const gui::context_t& k = gui::ctx();
    const double ax = k.org_x + x0, ay = k.org_y + y0, bx = k.org_x + x1, by = k.org_y + y1;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double half = 0.5;  // one pixel wide, round ends
    paint_shape(std::min(ax, bx) - 1, std::min(ay, by) - 1, std::max(ax, bx) + 1,
                std::max(ay, by) + 1, [&](double x, double y) {
                    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
                    return ex * ex + ey * ey <= half * half;
                });
}

void GUI_AA_FillCircle(int x0, int y0, int r) {
    if (r < 0) return;
    const gui::context_t& k = gui::ctx();
    const double cx = k.org_x + x0, cy = k.org_y + y0, rr = r + 0.5;
    paint_shape(cx - rr, cy - rr, cx + rr, cy + rr, [&](double x, double y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr * rr;
    });
}

void GUI_AA_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1) {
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

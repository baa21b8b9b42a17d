// Plain drawing in the selected window: pixels, lines and shapes with the
// pen, rectangles, ellipses, polygons and pictures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gui/gui_private.h"

namespace gui {

context_t& ctx() {
    static context_t c;
    return c;
}

GUI_RECT rect_and(const GUI_RECT& a, const GUI_RECT& b) {
    return GUI_RECT{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                    std::min(a.y1, b.y1)};
}

void warn(const char* text) {
    const GUI_PORT* port = ctx().port;
    if (port && port->Warn) port->Warn(text);
}

int screen_x_size() { return ctx().port ? ctx().port->xSize : 480; }
int screen_y_size() { return ctx().port ? ctx().port->ySize : 272; }

void put_pixel(int x, int y, GUI_COLOR c) {
    const context_t& k = ctx();
    if (!k.port || !k.port->SetPixel) return;
    if (x < k.clip.x0 || x > k.clip.x1 || y < k.clip.y0 || y > k.clip.y1) return;
    k.port->SetPixel(x, y, c);
}

GUI_COLOR get_pixel(int x, int y) {
    const context_t& k = ctx();
    if (!k.port || !k.port->GetPixel) return k.bk_color;
    return k.port->GetPixel(x, y);
}

void fill(int x0, int y0, int x1, int y1, GUI_COLOR c) {
    const context_t& k = ctx();
    if (!k.port) return;
    x0 = std::max<int>(x0, k.clip.x0);
    y0 = std::max<int>(y0, k.clip.y0);
    x1 = std::min<int>(x1, k.clip.x1);
    y1 = std::min<int>(y1, k.clip.y1);
    if (x1 < x0 || y1 < y0) return;
    if (k.port->FillRect) {
        k.port->FillRect(x0, y0, x1, y1, c);
        return;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) k.port->SetPixel(x, y, c);
}

}  // namespace gui

using gui::ctx;

void GUI_SetPort(const GUI_PORT* port) {
    ctx().port = port;
    gui::wm_invalidate_all();
}

int GUI_Init(void) {
    gui::context_t& k = ctx();
    k.color = 0xFFFFFF;
    k.bk_color = 0;
    k.aa_factor = 3;
    k.pen_size = 1;
    k.touch_cal[0][0] = 3945;
    k.touch_cal[0][1] = 155;
    k.touch_cal[1][0] = 220;
    k.touch_cal[1][1] = 3720;
    gui::wm_reset();
    return 0;
}

void GUI_SetColor(GUI_COLOR color) { ctx().color = color & 0xFFFFFF; }
void GUI_SetBkColor(GUI_COLOR color) { ctx().bk_color = color & 0xFFFFFF; }
GUI_COLOR GUI_GetColor(void) { return ctx().color; }
GUI_COLOR GUI_GetBkColor(void) { return ctx().bk_color; }

U8 GUI_SetPenSize(U8 size) {
    const U8 old = static_cast<U8>(ctx().pen_size);
    ctx().pen_size = size;
    return old;
}
U8 GUI_GetPenSize(void) { return static_cast<U8>(ctx().pen_size); }

namespace {

constexpr double kPi = 3.14159265358979323846;

// Visits the pixels of the line from (x0, y0) to (x1, y1), both ends
// included (Bresenham).
template <typename Visit>
void bresenham(int x0, int y0, int x1, int y1, Visit visit) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The pen's dot: the pixels whose centres lie within size / 2 of the
// pixel's centre (of its lower right corner for an even size), row by row.
class pen_t {
public:
    pen_t() : size_(std::max(1, ctx().pen_size)) {
        const double c = size_ % 2 ? 0.0 : 0.5, r2 = size_ * size_ / 4.0;
        top_ = -(size_ - 1) / 2;
        rows_ = size_;
        for (int i = 0; i < rows_; ++i) {
            const double v = top_ + i - c, w = std::sqrt(std::max(0.0, r2 - v * v));
            from_[i] = static_cast<int>(std::ceil(c - w));
            to_[i] = static_cast<int>(std::floor(c + w));
        }
    }
    void dot(int x, int y, GUI_COLOR color) const {
        if (size_ == 1) return gui::put_pixel(x, y, color);
        for (int i = 0; i < rows_; ++i) gui::fill(x + from_[i], y + top_ + i, x + to_[i], y + top_ + i, color);
    }
    // The line between screen points with a dot on each of its pixels.
    void line(int x0, int y0, int x1, int y1, GUI_COLOR color) const {
        if (size_ == 1) return gui::thin_line(x0, y0, x1, y1, color);
        bresenham(x0, y0, x1, y1, [&](int x, int y) { dot(x, y, color); });
    }
    // The pixels x0 to x1 of row y with a dot on each.
    void span(int x0, int x1, int y, GUI_COLOR color) const {
        if (size_ == 1) return gui::fill(x0, y, x1, y, color);
        for (int x = x0; x <= x1; ++x) dot(x, y, color);
    }

private:
    int size_, top_, rows_;
    int from_[256], to_[256];
};

// The widest dx with dx^2 ry^2 + dy^2 rx^2 <= rx^2 ry^2 (the half width of
// the ellipse's row dy), in integers; -1 for a row outside it.
int half_width(int rx, int ry, int dy) {
    if (dy < -ry || dy > ry) return -1;
    if (ry == 0) return rx;
    const long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
    const long long room = a2 * b2 - static_cast<long long>(dy) * dy * a2;
    int dx = static_cast<int>(std::sqrt(static_cast<double>(room) / b2));
    while (dx < rx && static_cast<long long>(dx + 1) * (dx + 1) * b2 <= room) ++dx;
    while (dx > 0 && static_cast<long long>(dx) * dx * b2 > room) --dx;
    return dx;
}

// Screen coordinates of the selected window's point.
int sx(int x) { return ctx().org_x + x; }
int sy(int y) { return ctx().org_y + y; }

void fill_ellipse(int x0, int y0, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    for (int dy = -ry; dy <= ry; ++dy) {
        const int dx = half_width(rx, ry, dy);
        gui::fill(sx(x0 - dx), sy(y0 + dy), sx(x0 + dx), sy(y0 + dy), ctx().color);
    }
}

// The x positions where the polygon's edges cross row y, in `out` (room
// for n), sorted; returns their count. Each edge counts for the rows from
// its upper end up to, not including, its lower one, so a corner is
// crossed once.
int crossings(const GUI_POINT* pts, int n, int y, double* out) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const GUI_POINT& a = pts[i];
        const GUI_POINT& b = pts[(i + 1) % n];
        if (a.y == b.y) continue;
        const GUI_POINT& hi = a.y < b.y ? a : b;
        const GUI_POINT& lo = a.y < b.y ? b : a;
        if (y < hi.y || y >= lo.y) continue;
        out[count++] = hi.x + static_cast<double>(y - hi.y) * (lo.x - hi.x) / (lo.y - hi.y);
    }
    std::sort(out, out + count);
    return count;
}

void fill_polygon(const GUI_POINT* pts, int n, int x0, int y0) {
    if (!pts || n <= 0) return;
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        top = std::min<int>(top, pts[i].y);
        bottom = std::max<int>(bottom, pts[i].y);
    }
    // The crossings of a row: on the stack for the polygons the screens draw.
    double small[64];
    std::vector<double> big;
    double* cross = small;
    if (n > 64) {
        big.resize(static_cast<size_t>(n));
        cross = big.data();
    }
    const GUI_COLOR c = ctx().color;
    for (int y = top; y <= bottom; ++y) {
        const int count = crossings(pts, n, y, cross);
        for (int k = 0; k + 1 < count; k += 2) {
            const int xa = static_cast<int>(std::ceil(cross[k])), xb = static_cast<int>(std::floor(cross[k + 1]));
            if (xa <= xb) gui::fill(sx(x0 + xa), sy(y0 + y), sx(x0 + xb), sy(y0 + y), c);
        }
    }
    // The edges themselves belong to it.
    for (int i = 0; i < n; ++i) {
        const GUI_POINT& a = pts[i];
        const GUI_POINT& b = pts[(i + 1) % n];
        gui::thin_line(sx(x0 + a.x), sy(y0 + a.y), sx(x0 + b.x), sy(y0 + b.y), c);
    }
}

// The lines between successive points (and back to the first when closed).
void stroke_points(const GUI_POINT* pts, int n, int x0, int y0, bool closed) {
    if (!pts || n <= 0) return;
    const pen_t pen;
    const GUI_COLOR c = ctx().color;
    if (n == 1) return pen.dot(sx(x0 + pts[0].x), sy(y0 + pts[0].y), c);
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const GUI_POINT& a = pts[i];
        const GUI_POINT& b = pts[(i + 1) % n];
        pen.line(sx(x0 + a.x), sy(y0 + a.y), sx(x0 + b.x), sy(y0 + b.y), c);
    }
}

// A 16-bit value of a 5-6-5 picture as a colour: blue high, red low.
GUI_COLOR bmp565_color(unsigned v) {
    const unsigned b = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, r = v & 0x1F;
    return ((b << 3 | b >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (r << 3 | r >> 2);
}

}  // namespace

namespace gui {

void thin_line(int x0, int y0, int x1, int y1, GUI_COLOR c) {
    bresenham(x0, y0, x1, y1, [c](int x, int y) { put_pixel(x, y, c); });
}

}  // namespace gui

const GUI_BITMAP_METHODS GUI_DRAW_BMP565{bmp565_color};

void GUI_Clear(void) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_Clear", {}));
    const GUI_RECT& c = ctx().clip;
    gui::fill(c.x0, c.y0, c.x1, c.y1, ctx().bk_color);
}

void GUI_DrawPixel(int x, int y) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawPixel", {{x, y}}));
    gui::put_pixel(sx(x), sy(y), ctx().color);
}

void GUI_DrawPoint(int x, int y) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawPoint", {{x, y}}));
    gui::put_pixel(sx(x), sy(y), ctx().color);
}

void GUI_DrawHLine(int y, int x0, int x1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawHLine", {{x0, y}, {x1, y}}));
    if (x1 < x0) std::swap(x0, x1);
    gui::fill(sx(x0), sy(y), sx(x1), sy(y), ctx().color);
}

void GUI_DrawVLine(int x, int y0, int y1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawVLine", {{x, y0}, {x, y1}}));
    if (y1 < y0) std::swap(y0, y1);
    gui::fill(sx(x), sy(y0), sx(x), sy(y1), ctx().color);
}

void GUI_DrawLine(int x0, int y0, int x1, int y1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawLine", {{x0, y0}, {x1, y1}}));
    pen_t().line(sx(x0), sy(y0), sx(x1), sy(y1), ctx().color);
}

void GUI_DrawRect(int x0, int y0, int x1, int y1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawRect", {{x0, y0}, {x1, y1}}));
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const GUI_COLOR c = ctx().color;
    gui::fill(sx(x0), sy(y0), sx(x1), sy(y0), c);
    gui::fill(sx(x0), sy(y1), sx(x1), sy(y1), c);
    gui::fill(sx(x0), sy(y0), sx(x0), sy(y1), c);
    gui::fill(sx(x1), sy(y0), sx(x1), sy(y1), c);
}

void GUI_FillRect(int x0, int y0, int x1, int y1) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_FillRect", {{x0, y0}, {x1, y1}}));
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    gui::fill(sx(x0), sy(y0), sx(x1), sy(y1), ctx().color);
}

void GUI_FillEllipse(int x0, int y0, int rx, int ry) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_FillEllipse", x0, y0, rx, ry);
    fill_ellipse(x0, y0, rx, ry);
}

void GUI_FillCircle(int x0, int y0, int r) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_FillCircle", x0, y0, r, r);
    fill_ellipse(x0, y0, r, r);
}

void GUI_DrawCircle(int x0, int y0, int r) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_DrawCircle", x0, y0, r, r);
    if (r < 0) return;
    const pen_t pen;
    const GUI_COLOR c = ctx().color;
    // Row by row, the pixels of the disc that the row outside it no longer
    // covers, and always the row's two ends.
    for (int dy = -r; dy <= r; ++dy) {
        const int w = half_width(r, r, dy), outer = half_width(r, r, std::abs(dy) + 1);
        const int from = std::min(outer + 1, w);
        pen.span(sx(x0 + from), sx(x0 + w), sy(y0 + dy), c);
        pen.span(sx(x0 - w), sx(x0 - from), sy(y0 + dy), c);
    }
}

void GUI_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1) {
    gui::traced_t t;
    if (t.on()) gui::report_round("GUI_DrawArc", x0, y0, rx, ry, a0, a1);
    if (rx < 0 || ry < 0) return;
    if (a1 < a0) std::swap(a0, a1);
    const double span = std::min(360, a1 - a0);
    // Steps of at most about a pixel along the longer radius.
    const int steps = std::max(1, static_cast<int>(std::ceil(span / 180.0 * kPi * std::max(rx, ry))));
    const pen_t pen;
    const GUI_COLOR c = ctx().color;
    auto at = [&](int i, int* px, int* py) {
        const double a = (a0 + span * i / steps) * kPi / 180.0;
        *px = sx(x0 + static_cast<int>(std::lround(rx * std::cos(a))));
        *py = sy(y0 - static_cast<int>(std::lround(ry * std::sin(a))));
    };
    int px, py;
    at(0, &px, &py);
    pen.dot(px, py, c);
    for (int i = 1; i <= steps; ++i) {
        int nx, ny;
        at(i, &nx, &ny);
        if (nx == px && ny == py) continue;
        pen.line(px, py, nx, ny, c);
        px = nx;
        py = ny;
    }
}

void GUI_FillPolygon(const GUI_POINT* pts, int n, int x0, int y0) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_FillPolygon", pts, n, x0, y0));
    fill_polygon(pts, n, x0, y0);
}

void GUI_DrawPolygon(const GUI_POINT* pts, int n, int x0, int y0) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawPolygon", pts, n, x0, y0));
    stroke_points(pts, n, x0, y0, true);
}

void GUI_DrawPolyLine(const GUI_POINT* pts, int n, int x0, int y0) {
    gui::traced_t t;
    if (t.on()) gui::report(gui::seen_call("GUI_DrawPolyLine", pts, n, x0, y0));
    stroke_points(pts, n, x0, y0, false);
}

void GUI_DrawBitmap(const GUI_BITMAP* bm, int x, int y) {
    gui::traced_t t;
    if (t.on()) {
        GUI_DRAW_SEEN s = gui::seen_call("GUI_DrawBitmap", {{x, y}});
        if (bm) {
            s.rx = bm->XSize;
            s.ry = bm->YSize;
            if (bm->pName) s.picture = bm->pName;
        }
        gui::report(s);
    }
    const gui::context_t& k = ctx();
    if (!bm || !bm->pData || !k.port || !k.port->DrawBitmap) return;
    const int bpp = bm->BitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) return;
    const int x0 = k.org_x + x, y0 = k.org_y + y;
    const int cx0 = std::max<int>(x0, k.clip.x0), cy0 = std::max<int>(y0, k.clip.y0);
    const int cx1 = std::min<int>(x0 + bm->XSize - 1, k.clip.x1);
    const int cy1 = std::min<int>(y0 + bm->YSize - 1, k.clip.y1);
    if (cx1 < cx0 || cy1 < cy0) return;
    // The clipped rectangle's first row and first pixel; below 8 bits a
    // pixel the start stays at a byte and the pixels into it are the diff.
    const U8* data = bm->pData + static_cast<size_t>(cy0 - y0) * bm->BytesPerLine;
    const int skip = cx0 - x0;
    int diff = 0;
    if (bpp < 8) {
        const int per_byte = 8 / bpp;
        data += skip / per_byte;
        diff = skip % per_byte;
    } else {
        data += static_cast<size_t>(skip) * (bpp == 8 ? 1 : bpp == 16 ? 2 : 4);
    }
    if (bpp == 16 && !bm->pPal && bm->pMethods && bm->pMethods->pfIndex2Color) {
        // Turned into colour words a piece of a row at a time, drawn as a
        // picture of a word a pixel.
        GUI_COLOR words[256];
        const int n = cx1 - cx0 + 1;
        for (int row = cy0; row <= cy1; ++row, data += bm->BytesPerLine) {
            for (int done = 0; done < n;) {
                const int part = std::min(n - done, 256);
                for (int i = 0; i < part; ++i) {
                    uint16_t v;
                    std::memcpy(&v, data + 2 * static_cast<size_t>(done + i), 2);
                    words[i] = bm->pMethods->pfIndex2Color(v);
                }
                k.port->DrawBitmap(cx0 + done, row, part, 1, 24, part * 4, reinterpret_cast<const U8*>(words), 0,
                                   nullptr, GUI_DM_NORMAL);
                done += part;
            }
        }
        return;
    }
    // A palette maps the pixel values of 8 bits and fewer; one that does not
    // cover every value of the depth would be read past its end.
    const GUI_LOGPALETTE* pal = bpp <= 8 ? bm->pPal : nullptr;
    if (pal && (!pal->pPalEntries || pal->NumEntries < (1 << bpp))) return;
    k.port->DrawBitmap(cx0 - diff, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1, bpp, bm->BytesPerLine, data, diff,
                       pal ? pal->pPalEntries : nullptr, pal && pal->HasTrans ? GUI_DM_TRANS : GUI_DM_NORMAL);
}

int GUI_GetTime(void) {
    const GUI_PORT* port = ctx().port;
    return port && port->GetTime ? port->GetTime() : 0;
}

void GUI_Delay(int ms) {
    WM_Exec();
    const GUI_PORT* port = ctx().port;
    if (port && port->Delay && ms > 0) port->Delay(ms);
}

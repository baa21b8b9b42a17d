// Plain drawing: pixels, lines, rectangles, in the selected window.
#include <algorithm>
#include <cmath>
#include <cstdlib>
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

void GUI_Clear(void) {
    const GUI_RECT& c = ctx().clip;
    gui::fill(c.x0, c.y0, c.x1, c.y1, ctx().bk_color);
}

void GUI_DrawPixel(int x, int y) { gui::put_pixel(ctx().org_x + x, ctx().org_y + y, ctx().color); }
void GUI_DrawPoint(int x, int y) { GUI_DrawPixel(x, y); }

void GUI_DrawHLine(int y, int x0, int x1) {
    if (x1 < x0) std::swap(x0, x1);
    const int ox = ctx().org_x, oy = ctx().org_y;
    gui::fill(ox + x0, oy + y, ox + x1, oy + y, ctx().color);
}

void GUI_DrawVLine(int x, int y0, int y1) {
    if (y1 < y0) std::swap(y0, y1);
    const int ox = ctx().org_x, oy = ctx().org_y;
    gui::fill(ox + x, oy + y0, ox + x, oy + y1, ctx().color);
}

void GUI_DrawLine(int x0, int y0, int x1, int y1) {
    // Bresenham, both end points drawn.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        GUI_DrawPixel(x0, y0);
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

void GUI_DrawRect(int x0, int y0, int x1, int y1) {
    GUI_DrawHLine(y0, x0, x1);
    GUI_DrawHLine(y1, x0, x1);
    GUI_DrawVLine(x0, y0, y1);
    GUI_DrawVLine(x1, y0, y1);
}

void GUI_FillRect(int x0, int y0, int x1, int y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int ox = ctx().org_x, oy = ctx().org_y;
    gui::fill(ox + x0, oy + y0, ox + x1, oy + y1, ctx().color);
}

void GUI_FillEllipse(int x0, int y0, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    const long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
    for (int dy = -ry; dy <= ry; ++dy) {
        // The widest dx with dx^2 b^2 + dy^2 a^2 <= a^2 b^2, in integers.
        const long long room = a2 * b2 - static_cast<long long>(dy) * dy * a2;
        int dx = ry == 0 ? rx : static_cast<int>(std::sqrt(static_cast<double>(room) / b2));
        while (dx < rx && static_cast<long long>(dx + 1) * (dx + 1) * b2 <= room) ++dx;
        while (dx > 0 && static_cast<long long>(dx) * dx * b2 > room) --dx;
        GUI_DrawHLine(y0 + dy, x0 - dx, x0 + dx);
    }
}

void GUI_FillPolygon(const GUI_POINT* pts, int n, int x0, int y0) {
    if (!pts || n <= 0) return;
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i) {
        top = std::min<int>(top, pts[i].y);
        bottom = std::max<int>(bottom, pts[i].y);
    }
    // The inside by rows: each edge counts for the rows from its upper end
    // up to, not including, its lower one, so a corner is crossed once.
    std::vector<double> cross;
    for (int y = top; y <= bottom; ++y) {
        cross.clear();
        for (int i = 0; i < n; ++i) {
            const GUI_POINT& a = pts[i];
            const GUI_POINT& b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            const GUI_POINT& hi = a.y < b.y ? a : b;
            const GUI_POINT& lo = a.y < b.y ? b : a;
            if (y < hi.y || y >= lo.y) continue;
            cross.push_back(hi.x + static_cast<double>(y - hi.y) * (lo.x - hi.x) / (lo.y - hi.y));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            const int xa = static_cast<int>(std::ceil(cross[k])), xb = static_cast<int>(std::floor(cross[k + 1]));
            if (xa <= xb) GUI_DrawHLine(y0 + y, x0 + xa, x0 + xb);
        }
    }
    // The edges themselves belong to it.
    for (int i = 0; i < n; ++i) {
        const GUI_POINT& a = pts[i];
        const GUI_POINT& b = pts[(i + 1) % n];
        GUI_DrawLine(x0 + a.x, y0 + a.y, x0 + b.x, y0 + b.y);
    }
}

void GUI_DrawBitmap(const GUI_BITMAP* bm, int x, int y) {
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

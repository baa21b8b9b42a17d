// Text: glyph drawing in the current font, character widths, and aligned
// multi-line strings, through the font's encoding.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gui/gui_private.h"

namespace {

using gui::ctx;

// Draws and measures text in the context's current font. A string goes through a table of three
// encoding functions, the font's own or the plain one-byte set, which find a line's end, measure
// it and draw it. A block is split twice: once to count lines for the vertical placement, then to
// place and draw each line from the text position kept in the context. The plain encoding ends in
// GUI_DispChar, which looks up the glyph, paints it and moves that position right. Positions stay
// in window coordinates until the glyph is painted.
const GUI_CHARINFO* glyph(const GUI_FONT* f, uint16_t code) {
    if (!f || !f->pChars) return nullptr;
    const GUI_CHARINFO* end = f->pChars + f->NumChars;
    // The binary search needs pChars sorted by rising Code. It stops at the first entry not below
    // the code, so a missing character lands on a neighbour or the end, hence the test for
    // equality.
    const GUI_CHARINFO* it = std::lower_bound(
        f->pChars, end, code, [](const GUI_CHARINFO& c, uint16_t v) { return c.Code < v; });
    return it != end && it->Code == code ? it : nullptr;
}

// A magnification of 0 counts as 1, so such a font keeps its size.
int xmag(const GUI_FONT* f) { return f->XMag ? f->XMag : 1; }
int ymag(const GUI_FONT* f) { return f->YMag ? f->YMag : 1; }

// One byte, one character: the encoding of a font without its own.
int plain_line_dist_x(const char* s, int n) {
    int w = 0;
    // The cast keeps bytes above 0x7F positive: 0xE9 must look up 0x00E9, not a sign-extended
    // 0xFFE9.
    for (int i = 0; i < n && s[i]; ++i) w += GUI_GetCharDistX(static_cast<unsigned char>(s[i]));
    return w;
}
// The length leaves out the newline itself; the caller steps over it.
int plain_line_len(const char* s, int n) {
    int i = 0;
    while (i < n && s[i] && s[i] != '\n') ++i;
    return i;
}
void plain_disp_line(const char* s, int n) {
    for (int i = 0; i < n && s[i]; ++i) GUI_DispChar(static_cast<unsigned char>(s[i]));
}
constexpr GUI_ENC_APILIST kPlain{plain_line_dist_x, plain_line_len, plain_disp_line};

const GUI_ENC_APILIST& enc() {
    const GUI_FONT* f = ctx().font;
    return f && f->pEnc ? *f->pEnc : kPlain;
}

// The line pitch is YDist, not the glyph height YSize, and 0 without a font.
int line_height() {
    const GUI_FONT* f = ctx().font;
    return f ? f->YDist * ymag(f) : 0;
}

}  // namespace

namespace gui {

void disp_string_in_rect(const char* s, const GUI_RECT& r, int align, const char* traced_call) {
    if (!s || !ctx().font) return;
    const GUI_ENC_APILIST& e = enc();
    const int big = static_cast<int>(std::strlen(s));
    // An empty string counts as one line and "a\n" as two, because the part after the last newline
    // is a line too. Both passes must split alike, or the height would not fit what is drawn.
    int lines = 0;
    for (const char* p = s;;) {
        ++lines;
        const int n = e.pfGetLineLen(p, big - static_cast<int>(p - s));
        p += n;
        if (*p != '\n') break;
        ++p;
    }
    const int h = lines * line_height();
    int y = r.y0;
    // Edges are inclusive, hence the + 1. Two lines of 16 in rows 0 to 99 start at 34 when centred
    // and at 68 at the bottom. A block taller than the rectangle starts above it when centred or
    // at the bottom.
    if ((align & GUI_TA_VERTICAL) == GUI_TA_VCENTER)
        y = r.y0 + (r.y1 - r.y0 + 1 - h) / 2;
    else if ((align & GUI_TA_VERTICAL) == GUI_TA_BOTTOM)
        y = r.y1 + 1 - h;
    for (const char* p = s;;) {
        const int n = e.pfGetLineLen(p, big - static_cast<int>(p - s));
        const int w = e.pfGetLineDistX(p, n);
        int x = r.x0;
        // Each line is aligned by its own width: 30 pixels in columns 0 to 99 start at 70 on the
        // right and at 35 centred.
        if ((align & GUI_TA_HORIZONTAL) == GUI_TA_RIGHT)
            x = r.x1 + 1 - w;
        else if ((align & GUI_TA_HORIZONTAL) == GUI_TA_HCENTER)
            x = r.x0 + (r.x1 - r.x0 + 1 - w) / 2;
        // Set anew for each line, since drawing the previous one moved disp_x.
        ctx().disp_x = x;
        ctx().disp_y = y;
        if (GUI_TEXT_OBSERVER* seen = ctx().text_observer)
            seen(GUI_TEXT_SEEN{ctx().selected, x, y, std::string(p, static_cast<size_t>(n)), ctx().font},
                 ctx().text_observer_user);
        // The text observer above gets window coordinates, while seen_call adds the window's
        // origin to this point.
        if (traced_call) {
            GUI_DRAW_SEEN line = seen_call(traced_call, {{x, y}});
            line.text.assign(p, static_cast<size_t>(n));
            report(line);
        }
        e.pfDispLine(p, n);
        y += line_height();
        p += n;
        if (*p != '\n') break;
        ++p;
    }
}

}  // namespace gui

void GUI_SetTextObserver(GUI_TEXT_OBSERVER* observer, void* user) {
    ctx().text_observer = observer;
    ctx().text_observer_user = user;
}

const GUI_FONT* GUI_SetFont(const GUI_FONT* font) {
    const GUI_FONT* old = ctx().font;
    ctx().font = font;
    return old;
}
const GUI_FONT* GUI_GetFont(void) { return ctx().font; }

int GUI_SetTextMode(int mode) {
    const int old = ctx().text_mode;
    ctx().text_mode = mode;
    return old;
}

int GUI_SetTextAlign(int align) {
    const int old = ctx().text_align;
    ctx().text_align = align;
    return old;
}
int GUI_GetTextAlign(void) { return ctx().text_align; }

int GUI_GetFontDistY(void) { return line_height(); }

// A character without a glyph measures 0, matching GUI_DispChar, which does not advance for it.
int GUI_GetCharDistX(uint16_t code) {
    const GUI_FONT* f = ctx().font;
    const GUI_CHARINFO* g = glyph(f, code);
    return g ? g->XDist * xmag(f) : 0;
}

int GUI_GetStringDistX(const char* s) {
    if (!s || !ctx().font) return 0;
    const GUI_ENC_APILIST& e = enc();
    // Only the first line is measured, up to a newline as the encoding finds it.
    return e.pfGetLineDistX(s, e.pfGetLineLen(s, static_cast<int>(std::strlen(s))));
}

void GUI_DispChar(uint16_t code) {
    // Under a string call that already holds a traced_t this one stays off, so the characters of a
    // reported line are not reported again.
    gui::traced_t t;
    if (t.on()) {
        GUI_DRAW_SEEN s = gui::seen_call("GUI_DispChar", {{ctx().disp_x, ctx().disp_y}});
        // A two-byte code goes into the record high byte first: 0x4E2D becomes the bytes 4E and
        // 2D.
        if (code > 0xFF) s.text += static_cast<char>(code >> 8);
        s.text += static_cast<char>(code & 0xFF);
        gui::report(s);
    }
    gui::context_t& k = ctx();
    const GUI_FONT* f = k.font;
    const GUI_CHARINFO* g = glyph(f, code);
    if (!g) return;
    const int mx = xmag(f), my = ymag(f);
    const int x0 = k.org_x + k.disp_x, y0 = k.org_y + k.disp_y;
    const bool trans = (k.text_mode & GUI_TM_TRANS) != 0;
    // The background covers the whole cell, YDist rows high, so the gap below the YSize glyph rows
    // is cleared too.
    if (!trans) gui::fill(x0, y0, x0 + g->XDist * mx - 1, y0 + f->YDist * my - 1, k.bk_color);
    const U8* bits = f->pBits + g->Offset;
    if (mx == 1 && my == 1 && k.port && k.port->SetPixel) {
        // The glyph's box clipped once; then one store a set bit.
        const int c0 = std::max(0, k.clip.x0 - x0), c1 = std::min<int>(g->XDist, k.clip.x1 - x0 + 1);
        // SetPixel is called directly, so the clip must be applied here. With y0 = 5, a clip from
        // row 8 to 100 and 16 rows, rows 3 to 15 are drawn. A glyph wholly outside gives an empty
        // range.
        const int r0 = std::max(0, k.clip.y0 - y0), r1 = std::min<int>(f->YSize, k.clip.y1 - y0 + 1);
        for (int row = r0; row < r1; ++row) {
            const U8* line = bits + row * g->BytesPerLine;
            for (int col = c0; col < c1; ++col)
                if (line[col >> 3] & (0x80 >> (col & 7))) k.port->SetPixel(x0 + col, y0 + row, k.color);
        }
    } else {
        for (int row = 0; row < f->YSize; ++row, bits += g->BytesPerLine) {
            for (int col = 0; col < g->XDist; ++col) {
                if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
                // Each set bit becomes a block of mx by my: column 3 at mx 2 fills x0 + 6 to x0 +
                // 7. Here fill does the clipping.
                gui::fill(x0 + col * mx, y0 + row * my, x0 + col * mx + mx - 1, y0 + row * my + my - 1,
                          k.color);
            }
        }
    }
    k.disp_x += g->XDist * mx;
}

namespace {

void disp_string_at(const char* s, int x, int y, const char* call) {
    // The reference point is an edge or the middle of the block; the block
    // is placed in a rectangle around it that the flags align to.
    constexpr int far = 0x3FFF;
    // The rectangle has 16-bit edges, so x and y must lie within -16385 to 16384 for the far edges
    // to fit.
    GUI_RECT r{static_cast<I16>(x), static_cast<I16>(y), static_cast<I16>(x + far),
               static_cast<I16>(y + far)};
    const int a = ctx().text_align;
    if ((a & GUI_TA_HORIZONTAL) == GUI_TA_RIGHT) {
        r.x0 = static_cast<I16>(x - far);
        r.x1 = static_cast<I16>(x);
    } else if ((a & GUI_TA_HORIZONTAL) == GUI_TA_HCENTER) {
        // The span is symmetric about x, so centring in it centres on x: a 30 pixel line at x =
        // 100 starts at 85.
        r.x0 = static_cast<I16>(x - far);
        r.x1 = static_cast<I16>(x + far);
    }
    if ((a & GUI_TA_VERTICAL) == GUI_TA_BOTTOM) {
        r.y0 = static_cast<I16>(y - far);
        r.y1 = static_cast<I16>(y);
    } else if ((a & GUI_TA_VERTICAL) == GUI_TA_VCENTER) {
        r.y0 = static_cast<I16>(y - far);
        r.y1 = static_cast<I16>(y + far);
    }
    gui::traced_t t;
    gui::disp_string_in_rect(s, r, a, t.on() ? call : nullptr);
}

}  // namespace

void GUI_DispStringAt(const char* s, int x, int y) {
    if (s) disp_string_at(s, x, y, "GUI_DispStringAt");
}

// Shows exactly the clamped number of digits, with leading zeros, and drops higher ones: 7 with 2
// digits gives "07", -1234 with 3 gives "-234".
void GUI_DispDecAt(I32 v, int x, int y, U8 digits) {
    const int n = std::clamp<int>(digits, 1, 10);
    // The last n digits, from the lowest up, then the sign.
    char text[12];
    char* p = text + sizeof text;
    *--p = 0;
    // Widened before negating, because the lowest I32 has no positive counterpart in 32 bits.
    long long rest = v < 0 ? -static_cast<long long>(v) : v;
    for (int i = 0; i < n; ++i, rest /= 10) *--p = static_cast<char>('0' + rest % 10);
    if (v < 0) *--p = '-';
    disp_string_at(p, x, y, "GUI_DispDecAt");
}

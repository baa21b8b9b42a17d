// The TEXT widget. Its record lives in the window's extra bytes; the text
// is an owned copy, freed when the window is deleted.
#include <new>
#include <cstring>
#include <string>

#include "platform/gui/TEXT.h"
#include "platform/gui/gui_private.h"

namespace {

// Marks a window as a TEXT widget, so the setters leave other windows alone.
constexpr unsigned kMagic = 0x54455854;

struct text_rec_t {
    unsigned magic;
    std::string text;
    const GUI_FONT* font;
    GUI_COLOR color;
    GUI_COLOR bk_color;
    int align;
};

text_rec_t* rec(TEXT_Handle h) {
    WM_Obj* w = GUI_ALLOC_h2p(h);
    if (!w || w->NumExtraBytes != static_cast<int>(sizeof(text_rec_t))) return nullptr;
    text_rec_t* r = reinterpret_cast<text_rec_t*>(w + 1);
    return r->magic == kMagic ? r : nullptr;
}

void text_cb(WM_MESSAGE* m) {
    text_rec_t* r = rec(m->hWin);
    if (!r) return WM_DefaultProc(m);
    if (m->MsgId == WM_DELETE) {
        r->~text_rec_t();
        // No record any more: a second delete or a setter finds nothing.
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        return;
    }
    if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
    const GUI_RECT area{0, 0, static_cast<I16>(WM_GetWindowSizeX(m->hWin) - 1),
                        static_cast<I16>(WM_GetWindowSizeY(m->hWin) - 1)};
    if (r->bk_color != GUI_INVALID_COLOR) {
        GUI_SetColor(r->bk_color);
        GUI_FillRect(area.x0, area.y0, area.x1, area.y1);
    }
    const GUI_FONT* font = GUI_SetFont(r->font);
    const int mode = GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetColor(r->color);
    gui::traced_t t;
    gui::disp_string_in_rect(r->text.c_str(), area, r->align, t.on() ? "TEXT" : nullptr);
    GUI_SetTextMode(mode);
    GUI_SetFont(font);
}

// Applies f; the widget is repainted only when it changed, so a paint that
// sets its children's texts again does not paint for ever.
template <typename F>
void change(TEXT_Handle h, F f) {
    if (text_rec_t* r = rec(h)) {
        const text_rec_t before = *r;
        f(*r);
        if (r->text != before.text || r->font != before.font || r->color != before.color ||
            r->bk_color != before.bk_color || r->align != before.align)
            WM_InvalidateWindow(h);
    }
}

}  // namespace

TEXT_Handle TEXT_CreateEx(int x0, int y0, int xsize, int ysize, WM_HWIN parent, int flags, int,
                          int, const char* text) {
    const WM_HWIN h = WM_CreateWindowAsChild(x0, y0, xsize, ysize, parent,
                                             static_cast<U8>(flags | WM_CF_HASTRANS), text_cb,
                                             sizeof(text_rec_t));
    if (!h) return 0;
    new (GUI_ALLOC_h2p(h) + 1) text_rec_t{kMagic, text ? text : "", nullptr, 0, GUI_INVALID_COLOR, 0};
    return h;
}

void TEXT_SetText(TEXT_Handle h, const char* text) {
    change(h, [&](text_rec_t& r) { r.text = text ? text : ""; });
}
void TEXT_SetFont(TEXT_Handle h, const GUI_FONT* font) {
    change(h, [&](text_rec_t& r) { r.font = font; });
}
void TEXT_SetTextColor(TEXT_Handle h, GUI_COLOR color) {
    change(h, [&](text_rec_t& r) { r.color = color & 0xFFFFFF; });
}
void TEXT_SetTextAlign(TEXT_Handle h, int align) {
    change(h, [&](text_rec_t& r) { r.align = align; });
}
void TEXT_SetBkColor(TEXT_Handle h, GUI_COLOR color) {
    change(h, [&](text_rec_t& r) {
        r.bk_color = color == GUI_INVALID_COLOR ? color : color & 0xFFFFFF;
        WM_Obj* w = GUI_ALLOC_h2p(h);
        if (r.bk_color == GUI_INVALID_COLOR)
            w->Status |= WM_CF_HASTRANS;
        else
            w->Status &= static_cast<U8>(~WM_CF_HASTRANS);
    });
}

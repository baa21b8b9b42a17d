// A screen of text drawn by the graphics kit (fifteen lines of GB2312 text
// in gb18_hz, through the window manager's paint and the GB2312 encoding,
// into a memory screen), against its floor: a plain blit of the same glyph
// bitmaps to the same places, one test of a bit and one store a pixel.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI_Fonts.h"
#include "platform/gui/WM.h"

namespace {

constexpr int W = 480, H = 272;
std::vector<GUI_COLOR> screen(W * H);

void set(int x, int y, GUI_COLOR c) { screen[static_cast<size_t>(y) * W + x] = c; }
GUI_COLOR get(int x, int y) { return screen[static_cast<size_t>(y) * W + x]; }
void fill(int x0, int y0, int x1, int y1, GUI_COLOR c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) set(x, y, c);
}
void flush() {}
const GUI_PORT port{set, get, fill, flush, W, H};

GUI_FONT font;
std::vector<std::string> lines;

// Fifteen lines, each as much of the level-1 characters and ASCII as fits.
void make_text() {
    if (!lines.empty()) return;
    font = GUI_Font_gb18_hz;
    font.pEnc = lcd_gb2312_encoding();
    GUI_SetFont(&font);
    int code = 0xB0A1;
    for (int l = 0; l < 15; ++l) {
        std::string s;
        int w = 0;
        for (;;) {
            std::string c;
            if (l % 3 == 2) {
                c = std::string(1, static_cast<char>('A' + (w % 26)));
            } else {
                c = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            }
            const int cw = font.pEnc->pfGetLineDistX(c.c_str(), static_cast<int>(c.size()));
            if (w + cw > W) break;
            s += c;
            w += cw;
            if (++code % 256 > 0xFE) code += 0xA2;
        }
        lines.push_back(s);
    }
}

void paint(WM_MESSAGE* m) {
    if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
    GUI_SetFont(&font);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetColor(0xFFFFFF);
    for (size_t l = 0; l < lines.size(); ++l) GUI_DispStringAt(lines[l].c_str(), 0, static_cast<int>(l) * 18);
}

void BM_KitTextScreen(benchmark::State& state) {
    GUI_Init();
    GUI_SetPort(&port);
    make_text();
    const WM_HWIN h = WM_CreateWindow(0, 0, W, H, WM_CF_SHOW, paint, 0);  // opaque: nothing under it is painted
    WM_Exec();
    for (auto _ : state) {
        WM_Paint(h);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_KitTextScreen);

// The floor: each glyph's bits straight to the screen.
void BM_PlainGlyphBlit(benchmark::State& state) {
    struct place_t {
        const GUI_CHARINFO* g;
        int x, y;
    };
    make_text();
    std::vector<place_t> places;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& s = lines[l];
        int x = 0;
        for (size_t i = 0; i < s.size();) {
            int code = static_cast<unsigned char>(s[i]);
            if (code & 0x80) code = code << 8 | static_cast<unsigned char>(s[i + 1]), i += 2;
            else ++i;
            for (int k = 0; k < font.NumChars; ++k)
                if (font.pChars[k].Code == code) {
                    places.push_back({&font.pChars[k], x, static_cast<int>(l) * 18});
                    x += font.pChars[k].XDist;
                    break;
                }
        }
    }
    for (auto _ : state) {
        for (const place_t& p : places) {
            const U8* bits = font.pBits + p.g->Offset;
            for (int r = 0; r < font.YSize; ++r, bits += p.g->BytesPerLine)
                for (int c = 0; c < p.g->XDist; ++c)
                    if (bits[c >> 3] & (0x80 >> (c & 7))) screen[static_cast<size_t>(p.y + r) * W + p.x + c] = 0xFFFFFF;
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_PlainGlyphBlit);

}  // namespace

BENCHMARK_MAIN();

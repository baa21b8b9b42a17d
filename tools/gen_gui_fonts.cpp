// Writes the graphics kit's font faces as C++ glyph tables, rendered with
// FreeType in monochrome: Latin from DejaVu Sans, two-byte GB2312
// characters from WenQuanYi Micro Hei (through the GB2312 table).
// Usage: gen_gui_fonts DEJAVU_DIR WQY_FILE OUTPUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/gb2312.h"

namespace {

struct glyph_t {
    int code;
    int xdist;
    std::vector<unsigned char> rows;  // height rows of bpl bytes
    int bpl;
};

struct face_spec_t {
    const char* name;
    int height;         // line height and glyph rows
    int a_width;        // advance of 'A'
    const char* latin;  // DejaVu file
    std::vector<int> extra;  // two-byte codes drawn from the Latin font
    std::vector<int> hz;     // two-byte codes drawn full width
    int hz_width;
};

FT_Library lib;

FT_Face open_face(const std::string& path) {
    FT_Face f;
    if (FT_New_Face(lib, path.c_str(), 0, &f)) {
        std::fprintf(stderr, "gen_gui_fonts: cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return f;
}

int advance_of(FT_Face f, int cp) {
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return -1;
    return static_cast<int>(f->glyph->advance.x >> 6);
}

// The largest pixel size, up to the line height, whose 'A' advances by
// the target (any size for a target of 0).
int latin_size(FT_Face f, int a_width, int height) {
    int best = -1;
    for (int px = 6; px <= height; ++px) {
        FT_Set_Pixel_Sizes(f, 0, px);
        if (a_width == 0 || advance_of(f, 'A') == a_width) best = px;
    }
    return best;
}

// Rows below the baseline that the descenders of f (sized already) need.
int descent(FT_Face f) {
    int d = 0;
    for (const char* p = "gjpqy,;"; *p; ++p) {
        if (FT_Load_Char(f, static_cast<FT_ULong>(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        d = std::max(d, static_cast<int>(f->glyph->bitmap.rows) - f->glyph->bitmap_top);
    }
    return d;
}

// Renders code point cp of f (sized already) into a cell of the given
// width, with the baseline at row `base`; xdist < 0: the glyph's advance.
bool render(FT_Face f, int cp, int code, int xdist, int height, int base, bool centre,
            glyph_t& out) {
    if (!FT_Get_Char_Index(f, cp)) return false;
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    const FT_GlyphSlot g = f->glyph;
    out.code = code;
    out.xdist = xdist < 0 ? static_cast<int>(g->advance.x >> 6) : xdist;
    out.bpl = (out.xdist + 7) / 8;
    out.rows.assign(static_cast<size_t>(out.bpl * height), 0);
    const FT_Bitmap& b = g->bitmap;
    int left = g->bitmap_left;
    if (centre) left = (out.xdist - static_cast<int>(b.width)) / 2;
    const int top = base - g->bitmap_top;
    for (unsigned r = 0; r < b.rows; ++r) {
        const int y = top + static_cast<int>(r);
        if (y < 0 || y >= height) continue;
        for (unsigned c = 0; c < b.width; ++c) {
            const int x = left + static_cast<int>(c);
            if (x < 0 || x >= out.xdist) continue;
            const unsigned char* row = b.buffer + static_cast<long>(r) * b.pitch;
            if (row[c >> 3] & (0x80 >> (c & 7)))
                out.rows[static_cast<size_t>(y * out.bpl + (x >> 3))] |=
                    static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return true;
}

std::vector<glyph_t> make_face(const face_spec_t& s, const std::string& dejavu, FT_Face hz) {
    FT_Face latin = open_face(dejavu + "/" + s.latin);
    const int px = latin_size(latin, s.a_width, s.height);
    if (px < 0) {
        std::fprintf(stderr, "gen_gui_fonts: no size of %s gives 'A' %d px in %s\n", s.latin,
                     s.a_width, s.name);
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(latin, 0, px);
    // The baseline leaves the descenders a row of room where the line allows.
    const int base = s.height - descent(latin) - (s.height >= 18 ? 1 : 0);
    std::fprintf(stderr, "gen_gui_fonts: %s: %s at %d px, baseline row %d\n", s.name, s.latin, px, base);
    std::map<int, glyph_t> glyphs;
    for (int c = 0x20; c < 0x7F; ++c) {
        glyph_t g;
        if (render(latin, c, c, -1, s.height, base, false, g)) glyphs[c] = g;
    }
    for (int code : s.extra) {
        glyph_t g;
        const int cp = gb2312_to_code_point(code);
        if (cp >= 0 && render(latin, cp, code, -1, s.height, base, false, g)) glyphs[code] = g;
    }
    if (!s.hz.empty()) {
        FT_Set_Pixel_Sizes(hz, 0, s.hz_width);
        const int hz_base = std::min(s.height - 1, base + (s.height - s.hz_width) / 4);
        for (int code : s.hz) {
            glyph_t g;
            const int cp = gb2312_to_code_point(code);
            if (cp >= 0 && render(hz, cp, code, s.hz_width, s.height, hz_base, true, g))
                glyphs[code] = g;
        }
    }
    FT_Done_Face(latin);
    std::vector<glyph_t> out;
    for (auto& kv : glyphs) out.push_back(kv.second);
    return out;
}

std::vector<int> codes(int first, int last, size_t limit = 100000) {
    std::vector<int> out;
    for (int c = first; c <= last && out.size() < limit; ++c)
        if ((c & 0xFF) >= 0xA1 && (c & 0xFF) <= 0xFE && gb2312_to_code_point(c) >= 0) out.push_back(c);
    return out;
}

std::vector<int> join(std::vector<std::vector<int>> parts) {
    std::vector<int> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void write_face(FILE* out, const face_spec_t& s, const std::vector<glyph_t>& glyphs) {
    std::fprintf(out, "\nnamespace {\nconst U8 %s_bits[] = {", s.name);
    size_t n = 0;
    std::vector<uint32_t> offsets;
    for (const glyph_t& g : glyphs) {
        offsets.push_back(static_cast<uint32_t>(n));
        for (unsigned char b : g.rows) std::fprintf(out, "%s%u,", n++ % 32 ? "" : "\n", b);
    }
    std::fprintf(out, "0};\nconst GUI_CHARINFO %s_chars[] = {", s.name);
    for (size_t i = 0; i < glyphs.size(); ++i)
        std::fprintf(out, "%s{%d,%d,%d,%u},", i % 8 ? "" : "\n", glyphs[i].code, glyphs[i].xdist,
                     glyphs[i].bpl, offsets[i]);
    std::fprintf(out, "\n};\n}  // namespace\n");
    std::fprintf(out,
                 "const GUI_FONT GUI_Font_%s = {%d, %d, 1, 1, %s_chars, %zu, %s_bits, nullptr};\n",
                 s.name, s.height, s.height, s.name, glyphs.size(), s.name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_gui_fonts DEJAVU_DIR WQY_FILE OUTPUT.cpp\n");
        return 2;
    }
    if (FT_Init_FreeType(&lib)) return 1;
    FT_Face hz = open_face(argv[2]);

    // Symbol rows 1 to 3 and 6, the Cyrillic letters, and the level-1
    // characters.
    const std::vector<int> level1 = codes(0xB0A1, 0xD7FE);
    const std::vector<int> full = join({codes(0xA1A1, 0xA3FE), codes(0xA6A1, 0xA6FE),
                                        codes(0xA7A1, 0xA7C1), codes(0xA7D1, 0xA7F1), level1});
    const std::vector<int> small = join({codes(0xA1A1, 0xA1FE), codes(0xB0A1, 0xD7FE, 2899)});
    const face_spec_t faces[] = {
        {"gb16_ascii", 16, 9, "DejaVuSans.ttf", {0xA6B8}, {}, 0},
        {"gb16_ascii_wide", 16, 11, "DejaVuSans.ttf",
         {0xA6B8, 0xA1E3, 0xA1FA, 0xA7A1, 0xA7AA, 0xA7AC, 0xA7B1}, {}, 0},
        {"gb18_hz", 18, 11, "DejaVuSans.ttf", {}, full, 17},
        {"gb16_hz", 16, 9, "DejaVuSans.ttf", {}, full, 16},
        {"gb18_hz_light", 18, 11, "DejaVuSans-ExtraLight.ttf", {}, full, 16},
        {"gb16_hz_small", 16, 8, "DejaVuSans.ttf", {}, small, 12},
        {"gb24_ascii", 24, 0, "DejaVuSans.ttf", {}, {}, 0},
    };

    FILE* out = std::fopen(argv[3], "w");
    if (!out) return 1;
    std::fprintf(out, "// Generated by tools/gen_gui_fonts from DejaVu Sans and WenQuanYi Micro Hei;\n"
                      "// do not edit.\n#include \"platform/gui/GUI_Fonts.h\"\n");
    for (const face_spec_t& s : faces) write_face(out, s, make_face(s, argv[1], hz));
    // The button face has the glyphs of gb16_hz.
    std::fprintf(out, "const GUI_FONT GUI_Font_gb16_hz_button = GUI_Font_gb16_hz;\n");
    std::fclose(out);
    FT_Done_Face(hz);
    FT_Done_FreeType(lib);
    return 0;
}

// Renders the front panel's pictures from their descriptions with the
// graphics kit's own drawing calls into a memory screen, and writes each
// as a 16-bit 5-6-5 array with the table behind pui_picture
// (ui/pui_if/pui_if_pictures.h).
// Usage: gen_pictures DESCRIPTION OUTPUT.cpp
//
// The description (pictures.txt) is read a line at a time; "#" starts a
// comment. Numbers are decimal, colours the kit's 0xBBGGRR in hex, texts in
// double quotes with \n for a new line.
//   picture NAME WIDTH HEIGHT BACKGROUND ... end   a picture, filled with
//       its background; its enum value is PUI_PICTURE_ and NAME in capitals
//   group NAME ... end                            lines drawn by "draw"
//   draw GROUP [DX DY]     the group's lines moved by (DX, DY)
//   colour C | pen N | font FACE     what the next lines draw with (each
//       picture starts black, pen 1, gb16_ascii)
//   line X0 Y0 X1 Y1 | lines X Y X Y ...          a line, a polyline
//   box X0 Y0 X1 Y1 | fill X0 Y0 X1 Y1            an outline, a filled box
//   circle X Y R | disc X Y R | arc X Y RX RY A0 A1
//   polygon X Y X Y ...                           a filled polygon
//   text X Y left|centre|right "TEXT"             X is the line's left
//       end, middle or right end, Y its top
//   sine X Y WIDTH HALF PERIODS PHASE             a sine over WIDTH pixels
//       centred on row Y, HALF pixels high, starting at PHASE degrees
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"

namespace {

struct line_t {
    int number;  // in the description
    std::vector<std::string> words;  // a quoted text is one word, unquoted
};

struct block_t {
    std::string name;
    int width = 0, height = 0;
    GUI_COLOR background = 0;
    std::vector<line_t> lines;
};

std::string g_file;

[[noreturn]] void fail(int number, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", g_file.c_str(), number, what.c_str());
    std::exit(1);
}

// The words of a line: blanks separate them, a quoted text is one.
std::vector<std::string> split(const std::string& text, int number) {
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (c == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) fail(number, "a text without its closing quote");
                if (text[i] == '"') break;
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                    word += text[i] == 'n' ? '\n' : text[i];
                } else {
                    word += text[i];
                }
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

struct description_t {
    std::map<std::string, block_t> groups;
    std::vector<block_t> pictures;
};

int number_of(const line_t& l, size_t i) {
    if (i >= l.words.size()) fail(l.number, "too few values for " + l.words[0]);
    char* end = nullptr;
    const long v = std::strtol(l.words[i].c_str(), &end, l.words[i].rfind("0x", 0) == 0 ? 16 : 10);
    if (!end || *end) fail(l.number, "not a number: " + l.words[i]);
    return static_cast<int>(v);
}

description_t read_description(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail(0, "cannot be read");
    description_t d;
    block_t* open = nullptr;
    bool open_is_group = false;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        line_t l{number, split(text, number)};
        if (l.words.empty()) continue;
        const std::string& w = l.words[0];
        if (w == "picture" || w == "group") {
            if (open) fail(number, "a " + w + " inside another");
            if (l.words.size() != (w == "picture" ? 5u : 2u)) fail(number, "a " + w + " takes its name" +
                                                                               (w == "picture" ? ", size and background" : ""));
            block_t b;
            b.name = l.words[1];
            if (w == "picture") {
                b.width = number_of(l, 2);
                b.height = number_of(l, 3);
                b.background = static_cast<GUI_COLOR>(number_of(l, 4));
                if (b.width <= 0 || b.height <= 0 || b.width > 480 || b.height > 272) fail(number, "a size off the screen");
                d.pictures.push_back(b);
                open = &d.pictures.back();
                open_is_group = false;
            } else {
                if (d.groups.count(b.name)) fail(number, "a second group " + b.name);
                open = &(d.groups[b.name] = b);
                open_is_group = true;
            }
        } else if (w == "end") {
            if (!open) fail(number, "an end of nothing");
            open = nullptr;
        } else {
            if (!open) fail(number, "a drawing line outside a picture or group");
            open->lines.push_back(l);
        }
    }
    if (open) fail(0, std::string("the ") + (open_is_group ? "group " : "picture ") + open->name + " has no end");
    return d;
}

// The memory screen the kit draws a picture into.
std::vector<GUI_COLOR> g_screen;
int g_width = 0, g_height = 0;

void set_pixel(int x, int y, GUI_COLOR c) { g_screen[static_cast<size_t>(y) * g_width + x] = c; }
GUI_COLOR get_pixel(int x, int y) { return g_screen[static_cast<size_t>(y) * g_width + x]; }
void fill_rect(int x0, int y0, int x1, int y1, GUI_COLOR c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) set_pixel(x, y, c);
}

const std::map<std::string, const GUI_FONT*>& faces() {
    static const std::map<std::string, const GUI_FONT*> f = {
        {"gb16_ascii", &GUI_Font_gb16_ascii},         {"gb16_ascii_wide", &GUI_Font_gb16_ascii_wide},
        {"gb18_hz", &GUI_Font_gb18_hz},               {"gb16_hz", &GUI_Font_gb16_hz},
        {"gb18_hz_light", &GUI_Font_gb18_hz_light},   {"gb16_hz_small", &GUI_Font_gb16_hz_small},
        {"gb24_ascii", &GUI_Font_gb24_ascii},
    };
    return f;
}

void run(const description_t& d, const std::vector<line_t>& lines, int dx, int dy, int depth);

// Draws one line of a picture or group, moved by (dx, dy).
void run_line(const description_t& d, const line_t& l, int dx, int dy, int depth) {
    const std::string& w = l.words[0];
    auto n = [&](size_t i) { return number_of(l, i); };
    auto want = [&](size_t count) {
        if (l.words.size() != count + 1) fail(l.number, w + " takes " + std::to_string(count) + " values");
    };
    auto points = [&]() {
        if (l.words.size() < 3 || l.words.size() % 2 == 0) fail(l.number, w + " takes pairs of values");
        std::vector<GUI_POINT> p;
        for (size_t i = 1; i + 1 < l.words.size(); i += 2)
            p.push_back({static_cast<I16>(n(i)), static_cast<I16>(n(i + 1))});
        return p;
    };
    if (w == "colour") {
        want(1);
        GUI_SetColor(static_cast<GUI_COLOR>(n(1)));
    } else if (w == "pen") {
        want(1);
        GUI_SetPenSize(static_cast<U8>(n(1)));
    } else if (w == "font") {
        want(1);
        const auto it = faces().find(l.words[1]);
        if (it == faces().end()) fail(l.number, "no face " + l.words[1]);
        GUI_SetFont(it->second);
    } else if (w == "line") {
        want(4);
        GUI_DrawLine(dx + n(1), dy + n(2), dx + n(3), dy + n(4));
    } else if (w == "lines") {
        const std::vector<GUI_POINT> p = points();
        GUI_DrawPolyLine(p.data(), static_cast<int>(p.size()), dx, dy);
    } else if (w == "polygon") {
        const std::vector<GUI_POINT> p = points();
        GUI_FillPolygon(p.data(), static_cast<int>(p.size()), dx, dy);
    } else if (w == "box") {
        want(4);
        GUI_DrawRect(dx + n(1), dy + n(2), dx + n(3), dy + n(4));
    } else if (w == "fill") {
        want(4);
        GUI_FillRect(dx + n(1), dy + n(2), dx + n(3), dy + n(4));
    } else if (w == "circle") {
        want(3);
        GUI_DrawCircle(dx + n(1), dy + n(2), n(3));
    } else if (w == "disc") {
        want(3);
        GUI_FillCircle(dx + n(1), dy + n(2), n(3));
    } else if (w == "arc") {
        want(6);
        GUI_DrawArc(dx + n(1), dy + n(2), n(3), n(4), n(5), n(6));
    } else if (w == "text") {
        want(4);
        const std::string& a = l.words[3];
        const int align = a == "left" ? GUI_TA_LEFT : a == "centre" ? GUI_TA_HCENTER : a == "right" ? GUI_TA_RIGHT : -1;
        if (align < 0) fail(l.number, "no alignment " + a);
        GUI_SetTextAlign(align);
        GUI_DispStringAt(l.words[4].c_str(), dx + n(1), dy + n(2));
        GUI_SetTextAlign(GUI_TA_LEFT);
    } else if (w == "sine") {
        want(6);
        const int x = n(1), y = n(2), width = n(3), half = n(4), periods = n(5), phase = n(6);
        constexpr double kPi = 3.14159265358979323846;
        std::vector<GUI_POINT> p;
        for (int i = 0; i <= width; ++i) {
            const double a = 2 * kPi * periods * i / width + phase * kPi / 180;
            p.push_back({static_cast<I16>(x + i), static_cast<I16>(y - std::lround(half * std::sin(a)))});
        }
        GUI_DrawPolyLine(p.data(), static_cast<int>(p.size()), dx, dy);
    } else if (w == "draw") {
        if (l.words.size() != 2 && l.words.size() != 4) fail(l.number, "draw takes a group and an optional offset");
        const auto it = d.groups.find(l.words[1]);
        if (it == d.groups.end()) fail(l.number, "no group " + l.words[1]);
        if (depth > 8) fail(l.number, "groups drawn within each other too deep");
        run(d, it->second.lines, dx + (l.words.size() == 4 ? n(2) : 0), dy + (l.words.size() == 4 ? n(3) : 0),
            depth + 1);
    } else {
        fail(l.number, "no drawing called " + w);
    }
}

void run(const description_t& d, const std::vector<line_t>& lines, int dx, int dy, int depth) {
    for (const line_t& l : lines) run_line(d, l, dx, dy, depth);
}

// The picture's pixels as 5-6-5 values (blue high, as GUI_DRAW_BMP565 reads them).
std::vector<uint16_t> render(const description_t& d, const block_t& p) {
    g_width = p.width;
    g_height = p.height;
    g_screen.assign(static_cast<size_t>(p.width) * p.height, p.background);
    static GUI_PORT port;
    port = GUI_PORT{set_pixel, get_pixel, fill_rect, nullptr, p.width, p.height};
    GUI_SetPort(&port);
    GUI_Init();  // the desktop, selected, covers the picture
    GUI_SetColor(0);
    GUI_SetPenSize(1);
    GUI_SetFont(&GUI_Font_gb16_ascii);
    GUI_SetTextMode(GUI_TM_TRANS);
    run(d, p.lines, 0, 0, 0);
    std::vector<uint16_t> out;
    for (GUI_COLOR c : g_screen) {
        const unsigned b = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, r = c & 0xFF;
        out.push_back(static_cast<uint16_t>((b >> 3) << 11 | (g >> 2) << 5 | (r >> 3)));
    }
    GUI_SetPort(nullptr);
    return out;
}

std::string enum_name(const std::string& name) {
    std::string out = "PUI_PICTURE_";
    for (char c : name) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_pictures DESCRIPTION OUTPUT.cpp\n");
        return 2;
    }
    g_file = argv[1];
    const description_t d = read_description(argv[1]);
    std::ostringstream out;
    out << "// Generated by gen_pictures (tools/pictures) from its description; not to be edited.\n"
        << "#include <cstdint>\n\n#include \"ui/pui_if/pui_if_pictures.h\"\n\nnamespace {\n";
    for (const block_t& p : d.pictures) {
        const std::vector<uint16_t> px = render(d, p);
        out << "\nconst uint16_t " << p.name << "_pixels[] = {";
        char word[16];
        for (size_t i = 0; i < px.size(); ++i) {
            std::snprintf(word, sizeof word, "%s0x%04X,", i % 12 ? " " : "\n    ", px[i]);
            out << word;
        }
        out << "\n};\nconst GUI_BITMAP " << p.name << "{" << p.width << ", " << p.height << ", " << 2 * p.width
            << ", 16, reinterpret_cast<const U8*>(" << p.name << "_pixels), nullptr, &GUI_DRAW_BMP565, \"" << p.name
            << "\"};\n";
    }
    out << "\n}  // namespace\n\nconst GUI_BITMAP* pui_picture(pui_picture_t id) {\n    switch (id) {\n";
    for (const block_t& p : d.pictures) out << "    case " << enum_name(p.name) << ": return &" << p.name << ";\n";
    out << "    case PUI_PICTURE_COUNT: break;\n    }\n    return nullptr;\n}\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "gen_pictures: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

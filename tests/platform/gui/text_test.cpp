// Text in the graphics kit's faces, read back from an in-memory screen:
// each face measures what its line height and character widths say, a
// text's ink lands where the alignment flags put it, two-byte characters
// go through a font's encoding, and the TEXT widget shows its text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"
#include "platform/gui/TEXT.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

namespace {

constexpr GUI_COLOR BACK = 0x202020, INK = 0xFFFFFF, DESKTOP = 0;

// The UI's GB2312 encoding, as the frame-buffer driver gives it.
const GUI_ENC_APILIST& gb_enc = *lcd_gb2312_encoding();

// One row of expected measures for a face. A zero a_width skips the exact check of 'A', and a zero
// hz_width makes the alignment test use a text of one-byte characters.
struct face_t {
    const char* name;
    const GUI_FONT* font;
    int height, a_width;
    int hz_width;  // width of the level-1 characters; 0: none
    int level1;    // level-1 characters it holds
    std::vector<int> symbols;
};

const std::vector<face_t>& faces() {
    static const std::vector<face_t> f = {
        {"gb16_ascii", &GUI_Font_gb16_ascii, 16, 9, 0, 0, {0xA6B8}},
        {"gb16_ascii_wide", &GUI_Font_gb16_ascii_wide, 16, 11, 0, 0,
         {0xA6B8, 0xA1E3, 0xA1FA, 0xA7A1, 0xA7AA, 0xA7AC, 0xA7B1}},
        {"gb18_hz", &GUI_Font_gb18_hz, 18, 11, 17, 3755, {0xA1A1, 0xA3C1, 0xA6B8, 0xA7A1, 0xA7F1}},
        {"gb16_hz", &GUI_Font_gb16_hz, 16, 9, 16, 3755, {0xA1A1, 0xA3C1, 0xA6B8, 0xA7A1, 0xA7F1}},
        {"gb18_hz_light", &GUI_Font_gb18_hz_light, 18, 11, 16, 3755, {0xA1A1, 0xA6B8, 0xA7D1}},
        {"gb16_hz_small", &GUI_Font_gb16_hz_small, 16, 8, 12, 2899, {0xA1A1, 0xA1E3}},
        {"gb16_hz_button", &GUI_Font_gb16_hz_button, 16, 9, 16, 3755, {0xA1A1, 0xA6B8, 0xA7A1}},
        {"gb24_ascii", &GUI_Font_gb24_ascii, 24, 0, 0, 0, {}},
    };
    return f;
}

struct box_t {
    // The box starts inside out, so the first ink pixel sets all four sides through min and max: a
    // pixel at (7, 9) gives 7, 9, 7, 9. With no ink x1 stays -1, which is what empty() tests.
    int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

class GuiText : public ::testing::Test {
protected:
    void SetUp() override {
        GUI_Init();
        GUI_SetPort(screen.port());
    }
    void paint(std::function<void()> f) { paint_once(0, 0, 480, 272, BACK, INK, std::move(f)); }
    // The box of the ink within rows y0 to y1.
    box_t ink(int y0 = 0, int y1 = 271) const {
        box_t b;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < 480; ++x)
                if (screen.at(x, y) == INK) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    mem_port_t screen;
};

TEST_F(GuiText, EveryFaceHasItsLineHeightWidthsAndCoverage) {
    for (const face_t& f : faces()) {
        SCOPED_TRACE(f.name);
        GUI_SetFont(f.font);
        EXPECT_EQ(GUI_GetFontDistY(), f.height);
        if (f.a_width) {
            EXPECT_EQ(GUI_GetCharDistX('A'), f.a_width);
        }
        for (int c = 0x20; c < 0x7F; ++c) EXPECT_GT(GUI_GetCharDistX(static_cast<uint16_t>(c)), 0) << c;
        for (int s : f.symbols) EXPECT_GT(GUI_GetCharDistX(static_cast<uint16_t>(s)), 0) << std::hex << s;
        int level1 = 0;
        // The level-1 characters fill rows 0xB0 to 0xD7 with 94 cells each, less the last five: 40
        // * 94 - 5 = 3755. The loop also passes codes between the rows, such as 0xB100, which must
        // measure 0 or the count comes out too high.
        for (int c = 0xB0A1; c <= 0xD7F9; ++c) {
            const int w = GUI_GetCharDistX(static_cast<uint16_t>(c));
            // Width 0 means the face lacks the character. That is no failure here, as
            // gb16_hz_small holds just 2899 of them; the total is compared after the loop.
            if (w == 0) continue;
            ++level1;
            EXPECT_EQ(w, f.hz_width) << std::hex << c;
        }
        EXPECT_EQ(level1, f.level1);
        EXPECT_EQ(GUI_GetCharDistX(0xF7FE), 0);  // no face has row 87's last cell
    }
}

TEST_F(GuiText, TextLandsWhereTheAlignmentFlagsSayAndMeasuresItsWidths) {
    struct align_t {
        int flags;
        int left, top;  // of the text's cell box, given its width w and height h
        int (*x)(int w), (*y)(int h);
    };
    // A right or bottom anchor is the last column or row of the cell box, hence the + 1: with w =
    // 40 the box runs from column 201 to 240.
    const align_t aligns[] = {
        {GUI_TA_LEFT | GUI_TA_TOP, 0, 0, [](int) { return 240; }, [](int) { return 130; }},
        {GUI_TA_RIGHT, 0, 0, [](int w) { return 240 - w + 1; }, [](int) { return 130; }},
        {GUI_TA_HCENTER | GUI_TA_VCENTER, 0, 0, [](int w) { return 240 - w / 2; },
         [](int h) { return 130 - h / 2; }},
        {GUI_TA_RIGHT | GUI_TA_BOTTOM, 0, 0, [](int w) { return 240 - w + 1; },
         [](int h) { return 130 - h + 1; }},
    };
    for (const face_t& f : faces()) {
        const std::string text = f.hz_width ? "Ag\xB0\xA1\xB0\xA2" : "Ag|j";
        // The copy lets the test attach the encoding without changing the shared face. It has to
        // live until the last paint of this round, since the lambda below hands out its address.
        GUI_FONT font = *f.font;
        font.pEnc = &gb_enc;
        GUI_SetFont(&font);
        const int w = GUI_GetCharDistX('A') + GUI_GetCharDistX('g') +
                      (f.hz_width ? 2 * f.hz_width : GUI_GetCharDistX('|') + GUI_GetCharDistX('j'));
        for (const align_t& a : aligns) {
            SCOPED_TRACE(std::string(f.name) + " align " + std::to_string(a.flags));
            paint([&] {
                GUI_SetFont(&font);
                GUI_SetTextMode(GUI_TM_TRANS);
                GUI_SetTextAlign(a.flags);
                GUI_DispStringAt(text.c_str(), 240, 130);
            });
            const box_t b = ink();
            ASSERT_FALSE(b.empty());
            const int x0 = a.x(w), y0 = a.y(f.height);
            EXPECT_GE(b.x0, x0);
            EXPECT_LE(b.x1, x0 + w - 1);
            EXPECT_LE(b.x0, x0 + 2);  // 'A' starts at the cell's left
            // The last glyph may leave blank columns at the right of its cell, so the ink may stop
            // short by a third of the line height: 5 columns for a height of 16, 8 for 24.
            EXPECT_GE(b.x1, x0 + w - 1 - f.height / 3);
            EXPECT_GE(b.y0, y0);
            EXPECT_LE(b.y1, y0 + f.height - 1);
            EXPECT_GE(b.y1 - b.y0 + 1, f.height / 2);
        }
    }
}

TEST_F(GuiText, LinesStackByTheLineHeightAndCentreEachOnItsOwn) {
    GUI_SetFont(&GUI_Font_gb16_ascii_wide);
    const int wide = GUI_GetCharDistX('W') * 4, narrow = GUI_GetCharDistX('i');
    paint([] {
        GUI_SetFont(&GUI_Font_gb16_ascii_wide);
        GUI_SetTextMode(GUI_TM_TRANS);
        GUI_SetTextAlign(GUI_TA_HCENTER);
        GUI_DispStringAt("WWWW\ni", 240, 100);
    });
    const box_t all = ink();
    EXPECT_GE(all.x0, 240 - wide / 2);
    EXPECT_LE(all.x1, 240 + wide / 2);
    EXPECT_GE(all.y0, 100);
    EXPECT_LE(all.y1, 131);
    // The second line is the narrow one, centred under the first.
    const box_t second = ink(116, 131);
    ASSERT_FALSE(second.empty());
    // One extra column on each side allows for the rounding of narrow / 2 when the width is odd.
    EXPECT_GE(second.x0, 240 - narrow / 2 - 1);
    EXPECT_LE(second.x1, 240 + narrow / 2 + 1);
}

TEST_F(GuiText, ACharacterOutsideTheFaceDrawsNothingAndTakesNoRoom) {
    GUI_FONT font = GUI_Font_gb16_ascii;
    font.pEnc = &gb_enc;
    // Paints s at (10, 10) and returns the top left 200 by 40 pixels, row by row. Comparing whole
    // pictures catches a stray mark as well as a 'B' shifted by room given to the character before
    // it.
    auto draw = [&](const char* s) {
        paint([&] {
            GUI_SetFont(&font);
            GUI_SetTextMode(GUI_TM_TRANS);
            GUI_DispStringAt(s, 10, 10);
        });
        std::vector<GUI_COLOR> px;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) px.push_back(screen.at(x, y));
        return px;
    };
    const auto plain = draw("AB");
    // The literal is split because a hex escape takes in every hex digit that follows, and 'B' is
    // one: written together, "\xA1B" would be a single escape.
    EXPECT_EQ(draw("A\xB0\xA1" "B"), plain);  // a level-1 character this face lacks
    EXPECT_EQ(draw("A\xF7\xFE" "B"), plain);  // a code of no character
    EXPECT_EQ(draw("A\x7F" "B"), plain);
    GUI_SetFont(&font);
    // Measured through the encoding itself: the four bytes are three characters, and the middle
    // one adds nothing. The font is set just before, as widths come from the current font.
    EXPECT_EQ(gb_enc.pfGetLineDistX("A\xB0\xA1" "B", 4), GUI_GetCharDistX('A') + GUI_GetCharDistX('B'));
}

// A text's width is the sum of its characters' widths, through the font's
// encoding, up to its first line feed.
TEST_F(GuiText, AStringsWidthIsTheSumOfItsCharactersWidths) {
    GUI_FONT hz = GUI_Font_gb16_hz;
    hz.pEnc = &gb_enc;
    struct case_t {
        const GUI_FONT* font;
        const char* text;
        std::vector<uint16_t> codes;  // the characters whose widths add up
    };
    const case_t cases[] = {
        {&GUI_Font_gb16_ascii, "Freq", {'F', 'r', 'e', 'q'}},
        {&GUI_Font_gb24_ascii, "10.000 MHz", {'1', '0', '.', '0', '0', '0', ' ', 'M', 'H', 'z'}},
        {&hz, "A\xB0\xA1" "1", {'A', 0xB0A1, '1'}},
        {&GUI_Font_gb16_ascii, "Wi\nWWWWWW", {'W', 'i'}},
        {&GUI_Font_gb16_ascii, "", {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.text);
        GUI_SetFont(c.font);
        int sum = 0;
        // The codes are looked up one at a time, without the decoding that the string goes
        // through. For the hz case the sum is 9 + 16 plus the width of '1', the bytes 0xB0 0xA1
        // counting as one character.
        for (uint16_t code : c.codes) sum += GUI_GetCharDistX(code);
        EXPECT_EQ(GUI_GetStringDistX(c.text), sum);
    }
    EXPECT_EQ(GUI_GetStringDistX(nullptr), 0);
    GUI_SetFont(nullptr);
    EXPECT_EQ(GUI_GetStringDistX("Freq"), 0);
}

// A number drawn in decimal looks as its text drawn at the same place: the
// digits asked for with leading zeros, the last ones of a longer value.
TEST_F(GuiText, DecimalOutputDrawsTheDigitsAskedFor) {
    struct case_t {
        I32 value;
        U8 digits;
        const char* text;
    };
    // The sign does not count as a digit: -5 with one digit gives "-5". Zero digits still draw
    // one, so 42 gives "2", and 123 cut to two digits gives "23".
    const case_t cases[] = {{7, 1, "7"}, {10, 2, "10"}, {3, 2, "03"}, {123, 2, "23"}, {-5, 1, "-5"}, {42, 0, "2"}};
    // Paints with a fixed font, mode and alignment and returns rows 40 to 79 of columns 100 to
    // 199, which take in the text centred on column 150. Both ways of drawing go through it, so
    // the drawing call is the one difference.
    auto picture = [&](std::function<void()> draw) {
        paint([&] {
            GUI_SetFont(&GUI_Font_gb16_ascii);
            GUI_SetTextMode(GUI_TM_TRANS);
            GUI_SetTextAlign(GUI_TA_HCENTER);
            draw();
            GUI_SetTextAlign(0);
        });
        std::vector<GUI_COLOR> px;
        for (int y = 40; y < 80; ++y)
            for (int x = 100; x < 200; ++x) px.push_back(screen.at(x, y));
        return px;
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.text);
        const auto want = picture([&] { GUI_DispStringAt(c.text, 150, 50); });
        EXPECT_EQ(picture([&] { GUI_DispDecAt(c.value, 150, 50, c.digits); }), want);
        // The screen still holds the picture GUI_DispDecAt made. Without this check two blank
        // pictures would count as equal.
        EXPECT_FALSE(ink(40, 79).empty());
    }
}

TEST_F(GuiText, GlyphsAreClippedToThePaintedWindow) {
    for (const GUI_FONT* font : {&GUI_Font_gb16_ascii, &GUI_Font_gb18_hz}) {
        GUI_FONT big = *font;
        big.XMag = big.YMag = 2;  // the magnified path too
        // The cast gives both list entries the type const GUI_FONT*; without it the list's element
        // type cannot be deduced.
        for (const GUI_FONT* f : {font, static_cast<const GUI_FONT*>(&big)}) {
            // The window covers columns 100 to 149 and rows 100 to 119. One text starts left of
            // and above it, the other runs past its right and bottom edges: a 16-row face at
            // normal size would reach row 125.
            paint_once(100, 100, 50, 20, BACK, INK, [f] {
                GUI_SetFont(f);
                GUI_SetTextMode(GUI_TM_TRANS);
                GUI_DispStringAt("WWWWWWWWWW", -5, -7);
                GUI_DispStringAt("MMMMMMMMMM", 30, 10);
            });
            const box_t b = ink();
            ASSERT_FALSE(b.empty());
            EXPECT_GE(b.x0, 100);
            EXPECT_GE(b.y0, 100);
            EXPECT_LE(b.x1, 149);
            EXPECT_LE(b.y1, 119);
            EXPECT_EQ(screen.writes_outside, 0);
        }
    }
}

TEST_F(GuiText, NormalModePaintsTheCellsOnTheBackgroundColour) {
    paint([] {
        GUI_SetFont(&GUI_Font_gb16_ascii);
        GUI_SetBkColor(0x0000FF);
        GUI_SetTextMode(GUI_TM_NORMAL);
        GUI_DispStringAt("AB", 10, 10);
    });
    GUI_SetFont(&GUI_Font_gb16_ascii);
    const int w = GUI_GetCharDistX('A') + GUI_GetCharDistX('B');
    // Normal mode fills whole cells, so over w columns and rows 10 to 25 the background and ink
    // pixels must add up to w * 16. A gap showing BACK, or a blended pixel, would make the sum
    // fall short.
    EXPECT_EQ(screen.count(10, 10, 10 + w - 1, 25, 0x0000FF) + screen.count(10, 10, 10 + w - 1, 25, INK),
              w * 16);
    EXPECT_EQ(screen.at(10 + w, 10), BACK);
}

TEST_F(GuiText, TheTextWidgetShowsACopyOfItsTextAtTheNextStep) {
    const WM_HWIN back = WM_CreateWindow(0, 0, 480, 272, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(BACK);
        GUI_FillRect(0, 0, 479, 271);
    }, 0);
    std::string text = "Freq";
    // The widget spans columns 100 to 299 and rows 100 to 139. Centred text therefore sits around
    // column 200, and a 16-row line takes rows 112 to 127, as (40 - 16) / 2 = 12.
    const TEXT_Handle t = TEXT_CreateEx(100, 100, 200, 40, back, WM_CF_SHOW, 0, 0, text.c_str());
    ASSERT_NE(t, 0);
    text = "XXXXXXXXXXXXXXXX";  // the widget keeps its own copy
    TEXT_SetFont(t, &GUI_Font_gb16_ascii_wide);
    TEXT_SetTextColor(t, INK);
    TEXT_SetTextAlign(t, GUI_TA_HCENTER | GUI_TA_VCENTER);
    WM_Exec();
    GUI_SetFont(&GUI_Font_gb16_ascii_wide);
    const int w = GUI_GetCharDistX('F') + GUI_GetCharDistX('r') + GUI_GetCharDistX('e') + GUI_GetCharDistX('q');
    box_t b = ink();
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 200 - w / 2 - 1);
    EXPECT_LE(b.x1, 200 + w / 2 + 1);
    EXPECT_GE(b.y0, 112);
    EXPECT_LE(b.y1, 127);
    EXPECT_TRUE(screen.all(100, 100, 299, 111, BACK));  // see-through without a background

    TEXT_SetText(t, "");
    EXPECT_FALSE(ink().empty());  // until the next step
    WM_Exec();
    EXPECT_TRUE(ink().empty());

    TEXT_SetBkColor(t, 0x00FF00);
    WM_Exec();
    EXPECT_TRUE(screen.all(100, 100, 299, 139, 0x00FF00));
    // GUI_INVALID_COLOR stands for no background. The widget then fills nothing itself, so the
    // BACK pixels come from the parent being painted again under it.
    TEXT_SetBkColor(t, GUI_INVALID_COLOR);
    WM_Exec();
    EXPECT_TRUE(screen.all(100, 100, 299, 139, BACK));

    // A holder whose paint sets its widget's text again: the step ends, as
    // the widget repaints (and with it the holder under it) only when the
    // text changes.
    static const char* holder_text;
    holder_text = "Ampl";
    const WM_HWIN holder = WM_CreateWindowAsChild(0, 200, 200, 40, back, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(BACK);
        GUI_FillRect(0, 0, 199, 39);
        // The extra bytes asked for at creation lie right after the window's object, so adding 1
        // to its pointer steps over the object to the stored handle.
        TEXT_Handle* mine = reinterpret_cast<TEXT_Handle*>(GUI_ALLOC_h2p(m->hWin) + 1);
        TEXT_SetText(*mine, holder_text);
    }, sizeof(TEXT_Handle));
    // The handle is written into the holder's extra bytes before the next WM_Exec, because the
    // holder's paint reads it from there.
    TEXT_Handle inner = TEXT_CreateEx(0, 0, 0, 0, holder, WM_CF_SHOW, 0, 0, "");
    *reinterpret_cast<TEXT_Handle*>(GUI_ALLOC_h2p(holder) + 1) = inner;
    TEXT_SetFont(inner, &GUI_Font_gb16_ascii);
    TEXT_SetTextColor(inner, INK);
    EXPECT_EQ(WM_Exec(), 1);
    EXPECT_FALSE(ink(200, 239).empty());
    holder_text = "";
    // Changing holder_text marks nothing for painting, so the holder has to be invalidated to run
    // its paint and hand on the new text.
    WM_InvalidateWindow(holder);
    EXPECT_EQ(WM_Exec(), 1);
    EXPECT_TRUE(ink(200, 239).empty());
    EXPECT_EQ(WM_Exec(), 0);  // nothing left
    WM_DeleteWindow(holder);

    // Setters on a window that is no TEXT widget change nothing.
    TEXT_SetText(back, "x");
    TEXT_SetBkColor(back, INK);
    WM_Exec();
    EXPECT_EQ(screen.at(5, 5), BACK);
    // The first TEXT widget goes with its parent: (150, 120) lay inside it, and the desktop's
    // colour there shows both gone.
    WM_DeleteWindow(back);
    WM_Exec();
    EXPECT_EQ(screen.at(150, 120), DESKTOP);
}

}  // namespace

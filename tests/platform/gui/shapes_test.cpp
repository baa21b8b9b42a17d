// The kit's pen and its shapes, read back from an in-memory screen: lines,
// polylines, polygon outlines and arcs take the pen's width, circles cover
// exactly the pixels of their definition, polygons land at their offset
// with inclusive corners, and 5-6-5 pictures show their colours clipped to
// the window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

namespace {

constexpr GUI_COLOR BACK = 0x202020, INK = 0xFFFFFF, DESKTOP = 0x000000;

class GuiShapes : public ::testing::Test {
protected:
    void SetUp() override {
        GUI_Init();
        GUI_SetPort(screen.port());
        GUI_AA_SetFactor(6);
    }
    void TearDown() override { GUI_SetPenSize(1); }
    // Paints with f in a 200 x 200 window at (100, 50).
    void paint(std::function<void()> f) { paint_once(100, 50, 200, 200, BACK, INK, std::move(f)); }
    GUI_COLOR at(int x, int y) const { return screen.at(100 + x, 50 + y); }  // window coordinates
    int ink_in(int x0, int y0, int x1, int y1) const { return screen.count(100 + x0, 50 + y0, 100 + x1, 50 + y1, INK); }
    // The pen's dot around (x, y) is all ink, and the pixels just past its
    // rows and columns are not: lo and hi are the dot's first and last
    // offsets (p 1: 0, 0; p 2: 0, 1; p 3: -1, 1).
    void expect_dot(int x, int y, int lo, int hi, const char* where) const {
        for (int dy = lo; dy <= hi; ++dy)
            for (int dx = lo; dx <= hi; ++dx) EXPECT_EQ(at(x + dx, y + dy), INK) << where << " +" << dx << "," << dy;
    }
    mem_port_t screen;
};

struct pen_case_t {
    U8 pen;
    int lo, hi;  // the dot's offsets from its pixel
};
const pen_case_t kPens[] = {{1, 0, 0}, {2, 0, 1}, {3, -1, 1}};

TEST_F(GuiShapes, LinesAndPolylinesTakeThePensWidthAtTheirEndsAndMiddle) {
    static const GUI_POINT hook[] = {{0, 0}, {30, 0}, {30, 30}};
    for (const pen_case_t& p : kPens) {
        SCOPED_TRACE(testing::Message() << "pen " << int(p.pen));
        paint([&] {
            EXPECT_EQ(GUI_SetPenSize(p.pen), 1) << "the pen starts at 1";
            GUI_DrawLine(10, 20, 40, 20);
            GUI_DrawLine(10, 40, 40, 55);
            GUI_DrawPolyLine(hook, 3, 60, 10);   // open: no line back to the start
            GUI_DrawPolygon(hook, 3, 110, 10);   // closed
            EXPECT_EQ(GUI_GetPenSize(), p.pen);
            GUI_SetPenSize(1);
        });
        // The horizontal line: its 31 pixels, each a dot of the pen.
        EXPECT_EQ(ink_in(0, 10, 50, 30), (31 + p.hi - p.lo) * (1 + p.hi - p.lo));
        expect_dot(10, 20, p.lo, p.hi, "left end");
        expect_dot(25, 20, p.lo, p.hi, "middle");
        expect_dot(40, 20, p.lo, p.hi, "right end");
        EXPECT_EQ(at(10 + p.lo - 1, 20), BACK);
        EXPECT_EQ(at(40 + p.hi + 1, 20), BACK);
        EXPECT_EQ(at(25, 20 + p.lo - 1), BACK);
        EXPECT_EQ(at(25, 20 + p.hi + 1), BACK);
        // The slanted line.
        expect_dot(10, 40, p.lo, p.hi, "slanted start");
        expect_dot(40, 55, p.lo, p.hi, "slanted end");
        EXPECT_EQ(at(40 + p.hi + 1, 55 + p.hi + 1), BACK);
        EXPECT_EQ(at(10 + p.lo - 1, 40 + p.lo - 1), BACK);
        // The polyline at its offset: its corners and the middles of its
        // two lines; the diagonal that would close it is not there.
        for (const GUI_POINT& c : hook) expect_dot(60 + c.x, 10 + c.y, p.lo, p.hi, "polyline corner");
        expect_dot(75, 10, p.lo, p.hi, "polyline top");
        expect_dot(90, 25, p.lo, p.hi, "polyline side");
        EXPECT_EQ(at(60 + 10, 10 + 10 + 3), BACK);
        EXPECT_EQ(at(60 + 15, 10 + 15), BACK);
        // The closed polygon has it.
        expect_dot(110 + 15, 10 + 15, p.lo, p.hi, "closing line");
        EXPECT_EQ(at(110 - 1 + p.lo, 10), BACK);
    }
}

TEST_F(GuiShapes, ArcsTakeThePenAndPenZeroDrawsThin) {
    for (const pen_case_t& p : kPens) {
        SCOPED_TRACE(testing::Message() << "pen " << int(p.pen));
        paint([&] {
            GUI_SetPenSize(p.pen);
            GUI_DrawArc(100, 60, 40, 20, 0, 180);    // the upper half
            GUI_DrawArc(100, 150, 30, 12, 360, 180); // the lower half, given either way round
            GUI_SetPenSize(1);
        });
        expect_dot(140, 60, p.lo, p.hi, "angle 0");
        expect_dot(100, 40, p.lo, p.hi, "angle 90");
        expect_dot(60, 60, p.lo, p.hi, "angle 180");
        EXPECT_EQ(at(140 + p.hi + 1, 60), BACK);
        EXPECT_EQ(at(100, 40 + p.lo - 1), BACK) << "nothing above the top";
        EXPECT_EQ(at(100, 40 + p.hi + 1), BACK) << "an outline";
        EXPECT_EQ(ink_in(50, 66, 150, 90), 0) << "nothing of the lower half";
        expect_dot(100, 162, p.lo, p.hi, "angle 270");
        expect_dot(130, 150, p.lo, p.hi, "angle 360");
        EXPECT_EQ(ink_in(60, 120, 140, 146), 0) << "nothing of the upper half";
        // No gap along the arc: each column between the ends has ink.
        for (int x = 61; x < 140; ++x) EXPECT_GT(ink_in(x, 38, x, 62), 0) << x;
    }
    paint([] { GUI_DrawArc(100, 60, 40, 20, 0, 180); });
    const std::vector<GUI_COLOR> thin = [&] {
        std::vector<GUI_COLOR> v;
        for (int y = 30; y < 70; ++y)
            for (int x = 50; x < 150; ++x) v.push_back(at(x, y));
        return v;
    }();
    paint([] {
        GUI_SetPenSize(0);
        GUI_DrawArc(100, 60, 40, 20, 0, 180);
        GUI_SetPenSize(1);
    });
    size_t i = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 50; x < 150; ++x) ASSERT_EQ(at(x, y), thin[i++]) << "pen 0 at " << x << "," << y;
}

// The filled circle holds the pixels with dx^2 + dy^2 <= r^2; the outline
// those of them with a neighbour outside.
TEST_F(GuiShapes, CirclesCoverExactlyTheirPixelsForEachRadius) {
    auto in_disc = [](int dx, int dy, int r) { return dx * dx + dy * dy <= r * r; };
    auto on_ring = [&](int dx, int dy, int r) {
        return in_disc(dx, dy, r) && (!in_disc(dx + 1, dy, r) || !in_disc(dx - 1, dy, r) ||
                                      !in_disc(dx, dy + 1, r) || !in_disc(dx, dy - 1, r));
    };
    for (int r : {0, 1, 2, 3, 4, 5, 7, 12, 30}) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        paint([r] {
            GUI_FillCircle(50, 100, r);
            GUI_DrawCircle(150, 100, r);
        });
        for (int dy = -r - 2; dy <= r + 2; ++dy) {
            for (int dx = -r - 2; dx <= r + 2; ++dx) {
                ASSERT_EQ(at(50 + dx, 100 + dy), in_disc(dx, dy, r) ? INK : BACK) << "filled " << dx << "," << dy;
                ASSERT_EQ(at(150 + dx, 100 + dy), on_ring(dx, dy, r) ? INK : BACK) << "outline " << dx << "," << dy;
            }
        }
    }
    paint([] {
        GUI_FillCircle(50, 100, -1);
        GUI_DrawCircle(150, 100, -1);
    });
    EXPECT_EQ(ink_in(0, 0, 199, 199), 0) << "a negative radius draws nothing";

    // With pen 2 every pixel of the outline becomes a 2 x 2 dot.
    paint([] {
        GUI_SetPenSize(2);
        GUI_DrawCircle(100, 100, 20);
        GUI_SetPenSize(1);
    });
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx)
            if (on_ring(dx, dy, 20)) expect_dot(100 + dx, 100 + dy, 0, 1, "ring");
    EXPECT_EQ(at(100, 100), BACK);
    EXPECT_EQ(at(100 + 22, 100), BACK);
}

// Polygons land at their offset; an upright rectangle's corners are
// inside, as GUI_FillRect fills them, for the plain and the antialiased
// fill and for the outline.
TEST_F(GuiShapes, PolygonsLandAtTheirOffsetWithInclusiveCorners) {
    static const GUI_POINT box[] = {{0, 0}, {35, 0}, {35, 20}, {0, 20}};
    struct case_t {
        const char* what;
        void (*draw)(const GUI_POINT*, int, int, int);
        bool filled;
    };
    const case_t cases[] = {{"fill", GUI_FillPolygon, true},
                            {"antialiased fill", GUI_AA_FillPolygon, true},
                            {"outline", GUI_DrawPolygon, false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        paint([&] { c.draw(box, 4, 40, 70); });
        for (int y = 69; y <= 91; ++y) {
            for (int x = 39; x <= 76; ++x) {
                const bool in = x >= 40 && x <= 75 && y >= 70 && y <= 90;
                const bool edge = x == 40 || x == 75 || y == 70 || y == 90;
                ASSERT_EQ(at(x, y), in && (c.filled || edge) ? INK : BACK) << x << "," << y;
            }
        }
    }

    // A slanted edge of the antialiased fill mixes its pixels with what lies
    // under it; the inside is solid and nothing lands far from the edges.
    static const GUI_POINT wedge[] = {{0, 0}, {60, 0}, {0, 30}};
    paint([] { GUI_AA_FillPolygon(wedge, 3, 20, 120); });
    int mixed = 0;
    for (int x = 1; x < 60; ++x) {
        const int y_edge = 120 + (60 - x) / 2;
        EXPECT_TRUE(screen.all(100 + 20 + x, 50 + 120, 100 + 20 + x, 50 + y_edge - 2, INK)) << x;
        mixed += at(20 + x, y_edge) != INK && at(20 + x, y_edge) != BACK;
        mixed += at(20 + x, y_edge + 1) != INK && at(20 + x, y_edge + 1) != BACK;
        EXPECT_EQ(at(20 + x, y_edge + 3), BACK) << x;
    }
    EXPECT_GT(mixed, 20);
    EXPECT_EQ(screen.writes_outside, 0);
}

// A 5-6-5 picture shows each pixel's colour; drawn across the window's edge
// only what lies inside shows, from the right row and column.
TEST_F(GuiShapes, FiveSixFivePicturesShowTheirColoursClippedToTheWindow) {
    struct pixel_t {
        uint16_t value;
        GUI_COLOR color;  // 0xBBGGRR
    };
    // Rows of 4 pixels padded to 10 bytes.
    const pixel_t pixels[3][4] = {
        {{0xFFFF, 0xFFFFFF}, {0x001F, 0x0000FF}, {0x07E0, 0x00FF00}, {0xF800, 0xFF0000}},
        {{0x0000, 0x000000}, {0x1234, 0x1045A5}, {0x8410, 0x848284}, {0x0841, 0x080808}},
        {{0xF81F, 0xFF00FF}, {0x07FF, 0x00FFFF}, {0x39E7, 0x393C39}, {0xFFE0, 0xFFFF00}},
    };
    static uint16_t data[3][5];
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) data[y][x] = pixels[y][x].value;
        data[y][4] = 0xAAAA;  // the padding is never drawn
    }
    static const GUI_BITMAP pic{4, 3, 10, 16, reinterpret_cast<const U8*>(data), nullptr, &GUI_DRAW_BMP565, "pic"};
    paint([] {
        GUI_DrawBitmap(&pic, 10, 20);
        GUI_DrawBitmap(&pic, -2, 198);  // columns 2 and 3 of rows 0 and 1 show
        GUI_DrawBitmap(&pic, 198, -1);  // columns 0 and 1 of rows 1 and 2 show
    });
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(10 + x, 20 + y), pixels[y][x].color) << x << "," << y;
    EXPECT_EQ(at(14, 20), BACK);
    EXPECT_EQ(at(10, 23), BACK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(at(x, 198 + y), pixels[y][2 + x].color) << x << "," << y;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(at(198 + x, y), pixels[1 + y][x].color) << x << "," << y;
    EXPECT_EQ(at(2, 198), BACK);
    EXPECT_EQ(at(197, 0), BACK);
    EXPECT_TRUE(screen.all(0, 0, 99, 271, DESKTOP));
    EXPECT_TRUE(screen.all(300, 0, 479, 271, DESKTOP));
    EXPECT_TRUE(screen.all(100, 250, 299, 271, DESKTOP));
    EXPECT_EQ(screen.writes_outside, 0);
}

}  // namespace

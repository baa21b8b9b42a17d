// The graphics kit's drawing calls, read back from an in-memory screen:
// plain lines and rectangles land on their pixels, antialiased shapes mix
// their edges with what lies under them, and all of it stays inside the
// window being painted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

namespace {

constexpr GUI_COLOR BACK = 0x202020, INK = 0xFFFFFF;
constexpr GUI_COLOR DESKTOP = 0x000000;  // what the desktop shows

class GuiDraw : public ::testing::Test {
protected:
    void SetUp() override {
        GUI_Init();
        GUI_SetPort(screen.port());
        GUI_AA_SetFactor(6);
    }
    // Paints with f in a 200 x 200 window at (100, 50).
    void paint(std::function<void()> f) { paint_once(100, 50, 200, 200, BACK, INK, std::move(f)); }
    GUI_COLOR at(int x, int y) const { return screen.at(100 + x, 50 + y); }  // window coordinates
    static bool mixed(GUI_COLOR c) { return c != BACK && c != INK; }
    mem_port_t screen;
};

TEST_F(GuiDraw, LinesAndRectanglesCoverTheirPixelsInclusively) {
    paint([] {
        GUI_DrawHLine(10, 5, 15);
        GUI_DrawVLine(30, 20, 10);  // ends given either way round
        GUI_DrawRect(50, 50, 60, 55);
        GUI_FillRect(80, 80, 70, 70);
        GUI_DrawLine(100, 100, 110, 105);
        GUI_DrawPoint(150, 150);
    });
    EXPECT_EQ(screen.count(100, 50, 299, 249, INK),
              11 + 11 + (2 * 11 + 2 * 4) + 121 + 11 + 1);
    EXPECT_EQ(at(5, 10), INK);
    EXPECT_EQ(at(15, 10), INK);
    EXPECT_EQ(at(30, 10), INK);
    EXPECT_EQ(at(30, 20), INK);
    EXPECT_EQ(at(55, 53), BACK);  // an outline only
    EXPECT_EQ(at(60, 55), INK);
    EXPECT_TRUE(screen.all(170, 120, 180, 130, INK));
    EXPECT_EQ(at(100, 100), INK);
    EXPECT_EQ(at(110, 105), INK);
    EXPECT_EQ(at(150, 150), INK);
}

TEST_F(GuiDraw, EverythingStaysInsideThePaintedWindow) {
    paint([] {
        GUI_FillRect(-1000, -1000, 1000, 1000);
        GUI_DrawLine(-300, -300, 500, 500);
        GUI_AA_FillCircle(0, 0, 300);
        GUI_AA_DrawLine(-50, 199, 400, 199);
    });
    EXPECT_TRUE(screen.all(100, 50, 299, 249, INK));
    EXPECT_TRUE(screen.all(0, 0, 99, 271, DESKTOP));
    EXPECT_TRUE(screen.all(300, 0, 479, 271, DESKTOP));
    EXPECT_TRUE(screen.all(100, 0, 299, 49, DESKTOP));
    EXPECT_TRUE(screen.all(100, 250, 299, 271, DESKTOP));
    EXPECT_EQ(screen.writes_outside, 0);
}

TEST_F(GuiDraw, AntialiasedLineIsSolidOnItsAxisAndMixedAtItsEdges) {
    paint([] {
        GUI_AA_DrawLine(10, 20, 90, 20);  // horizontal: one solid row
        GUI_AA_DrawLine(20, 40, 120, 90); // slanted
    });
    for (int x = 11; x <= 89; ++x) EXPECT_EQ(at(x, 20), INK) << x;
    EXPECT_EQ(at(50, 19), BACK);
    EXPECT_EQ(at(50, 21), BACK);
    int partial = 0;
    for (int x = 21; x < 120; ++x) {
        int y = 40 + (x - 20) / 2;
        EXPECT_NE(at(x, y) | at(x, y + 1) | at(x, y - 1), BACK) << "gap at " << x;
        partial += mixed(at(x, y)) + mixed(at(x, y + 1)) + mixed(at(x, y - 1));
    }
    EXPECT_GT(partial, 50);
    EXPECT_EQ(at(70, 40), BACK);  // far from it
}

TEST_F(GuiDraw, AntialiasedCircleAndArc) {
    paint([] {
        GUI_AA_FillCircle(50, 50, 20);
        GUI_AA_DrawArc(140, 140, 30, 20, 0, 90);  // right to top
    });
    EXPECT_TRUE(screen.all(100 + 40, 50 + 40, 100 + 60, 50 + 60, INK));
    EXPECT_EQ(at(50, 25), BACK);
    EXPECT_EQ(at(36, 36), at(64, 64));  // symmetric edge mixing
    EXPECT_TRUE(mixed(at(36, 36)) || at(36, 36) == INK);
    int edge = 0;
    for (int x = 20; x <= 80; ++x) edge += mixed(at(x, 50 - 20)) + mixed(at(x, 50 - 21));
    EXPECT_GT(edge, 0);

    EXPECT_NE(at(170, 140), BACK);  // angle 0: right of the centre
    EXPECT_NE(at(140, 120), BACK);  // angle 90: above it
    EXPECT_EQ(at(110, 140), BACK);  // angle 180: not drawn
    EXPECT_EQ(at(140, 160), BACK);  // angle 270: not drawn
    EXPECT_EQ(at(140, 140), BACK);  // an outline
}

// The filled ellipse covers exactly the pixels inside it, reaches its four
// extremes, stays inside the window and degenerates to a line at radius 0.
TEST_F(GuiDraw, FilledEllipseCoversThePixelsInsideIt) {
    struct shape_t {
        int x, y, rx, ry;
    };
    const shape_t shapes[] = {{50, 50, 30, 12}, {140, 60, 7, 25}, {150, 150, 10, 10},
                              {40, 150, 0, 9}, {100, 180, 15, 0}, {195, 195, 20, 20}};
    paint([&] {
        for (const shape_t& e : shapes) GUI_FillEllipse(e.x, e.y, e.rx, e.ry);
        GUI_FillEllipse(10, 10, -1, 5);  // nothing
    });
    auto inside = [&](int x, int y) {
        for (const shape_t& e : shapes) {
            const long long dx = x - e.x, dy = y - e.y, a2 = 1LL * e.rx * e.rx, b2 = 1LL * e.ry * e.ry;
            if (e.rx == 0 ? dx == 0 && dy * dy <= b2
                          : e.ry == 0 ? dy == 0 && dx * dx <= a2 : dx * dx * b2 + dy * dy * a2 <= a2 * b2)
                return true;
        }
        return false;
    };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(at(x, y), inside(x, y) ? INK : BACK) << x << "," << y;
    EXPECT_EQ(at(20, 50), INK);  // the extremes are reached
    EXPECT_EQ(at(80, 50), INK);
    EXPECT_EQ(at(50, 38), INK);
    EXPECT_EQ(at(50, 62), INK);
    EXPECT_TRUE(screen.all(300, 0, 479, 271, DESKTOP)) << "clipped at the window's edge";
    EXPECT_EQ(screen.writes_outside, 0);
}

// A filled polygon covers its inside and its edges, moved by its offset:
// a triangle with a vertical side and a point, and a concave shape whose
// notch stays empty.
TEST_F(GuiDraw, FilledPolygonCoversItsInsideAndEdgesAtItsOffset) {
    const GUI_POINT triangle[] = {{0, 0}, {0, 6}, {7, 3}};
    const GUI_POINT notch[] = {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}};
    paint([&] {
        GUI_FillPolygon(triangle, 3, 60, 20);
        GUI_FillPolygon(notch, 5, 100, 100);
        GUI_FillPolygon(nullptr, 3, 0, 0);  // nothing
        GUI_FillPolygon(triangle, 0, 0, 0);
    });
    // Row by row the triangle spans from its vertical side to the slanted
    // ones: 2, 4, 6, 8, 6, 4, 2 pixels, ending at (67, 23).
    const int widths[] = {2, 4, 6, 8, 6, 4, 2};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(screen.count(100 + 59, 50 + 20 + row, 100 + 70, 50 + 20 + row, INK), widths[row]) << row;
        EXPECT_EQ(at(60, 20 + row), INK) << "the vertical side, row " << row;
    }
    EXPECT_EQ(at(67, 23), INK) << "the point";
    EXPECT_EQ(at(59, 23), BACK);
    EXPECT_EQ(at(60, 19), BACK);
    EXPECT_EQ(at(60, 27), BACK);
    EXPECT_TRUE(screen.all(100 + 100, 50 + 100, 100 + 120, 50 + 104, INK)) << "above the notch";
    EXPECT_EQ(at(110, 118), BACK) << "the notch";
    EXPECT_EQ(at(101, 118), INK);
    EXPECT_EQ(at(119, 118), INK);
    EXPECT_EQ(at(100, 120), INK);
    EXPECT_EQ(at(120, 120), INK);
    EXPECT_EQ(at(121, 110), BACK);
    EXPECT_EQ(screen.writes_outside, 0);
}

TEST_F(GuiDraw, NoPortNoDrawing) {
    GUI_SetPort(nullptr);
    GUI_FillRect(0, 0, 479, 271);
    GUI_AA_FillCircle(10, 10, 5);
    const WM_HWIN h = WM_CreateWindow(0, 0, 100, 100, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(BACK);
        GUI_FillRect(0, 0, 99, 99);
    }, 0);
    EXPECT_EQ(WM_Exec(), 1);
    EXPECT_TRUE(screen.all(0, 0, 479, 271, 0x123456));
    // Installing the port paints every window at the next step.
    GUI_SetPort(screen.port());
    WM_Exec();
    EXPECT_TRUE(screen.all(0, 0, 99, 99, BACK));
    WM_DeleteWindow(h);
}

}  // namespace

// The graphics kit's touch calibration: each axis's raw readings at the
// screen's first and last coordinate, extrapolated through two points.
#include <gtest/gtest.h>

#include "platform/gui/GUI.h"
#include "tests/platform/gui/mem_port.h"

namespace {

struct cal_t {
    int x0, x1, y0, y1;
};
cal_t cal() {
    cal_t c{};
    GUI_TOUCH_GetCalData(0, &c.x0, &c.x1);
    GUI_TOUCH_GetCalData(1, &c.y0, &c.y1);
    return c;
}

TEST(GuiTouchCal, TwoPointsSetTheEdgesAndClosePointsAreRefused) {
    mem_port_t screen(480, 272);
    GUI_Init();
    GUI_SetPort(screen.port());
    cal_t c = cal();
    EXPECT_EQ(c.x0, 3945);  // where the kit starts
    EXPECT_EQ(c.x1, 155);
    EXPECT_EQ(c.y0, 220);
    EXPECT_EQ(c.y1, 3720);

    // The default points, given at 0 and the screen's size, as the UI does.
    EXPECT_EQ(GUI_TOUCH_Calibrate(0, 0, 480, 3945, 155), 0);
    EXPECT_EQ(GUI_TOUCH_Calibrate(1, 0, 272, 220, 3720), 0);
    c = cal();
    EXPECT_EQ(c.x0, 3945);
    EXPECT_EQ(c.x1, 163);
    EXPECT_EQ(c.y0, 220);
    EXPECT_EQ(c.y1, 3707);

    // Two inner points: extrapolated to both edges, truncated toward zero.
    EXPECT_EQ(GUI_TOUCH_Calibrate(0, 40, 440, 3600, 500), 0);
    c = cal();
    EXPECT_EQ(c.x0, 3910);
    EXPECT_EQ(c.x1, 198);  // 3600 - 3402.25, truncated

    struct refused_t {
        const char* what;
        int axis, a, b, raw_a, raw_b;
    } refused[] = {
        {"raw 10 apart", 1, 20, 250, 1000, 1010},
        {"raw 19 apart", 1, 20, 250, 1000, 1019},
        {"screen 19 apart", 1, 20, 39, 300, 3000},
        {"no such axis", 2, 20, 250, 300, 3000},
    };
    for (const refused_t& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_NE(GUI_TOUCH_Calibrate(r.axis, r.a, r.b, r.raw_a, r.raw_b), 0);
        EXPECT_EQ(cal().y0, 220);
        EXPECT_EQ(cal().y1, 3707);
    }
    EXPECT_EQ(GUI_TOUCH_Calibrate(1, 20, 40, 300, 320), 0);  // 20 apart each: accepted

    GUI_Init();  // a restart starts from the kit's values again
    EXPECT_EQ(cal().x1, 155);
}

}  // namespace

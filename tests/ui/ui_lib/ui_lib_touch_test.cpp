// Touch readings and the touch calibration in the UI over the running
// device task, the LCD's frame buffer and the graphics kit: the default
// points, the released state outside the calibrated range, a measured
// calibration accepted (stored, and mapping after a restart exactly as
// before it), refused by the check (printed, the file kept, the measured
// calibration left in force) or by the kit (the defaults back), or not
// stored (a failed save answers so); stored values a calibration could not
// have given left for the defaults; and calibrations spanning any ints
// mapped without overflow.
#include "ui/ui_lib/ui_lib_touch.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

struct mapped_t {
    int x, y, pressed;
    bool operator==(const mapped_t& o) const { return x == o.x && y == o.y && pressed == o.pressed; }
};
std::ostream& operator<<(std::ostream& out, const mapped_t& m)
{
    return out << "(" << m.x << "," << m.y << (m.pressed ? " pressed)" : " released)");
}

mapped_t touch(int raw_x, int raw_y)
{
    ui_touch_exec_raw(raw_x, raw_y);
    GUI_PID_STATE s{};
    GUI_TOUCH_GetState(&s);
    return mapped_t{s.Pressed ? s.x : -1, s.Pressed ? s.y : -1, s.Pressed};
}

// Where raw readings across both axes land.
std::vector<mapped_t> sweep()
{
    std::vector<mapped_t> out;
    for (int raw = 100; raw <= 4000; raw += 37) {
        out.push_back(touch(raw, 4100 - raw));
    }
    return out;
}

std::vector<int> calibration()
{
    std::vector<int> c(4);
    GUI_TOUCH_GetCalData(0, &c[0], &c[1]);
    GUI_TOUCH_GetCalData(1, &c[2], &c[3]);
    return c;
}

// A measurement at two points A and B: their screen coordinates, then the
// raw readings there.
ui_touch_adjust_record_t measured(int sxa, int sxb, int sya, int syb, int xa, int xb, int ya, int yb)
{
    return ui_touch_adjust_record_t{0, sxa, sxb, sya, syb, xa, xb, ya, yb, 0};
}

class UiLibTouch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app = vek_test::start_device_task(); }
    void SetUp() override
    {
        plat_set_app_dir(app);
        GUI_Init();
        ASSERT_EQ(drv_init_lcd_driver(), 0);  // the 480 x 272 screen
    }
    void TearDown() override { lcd_release(); }
    std::string stored() { return vek_test::read_file(app + "usr/config/VEK_usr_system_info.xml"); }

    static inline std::string app;
};

TEST_F(UiLibTouch, TheCalibrationFromTheDefaultsToAStoredOne)
{
    // Nothing stored: the defaults, edge to edge.
    ui_touch_adjust_record_t none{};
    EXPECT_EQ(dev_if_get_touch_adjust(&none), 0);
    ui_touch_calibration_init();
    EXPECT_EQ(calibration(), (std::vector<int>{3945, 163, 220, 3707}));
    EXPECT_EQ(touch(3945, 220), (mapped_t{0, 0, 1}));
    EXPECT_EQ(touch(163, 3707), (mapped_t{479, 271, 1}));
    EXPECT_EQ(touch(160, 3707), (mapped_t{-1, -1, 0}));  // outside 163..3945: released
    EXPECT_EQ(touch(2000, 4000), (mapped_t{-1, -1, 0}));
    ui_lib_deal_touch_msg(3945u | 3707u << 16);  // no message box is up
    GUI_PID_STATE state{};
    GUI_TOUCH_GetState(&state);
    EXPECT_EQ((mapped_t{state.x, state.y, state.Pressed}), (mapped_t{0, 271, 1}));

    // Refused by the check: raw X 3700 at screen 0 is too far from 3945.
    const std::string before = stored();
    ui_touch_adjust_record_t far = measured(0, 400, 0, 200, 3700, 540, 220, 2794);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ui_touch_calibration_apply(&far), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("touch_adjust->xMin = 3700\ntouch_adjust->xMax = "), std::string::npos) << printed;
    EXPECT_NE(printed.find("touch_adjust->yMax = "), std::string::npos) << printed;
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(calibration()[0], 3700);  // the measured one stays until the caller restores another

    // Refused by the kit: two points 10 raw units apart; the defaults return.
    ui_touch_adjust_record_t close = measured(40, 440, 30, 240, 3600, 3590, 600, 3300);
    EXPECT_EQ(ui_touch_calibration_apply(&close), 0);
    EXPECT_EQ(calibration(), (std::vector<int>{3945, 163, 220, 3707}));
    EXPECT_EQ(stored(), before);

    // Accepted: stored as the readings at the edges, and in force as stored.
    ui_touch_adjust_record_t good = measured(40, 440, 30, 240, 3620, 470, 610, 3300);
    EXPECT_EQ(ui_touch_calibration_apply(&good), 1);
    EXPECT_NE(stored(), before);
    ui_touch_adjust_record_t back{};
    EXPECT_EQ(dev_if_get_touch_adjust(&back), 1);
    EXPECT_EQ((std::vector<int>{back.xMin, back.xMax, back.yMin, back.yMax}),
              (std::vector<int>{good.xMin, good.xMax, good.yMin, good.yMax}));
    EXPECT_EQ(calibration(), (std::vector<int>{good.xMin, good.xMax, good.yMin, good.yMax}));
    const std::vector<mapped_t> mapped = sweep();

    // A restart: the kit starts anew and the UI's start-up applies what is
    // stored; every reading lands where it did.
    lcd_release();
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    EXPECT_EQ(calibration()[1], 155);  // the kit's own start
    ui_touch_calibration_init();
    EXPECT_EQ(sweep(), mapped);
}

TEST_F(UiLibTouch, ACalibrationNotStoredIsNotReportedStored)
{
    const std::string before = stored();
    ui_touch_adjust_record_t good = measured(40, 440, 30, 240, 3610, 480, 600, 3290);
    plat_set_rename_fault(true);  // the save of the system information fails
    const int applied = ui_touch_calibration_apply(&good);
    plat_set_rename_fault(false);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(stored(), before);
    // In force all the same, as the check gave it.
    EXPECT_EQ(calibration(), (std::vector<int>{good.xMin, good.xMax, good.yMin, good.yMax}));
}

TEST_F(UiLibTouch, StoredValuesACalibrationCannotGiveLeaveTheDefaults)
{
    struct stored_case {
        const char* what;
        int x0, x_last, y0, y_last;
        bool used;
    };
    const stored_case cases[] = {
        {"the window's edges", 3745, -45, 420, 3520, true},
        {"the window's other edges", 4145, 355, 20, 3920, true},
        {"the ints' ends", INT_MAX, INT_MIN, INT_MIN, INT_MAX, false},
        {"the axes' ends swapped", 155, 3945, 3720, 220, false},
        {"x at 0 too low", 3744, 155, 220, 3720, false},
        {"x at the last too high", 3945, 356, 220, 3720, false},
        {"y at 0 too low", 3945, 155, 19, 3720, false},
        {"y at the last too high", 3945, 155, 220, 3921, false},
    };
    for (const stored_case& c : cases) {
        ui_touch_adjust_record_t record{0, 0, 0, 0, 0, c.x0, c.x_last, c.y0, c.y_last, 0};
        ASSERT_EQ(dev_if_set_touch_adjust(&record), 1) << c.what;
        testing::internal::CaptureStdout();
        ui_touch_calibration_init();
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.used) {
            EXPECT_EQ(calibration(), (std::vector<int>{c.x0, c.x_last, c.y0, c.y_last})) << c.what;
            EXPECT_EQ(printed, "") << c.what;
        } else {
            EXPECT_EQ(calibration(), (std::vector<int>{3945, 163, 220, 3707})) << c.what;
            EXPECT_NE(printed.find("stored calibration " + std::to_string(c.x0) + " "), std::string::npos)
                << c.what << ": " << printed;
            EXPECT_EQ(touch(3945, 220), (mapped_t{0, 0, 1})) << c.what;
        }
    }
}

// A measured calibration is in force before its check: its points may lie
// anywhere, and the readings map through it all the same.
TEST_F(UiLibTouch, ACalibrationSpanningAnyIntsMapsWithoutOverflow)
{
    ui_touch_adjust_record_t wide = measured(0, 479, 0, 271, -2000000000, 2000000000, 220, 3707);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ui_touch_calibration_apply(&wide), 0);  // refused by the check
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(calibration(), (std::vector<int>{-2000000000, 2000000000, 220, 3707}));
    EXPECT_EQ(touch(0, 220), (mapped_t{239, 0, 1}));  // 2e9 * 479 / 4e9, truncated
    EXPECT_EQ(touch(4000, 3707), (mapped_t{239, 271, 1}));
}

}  // namespace

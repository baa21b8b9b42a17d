// The LCD's frame buffer over the simulated "sim/dev/fb0": the bring-up
// maps it, the kit draws into the back buffer turned by 180 degrees, and
// each execution step copies the picture out as XRGB8888 words; frame
// buffers the pixel routines cannot serve stop the process.
#include "drv/panel/drv_lcd.h"

#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/WM.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"

namespace {

class DrvLcd : public ::testing::Test {
protected:
    DrvLcd() : dir_(false) { plat_set_app_dir(dir_.path()); }
    void setting(const std::string& text) {
        ASSERT_TRUE(plat_make_dirs(dir_.file("sim/dev/")));
        std::ofstream(dir_.file("sim/dev/fb0.info")) << text << "\n";
    }
    std::string read(const std::string& rel) {
        std::ifstream in(dir_.file(rel), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The frame buffer's word at the upright pixel (x, y).
    uint32_t shown(int x, int y) {
        const std::string fb = read("sim/dev/fb0");
        uint32_t w = 0;
        const size_t at = (static_cast<size_t>(271 - y) * 480 + (479 - x)) * 4;
        if (at + 4 <= fb.size()) memcpy(&w, fb.data() + at, 4);
        return w;
    }
    vek_test::temp_app_dir dir_;
};

TEST_F(DrvLcd, BeforeTheBringUpNothingIsDrawn) {
    EXPECT_EQ(lcd_get_back_buffer_address(), nullptr);
    EXPECT_EQ(lcd_get_width(), 0);
    lcd_set_pixel(0, 0, 0xFFFFFF);
    EXPECT_EQ(lcd_get_pixel(0, 0), 0u);
    lcd_flush();
    lcd_clear_back_buffer();
}

TEST_F(DrvLcd, EveryStepShowsTheKitsPictureTurnedAndInXrgb) {
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    EXPECT_EQ(lcd_get_width(), 480);
    EXPECT_EQ(lcd_get_height(), 272);
    EXPECT_EQ(read("sim/dev/fb0").size(), 480u * 272 * 4);
    uint32_t* back = lcd_get_back_buffer_address();
    ASSERT_NE(back, nullptr);
    for (size_t i = 0; i < 480u * 272; ++i) ASSERT_EQ(back[i], 0u) << "the back buffer starts black";

    // Mirrored: pixel (0, 0) is the last word.
    lcd_set_pixel(0, 0, 0x123456);
    EXPECT_EQ(back[480 * 272 - 1], 0x123456u);
    lcd_xor_pixel(0, 0);
    EXPECT_EQ(lcd_get_pixel(0, 0), 0xFFFFFFu - 0x123456u);
    lcd_xor_pixel(0, 0);
    EXPECT_EQ(lcd_get_pixel(0, 0), 0x123456u);
    lcd_set_pixel(480, 0, 1);  // off the screen: nothing
    lcd_set_pixel(0, -1, 1);
    EXPECT_EQ(back[0], 0u);

    WM_CreateWindow(10, 20, 30, 40, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(0x0080FF);  // kit colours are 0xBBGGRR: orange
        GUI_FillRect(0, 0, 29, 39);
    }, 0);
    EXPECT_EQ(shown(10, 20), 0u);  // nothing before the step
    EXPECT_EQ(ui_exec_with_flush(), 1);
    EXPECT_EQ(shown(10, 20), 0xFF8000u);
    EXPECT_EQ(shown(39, 59), 0xFF8000u);
    EXPECT_EQ(shown(40, 59), 0u);
    EXPECT_EQ(shown(9, 20), 0u);
    EXPECT_EQ(read("sim/dev/fb0.flushes"), "1\n");
    EXPECT_EQ(ui_exec_with_flush(), 0);  // nothing left, still copied
    EXPECT_EQ(read("sim/dev/fb0.flushes"), "2\n");

    lcd_clear_back_buffer();
    lcd_flush();
    EXPECT_EQ(shown(10, 20), 0u);
}

TEST_F(DrvLcd, ThePngOfTheFrameBufferShowsThePictureUpright) {
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    WM_CreateWindow(0, 0, 480, 272, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(0x000000);
        GUI_FillRect(0, 0, 479, 271);
        GUI_SetColor(0x3366CC);  // R 0xCC, G 0x66, B 0x33
        GUI_FillRect(0, 0, 9, 4);
        GUI_SetColor(0x00FF00);
        GUI_DrawPixel(479, 271);
    }, 0);
    ui_exec_with_flush();
    const std::string png = dir_.file("screen.png");
    const std::string cmd = std::string(VEK_BINARY_DIR) + "/tools/fb_png " + dir_.file("sim/dev/fb0") + " " + png;
    ASSERT_EQ(system(cmd.c_str()), 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    ASSERT_EQ(image.width, 480u);
    ASSERT_EQ(image.height, 272u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto at = [&](int x, int y) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * 480 + x) * 3];
        return p[0] << 16 | p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(0, 0), 0xCC6633);
    EXPECT_EQ(at(9, 4), 0xCC6633);
    EXPECT_EQ(at(10, 4), 0);
    EXPECT_EQ(at(479, 271), 0x00FF00);
    EXPECT_EQ(at(478, 271), 0);
}

TEST_F(DrvLcd, FrameBuffersThePixelRoutinesCannotServeStopTheProcess) {
    struct case_t {
        const char* setting;
        int status;
    } cases[] = {{"info_fails", 2}, {"map_fails", 3}, {"480 272 16", 4}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.setting);
        setting(c.setting);
        EXPECT_EXIT(drv_init_lcd_driver(), ::testing::ExitedWithCode(c.status), "");
    }
}

}  // namespace

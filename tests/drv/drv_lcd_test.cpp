// The LCD's frame buffer over the simulated "sim/dev/fb0": the bring-up
// maps it, the kit draws into the back buffer turned by 180 degrees, and
// each execution step copies the picture out as XRGB8888 words; the line
// and bitmap routines follow the draw modes, the kit's time, delay and log
// reach the operating system, and frame buffers the pixel routines cannot
// serve stop the process.
#include "drv/panel/drv_lcd.h"

#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/vek_os.h"
#include "platform/gui/WM.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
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

TEST_F(DrvLcd, ASecondBringUpTakesTheNewScreenAndAFreshBuffer) {
    setting("480 272 32");
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    lcd_set_pixel(10, 10, 0x123456);
    // A larger screen at the next bring-up: the buffer is the new size, all
    // of it drawable, and black again.
    setting("800 480 32");
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    EXPECT_EQ(lcd_get_width(), 800);
    EXPECT_EQ(lcd_get_height(), 480);
    EXPECT_EQ(lcd_get_pixel(10, 10), 0u);
    lcd_set_pixel(799, 479, 0xABCDEF);
    EXPECT_EQ(lcd_get_pixel(799, 479), 0xABCDEFu);
    lcd_clear_back_buffer();
    lcd_flush();
    lcd_release();
}

// The routines' picture of one line of four pixels over a background, for
// each depth and draw mode: T the pixel's colour, B the background left as
// it was, X the background turned over.
TEST_F(DrvLcd, BitmapLinesFollowTheDrawModeOfTheirDepth) {
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    constexpr GUI_COLOR B = 0x111111;
    const GUI_COLOR table[16] = {0xA00000, 0xA10000, 0xA20000, 0xA30000, 0, 0, 0, 0,
                                 0,        0,        0,        0,        0, 0, 0, 0xAF0000};
    struct depth_t {
        int bpp;
        std::vector<U8> line;     // pixel values 0, a, 0, b
        bool table;
        GUI_COLOR a, b;           // their colours
        const char* modes[4];     // GUI_DM_NORMAL, XOR, TRANS, XOR | TRANS
    };
    const std::vector<depth_t> depths = {
        {1, {0x50}, true, 0xA10000, 0xA10000, {"TTTT", "BXBX", "BTBT", "BBBB"}},
        {2, {0x13}, true, 0xA10000, 0xA30000, {"TTTT", "BBBB", "BTBT", "BBBB"}},
        {4, {0x01, 0x0F}, true, 0xA10000, 0xAF0000, {"TTTT", "BBBB", "BTBT", "BBBB"}},
        {8, {0, 1, 0, 2}, true, 0xA10000, 0xA20000, {"TTTT", "BBBB", "BTBT", "BBBB"}},
        {16, {0, 0, 0x34, 0x12, 0, 0, 0xEF, 0xBE}, false, 0x1234, 0xBEEF, {"TTTT", "TTTT", "BTBT", "BTBT"}},
        {24, {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0, 0, 0, 0, 0, 0x56, 0x34, 0x12, 0}, false, 0xABCDEF, 0x123456,
         {"TTTT", "TTTT", "BTBT", "BTBT"}},
    };
    for (const depth_t& d : depths) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(::testing::Message() << d.bpp << " bits, mode " << mode);
            lcd_fill_rect(0, 0, 9, 0, B, GUI_DM_NORMAL);
            lcd_draw_bitmap(2, 0, 4, 1, d.bpp, static_cast<int>(d.line.size()), d.line.data(), 0,
                            d.table ? table : nullptr, mode);
            const GUI_COLOR drawn[4] = {d.table ? table[0] : 0, d.a, d.table ? table[0] : 0, d.b};
            std::string got;
            for (int i = 0; i < 4; ++i) {
                const GUI_COLOR c = lcd_get_pixel(2 + i, 0);
                got += c == B ? 'B' : c == 0xFFFFFF - B ? 'X' : c == drawn[i] ? 'T' : '?';
            }
            EXPECT_EQ(got, d.modes[mode]);
            EXPECT_EQ(lcd_get_pixel(1, 0), B);
            EXPECT_EQ(lcd_get_pixel(6, 0), B);
        }
    }
    // The first pixel of a short-depth line lies diff pixels into its byte
    // and lands as many pixels to the right; rows advance by bytes per line.
    const U8 rows[] = {0x10, 0xFF, 0x00, 0xFF};
    lcd_fill_rect(0, 0, 9, 1, B, GUI_DM_NORMAL);
    lcd_draw_bitmap(0, 0, 2, 2, 1, 2, rows, 3, table, GUI_DM_NORMAL);
    EXPECT_EQ(lcd_get_pixel(2, 0), B);
    EXPECT_EQ(lcd_get_pixel(3, 0), table[1]);
    EXPECT_EQ(lcd_get_pixel(4, 0), table[0]);
    EXPECT_EQ(lcd_get_pixel(5, 0), B);
    EXPECT_EQ(lcd_get_pixel(3, 1), table[0]) << "the second row starts two bytes on";
    lcd_draw_bitmap(0, 0, 4, 1, 32, 4, rows, 0, nullptr, GUI_DM_NORMAL);
    EXPECT_EQ(lcd_get_pixel(0, 0), B) << "an unknown depth draws nothing";

    // XOR lines and rectangles turn their pixels over; twice restores them.
    lcd_fill_rect(0, 0, 9, 9, B, GUI_DM_NORMAL);
    lcd_fill_rect(2, 2, 5, 4, 0x00FF00, GUI_DM_XOR);
    EXPECT_EQ(lcd_get_pixel(2, 2), 0xFFFFFF - B);
    EXPECT_EQ(lcd_get_pixel(5, 4), 0xFFFFFF - B);
    EXPECT_EQ(lcd_get_pixel(6, 4), B);
    lcd_draw_hline(2, 3, 5, 0, GUI_DM_XOR);
    lcd_draw_vline(5, 2, 4, 0, GUI_DM_XOR);
    EXPECT_EQ(lcd_get_pixel(3, 3), B);
    EXPECT_EQ(lcd_get_pixel(5, 3), 0xFFFFFF - B) << "turned three times";
    EXPECT_EQ(lcd_get_pixel(5, 2), B);
    lcd_draw_vline(7, 0, 9, 0x0000FF, GUI_DM_NORMAL);
    EXPECT_EQ(lcd_get_pixel(7, 9), 0x0000FFu);
}

// The kit's bitmap call clips the picture to the painted window and passes
// the rest on from the right byte and pixel.
TEST_F(DrvLcd, TheKitsBitmapIsClippedToTheWindow) {
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    constexpr GUI_COLOR B = 0x202020, INK = 0x00FFFF, CLEAR = 0x0000FF;
    static const GUI_COLOR colours[] = {CLEAR, INK};
    static const GUI_LOGPALETTE solid{2, 0, colours}, see_through{2, 1, colours};
    // 16 pixels: 0-3 and 12-15 set.
    static const U8 mono[] = {0xF0, 0x0F};
    // 4 bits a pixel: values 1, 2, ..., 8.
    static const U8 nibbles[] = {0x12, 0x34, 0x56, 0x78};
    static const GUI_COLOR ramp[16] = {0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    static const GUI_LOGPALETTE ramp_pal{16, 0, ramp};
    static const uint16_t wide[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static std::function<void()> paint;
    WM_CreateWindow(100, 50, 10, 4, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(B);
        GUI_FillRect(0, 0, 9, 3);
        paint();
    }, 0);
    paint = [] {
        const GUI_BITMAP a{16, 1, 2, 1, mono, &solid};
        GUI_DrawBitmap(&a, -5, 0);  // pixels 5 to 14 show
        const GUI_BITMAP b{16, 1, 2, 1, mono, &see_through};
        GUI_DrawBitmap(&b, -5, 1);
        const GUI_BITMAP c{8, 1, 4, 4, nibbles, &ramp_pal};
        GUI_DrawBitmap(&c, -3, 2);  // from the fourth pixel, inside its byte
        const GUI_BITMAP d{5, 2, 10, 16, reinterpret_cast<const U8*>(wide), nullptr};
        GUI_DrawBitmap(&d, 7, 3);   // two rows, the second below the window
    };
    ui_exec_with_flush();
    for (int x = 100; x <= 106; ++x) {
        EXPECT_EQ(lcd_get_pixel(x, 50), CLEAR) << x;
        EXPECT_EQ(lcd_get_pixel(x, 51), B) << "a transparent palette leaves clear bits: " << x;
    }
    for (int x = 107; x <= 109; ++x) {
        EXPECT_EQ(lcd_get_pixel(x, 50), INK) << x;
        EXPECT_EQ(lcd_get_pixel(x, 51), INK) << x;
    }
    EXPECT_EQ(lcd_get_pixel(110, 50), 0u) << "nothing beyond the window";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lcd_get_pixel(100 + i, 52), ramp[4 + i]) << i;
    EXPECT_EQ(lcd_get_pixel(105, 52), B);
    EXPECT_EQ(lcd_get_pixel(107, 53), 1u);
    EXPECT_EQ(lcd_get_pixel(109, 53), 3u);
    EXPECT_EQ(lcd_get_pixel(107, 54), 0u);
    EXPECT_EQ(lcd_get_pixel(99, 50), 0u);
}

// The kit's clock, delay and log lines go through the port to the operating
// system: the delay sleeps through the sleeper after an execution step.
TEST_F(DrvLcd, TheKitsTimeDelayAndLogReachTheOperatingSystem) {
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    gos_monotonic_time_t t0{}, t1{};
    gos_get_monotonic_time(&t0);
    const int now = GUI_GetTime();
    gos_get_monotonic_time(&t1);
    EXPECT_GE(now, static_cast<int>(t0.seconds * 1000 + t0.microseconds / 1000));
    EXPECT_LE(now, static_cast<int>(t1.seconds * 1000 + t1.microseconds / 1000));

    static std::vector<unsigned long long> slept;
    lcd_set_sleeper([](unsigned long long us) { slept.push_back(us); });
    GUI_Delay(25);
    lcd_set_sleeper(nullptr);
    EXPECT_EQ(slept, std::vector<unsigned long long>{25000});
    EXPECT_EQ(read("sim/dev/fb0.flushes"), "1\n") << "the delay ran an execution step";

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WM_CreateWindowAsChild(0, 0, 10, 10, 999, WM_CF_SHOW, nullptr, 0), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("UCGUI WARN::", 0), 0u) << out;
}

// A missing device: the frame-buffer modules are loaded from the program's
// folder through the platform seam, in order, then the device is tried
// every millisecond until it opens; each failed try is reported.
TEST_F(DrvLcd, AMissingDeviceLoadsTheModulesAndIsTriedUntilItAppears) {
    setting("missing");
    plat_clear_command_journal();
    static std::string info;
    static std::vector<unsigned long long> slept;
    info = dir_.file("sim/dev/fb0.info");
    slept.clear();
    lcd_set_sleeper([](unsigned long long us) {
        slept.push_back(us);
        if (slept.size() == 3) std::ofstream(info) << "\n";  // the driver is up now
    });
    GUI_Init();
    ::testing::internal::CaptureStdout();
    const int result = drv_init_lcd_driver();
    const std::string out = ::testing::internal::GetCapturedStdout();
    lcd_set_sleeper(nullptr);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(lcd_get_width(), 480);
    EXPECT_EQ(slept, (std::vector<unsigned long long>{1000, 1000, 1000}));

    char dir[200];
    ASSERT_TRUE(gos_get_exe_dir(dir, sizeof dir));
    const std::vector<std::string> modules{"cfbcopyarea", "cfbfillrect", "cfbimgblt", "da8xx-fb"};
    const std::vector<std::string> journal = plat_command_journal();
    ASSERT_EQ(journal.size(), modules.size());
    size_t at = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string path = std::string(dir) + "drivers/" + modules[i] + ".ko";
        const std::string& entry = journal[i];
        EXPECT_EQ(entry.substr(entry.find('\t') + 1), "insmod " + path);
        const size_t shown = out.find("[shell cmd]:\"insmod " + path + ";\"\n", at);
        EXPECT_NE(shown, std::string::npos) << out;
        at = shown;
    }
    // The first two tries failed.
    const std::string retry = "LCD:try open(/dev/fb0) and usleep(time=1000);";
    size_t retries = 0;
    for (size_t p = out.find(retry); p != std::string::npos; p = out.find(retry, p + 1)) ++retries;
    EXPECT_EQ(retries, 2u) << out;
    EXPECT_NE(out.find("line:\033[0m00102"), std::string::npos) << out;
}

// When it never appears, the bring-up waits 10 s after the hundred tries and
// then ends the process, as the screen information cannot be read.
TEST_F(DrvLcd, ADeviceThatNeverAppearsEndsTheProcessAfterTheTriesAndTheWait) {
    setting("missing");
    EXPECT_EXIT(
        {
            static int tries = 0;
            lcd_set_sleeper([](unsigned long long us) {
                if (us == 1000) {
                    ++tries;
                    return;
                }
                fprintf(stderr, "%d tries, then %llu us\n", tries, us);
            });
            drv_init_lcd_driver();
        },
        ::testing::ExitedWithCode(2), "100 tries, then 10000000 us");
}

// The release gives back the mapping, the device and the back buffer; the
// kit's steps then change nothing, and a new bring-up starts afresh.
TEST_F(DrvLcd, TheReleaseGivesBackTheMappingTheDeviceAndTheBackBuffer) {
    const std::string device = dir_.file("sim/dev/fb0");
    auto mapped = [&] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(device) != std::string::npos) return true;
        return false;
    };
    auto open_fds = [&] {
        int n = 0;
        for (int fd = 0; fd < 1024; ++fd) {
            char link[64], target[4096];
            snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            const ssize_t len = readlink(link, target, sizeof target - 1);
            if (len > 0 && std::string(target, static_cast<size_t>(len)) == device) ++n;
        }
        return n;
    };
    GUI_Init();
    ASSERT_EQ(drv_init_lcd_driver(), 0);
    EXPECT_TRUE(mapped());
    EXPECT_EQ(open_fds(), 1);
    WM_CreateWindow(0, 0, 10, 10, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetColor(0x0000FF);
        GUI_FillRect(0, 0, 9, 9);
    }, 0);
    ui_exec_with_flush();
    EXPECT_EQ(shown(0, 0), 0xFF0000u);

    lcd_release();
    EXPECT_FALSE(mapped());
    EXPECT_EQ(open_fds(), 0);
    EXPECT_EQ(lcd_get_screen_address(), nullptr);
    EXPECT_EQ(lcd_get_back_buffer_address(), nullptr);
    EXPECT_EQ(lcd_get_width(), 0);
    lcd_set_pixel(0, 0, 1);
    EXPECT_EQ(lcd_get_pixel(0, 0), 0u);
    WM_InvalidateWindow(WM_GetDesktopWindow());
    ui_exec_with_flush();
    EXPECT_EQ(read("sim/dev/fb0.flushes"), "1\n") << "no copy without a screen";

    ASSERT_EQ(drv_init_lcd_driver(), 0);
    EXPECT_EQ(open_fds(), 1);
    EXPECT_EQ(lcd_get_pixel(0, 0), 0u) << "a new back buffer starts black";
    WM_InvalidateWindow(WM_GetDesktopWindow());
    ui_exec_with_flush();
    EXPECT_EQ(read("sim/dev/fb0.flushes"), "2\n");
    EXPECT_EQ(shown(0, 0), 0xFF0000u);
}

}  // namespace

// The front panel's pictures as the simulated frame buffer shows them:
// each has its size, name and 5-6-5 format, drawn at a place the frame
// buffer there holds its array's pixels as XRGB words, clipped to the
// window being painted, and the draw trace names it. The artwork itself is
// not checked.
#include "ui/pui_if/pui_if_pictures.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/GUI_Trace.h"
#include "tests/ui/ui_screen.h"

namespace {

struct picture_t {
    pui_picture_t id;
    const char* name;
    int width, height;
};
const picture_t kPictures[] = {
    {PUI_PICTURE_LAN_CONNECTED, "lan_connected", 20, 20},
    {PUI_PICTURE_LAN_DISCONNECTED, "lan_disconnected", 20, 20},
    {PUI_PICTURE_LOCK_CLOSED, "lock_closed", 20, 20},
    {PUI_PICTURE_LOCK_OPEN, "lock_open", 20, 20},
    {PUI_PICTURE_COMBINE_0, "combine_0", 320, 185},
    {PUI_PICTURE_COMBINE_1, "combine_1", 320, 185},
    {PUI_PICTURE_COMBINE_2, "combine_2", 320, 185},
    {PUI_PICTURE_COMBINE_3, "combine_3", 320, 185},
    {PUI_PICTURE_PHASE_LOCKED_CH1, "phase_locked_ch1", 231, 178},
    {PUI_PICTURE_PHASE_LOCKED_CH2, "phase_locked_ch2", 231, 178},
    {PUI_PICTURE_INDEPENDENT_CH1, "independent_ch1", 230, 180},
    {PUI_PICTURE_INDEPENDENT_CH2, "independent_ch2", 230, 180},
    {PUI_PICTURE_USB, "usb", 20, 16},
    {PUI_PICTURE_USB_HIGHLIGHTED, "usb_highlighted", 20, 16},
    {PUI_PICTURE_DISK, "disk", 20, 18},
    {PUI_PICTURE_DISK_HIGHLIGHTED, "disk_highlighted", 20, 18},
};

constexpr GUI_COLOR BACK = 0x123456;

// The array's pixel (x, y) as the frame buffer's XRGB8888 word: the 5-6-5
// value has blue in its top bits, each part widened by its own top bits.
uint32_t xrgb_of(const GUI_BITMAP* bm, int x, int y) {
    uint16_t v;
    std::memcpy(&v, bm->pData + static_cast<size_t>(y) * bm->BytesPerLine + 2 * static_cast<size_t>(x), 2);
    const uint32_t b = v >> 11, g = (v >> 5) & 0x3F, r = v & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The frame buffer's words, read as they are stored (turned by 180
// degrees), at upright screen coordinates.
class frame_buffer_t {
public:
    frame_buffer_t() {
        std::ifstream in(plat_app_dir() + "sim/dev/fb0", std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    uint32_t at(int x, int y) const {
        uint32_t w = 0;
        const size_t i = (static_cast<size_t>(ui_test::kHeight - 1 - y) * ui_test::kWidth + (ui_test::kWidth - 1 - x)) * 4;
        if (i + 4 <= bytes_.size()) std::memcpy(&w, bytes_.data() + i, 4);
        return w;
    }

private:
    std::vector<char> bytes_;
};
constexpr uint32_t BACK_XRGB = 0x563412;

std::vector<GUI_DRAW_SEEN> calls;

class PuiIfPictures : public ::testing::Test {
protected:
    PuiIfPictures() { GUI_SetDrawObserver([](const GUI_DRAW_SEEN& s, void*) { calls.push_back(s); }, nullptr); }
    ~PuiIfPictures() override { GUI_SetDrawObserver(nullptr, nullptr); }
    // Paints the window (x, y, w, h) with the background, then draws the
    // picture at (px, py) in it; the frame buffer afterwards.
    frame_buffer_t draw(const GUI_BITMAP* pic, int x, int y, int w, int h, int px, int py) {
        static std::function<void()> job;
        job = [=] {
            ui_if_gui_fill_rect(0, 0, w - 1, h - 1, BACK);
            ui_if_gui_draw_bitmap(pic, px, py);
        };
        const WM_HWIN win = ui_if_creat_wm(x, y, w, h, WM_CF_SHOW, [](WM_MESSAGE* m) {
            if (m->MsgId == WM_PAINT) job();
        }, 0);
        calls.clear();
        screen_.show();
        frame_buffer_t fb;
        WM_DeleteWindow(win);
        screen_.show();
        window_ = win;
        return fb;
    }
    ui_test::app_dir_t dir_;
    ui_test::screen_t screen_;
    WM_HWIN window_ = 0;
};

TEST_F(PuiIfPictures, EachPictureHasItsSizeNameAndFormat) {
    std::set<std::string> names;
    for (const picture_t& p : kPictures) {
        SCOPED_TRACE(p.name);
        const GUI_BITMAP* bm = pui_picture(p.id);
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->XSize, p.width);
        EXPECT_EQ(bm->YSize, p.height);
        EXPECT_EQ(bm->BitsPerPixel, 16);
        EXPECT_EQ(bm->BytesPerLine, 2 * p.width);
        EXPECT_EQ(bm->pPal, nullptr);
        EXPECT_EQ(bm->pMethods, &GUI_DRAW_BMP565);
        ASSERT_NE(bm->pData, nullptr);
        ASSERT_NE(bm->pName, nullptr);
        EXPECT_STREQ(bm->pName, p.name);
        names.insert(bm->pName);
    }
    EXPECT_EQ(names.size(), std::size(kPictures));
    EXPECT_EQ(static_cast<size_t>(PUI_PICTURE_COUNT), std::size(kPictures)) << "every picture is in the table above";
    EXPECT_EQ(pui_picture(PUI_PICTURE_COUNT), nullptr);

    // The variants of a picture are pictures of their own.
    for (const picture_t& a : kPictures) {
        for (const picture_t& b : kPictures) {
            if (a.id >= b.id || a.width != b.width || a.height != b.height) continue;
            EXPECT_NE(std::memcmp(pui_picture(a.id)->pData, pui_picture(b.id)->pData,
                                  static_cast<size_t>(2 * a.width * a.height)),
                      0)
                << a.name << " and " << b.name;
        }
    }
}

// Drawn at a place in a window, the frame buffer there holds the array's
// pixels and the window's background around it; the trace names it there.
TEST_F(PuiIfPictures, EachPictureIsDrawnWhereItIsPlaced) {
    for (const picture_t& p : kPictures) {
        SCOPED_TRACE(p.name);
        const GUI_BITMAP* bm = pui_picture(p.id);
        ASSERT_NE(bm, nullptr);
        const frame_buffer_t fb = draw(bm, 80, 40, 400, 230, 7, 5);
        const int x0 = 87, y0 = 45;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(fb.at(x0 + x, y0 + y), xrgb_of(bm, x, y)) << "pixel " << x << "," << y << "; "
                                                                     << ui_test::keep_png();
        for (int y = y0 - 1; y <= y0 + p.height; ++y) {
            EXPECT_EQ(fb.at(x0 - 1, y), BACK_XRGB);
            EXPECT_EQ(fb.at(x0 + p.width, y), BACK_XRGB);
        }
        for (int x = x0; x < x0 + p.width; ++x) {
            EXPECT_EQ(fb.at(x, y0 - 1), BACK_XRGB);
            EXPECT_EQ(fb.at(x, y0 + p.height), BACK_XRGB);
        }
        std::vector<const GUI_DRAW_SEEN*> drawn;
        for (const GUI_DRAW_SEEN& s : calls)
            if (std::string(s.call) == "GUI_DrawBitmap") drawn.push_back(&s);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->picture, p.name);
        EXPECT_EQ(drawn[0]->hWin, window_);
        EXPECT_EQ(drawn[0]->points, (std::vector<GUI_DRAW_POINT>{{x0, y0}}));
        EXPECT_EQ(drawn[0]->rx, p.width);
        EXPECT_EQ(drawn[0]->ry, p.height);
    }
}

// Placed across the window's edges, only what lies inside it shows, each
// pixel from its own row and column of the array.
TEST_F(PuiIfPictures, APictureIsClippedToTheWindowBeingPainted) {
    const GUI_BITMAP* bm = pui_picture(PUI_PICTURE_COMBINE_2);
    ASSERT_NE(bm, nullptr);
    const frame_buffer_t fb = draw(bm, 100, 100, 200, 100, -10, -20);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(fb.at(100 + x, 100 + y), xrgb_of(bm, 10 + x, 20 + y)) << x << "," << y;
    for (int y = 80; y < 220; ++y) {
        EXPECT_EQ(fb.at(99, y), 0u) << "the desktop's black left of the window";
        EXPECT_EQ(fb.at(300, y), 0u);
    }
    for (int x = 80; x < 320; ++x) {
        EXPECT_EQ(fb.at(x, 99), 0u);
        EXPECT_EQ(fb.at(x, 200), 0u);
    }
    // Its bottom right part, from the window's top left corner.
    const frame_buffer_t corner = draw(pui_picture(PUI_PICTURE_LOCK_CLOSED), 100, 100, 200, 100, -15, -12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(corner.at(100 + x, 100 + y), xrgb_of(pui_picture(PUI_PICTURE_LOCK_CLOSED), 15 + x, 12 + y));
    EXPECT_EQ(corner.at(105, 100), BACK_XRGB);
    EXPECT_EQ(corner.at(100, 108), BACK_XRGB);
}

}  // namespace

// The kit's test hooks: the text trace names each line drawn with its
// window, place and font, only for windows that show, and the window dump
// gives the tree with positions, sizes, flags, visibility and focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"
#include "platform/gui/GUI_Trace.h"
#include "platform/gui/TEXT.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

namespace {

std::vector<GUI_TEXT_SEEN> seen;
void observe(const GUI_TEXT_SEEN& s, void* user) {
    EXPECT_EQ(user, &seen);
    seen.push_back(s);
}

void plain(WM_MESSAGE* m) {
    if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
    GUI_SetColor(0x404040);
    GUI_FillRect(0, 0, WM_GetWindowSizeX(m->hWin) - 1, WM_GetWindowSizeY(m->hWin) - 1);
}

// The text lines seen for window h, in drawing order.
std::vector<GUI_TEXT_SEEN> lines_of(WM_HWIN h) {
    std::vector<GUI_TEXT_SEEN> out;
    for (const GUI_TEXT_SEEN& s : seen)
        if (s.hWin == h) out.push_back(s);
    return out;
}

const WM_DUMP_ITEM* find(const std::vector<WM_DUMP_ITEM>& tree, WM_HWIN h) {
    for (const WM_DUMP_ITEM& d : tree)
        if (d.hWin == h) return &d;
    return nullptr;
}

class GuiTrace : public ::testing::Test {
protected:
    GuiTrace() {
        GUI_Init();
        GUI_SetPort(port_.port());
        seen.clear();
        GUI_SetTextObserver(observe, &seen);
    }
    ~GuiTrace() override { GUI_SetTextObserver(nullptr, nullptr); }
    mem_port_t port_;
};

TEST_F(GuiTrace, EachLineDrawnIsSeenWithItsWindowPlaceAndFont) {
    const WM_HWIN panel = WM_CreateWindow(40, 30, 200, 100, WM_CF_SHOW, plain, 0);
    const TEXT_Handle centred = TEXT_CreateEx(0, 0, 200, 40, panel, WM_CF_SHOW, 0, 0, "Freq\nAmpl");
    TEXT_SetFont(centred, &GUI_Font_gb16_ascii);
    TEXT_SetTextAlign(centred, GUI_TA_HCENTER | GUI_TA_VCENTER);
    const TEXT_Handle hidden = TEXT_CreateEx(0, 50, 100, 20, panel, 0, 0, 0, "not shown");
    TEXT_SetFont(hidden, &GUI_Font_gb16_ascii);
    // A child whose parent is hidden draws nothing either.
    const WM_HWIN off = WM_CreateWindowAsChild(0, 70, 100, 30, panel, 0, plain, 0);
    const TEXT_Handle under_off = TEXT_CreateEx(0, 0, 100, 20, off, WM_CF_SHOW, 0, 0, "under");
    TEXT_SetFont(under_off, &GUI_Font_gb16_ascii);

    ASSERT_TRUE(seen.empty()) << "nothing is drawn before the step";
    WM_Exec();

    GUI_SetFont(&GUI_Font_gb16_ascii);
    const int freq_w = GUI_GetCharDistX('F') + GUI_GetCharDistX('r') + GUI_GetCharDistX('e') +
                       GUI_GetCharDistX('q');
    const std::vector<GUI_TEXT_SEEN> got = lines_of(centred);
    ASSERT_EQ(got.size(), 2u) << WM_DumpText();
    EXPECT_EQ(got[0].text, "Freq");
    EXPECT_EQ(got[0].x, (200 - freq_w) / 2);
    EXPECT_EQ(got[0].y, (40 - 2 * 16) / 2);
    EXPECT_EQ(got[1].text, "Ampl");
    EXPECT_EQ(got[1].y, got[0].y + 16);
    EXPECT_EQ(got[0].font, &GUI_Font_gb16_ascii);
    EXPECT_TRUE(lines_of(hidden).empty());
    EXPECT_TRUE(lines_of(under_off).empty());

    // Text drawn in a paint of one's own is seen in that window, at the
    // place the alignment gives it.
    seen.clear();
    static WM_HWIN painted = 0;
    painted = WM_CreateWindow(300, 200, 100, 40, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) return WM_DefaultProc(m);
        GUI_SetFont(&GUI_Font_gb24_ascii);
        GUI_SetTextAlign(GUI_TA_RIGHT);
        GUI_DispStringAt("12", 99, 5);
        GUI_SetTextAlign(0);
    }, 0);
    WM_Exec();
    GUI_SetFont(&GUI_Font_gb24_ascii);
    const std::vector<GUI_TEXT_SEEN> own = lines_of(painted);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].text, "12");
    EXPECT_EQ(own[0].x, 100 - GUI_GetCharDistX('1') - GUI_GetCharDistX('2'));
    EXPECT_EQ(own[0].y, 5);
    EXPECT_EQ(own[0].font, &GUI_Font_gb24_ascii);

    // Shown later, the hidden text is drawn; without an observer nothing is seen.
    seen.clear();
    WM_ShowWindow(hidden);
    WM_Exec();
    ASSERT_EQ(lines_of(hidden).size(), 1u);
    EXPECT_EQ(lines_of(hidden)[0].text, "not shown");
    GUI_SetTextObserver(nullptr, nullptr);
    seen.clear();
    TEXT_SetText(centred, "Offset");
    WM_Exec();
    EXPECT_TRUE(seen.empty());
}

TEST_F(GuiTrace, TheDumpGivesTheTreeWithPlacesFlagsVisibilityAndFocus) {
    const WM_HWIN a = WM_CreateWindow(10, 20, 300, 200, WM_CF_SHOW, plain, 0);
    const WM_HWIN b = WM_CreateWindowAsChild(5, 6, 0, 0, a, WM_CF_SHOW | WM_CF_HASTRANS, plain, 0);
    const WM_HWIN c = WM_CreateWindowAsChild(50, 60, 40, 30, a, 0, plain, 0);
    const WM_HWIN d = WM_CreateWindowAsChild(1, 2, 10, 10, c, WM_CF_SHOW, plain, 0);
    const WM_HWIN e = WM_CreateWindow(400, 0, 80, 50, WM_CF_SHOW, plain, 0);
    WM_SetFocus(d);

    std::vector<WM_DUMP_ITEM> tree = WM_DumpTree();
    const std::string text = WM_DumpText();
    ASSERT_EQ(tree.size(), 6u) << text;
    EXPECT_EQ(tree[0].hWin, WM_GetDesktopWindow());
    EXPECT_EQ(tree[0].depth, 0);
    // Parents before children, siblings bottom to top.
    const std::vector<WM_HWIN> order{a, b, c, d, e};
    const std::vector<int> depths{1, 2, 2, 3, 1};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(tree[i + 1].hWin, order[i]) << text;
        EXPECT_EQ(tree[i + 1].depth, depths[i]) << text;
    }
    const WM_DUMP_ITEM* db = find(tree, b);
    EXPECT_EQ(db->hParent, a);
    EXPECT_EQ(db->x, 5);
    EXPECT_EQ(db->y, 6);
    EXPECT_EQ(db->rect.x0, 15);
    EXPECT_EQ(db->rect.y0, 26);
    EXPECT_EQ(db->xSize, 300) << "a child of size 0 takes its parent's";
    EXPECT_EQ(db->ySize, 200);
    EXPECT_EQ(db->flags, WM_CF_SHOW | WM_CF_HASTRANS);
    EXPECT_TRUE(db->visible);
    EXPECT_FALSE(find(tree, c)->visible);
    EXPECT_FALSE(find(tree, d)->visible) << "shown itself, under a hidden parent";
    EXPECT_EQ(find(tree, d)->flags, WM_CF_SHOW);
    EXPECT_TRUE(find(tree, d)->focus);
    EXPECT_FALSE(find(tree, a)->focus);
    EXPECT_NE(text.find("focus"), std::string::npos);

    // Moving, raising, hiding and showing are seen at once.
    WM_MoveWindow(a, 100, 1);
    WM_BringToTop(a);
    WM_HideWindow(b);
    WM_ShowWindow(c);
    tree = WM_DumpTree();
    EXPECT_EQ(tree.back().hWin, d) << "a and its children now above e";
    EXPECT_EQ(tree[1].hWin, e);
    EXPECT_EQ(find(tree, d)->rect.x0, 10 + 100 + 50 + 1);
    EXPECT_EQ(find(tree, d)->x, 1);
    EXPECT_FALSE(find(tree, b)->visible);
    EXPECT_TRUE(find(tree, d)->visible);

    WM_DeleteWindow(c);
    tree = WM_DumpTree();
    EXPECT_EQ(find(tree, c), nullptr);
    EXPECT_EQ(find(tree, d), nullptr);
    EXPECT_EQ(tree.size(), 4u) << WM_DumpText();
}

}  // namespace

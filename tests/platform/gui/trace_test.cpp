// The kit's test hooks: the text trace names each line drawn with its
// window, place and font, only for windows that show; the draw trace
// records each drawing call with its arguments and costs no allocation
// without an observer; and the window dump gives the tree with positions,
// sizes, flags, visibility and focus.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"
#include "platform/gui/GUI_Trace.h"
#include "platform/gui/TEXT.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

// Every allocation of the program is counted, so a test can tell that
// drawing allocated nothing. Kept out of line, so the compiler does not pair
// the C library's calls across them.
std::atomic<long> g_allocations{0};
// malloc may return null for a size of 0, which would look like running out of memory, so 1 byte
// is asked for instead. The default operator new[] calls this one, so arrays are counted too.
__attribute__((noinline)) void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<GUI_TEXT_SEEN> seen;
// The user pointer must be the one given when the observer was set. The record is copied into
// seen, so the tests can read it after the paint has ended.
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

// The result points into tree and is good until tree is assigned again; nullptr means h is not in
// the dump. Callers that dereference it directly rely on h being there.
const WM_DUMP_ITEM* find(const std::vector<WM_DUMP_ITEM>& tree, WM_HWIN h) {
    for (const WM_DUMP_ITEM& d : tree)
        if (d.hWin == h) return &d;
    return nullptr;
}

// Sets up the kit and a new screen for each test and watches its text from the start. The vector
// seen is shared by the whole file, so it is emptied before the observer is set; the destructor
// takes the observer away so that it does not outlast the test.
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
    // Positions in the text trace are relative to the window: the panel's 40 and 30 do not appear.
    // With two lines of 16 in a height of 40 the first is at (40 - 32) / 2 = 4 and the second at
    // 20.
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
    // Right-aligned at 99, the text has 99 as its last column, so it starts at 99 - w + 1 = 100 -
    // w for a text of width w.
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
    // The new text makes the widget draw again, so an empty seen means that no observer was
    // called, not that nothing was drawn.
    TEXT_SetText(centred, "Offset");
    WM_Exec();
    EXPECT_TRUE(seen.empty());
}

std::vector<GUI_DRAW_SEEN> calls;
void observe_call(const GUI_DRAW_SEEN& s, void* user) {
    EXPECT_EQ(user, &calls);
    calls.push_back(s);
}

// Runs f as the paint of a window at (40, 30) and returns that window.
WM_HWIN paint_at_40_30(std::function<void()> f) {
    // The window callback captures nothing, so the job is kept in a static. It stays set after the
    // return: invalidating the window runs it again, and a later call replaces it for earlier
    // windows as well. What f captures by reference must live as long as the window can be
    // painted.
    static std::function<void()> job;
    job = std::move(f);
    const WM_HWIN h = WM_CreateWindow(40, 30, 200, 100, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId == WM_PAINT) job();
    }, 0);
    WM_Exec();
    return h;
}

// Each drawing call is seen once, with its name, window, points in screen
// coordinates, radii, angles, colour, pen, font, text and picture; the
// calls the kit makes for it (a polygon's edges, a text's characters, a
// rectangle's lines) are not seen.
TEST_F(GuiTrace, EachDrawingCallIsSeenWithItsArguments) {
    static const GUI_POINT tri[] = {{0, 0}, {6, 0}, {0, 6}};
    static const uint16_t pixels[4] = {0xFFFF, 0, 0, 0xFFFF};
    // Two pixels of 16 bits make 4 bytes a row. The last field is the name the trace gives back as
    // the picture.
    static const GUI_BITMAP pic{2, 2, 4, 16, reinterpret_cast<const U8*>(pixels), nullptr, &GUI_DRAW_BMP565,
                                "test_picture"};
    struct case_t {
        const char* call;
        std::function<void()> draw;
        std::vector<GUI_DRAW_POINT> points;  // screen coordinates: the window is at (40, 30)
        // For a circle both radii are its radius; for a bitmap they carry its width and height, 2
        // and 2 in the case below.
        int rx, ry, a0, a1;
        std::string text, picture;
    };
    // Each expected point is the argument plus (40, 30), plus the polygon's offset where there is
    // one: tri's (6, 0) drawn at (5, 6) becomes (51, 36). Points keep the order of the call, as in
    // GUI_DrawHLine from 9 to 1, and may lie outside the window.
    const std::vector<case_t> cases = {
        {"GUI_Clear", [] { GUI_Clear(); }, {}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawPixel", [] { GUI_DrawPixel(1, 2); }, {{41, 32}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawPoint", [] { GUI_DrawPoint(3, 4); }, {{43, 34}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawHLine", [] { GUI_DrawHLine(5, 9, 1); }, {{49, 35}, {41, 35}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawVLine", [] { GUI_DrawVLine(5, 1, 9); }, {{45, 31}, {45, 39}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawLine", [] { GUI_DrawLine(1, 2, 30, 40); }, {{41, 32}, {70, 70}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawRect", [] { GUI_DrawRect(1, 2, 3, 4); }, {{41, 32}, {43, 34}}, 0, 0, 0, 0, "", ""},
        {"GUI_FillRect", [] { GUI_FillRect(5, 6, 7, 8); }, {{45, 36}, {47, 38}}, 0, 0, 0, 0, "", ""},
        {"GUI_FillEllipse", [] { GUI_FillEllipse(10, 12, 7, 5); }, {{50, 42}}, 7, 5, 0, 0, "", ""},
        {"GUI_FillCircle", [] { GUI_FillCircle(10, 12, 3); }, {{50, 42}}, 3, 3, 0, 0, "", ""},
        {"GUI_DrawCircle", [] { GUI_DrawCircle(11, 13, 22); }, {{51, 43}}, 22, 22, 0, 0, "", ""},
        {"GUI_DrawArc", [] { GUI_DrawArc(20, 21, 8, 3, 180, 360); }, {{60, 51}}, 8, 3, 180, 360, "", ""},
        {"GUI_AA_DrawArc", [] { GUI_AA_DrawArc(20, 21, 8, 3, 0, 90); }, {{60, 51}}, 8, 3, 0, 90, "", ""},
        {"GUI_AA_DrawLine", [] { GUI_AA_DrawLine(1, 1, 9, 9); }, {{41, 31}, {49, 39}}, 0, 0, 0, 0, "", ""},
        {"GUI_AA_FillCircle", [] { GUI_AA_FillCircle(36, 36, 30); }, {{76, 66}}, 30, 30, 0, 0, "", ""},
        {"GUI_FillPolygon", [] { GUI_FillPolygon(tri, 3, 5, 6); }, {{45, 36}, {51, 36}, {45, 42}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawPolygon", [] { GUI_DrawPolygon(tri, 3, 0, 3); }, {{40, 33}, {46, 33}, {40, 39}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawPolyLine", [] { GUI_DrawPolyLine(tri, 2, -16, -6); }, {{24, 24}, {30, 24}}, 0, 0, 0, 0, "", ""},
        {"GUI_AA_FillPolygon", [] { GUI_AA_FillPolygon(tri, 3, 2, 0); }, {{42, 30}, {48, 30}, {42, 36}}, 0, 0, 0, 0, "", ""},
        {"GUI_DrawBitmap", [] { GUI_DrawBitmap(&pic, 3, 4); }, {{43, 34}}, 2, 2, 0, 0, "", "test_picture"},
        {"GUI_DispStringAt", [] { GUI_DispStringAt("F", 10, 11); }, {{50, 41}}, 0, 0, 0, 0, "F", ""},
        {"GUI_DispDecAt", [] { GUI_DispDecAt(7, 12, 13, 2); }, {{52, 43}}, 0, 0, 0, 0, "07", ""},
    };
    GUI_SetDrawObserver(observe_call, &calls);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.call);
        calls.clear();
        // The state is set to known values just before the call, so the record can be checked
        // against them. The pen goes back to 1 so that the wide one does not carry over to later
        // paints. The setters leave no record, or the count below would be above one.
        const WM_HWIN h = paint_at_40_30([&] {
            GUI_SetColor(0x123456);
            GUI_SetPenSize(2);
            GUI_SetFont(&GUI_Font_gb16_ascii);
            GUI_SetTextAlign(0);
            c.draw();
            GUI_SetPenSize(1);
        });
        // Exactly one record shows that the kit's inner calls stay out of the trace. It has to be
        // an ASSERT, as the lines below read calls[0].
        ASSERT_EQ(calls.size(), 1u) << (calls.empty() ? "" : calls[0].call) << " ...";
        const GUI_DRAW_SEEN& got = calls[0];
        EXPECT_STREQ(got.call, c.call);
        EXPECT_EQ(got.hWin, h);
        EXPECT_EQ(got.points, c.points);
        EXPECT_EQ(got.rx, c.rx);
        EXPECT_EQ(got.ry, c.ry);
        EXPECT_EQ(got.a0, c.a0);
        EXPECT_EQ(got.a1, c.a1);
        EXPECT_EQ(got.color, 0x123456u);
        EXPECT_EQ(got.pen, 2);
        EXPECT_EQ(got.font, &GUI_Font_gb16_ascii);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.picture, c.picture);
        // The window is deleted and the step run, so nothing of this case is left to draw.
        // Whatever that step draws is dropped by the clear at the top of the next round.
        WM_DeleteWindow(h);
        WM_Exec();
    }

    // A text of two lines is seen a line at a time at each line's place, a
    // TEXT widget's lines as "TEXT"; a painter's fill is seen as its own call.
    calls.clear();
    const WM_HWIN h = paint_at_40_30([] {
        GUI_SetFont(&GUI_Font_gb16_ascii);
        GUI_SetTextAlign(GUI_TA_RIGHT);
        GUI_DispStringAt("Ab\nC", 100, 10);
        // After a right-aligned line ending at column 100 the next place is column 101 of the
        // second line, row 10 + 16 = 26: on the screen (141, 56).
        GUI_DispChar('x');  // where the text ended
        GUI_SetTextAlign(0);
    });
    const TEXT_Handle label = TEXT_CreateEx(0, 60, 200, 20, h, WM_CF_SHOW, 0, 0, "Ampl");
    TEXT_SetFont(label, &GUI_Font_gb24_ascii);
    TEXT_SetTextColor(label, 0x00FF00);
    TEXT_SetBkColor(label, 0x000080);
    // Drops the records of the paint done inside paint_at_40_30. The repaint then gives the window
    // and its label in one step, with the label's final font and colours.
    calls.clear();
    WM_InvalidateWindow(h);
    WM_Exec();
    GUI_SetFont(&GUI_Font_gb16_ascii);
    const int ab = GUI_GetStringDistX("Ab"), c = GUI_GetStringDistX("C");
    std::vector<std::string> names;
    for (const GUI_DRAW_SEEN& s : calls) names.push_back(s.call);
    // The parent paints before its child, and the child's background comes before its text. The
    // ASSERT stops here if the list differs, as the checks below index by position.
    ASSERT_EQ(names, (std::vector<std::string>{"GUI_DispStringAt", "GUI_DispStringAt", "GUI_DispChar",
                                               "GUI_FillRect", "TEXT"}));
    EXPECT_EQ(calls[0].text, "Ab");
    // Unlike the text trace, the draw trace gives screen positions. Right alignment at column 100
    // starts the line at 101 - ab, and the window adds 40; the row is 30 + 10.
    EXPECT_EQ(calls[0].points, (std::vector<GUI_DRAW_POINT>{{40 + 101 - ab, 40}}));
    EXPECT_EQ(calls[1].text, "C");
    EXPECT_EQ(calls[1].points, (std::vector<GUI_DRAW_POINT>{{40 + 101 - c, 56}}));
    EXPECT_EQ(calls[2].text, "x");
    EXPECT_EQ(calls[2].points, (std::vector<GUI_DRAW_POINT>{{40 + 101, 56}}));
    EXPECT_EQ(calls[3].hWin, label);
    EXPECT_EQ(calls[3].color, 0x000080u);
    EXPECT_EQ(calls[4].hWin, label);
    EXPECT_EQ(calls[4].text, "Ampl");
    EXPECT_EQ(calls[4].points, (std::vector<GUI_DRAW_POINT>{{40, 90}}));
    EXPECT_EQ(calls[4].color, 0x00FF00u);
    EXPECT_EQ(calls[4].font, &GUI_Font_gb24_ascii);

    // Removed, the observer sees nothing more.
    GUI_SetDrawObserver(nullptr, nullptr);
    calls.clear();
    WM_InvalidateWindow(h);
    WM_Exec();
    EXPECT_TRUE(calls.empty());
    WM_DeleteWindow(h);
}

// Without an observer no call builds a record: drawing every kind of call
// allocates nothing. With one, the same calls do (the records' points).
TEST_F(GuiTrace, WithoutAnObserverDrawingAllocatesNothing) {
    // The fixture has set the text observer, whose vector grows with the lines drawn and would add
    // to the count, so it is removed first.
    GUI_SetTextObserver(nullptr, nullptr);
    static const GUI_POINT key[] = {{5, 0}, {30, 0}, {35, 5}, {35, 15}, {30, 20}, {5, 20}, {0, 15}, {0, 5}};
    static const uint16_t pixels[4] = {0xFFFF, 0, 0, 0xFFFF};
    static const GUI_BITMAP pic{2, 2, 4, 16, reinterpret_cast<const U8*>(pixels), nullptr, &GUI_DRAW_BMP565, "p"};
    // It is static, as draw_everything captures nothing, and starts at -1, so a paint that never
    // ran cannot pass for one that allocated nothing.
    static long during = -1;
    auto draw_everything = [] {
        // The count is read at the start and the end of the paint, so creating the window and
        // storing the job stay out of it.
        const long before = g_allocations.load();
        GUI_SetPenSize(2);
        GUI_Clear();
        GUI_DrawPixel(1, 1);
        GUI_DrawPoint(2, 2);
        GUI_DrawHLine(3, 0, 50);
        GUI_DrawVLine(3, 0, 50);
        GUI_DrawLine(0, 0, 60, 40);
        GUI_DrawRect(10, 10, 20, 20);
        GUI_FillRect(30, 30, 40, 40);
        GUI_FillEllipse(50, 50, 7, 5);
        GUI_FillCircle(50, 50, 4);
        GUI_DrawCircle(50, 50, 20);
        GUI_DrawArc(50, 50, 8, 3, 0, 180);
        GUI_AA_DrawArc(50, 50, 8, 3, 0, 180);
        GUI_AA_DrawLine(0, 0, 30, 9);
        GUI_AA_FillCircle(36, 36, 10);
        GUI_FillPolygon(key, 8, 5, 5);
        GUI_DrawPolygon(key, 8, 5, 5);
        GUI_DrawPolyLine(key, 8, 5, 5);
        GUI_AA_FillPolygon(key, 8, 50, 5);
        GUI_DrawBitmap(&pic, 3, 3);
        GUI_SetFont(&GUI_Font_gb16_ascii);
        GUI_DispStringAt("Frequency\nAmplitude", 10, 10);
        GUI_DispDecAt(-1234, 10, 50, 4);
        GUI_DispChar('x');
        GUI_SetPenSize(1);
        during = g_allocations.load() - before;
    };
    const WM_HWIN h = paint_at_40_30(draw_everything);
    EXPECT_EQ(during, 0);
    // This observer does nothing itself, so what is counted comes from building the records. The
    // repaint runs the same job again and overwrites during.
    GUI_SetDrawObserver([](const GUI_DRAW_SEEN&, void*) {}, nullptr);
    WM_InvalidateWindow(h);
    WM_Exec();
    GUI_SetDrawObserver(nullptr, nullptr);
    EXPECT_GT(during, 0) << "the count sees the records";
    WM_DeleteWindow(h);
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
    // The desktop is counted with the five windows made here. The ASSERT guards the indexing
    // below, where i + 1 skips the desktop's entry.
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
    // The rect is in screen coordinates, while x and y are relative to the parent: 10 + 5 = 15 and
    // 20 + 6 = 26.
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
    // WM_MoveWindow moves by an offset, not to a place: a goes from column 10 to 110, and d
    // follows to 110 + 50 + 1 = 161 while its x in its parent stays 1.
    EXPECT_EQ(find(tree, d)->rect.x0, 10 + 100 + 50 + 1);
    EXPECT_EQ(find(tree, d)->x, 1);
    EXPECT_FALSE(find(tree, b)->visible);
    EXPECT_TRUE(find(tree, d)->visible);

    WM_DeleteWindow(c);
    tree = WM_DumpTree();
    EXPECT_EQ(find(tree, c), nullptr);
    EXPECT_EQ(find(tree, d), nullptr);
    // Deleting c took its child d with it: what remains is the desktop, a, b and e.
    EXPECT_EQ(tree.size(), 4u) << WM_DumpText();
}

}  // namespace

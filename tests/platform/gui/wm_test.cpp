// The graphics kit's window manager, read back from an in-memory screen:
// what shows after an execution step, what changes before one, and the
// messages windows receive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"
#include "tests/platform/gui/mem_port.h"

namespace {

constexpr GUI_COLOR START = 0x123456;  // the screen before anything paints
constexpr GUI_COLOR BLUE = 0xFF0000, RED = 0x0000FF, GREEN = 0x00FF00, YELLOW = 0x00FFFF,
                    WHITE = 0xFFFFFF;

// Every window of these tests carries this record in its extra bytes.
struct rec_t {
    GUI_COLOR color;  // background; see-through windows paint only a mark
    int mark_x, mark_y;
    int paints;
};

rec_t* rec(WM_HWIN h) { return reinterpret_cast<rec_t*>(GUI_ALLOC_h2p(h) + 1); }

struct seen_t {
    WM_HWIN win, src;
    int id;
    int value;  // key code, focus data or touch pressed state
    int x, y;
};
std::vector<seen_t> seen;

void cb(WM_MESSAGE* m) {
    rec_t* r = rec(m->hWin);
    switch (m->MsgId) {
    case WM_PAINT:
        ++r->paints;
        GUI_SetColor(r->color);
        if (GUI_ALLOC_h2p(m->hWin)->Status & WM_CF_HASTRANS)
            GUI_FillRect(r->mark_x, r->mark_y, r->mark_x + 9, r->mark_y + 9);
        else
            GUI_FillRect(0, 0, WM_GetWindowSizeX(m->hWin) - 1, WM_GetWindowSizeY(m->hWin) - 1);
        return;
    case WM_KEY: {
        const auto* k = static_cast<const WM_KEY_INFO*>(m->Data.p);
        seen.push_back({m->hWin, m->hWinSrc, m->MsgId, k->Key, k->PressedCnt, 0});
        break;
    }
    case WM_TOUCH: {
        const auto* t = static_cast<const GUI_PID_STATE*>(m->Data.p);
        seen.push_back({m->hWin, m->hWinSrc, m->MsgId, t->Pressed, t->x, t->y});
        break;
    }
    case WM_TOUCH_CHILD: {
        const auto* child = static_cast<const WM_MESSAGE*>(m->Data.p);
        const auto* t = static_cast<const GUI_PID_STATE*>(child->Data.p);
        seen.push_back({m->hWin, m->hWinSrc, m->MsgId, t->Pressed, t->x, t->y});
        break;
    }
    default:
        seen.push_back({m->hWin, m->hWinSrc, m->MsgId, m->Data.v, 0, 0});
    }
    WM_DefaultProc(m);  // keys stop here; a child's touch goes on up
}

class GuiWm : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        GUI_Init();
        GUI_SetPort(screen.port());
    }
    WM_HWIN win(int x, int y, int w, int h, GUI_COLOR c, WM_HWIN parent = 0, U8 flags = WM_CF_SHOW) {
        const WM_HWIN hw = WM_CreateWindowAsChild(x, y, w, h, parent, flags, cb, sizeof(rec_t));
        EXPECT_NE(hw, 0);
        *rec(hw) = rec_t{c, 0, 0, 0};
        return hw;
    }
    mem_port_t screen;
};

TEST_F(GuiWm, WindowTreeShowsOpaqueSeeThroughHiddenAndOverlappingWindowsAfterAStep) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    win(10, 10, 100, 50, RED, back);                    // opaque
    const WM_HWIN glass = win(200, 10, 100, 50, GREEN, back, WM_CF_SHOW | WM_CF_HASTRANS);
    rec(glass)->mark_x = 20;
    win(300, 100, 50, 50, YELLOW, back, 0);             // created hidden
    win(20, 150, 100, 50, RED, back);                   // below ...
    win(60, 170, 100, 50, WHITE, back);                 // ... this one
    const WM_HWIN holder = win(380, 200, 60, 40, RED, back);
    win(0, 0, 0, 0, GREEN, holder);                     // zero size: the holder's
    // One that reaches past its parent is clipped to it.
    const WM_HWIN small = win(400, 20, 40, 40, RED, back);
    win(30, 30, 100, 100, WHITE, small);

    EXPECT_TRUE(screen.all(0, 0, 479, 271, START));  // nothing before the step
    WM_Exec();

    EXPECT_TRUE(screen.all(10, 10, 109, 59, RED));
    EXPECT_EQ(screen.at(9, 10), BLUE);
    EXPECT_EQ(screen.at(110, 59), BLUE);
    EXPECT_TRUE(screen.all(220, 10, 229, 19, GREEN));  // the see-through window's mark
    EXPECT_TRUE(screen.all(200, 20, 299, 59, BLUE));   // and its parent around it
    EXPECT_TRUE(screen.all(300, 100, 349, 149, BLUE)); // hidden: the parent shows
    EXPECT_TRUE(screen.all(20, 150, 59, 199, RED));
    EXPECT_TRUE(screen.all(60, 170, 159, 219, WHITE)); // the later sibling on top
    EXPECT_TRUE(screen.all(380, 200, 439, 239, GREEN));
    EXPECT_TRUE(screen.all(430, 50, 439, 59, WHITE));
    EXPECT_TRUE(screen.all(440, 50, 479, 70, BLUE));   // clipped to its parent
    EXPECT_TRUE(screen.all(400, 20, 429, 49, RED));
    EXPECT_EQ(screen.writes_outside, 0);
    EXPECT_EQ(screen.flushes, 1);
}

TEST_F(GuiWm, ChangesShowOnlyAtTheNextStep) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN lower = win(20, 20, 100, 100, RED, back);
    const WM_HWIN upper = win(70, 70, 100, 100, GREEN, back);
    WM_Exec();
    ASSERT_EQ(screen.at(80, 80), GREEN);

    struct step_t {
        const char* what;
        void (*change)(WM_HWIN lower, WM_HWIN upper);
        int x, y;
        GUI_COLOR before, after;
    };
    const step_t steps[] = {
        {"raise the lower one", [](WM_HWIN l, WM_HWIN) { WM_BringToTop(l); }, 80, 80, GREEN, RED},
        {"move it by (200, 100)", [](WM_HWIN l, WM_HWIN) { WM_MoveWindow(l, 200, 100); }, 30, 30,
         RED, BLUE},
        {"  ... it shows there", nullptr, 230, 130, RED, RED},
        {"move it back absolutely", [](WM_HWIN l, WM_HWIN) { WM_MoveTo(l, 20, 20); }, 230, 130,
         RED, BLUE},
        {"hide the upper one", [](WM_HWIN, WM_HWIN u) { WM_HideWindow(u); }, 160, 160, GREEN, BLUE},
        {"show it again", [](WM_HWIN, WM_HWIN u) { WM_ShowWindow(u); }, 160, 160, BLUE, GREEN},
        {"shrink it", [](WM_HWIN, WM_HWIN u) { WM_ResizeWindow(u, -50, -50); }, 160, 160, GREEN,
         BLUE},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.change) s.change(lower, upper);
        EXPECT_EQ(screen.at(s.x, s.y), s.before);
        if (s.change) WM_Exec();
        EXPECT_EQ(screen.at(s.x, s.y), s.after);
    }

    // An invalidated window paints over what was drawn into it meanwhile.
    screen.poke(30, 30, WHITE);
    WM_InvalidateWindow(lower);
    EXPECT_EQ(screen.at(30, 30), WHITE);
    WM_Exec();
    EXPECT_EQ(screen.at(30, 30), RED);
}

// An absolute move places a child relative to its parent, wherever the
// parent lies, and takes the child's own children along.
TEST_F(GuiWm, MovingAChildToAPlaceIsRelativeToItsParent) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN panel = win(200, 100, 200, 150, RED, back);
    const WM_HWIN child = win(10, 10, 40, 30, GREEN, panel);
    const WM_HWIN inner = win(5, 6, 10, 10, YELLOW, child);
    WM_Exec();
    ASSERT_TRUE(screen.all(210, 110, 214, 115, GREEN));
    WM_MoveTo(child, 120, 90);
    WM_Exec();
    EXPECT_EQ(GUI_ALLOC_h2p(child)->Rect.x0, 320);
    EXPECT_EQ(GUI_ALLOC_h2p(child)->Rect.y0, 190);
    EXPECT_EQ(GUI_ALLOC_h2p(inner)->Rect.x0, 325);
    EXPECT_EQ(GUI_ALLOC_h2p(inner)->Rect.y0, 196);
    EXPECT_TRUE(screen.all(210, 110, 249, 139, RED)) << "the old place shows the parent";
    EXPECT_TRUE(screen.all(320, 190, 324, 219, GREEN));
    EXPECT_TRUE(screen.all(325, 196, 334, 205, YELLOW));
    WM_MoveTo(child, 120, 90);  // already there: nothing to repaint
    EXPECT_EQ(WM_Exec(), 0);
}

TEST_F(GuiWm, APaintDrawsInItsOwnCoordinatesClippedToWhatShows) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN lower = win(100, 100, 50, 50, RED, back);
    win(120, 120, 50, 50, GREEN, back);
    WM_Exec();
    // A lower window repainted does not cover the one above it.
    rec(lower)->color = YELLOW;
    WM_InvalidateWindow(lower);
    WM_Exec();
    EXPECT_TRUE(screen.all(100, 100, 149, 119, YELLOW));
    EXPECT_TRUE(screen.all(120, 120, 169, 169, GREEN));
    EXPECT_EQ(screen.writes_outside, 0);

    // An opaque child repainted does not repaint its parent.
    const int back_paints = rec(back)->paints;
    WM_InvalidateWindow(lower);
    WM_Exec();
    EXPECT_EQ(rec(back)->paints, back_paints);
}

TEST_F(GuiWm, ASeeThroughWindowRepaintedShowsItsParentFresh) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN glass = win(100, 100, 100, 50, GREEN, back, WM_CF_SHOW | WM_CF_HASTRANS);
    WM_Exec();
    ASSERT_TRUE(screen.all(100, 100, 109, 109, GREEN));
    rec(glass)->mark_x = 50;
    WM_InvalidateWindow(glass);
    WM_Exec();
    EXPECT_TRUE(screen.all(100, 100, 109, 109, BLUE));  // the old mark is gone
    EXPECT_TRUE(screen.all(150, 100, 159, 109, GREEN));
}

TEST_F(GuiWm, FocusMessagesOnlyWhenTheFocusChangesAndKeysGoToTheFocusAtOnce) {
    const WM_HWIN a = win(0, 0, 100, 100, RED);
    const WM_HWIN b = win(100, 0, 100, 100, RED);
    const WM_HWIN child = win(10, 10, 20, 20, GREEN, a);

    EXPECT_EQ(WM_SetFocus(a), 0);
    EXPECT_EQ(WM_SetFocus(a), a);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].win, a);
    EXPECT_EQ(seen[0].id, WM_SET_FOCUS);
    EXPECT_EQ(seen[0].value, 1);
    seen.clear();
    WM_SetFocus(b);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].win, a);
    EXPECT_EQ(seen[0].value, 0);
    EXPECT_EQ(seen[1].win, b);
    EXPECT_EQ(seen[1].value, 1);
    EXPECT_EQ(WM_GetFocussedWindow(), b);

    // A key reaches the focused child at once and its parent not at all.
    WM_SetFocus(child);
    seen.clear();
    GUI_SendKeyMsg(0x0100002A, 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].win, child);
    EXPECT_EQ(seen[0].id, WM_KEY);
    EXPECT_EQ(seen[0].value, 0x0100002A);
    EXPECT_EQ(seen[0].x, 3);

    // Sent messages go to their target only.
    seen.clear();
    WM_MESSAGE m{};
    m.MsgId = WM_USER;
    m.Data.v = 7;
    WM_SendMessage(b, &m);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].win, b);
    EXPECT_EQ(seen[0].value, 7);
}

TEST_F(GuiWm, DeletingAWindowDeletesItsChildrenAndUncoversWhatLiesBelow) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN top = win(50, 50, 100, 100, RED, back);
    const WM_HWIN child = win(10, 10, 20, 20, GREEN, top);
    WM_SetFocus(child);
    WM_Exec();
    seen.clear();

    WM_DeleteWindow(top);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].win, child);
    EXPECT_EQ(seen[0].id, WM_DELETE);
    EXPECT_EQ(seen[1].win, top);
    EXPECT_EQ(seen[1].id, WM_DELETE);
    EXPECT_EQ(GUI_ALLOC_h2p(top), nullptr);
    EXPECT_EQ(GUI_ALLOC_h2p(child), nullptr);
    EXPECT_EQ(WM_GetFocussedWindow(), 0);
    GUI_SendKeyMsg(1, 0);  // no focus: goes nowhere
    EXPECT_EQ(seen.size(), 2u);

    EXPECT_EQ(screen.at(60, 60), GREEN);  // until the step
    WM_Exec();
    EXPECT_TRUE(screen.all(50, 50, 149, 149, BLUE));
}

TEST_F(GuiWm, TouchGoesAtTheNextStepToTheTopmostWindowUnderThePenAndOnToItsParent) {
    const WM_HWIN back = win(0, 0, 480, 272, BLUE);
    const WM_HWIN panel = win(100, 100, 200, 100, RED, back);
    const WM_HWIN key = win(50, 20, 40, 30, GREEN, panel);
    win(0, 0, 40, 30, GREEN, panel, 0);  // hidden: never hit
    WM_Exec();
    seen.clear();

    GUI_TOUCH_StoreState(160, 130);
    EXPECT_TRUE(seen.empty());
    WM_Exec();
    ASSERT_EQ(seen.size(), 3u);  // the key, its parent, and the back window above that
    EXPECT_EQ(seen[0].win, key);
    EXPECT_EQ(seen[0].id, WM_TOUCH);
    EXPECT_EQ(seen[0].value, 1);
    EXPECT_EQ(seen[0].x, 10);  // in the key's coordinates
    EXPECT_EQ(seen[0].y, 10);
    EXPECT_EQ(seen[1].win, panel);
    EXPECT_EQ(seen[1].id, WM_TOUCH_CHILD);
    EXPECT_EQ(seen[1].src, key);
    EXPECT_EQ(seen[2].win, back);
    EXPECT_EQ(seen[2].id, WM_TOUCH_CHILD);

    seen.clear();
    GUI_TOUCH_StoreState(105, 105);  // on the hidden window's place: the panel
    WM_Exec();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].win, panel);
    EXPECT_EQ(seen[0].x, 5);

    seen.clear();
    GUI_TOUCH_StoreState(-1, -1);
    WM_Exec();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].win, panel);  // the release goes where the pen was
    EXPECT_EQ(seen[0].value, 0);

    seen.clear();
    WM_Exec();  // nothing new
    EXPECT_TRUE(seen.empty());
}

TEST_F(GuiWm, ExtraBytesStayPutAlignedAndIntactAcrossManyWindows) {
    struct big_t {
        long double ld;
        double d;
        void* p;
        char tail[37];
    };
    std::vector<WM_HWIN> kept;
    for (int i = 0; i < 400; ++i) {
        const WM_HWIN h = WM_CreateWindow(i % 400, i % 200, 10, 10, WM_CF_SHOW, nullptr, sizeof(big_t));
        ASSERT_NE(h, 0);
        big_t* b = reinterpret_cast<big_t*>(GUI_ALLOC_h2p(h) + 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
        for (size_t k = 0; k < sizeof(big_t); ++k)
            EXPECT_EQ(reinterpret_cast<unsigned char*>(b)[k], 0) << "extra bytes start zeroed";
        b->ld = i * 0.25L;
        b->d = -i;
        b->p = b;
        std::memset(b->tail, i & 0x7F, sizeof b->tail);
        if (i % 3 == 0)
            WM_DeleteWindow(h);  // freed windows between kept ones
        else
            kept.push_back(h);
        WM_Exec();
    }
    for (WM_HWIN h : kept) {
        const big_t* b = reinterpret_cast<const big_t*>(GUI_ALLOC_h2p(h) + 1);
        const int i = static_cast<int>(-b->d);
        EXPECT_EQ(b->ld, i * 0.25L);
        EXPECT_EQ(b->p, b);  // never moved
        for (char c : b->tail) EXPECT_EQ(c, i & 0x7F);
    }
}

}  // namespace

// Stand-in: the frequency counter screen (pui_if_widget_counter.h).
#include "ui/pui_if/pui_if_widget_counter.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"

namespace {

// Builds the frequency counter screen as one window plus its texts, which all start as a single
// blank. The window comes first, then each column's title followed by its six cells, then the two
// bottom texts. The first failure stops everything after it and makes the result 0.
constexpr GUI_COLOR kWhite = 0xFFFFFF;
constexpr int kCounterFont = 10;
constexpr int kColumnX[] = {65, 175, 275, 345};
constexpr unsigned kColumns = 4, kCells = 6;

}  // namespace

int pui_if_widget_counter_initialize(int id)
{
    const ui_hwnd_t screen = pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 208}, false);
    int made = screen != 0 ? 1 : 0;
    for (unsigned column = 0; column < kColumns && made; ++column) {
        const pui_widget_text_t title{16 + column, {kColumnX[column], 25, 100, 20}, kCounterFont, kWhite, 0, " "};
        made = pui_widget_texts(screen, &title, 1);
        for (unsigned cell = 0; cell < kCells && made; ++cell) {
            // Ids run down a column before moving right: column 2, cell 3 gets 51 + 6 * 2 + 3 =
            // 66, at x 275 and y 45 + 20 * 3 = 105.
            const pui_widget_text_t text{51 + kCells * column + cell,
                                         {kColumnX[column], 45 + 20 * static_cast<int>(cell), 100, 20},
                                         kCounterFont,
                                         kWhite,
                                         0,
                                         " "};
            made = pui_widget_texts(screen, &text, 1);
        }
    }
    const pui_widget_text_t bottom[] = {
        {20, {15, 170, 80, 20}, kCounterFont, kWhite, 0, " "},
        {43, {145, 170, 135, 20}, kCounterFont, kWhite, 0, " "},
    };
    return made && pui_widget_texts(screen, bottom, 2) != 0 ? 1 : 0;
}

// Labels and lists on the simulated frame buffer: a label draws its
// source's text at the place its alignment names over its parent; a list
// lays out its columns within the right edge, gives row cells numbered key
// words, keeps a selected row that its cells paint, and clears its rows.
#include "ui/ui_if/ui_if_label_wm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"

namespace {

constexpr GUI_COLOR GREY = 0x404040, WHITE = 0xFFFFFF, BLUE = 0xFF0000;
const GUI_FONT* const kFont = &pui_layout_font[3];

void grey_cb(WM_MESSAGE* m)
{
    if (m->MsgId == WM_PAINT) {
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(m->hWin) - 1, ui_if_get_wm_high(m->hWin) - 1, GREY);
    }
}

// Row cells paint the selected row white, the others blue.
void row_cb(WM_MESSAGE* m)
{
    if (m->MsgId == WM_PAINT) {
        const GUI_COLOR c = ui_if_get_list_curr_row_sel_state(m->hWin) ? WHITE : BLUE;
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(m->hWin) - 1, ui_if_get_wm_high(m->hWin) - 1, c);
    }
}

int text_width(const char* s)
{
    GUI_SetFont(kFont);
    int w = 0;
    for (; *s; ++s) {
        w += GUI_GetCharDistX(static_cast<unsigned char>(*s));
    }
    return w;
}

GUI_RECT rect_of(ui_hwnd_t h)
{
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, h);
    return r;
}

class UiIfLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_if_register_language(0, "english");
        panel_ = ui_if_creat_wm(0, 0, 480, 232, WM_CF_SHOW, grey_cb, 0);
    }
    // A list at (20, 30) of 400 x 200 whose titles start at (10, 0), 20
    // high, rows 25 high, texts 4 pixels in.
    ui_hwnd_t list(int right_edge = 300)
    {
        return ui_if_creat_list(20, 30, 400, 200, 4, panel_, WM_CF_SHOW, grey_cb, 0, 10, 0, right_edge, 20, grey_cb,
                                25, row_cb);
    }
    ui_test::app_dir_t dir_;
    ui_test::screen_t screen_;
    ui_hwnd_t panel_ = 0;
};

std::string g_label_text = "Sine";
void label_text(std::string& text) { text = g_label_text; }

// A label 101 x 31 draws at x 50 when centred and at 100 when right
// aligned (its reference point), in the middle row when centred
// vertically, and never paints a background; the text is asked for at
// every paint.
TEST_F(UiIfLabel, ALabelDrawsItsSourcesTextWhereItsAlignmentSays)
{
    struct case_t {
        int align;
        int x_ref, y_ref;  // the alignment's reference point in the label
    };
    const case_t cases[] = {{0, 0, 0},
                            {GUI_TA_HCENTER, 50, 0},
                            {GUI_TA_RIGHT, 100, 0},
                            {GUI_TA_HCENTER | GUI_TA_VCENTER, 50, 15},
                            {GUI_TA_RIGHT | GUI_TA_VCENTER, 100, 15}};
    std::vector<ui_hwnd_t> labels;
    int y = 10;
    for (const case_t& c : cases) {
        labels.push_back(ui_if_creat_label(40, y, 101, 31, panel_, WM_CF_SHOW, 0, label_text, kFont, WHITE, c.align));
        ASSERT_NE(labels.back(), 0);
        EXPECT_TRUE(GUI_ALLOC_h2p(labels.back())->Status & WM_CF_HASTRANS);
        y += 40;
    }
    ui_test::text_trace_t trace;
    const ui_test::shot_t s = screen_.show();
    const int w = text_width("Sine");
    for (size_t i = 0; i < labels.size(); ++i) {
        const case_t& c = cases[i];
        const std::vector<std::string> texts = trace.texts(labels[i]);
        ASSERT_EQ(texts, (std::vector<std::string>{"Sine"})) << i;
        const GUI_TEXT_SEEN* seen = nullptr;
        for (const GUI_TEXT_SEEN& l : trace.lines()) {
            if (l.hWin == labels[i]) {
                seen = &l;
            }
        }
        const int x = (c.align & GUI_TA_HCENTER) ? c.x_ref - w / 2 : (c.align & GUI_TA_RIGHT) ? c.x_ref + 1 - w : 0;
        const int ty = (c.align & GUI_TA_VCENTER) ? c.y_ref - 8 : 0;
        EXPECT_EQ(seen->x, x) << i;
        EXPECT_EQ(seen->y, ty) << i;
        const GUI_RECT r = rect_of(labels[i]);
        EXPECT_EQ(s.count(r.x0, r.y0, r.x1, r.y1, GREY) + s.count(r.x0, r.y0, r.x1, r.y1, WHITE), 101 * 31)
            << "only the parent's grey and the glyphs " << ui_test::keep_png();
    }

    g_label_text = "Square";
    ui_if_display_wm(labels[0]);
    trace.clear();
    screen_.show();
    EXPECT_EQ(trace.texts(labels[0]), (std::vector<std::string>{"Square"}));

    vek_test::log_capture log;
    const ui_hwnd_t silent = ui_if_creat_label(300, 10, 100, 20, panel_, WM_CF_SHOW, 0, nullptr, kFont, WHITE, 0);
    trace.clear();
    screen_.show();
    EXPECT_TRUE(log.contains("the label sync_string is NULL"));
    EXPECT_TRUE(trace.texts(silent).empty());
}

// Columns follow each other from the title x; the first is cut at the
// right edge itself, every later one at what is left to it.
TEST_F(UiIfLabel, ColumnWidthsAreCutAtTheRightEdge)
{
    const ui_hwnd_t l = list(300);
    for (const char* t : {"Name", "Size", "Date"}) {
        ui_if_add_list_title(200, l, t, 0, kFont, WHITE, nullptr, 0);
    }
    const ui_if_list_data_t* rec = ui_get_list_wm_data_from_hwin(l);
    ASSERT_NE(rec, nullptr);
    const int xs[] = {10, 210, 300}, widths[] = {200, 90, 0};
    ASSERT_EQ(rec->titles->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rec->titles->at(i).x, xs[i]) << i;
        EXPECT_EQ(rec->titles->at(i).width, widths[i]) << i;
    }
    for (int i = 0; i < 2; ++i) {
        const GUI_RECT r = rect_of(rec->titles->at(i).cell);
        EXPECT_EQ(r.x0, 20 + xs[i]) << i;
        EXPECT_EQ(r.x1 - r.x0 + 1, widths[i]) << i;
        EXPECT_TRUE(r.y0 == 30 && r.y1 == 49) << i;
    }
    EXPECT_EQ(ui_if_add_list_title(50, 0, "x", 0, kFont, WHITE, nullptr, 0), -1);
}

// A column added to a list with rows makes a cell in each row, from the
// title row's bottom down by the row height; row cells of a numbered
// column with a key word carry it with the row's number from 1, and a
// left-aligned text starts at the inset.
TEST_F(UiIfLabel, ColumnsAndRowsMakeTheirCellsWithNumberedKeyWords)
{
    const ui_hwnd_t l = list(390);
    ui_if_add_list_title(100, l, "Topic", 0, kFont, WHITE, "help_index_text_", 1);
    const char* row0[] = {"first"};
    const char* row1[] = {"second"};
    EXPECT_EQ(ui_if_add_list_row(l, row0, 0, kFont, WHITE), 0);
    EXPECT_EQ(ui_if_add_list_row(l, row1, GUI_TA_HCENTER, kFont, WHITE), 1);
    EXPECT_EQ(ui_if_add_list_title(100, l, "Page", 0, kFont, WHITE, "page_", 1), 1);
    EXPECT_EQ(ui_if_add_list_title(100, l, "Note", GUI_TA_RIGHT, kFont, WHITE, "note_", 0), 2);

    const ui_if_list_data_t* rec = ui_get_list_wm_data_from_hwin(l);
    ASSERT_EQ(rec->rows->size(), 2u);
    struct cell_t {
        int row, column;
        int y;  // screen
        const char* key_word;
    };
    const cell_t cells[] = {{0, 0, 30 + 20, "help_index_text_1"}, {1, 0, 30 + 20 + 25, "help_index_text_2"},
                            {0, 1, 30 + 20, "page_1"},            {1, 1, 30 + 20 + 25, "page_2"},
                            {0, 2, 30 + 20, nullptr},             {1, 2, 30 + 20 + 25, nullptr}};
    for (const cell_t& c : cells) {
        const ui_hwnd_t cell = rec->rows->at(c.row).cells.at(c.column);
        const GUI_RECT r = rect_of(cell);
        EXPECT_EQ(r.y0, c.y) << c.row << "/" << c.column;
        EXPECT_EQ(r.y1 - r.y0 + 1, 25) << c.row << "/" << c.column;
        EXPECT_EQ(r.x0, 20 + rec->titles->at(c.column).x) << c.row << "/" << c.column;
        const char* kw = ui_if_get_text_check_key_word(cell);
        EXPECT_EQ(std::string(kw ? kw : "<none>"), std::string(c.key_word ? c.key_word : "<none>"))
            << c.row << "/" << c.column;
    }
    // Text places: the inset for the left-aligned row 0 and the cells a new
    // column gives existing rows, the cell's edge for the centred row 1 and
    // the right-aligned title.
    GUI_RECT t{};
    ui_if_text_get_wm_rect(&t, rec->rows->at(0).cells.at(0), 0);
    EXPECT_EQ(t.x0, 20 + 10 + 4);
    ui_if_text_get_wm_rect(&t, rec->rows->at(1).cells.at(0), 0);
    EXPECT_EQ(t.x0, 20 + 10);
    ui_if_text_get_wm_rect(&t, rec->rows->at(1).cells.at(1), 0);
    EXPECT_EQ(t.x0, 20 + 110 + 4);
    ui_if_text_get_wm_rect(&t, rec->titles->at(2).cell, 0);
    EXPECT_EQ(t.x0, 20 + 210);

    ui_test::text_trace_t trace;
    screen_.show();
    const ui_hwnd_t second = ui_if_text_get_text_hwnd(rec->rows->at(1).cells.at(0), 0);
    EXPECT_EQ(trace.texts(second), (std::vector<std::string>{"second"}));
    int drawn = 0;
    for (const GUI_TEXT_SEEN& line : trace.lines()) {
        drawn += !line.text.empty();
    }
    EXPECT_EQ(drawn, 3 + 2) << "the titles and the two texts; new cells are empty";
}

// A null text in a row makes no cell and is reported; a row of null texts
// is not kept, so the next row takes its index.
TEST_F(UiIfLabel, NullTextsMakeNoCells)
{
    const ui_hwnd_t l = list(390);
    for (const char* t : {"A", "B", "C"}) {
        ui_if_add_list_title(100, l, t, 0, kFont, WHITE, nullptr, 0);
    }
    const char* partial[] = {"a", nullptr, "c"};
    const char* none[] = {nullptr, nullptr, nullptr};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_add_list_row(l, partial, 0, kFont, WHITE), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_add_list_row", "info == NULL, i = 1, title_num = 3")) << out;
    EXPECT_EQ(ui_test::occurrences(out, "\n"), 1);
    const ui_if_list_data_t* rec = ui_get_list_wm_data_from_hwin(l);
    EXPECT_EQ(rec->rows->at(0).cells.size(), 2u);
    EXPECT_EQ(rec->rows->at(0).cells.count(1), 0u);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_add_list_row(l, none, 0, kFont, WHITE), 1);
    ui_if_set_list_info(l, 1, 0, "b");
    const std::string more = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui_if_add_list_row(l, partial, 0, kFont, WHITE), 1) << "the null row was not kept";
    EXPECT_TRUE(ui_test::has_error_line(more, "ui_if_set_list_info",
                                        "list_hwnd = " + std::to_string(l) + ", title = 1, row = 0, the row_hwnd == 0"))
        << more;
}

// The selected row is painted by its cells' own test; a row at or past the
// number of rows is refused (row 0 of an empty list is not), and the list
// is repainted on a change.
TEST_F(UiIfLabel, TheSelectedRowIsPaintedByItsCells)
{
    const ui_hwnd_t l = list(390);
    EXPECT_EQ(ui_if_set_list_sel_row(l, 0), 1) << "row 0 of an empty list";
    ui_if_add_list_title(380, l, "File", 0, kFont, WHITE, nullptr, 0);
    const char* row[] = {"x"};
    for (int i = 0; i < 3; ++i) {
        ui_if_add_list_row(l, row, 0, kFont, WHITE);
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_set_list_sel_row(l, 3), 0);
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_if_set_list_sel_row",
                                        "row_num = 3 > row_num = 3"));
    EXPECT_EQ(ui_if_get_list_sel_row(l), 0);
    screen_.show();
    EXPECT_EQ(ui_if_set_list_sel_row(l, 2), 1);
    EXPECT_EQ(ui_if_get_list_sel_row(l), 2);
    const ui_test::shot_t s = screen_.show();
    const int x0 = 20 + 10, x1 = x0 + 379, row_y = 30 + 20;
    for (int r = 0; r < 3; ++r) {
        const GUI_COLOR c = r == 2 ? WHITE : BLUE;
        EXPECT_EQ(s.at(x0 + 2, row_y + 25 * r + 1), c) << r << " " << ui_test::keep_png();
        EXPECT_EQ(s.at(x1 - 2, row_y + 25 * r + 23), c) << r;
    }
    const ui_if_list_data_t* rec = ui_get_list_wm_data_from_hwin(l);
    EXPECT_EQ(ui_if_get_list_curr_row_sel_state(rec->rows->at(2).cells.at(0)), 1);
    EXPECT_EQ(ui_if_get_list_curr_row_sel_state(rec->rows->at(1).cells.at(0)), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_get_list_curr_row_sel_state(panel_), 0) << "not a cell of a list";
    EXPECT_EQ(ui_if_get_list_sel_row(0), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_list_curr_row_sel_state", "list_hwin == 0")) << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_list_sel_row", "list_hwnd == 0")) << out;
}

// Clearing removes every row: cells without a key word go with their
// windows, cells with one stay on the screen; the columns and the
// selection stay, a cell's text can no longer be set and rows start again
// at 0.
TEST_F(UiIfLabel, ClearingRemovesTheRowsAndKeepsTheColumns)
{
    const ui_hwnd_t l = list(390);
    ui_if_add_list_title(150, l, "Plain", 0, kFont, WHITE, nullptr, 0);
    ui_if_add_list_title(150, l, "Keyed", 0, kFont, WHITE, "row_", 1);
    const char* row[] = {"p", "k"};
    ui_if_add_list_row(l, row, 0, kFont, WHITE);
    ui_if_add_list_row(l, row, 0, kFont, WHITE);
    ui_if_set_list_sel_row(l, 1);
    ui_if_set_list_info(l, 0, 1, "changed");
    const ui_if_list_data_t* rec = ui_get_list_wm_data_from_hwin(l);
    const ui_hwnd_t plain = rec->rows->at(1).cells.at(0), keyed = rec->rows->at(1).cells.at(1);
    ui_test::text_trace_t trace;
    screen_.show();
    EXPECT_EQ(trace.texts(ui_if_text_get_text_hwnd(plain, 0)), (std::vector<std::string>{"changed"}));
    const size_t holders = ui_if_get_lang_wm_list().size();

    ui_if_clear_info(l);
    EXPECT_TRUE(rec->rows->empty());
    EXPECT_EQ(rec->titles->size(), 2u);
    EXPECT_EQ(ui_if_get_list_sel_row(l), 1);
    EXPECT_EQ(GUI_ALLOC_h2p(plain), nullptr);
    EXPECT_NE(GUI_ALLOC_h2p(keyed), nullptr);
    EXPECT_EQ(ui_if_get_lang_wm_list().size(), holders - 2) << "the two plain cells left the language list";
    const ui_test::shot_t s = screen_.show();
    EXPECT_EQ(s.at(20 + 10 + 2, 30 + 20 + 25 + 1), GREY) << "the list shows where the plain cell was";
    EXPECT_NE(s.at(20 + 160 + 2, 30 + 20 + 25 + 1), GREY) << "the keyed cell stays " << ui_test::keep_png();

    ::testing::internal::CaptureStdout();
    ui_if_set_list_info(l, 0, 0, "again");
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_if_set_list_info",
                                        "list_hwnd = " + std::to_string(l) + ", title = 0, row = 0, not found the row num"));
    EXPECT_EQ(ui_if_add_list_row(l, row, 0, kFont, WHITE), 0);
}

}  // namespace

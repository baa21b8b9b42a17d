/*
 * Puts live texts and tables of text cells on the screen. A label's paint handler fetches its
 * string from a callback and draws it, so nothing has to be pushed into it. A list keeps plain
 * values in its window's record, while the column and row maps live in a store keyed by window
 * handle, because extra bytes run no constructors. List calls look the record up through that
 * store before they touch cells. A row gets its cells from the columns present, and a column added
 * later fills the existing rows with empty cells.
 */
#include "ui/ui_if/ui_if_label_wm.h"

#include <glog/logging.h>

#include <algorithm>

#include "ui/ui_if/ui_if_text_wm.h"

struct ui_if_list_owned_t {
    std::map<int, ui_if_list_title_t> titles;
    std::map<int, ui_if_list_row_t> rows;
};

namespace {

ui_if_label_data_t* label_rec(ui_hwnd_t hwnd)
{
    if (hwnd == 0) {
        LOG(ERROR) << "the label hwnd is 0";
        return nullptr;
    }
    ui_if_label_data_t* rec = ui_if_wm_record<ui_if_label_data_t>(hwnd);
    if (rec == nullptr) {
        LOG(ERROR) << "the label ctrl is NULL";
    }
    return rec;
}

void label_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId != WM_PAINT) {
        WM_DefaultProc(msg);
        return;
    }
    const ui_if_label_data_t* rec = label_rec(msg->hWin);
    if (rec == nullptr) {
        return;
    }
    if (rec->sync_string == nullptr) {
        LOG(ERROR) << "the label sync_string is NULL";
        return;
    }
    // x and y are the anchor the alignment flags refer to, not the text's corner: in a label 100
    // wide a centred text gets x = 49, a right-aligned one x = 99 and a left-aligned one 0.
    const int w = ui_if_get_wm_width(msg->hWin), h = ui_if_get_wm_high(msg->hWin);
    int x = 0, y = 0;
    if (rec->align & GUI_TA_HCENTER) {
        x = (w - 1) / 2;
    } else if (rec->align & GUI_TA_RIGHT) {
        x = w - 1;
    }
    if (rec->align & GUI_TA_VCENTER) {
        y = (h - 1) / 2;
    }
    std::string text;
    rec->sync_string(text);
    ui_if_gui_draw_string(text.c_str(), x, y, rec->color, rec->font, rec->align);
}

ui_if_owned_store_t<ui_if_list_owned_t>& lists()
{
    // Read by the UI task until the process ends: never destroyed.
    static ui_if_owned_store_t<ui_if_list_owned_t>& store = *new ui_if_owned_store_t<ui_if_list_owned_t>;
    return store;
}

// The list's record when the window is a list; null otherwise.
ui_if_list_data_t* list_rec(ui_hwnd_t list)
{
    ui_if_list_data_t* rec = ui_if_wm_record<ui_if_list_data_t>(list);
    // The record must name the maps the store holds for this very handle; otherwise the bytes
    // belong to another kind of window and would be followed as map pointers. The null test keeps
    // an unset record from matching a lookup that yields null.
    return rec != nullptr && rec->owned != nullptr && lists().find(list) == rec->owned ? rec : nullptr;
}

// The record, or null with the report: "list_hwnd == 0" for handle 0.
ui_if_list_data_t* list_or_report(const char* func, int line, ui_hwnd_t list)
{
    if (list == 0) {
        ui_if_error_line(func, line, "list_hwnd == 0");
        return nullptr;
    }
    ui_if_list_data_t* rec = list_rec(list);
    if (rec == nullptr) {
        ui_if_error_line(func, line, "the hwin data is NULL");
    }
    return rec;
}
// A macro, because __func__ and __LINE__ have to expand in the calling function for the error line
// to name it.
#define LIST_OR_REPORT(list) list_or_report(__func__, __LINE__, list)

// A left-aligned text starts at the inset; a right-aligned or centred one
// is placed by its alignment in the whole cell.
int cell_text_x(const ui_if_list_data_t& rec, int align)
{
    return (align & (GUI_TA_RIGHT | GUI_TA_HCENTER)) ? 0 : rec.text_x;
}

// A row cell's key word: the column's followed by the row number (from 1)
// for a numbered column with a key word; none otherwise.
std::string row_key_word(const ui_if_list_title_t& column, int row, bool& has)
{
    const char* base = column.numbered ? ui_if_get_text_check_key_word(column.cell) : nullptr;
    // Told apart from the string, so that a cell without a key word gets a null pointer and not an
    // empty key. Key word "NAME" gives "NAME1" in row 0 and "NAME10" in row 9.
    has = base != nullptr;
    return has ? base + std::to_string(row + 1) : std::string();
}

}  // namespace

ui_hwnd_t ui_if_creat_label(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, int extra_bytes,
                            ui_if_label_text_fn sync_string, const GUI_FONT* font, GUI_COLOR color, int align)
{
    const ui_hwnd_t h = ui_if_creat_child_wm(x, y, xsize, ysize, parent, flags | WM_CF_HASTRANS, label_cb,
                                             extra_bytes + static_cast<int>(sizeof(ui_if_label_data_t)));
    if (h == 0) {
        LOG(ERROR) << "the label creat hwnd is 0";
        return 0;
    }
    if (ui_if_label_data_t* rec = label_rec(h)) {
        *rec = ui_if_label_data_t{sync_string, font, color, align};
    }
    return h;
}

ui_hwnd_t ui_if_creat_list(int x, int y, int xsize, int ysize, int text_x, ui_hwnd_t parent, int flags,
                           WM_CALLBACK* cb, int extra_bytes, int title_x, int title_y, int right_edge, int title_height,
                           WM_CALLBACK* title_cb, int row_height, WM_CALLBACK* row_cb)
{
    const ui_hwnd_t h = ui_if_creat_child_wm(x, y, xsize, ysize, parent, flags | WM_CF_MEMDEV, cb,
                                             extra_bytes + static_cast<int>(sizeof(ui_if_list_data_t)));
    if (h == 0) {
        UI_IF_ERROR("list_hwin == 0");
        return 0;
    }
    // The maps must exist before the record is written, since it takes their addresses.
    ui_if_list_owned_t* own = lists().make(h);
    *ui_if_wm_record<ui_if_list_data_t>(h) = ui_if_list_data_t{
        text_x, title_x, title_y, right_edge, title_height, title_cb, &own->titles, 0, row_cb, &own->rows, row_height,
        own};
    return h;
}

ui_hwnd_t ui_base_list_creat(int x, int y, int xsize, int ysize, int text_x, ui_hwnd_t parent, WM_CALLBACK* cb,
                             const char* text, int align, const GUI_FONT* font, GUI_COLOR color, const char* key_word)
{
    // The caller's cb serves this cell, and the text is made inside it as a child. The calls that
    // later set, clear or read the text are given the cell's handle, not the text's own.
    const ui_hwnd_t cell = ui_if_creat_child_wm(x, y, xsize, ysize, parent, WM_CF_HASTRANS | WM_CF_SHOW | WM_CF_MEMDEV,
                                                cb, sizeof(ui_if_text_tr_data_t));
    if (cell == 0) {
        UI_IF_ERROR("hwnd == 0");
        return 0;
    }
    ui_if_creat_text_tr(text_x, 0, xsize, ysize, WM_CF_SHOW | WM_CF_MEMDEV, cell, text, font, color, align, 1, 0,
                        key_word);
    return cell;
}

int ui_if_add_list_title(int width, ui_hwnd_t list, const char* text, int align, const GUI_FONT* font,
                         GUI_COLOR color, const char* key_word, uint8_t numbered)
{
    ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    if (rec == nullptr) {
        return -1;
    }
    const int n = static_cast<int>(rec->titles->size());
    ui_if_list_title_t column{0, numbered, rec->title_x, width};
    if (n == 0) {
        column.width = std::min(width, rec->right_edge);
    } else {
        const ui_if_list_title_t& last = rec->titles->rbegin()->second;
        column.x = last.x + last.width;
        // A column takes what is left up to right_edge, and never less than 0. With right_edge 300
        // and a last column at x = 0 that is 200 wide, a new one of 150 starts at 200 and gets
        // 100; the next starts at 300 with width 0.
        column.width = std::max(0, std::min(width, rec->right_edge - column.x));
    }
    // The title cell comes before the row cells because row_key_word reads the column's key word
    // back from it.
    column.cell = ui_base_list_creat(column.x, rec->title_y, column.width, rec->title_height,
                                     cell_text_x(*rec, align), list, rec->title_cb, text, align, font, color, key_word);
    int y = rec->title_y + rec->title_height;
    // Rows are numbered from 0 without gaps and the map yields them in that order, so adding
    // row_height per step meets the same y that ui_if_add_list_row computed.
    for (auto& entry : *rec->rows) {
        ui_if_list_row_t& row = entry.second;
        bool has = false;
        const std::string kw = row_key_word(column, entry.first, has);
        row.cells[n] = ui_base_list_creat(column.x, y, column.width, rec->row_height, rec->text_x, list, rec->row_cb, "",
                                          row.align, row.font, row.color, has ? kw.c_str() : nullptr);
        y += rec->row_height;
    }
    (*rec->titles)[n] = column;
    return n;
}

int ui_if_add_list_row(ui_hwnd_t list, const char* const* texts, int align, const GUI_FONT* font, GUI_COLOR color)
{
    ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    if (rec == nullptr) {
        return -1;
    }
    const int r = static_cast<int>(rec->rows->size());
    const int y = rec->title_y + rec->title_height + r * rec->row_height;
    ui_if_list_row_t row{{}, align, font, color};
    const int columns = static_cast<int>(rec->titles->size());
    int i = 0;
    for (const auto& entry : *rec->titles) {
        const ui_if_list_title_t& column = entry.second;
        // The array carries no length, so the caller must supply one entry per column, in column
        // order. A null array counts as a null text for each column.
        const char* text = texts != nullptr ? texts[i] : nullptr;
        if (text == nullptr) {
            UI_IF_ERROR("info == NULL, i = %d, title_num = %d", i, columns);
        } else {
            bool has = false;
            const std::string kw = row_key_word(column, r, has);
            row.cells[entry.first] = ui_base_list_creat(column.x, y, column.width, rec->row_height,
                                                        cell_text_x(*rec, align), list, rec->row_cb, text, align, font,
                                                        color, has ? kw.c_str() : nullptr);
        }
        ++i;
    }
    // A row that got no cell is left out, which keeps the row numbers free of gaps: the next row
    // takes the same number and place.
    if (!row.cells.empty()) {
        (*rec->rows)[r] = row;
    }
    return r;
}

void ui_if_set_list_info(ui_hwnd_t list, int column, int row, const char* text)
{
    ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    if (rec == nullptr) {
        return;
    }
    auto r = rec->rows->find(row);
    if (r == rec->rows->end()) {
        UI_IF_ERROR("list_hwnd = %d, title = %d, row = %d, not found the row num", list, column, row);
        return;
    }
    // A column whose text was null when the row was added has no entry here; an empty string at
    // that time makes a cell that can be filled later.
    auto cell = r->second.cells.find(column);
    if (cell == r->second.cells.end()) {
        UI_IF_ERROR("list_hwnd = %d, title = %d, row = %d, the row_hwnd == 0", list, column, row);
        return;
    }
    if (cell->second != 0) {
        ui_if_text_set_info(cell->second, 0, text);
    }
}

int ui_if_set_list_sel_row(ui_hwnd_t list, int row)
{
    ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    if (rec == nullptr) {
        return 0;
    }
    const int rows = static_cast<int>(rec->rows->size());
    // With 3 rows the numbers 0 to 2 pass; with none only 0 passes, so the selection of an empty
    // list can be reset.
    if (row < 0 || (row >= rows && !(row == 0 && rows == 0))) {
        UI_IF_ERROR("row_num = %d > row_num = %d", row, rows);
        return 0;
    }
    rec->sel_row = row;
    // The whole list is repainted, since the row left and the row entered now answer differently
    // to ui_if_get_list_curr_row_sel_state.
    ui_if_display_wm(list);
    return 1;
}

int ui_if_get_list_sel_row(ui_hwnd_t list)
{
    const ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    return rec != nullptr ? rec->sel_row : 0;
}

int ui_if_get_list_curr_row_sel_state(ui_hwnd_t cell)
{
    const ui_hwnd_t list = cell != 0 ? ui_if_get_curr_wm_parent_hwin(cell) : 0;
    const ui_if_list_data_t* rec = list_rec(list);
    if (list == 0 || rec == nullptr) {
        UI_IF_ERROR("list_hwin == 0");
        return 0;
    }
    // Clearing the list leaves sel_row as it was, so it can name a row that is gone; the cell then
    // counts as not selected.
    auto row = rec->rows->find(rec->sel_row);
    if (row == rec->rows->end()) {
        UI_IF_ERROR("not found ctrl->sel_row, hwnd = %d", list);
        return 0;
    }
    for (const auto& c : row->second.cells) {
        if (c.second == cell) {
            return 1;
        }
    }
    return 0;
}

void ui_if_clear_info(ui_hwnd_t list)
{
    ui_if_list_data_t* rec = LIST_OR_REPORT(list);
    if (rec == nullptr) {
        return;
    }
    for (const auto& row : *rec->rows) {
        for (const auto& cell : row.second.cells) {
            if (cell.second == 0) {
                UI_IF_ERROR("row_hwin == 0, row_num = %d, title_num = %d", row.first, cell.first);
            } else {
                ui_if_text_tr_clear(cell.second);
            }
        }
    }
    // Emptied after the loop, which still needs the handles. The next ui_if_add_list_row starts
    // again at row 0, directly below the titles.
    rec->rows->clear();
}

ui_if_list_data_t* ui_get_list_wm_data_from_hwin(ui_hwnd_t list)
{
    if (list == 0) {
        UI_IF_ERROR("hwnd == 0");
        return nullptr;
    }
    return list_rec(list);
}

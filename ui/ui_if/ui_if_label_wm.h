// Labels and lists for the screens. A label is a see-through child window
// that asks its text source for the text at every paint and draws it
// aligned inside itself. A list lays out translated-text cells: a row of
// column titles and rows below it, one of them selected. Both keep their
// record in the window's extra bytes.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "ui/ui_if/ui_if_wm.h"

// Writes the label's current text.
typedef void (*ui_if_label_text_fn)(std::string& text);

struct ui_if_label_data_t {
    ui_if_label_text_fn sync_string;
    const GUI_FONT* font;
    GUI_COLOR color;
    int align;  // GUI_TA_RIGHT, GUI_TA_HCENTER, GUI_TA_VCENTER
};

// A label child window (always see-through) with room for its record plus
// the extra bytes.
ui_hwnd_t ui_if_creat_label(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, int extra_bytes,
                            ui_if_label_text_fn sync_string, const GUI_FONT* font, GUI_COLOR color, int align);

// One column: its title cell, whether its row cells get numbered key words,
// its place.
struct ui_if_list_title_t {
    ui_hwnd_t cell;
    uint8_t numbered;
    int x;
    int width;
};

// One row: its cells by column, and the look of cells added to it later.
struct ui_if_list_row_t {
    std::map<int, ui_hwnd_t> cells;
    int align;
    const GUI_FONT* font;
    GUI_COLOR color;
};

struct ui_if_list_owned_t;

struct ui_if_list_data_t {
    int text_x;  // the text's x inside a left-aligned cell
    int title_x, title_y;
    int right_edge;  // the limit of the column widths
    int title_height;
    WM_CALLBACK* title_cb;
    std::map<int, ui_if_list_title_t>* titles;
    int sel_row;
    WM_CALLBACK* row_cb;
    std::map<int, ui_if_list_row_t>* rows;
    int row_height;
    ui_if_list_owned_t* owned;
};

// A list window (drawn through a memory device) with no columns and no
// rows, row 0 selected.
ui_hwnd_t ui_if_creat_list(int x, int y, int xsize, int ysize, int text_x, ui_hwnd_t parent, int flags,
                           WM_CALLBACK* cb, int extra_bytes, int title_x, int title_y, int right_edge, int title_height,
                           WM_CALLBACK* title_cb, int row_height, WM_CALLBACK* row_cb);
// One cell: a child of the list holding a translated text of one info at
// (text x, 0), with an optional key word.
ui_hwnd_t ui_base_list_creat(int x, int y, int xsize, int ysize, int text_x, ui_hwnd_t parent, WM_CALLBACK* cb,
                             const char* text, int align, const GUI_FONT* font, GUI_COLOR color, const char* key_word);
// Adds a column after the last one, its width cut at the right edge, with
// a cell in every row; its index, or -1 when refused.
int ui_if_add_list_title(int width, ui_hwnd_t list, const char* text, int align, const GUI_FONT* font,
                         GUI_COLOR color, const char* key_word, uint8_t numbered);
// Adds a row with one text per column (a null text makes no cell); its
// index, or -1 when refused.
int ui_if_add_list_row(ui_hwnd_t list, const char* const* texts, int align, const GUI_FONT* font, GUI_COLOR color);
// The text of one cell.
void ui_if_set_list_info(ui_hwnd_t list, int column, int row, const char* text);
// Selects a row below the number of rows (or 0 while there are none) and
// repaints the list: 1, else 0.
int ui_if_set_list_sel_row(ui_hwnd_t list, int row);
int ui_if_get_list_sel_row(ui_hwnd_t list);
// 1 when the cell lies in its list's selected row.
int ui_if_get_list_curr_row_sel_state(ui_hwnd_t cell);
// Removes every row; the columns and the selection stay.
void ui_if_clear_info(ui_hwnd_t list);
ui_if_list_data_t* ui_get_list_wm_data_from_hwin(ui_hwnd_t list);

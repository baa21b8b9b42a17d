// The on-screen keyboard (ui_lib_soft_keyboard.h).
#include "ui/ui_lib/ui_lib_soft_keyboard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cfg/root/cfg_settings_save.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message_box.h"

namespace {

// Edits a file name through a grid highlight, numeric keys and a text cursor, then saves the
// current settings under it. One shared state object holds mode, highlight, cursor and name, and
// the menu callbacks change it through the public functions before repainting the grid or the text
// line. Edits copy the text out, change the copy, store it back and then place the cursor, since
// the cursor is clamped to the stored length. The mode decides whether there is a name to edit,
// close or save.
constexpr uint16_t kMenu = 96, kStoreRecallMenu = 43;
constexpr unsigned kKeyboardScreen = 23, kAddressBar = 16, kFileList = 17, kLanLogo = 35;
constexpr unsigned kTextLine = 147, kKeyGrid = 148;
constexpr size_t kBufferSize = 16;
// One insertion past this limit is refused, so an edited name and its terminator fit the 16-byte
// buffer.
constexpr size_t kMaxName = 14;
// Cells per grid row: the 39 characters make three rows, with cell = row * 13 + column.
constexpr int kRow = 13;
constexpr int kKnobUp = 19, kKnobDown = 20;
constexpr int kPointKey = 7, kSignKey = 8, kDigitZeroKey = 9, kArrowLeft = 39, kArrowRight = 40;

// The order is the grid's layout: cells 0 to 12 hold the digits, '_', '-' and '.', 13 to 25 hold A
// to M, 26 to 38 hold N to Z. The length must stay equal to UI_LIB_SOFT_KEYBOARD_CHARS, which
// bounds the index.
const char kAlphabet[] = "0123456789_-.ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct keyboard_t {
    int mode = 0;
    int index = 0;
    int cursor = 0;
    char file_name[kBufferSize] = "STATE01";
    // Scratch copy handed out by get_text and rewritten by each get or store, so a caller that
    // goes on to edit must take its own copy first.
    char work[kBufferSize] = {};
    // Only the first byte is ever written; the second stays zero and terminates the one-character
    // string.
    char cell[2] = {};
    // Kept apart from index, so painting a cell does not move the highlight.
    int paint_key = 0;
};

// Built on the first call and kept for the whole run, so the name and cursor survive closing the
// keyboard.
keyboard_t& kb()
{
    static keyboard_t k;
    return k;
}

// The buffer of the current mode; null for a mode without one.
char* mode_buffer() { return kb().mode == UI_LIB_SOFT_KEYBOARD_FILE_NAME ? kb().file_name : nullptr; }

// Refreshes the scratch copy as a side effect; a mode without a buffer counts as length 0.
int text_length() { return static_cast<int>(std::strlen(ui_lib_soft_keyboard_get_text())); }

void redraw_child(unsigned child) { ui_lib_redraw_window(pui_get_child_wm_hwnd(child)); }

uint16_t curr_menu()
{
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    return menu;
}

int up_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    const int i = kb().index;
    // Moves one row up in the same column, wrapping from the top row to the bottom: cell 5 ('5')
    // goes to 31 ('S'), and 31 goes to 18 ('F').
    ui_lib_soft_keyboard_set_char_index(i < kRow ? i + 2 * kRow : i - kRow);
    ui_lib_if_set_menu_select_button(kMenu, 0);
    redraw_child(kKeyGrid);
    return 0;
}

int down_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    const int i = kb().index;
    // The reverse of Up: cell 31 wraps to 5, while 18 goes to 31.
    ui_lib_soft_keyboard_set_char_index(i >= 2 * kRow ? i - 2 * kRow : i + kRow);
    ui_lib_if_set_menu_select_button(kMenu, 1);
    redraw_child(kKeyGrid);
    return 0;
}

int select_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    ui_lib_soft_keyboard_insert_selected();
    redraw_child(kTextLine);
    return 0;
}

int delete_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    ui_lib_soft_keyboard_delete_char();
    redraw_child(kTextLine);
    return 0;
}

int save_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    // A mode without a buffer also has length 0, so Save does nothing there either.
    if (text_length() == 0) {
        return 0;  // no name: the keyboard stays
    }
    // Closing itself changes neither the mode nor the name, so the save that follows still finds
    // both.
    ui_lib_soft_keyboard_close();
    ui_lib_soft_keyboard_save();
    return 0;
}

int return_key(uint16_t, ui_if_key_info_t, uint16_t)
{
    ui_lib_soft_keyboard_close();
    return 0;
}

void on_enter(uint16_t menu_id)
{
    if (menu_id == kMenu) {
        ui_lib_hide_window(pui_get_func_wm_hwnd(kLanLogo));
    }
}

int on_knob_turn(uint16_t menu_id, int key)
{
    if (menu_id != kMenu) {
        return 0;
    }
    const int n = UI_LIB_SOFT_KEYBOARD_CHARS;
    if (key == kKnobUp) {
        ui_lib_soft_keyboard_set_char_index((kb().index + 1) % n);
    } else if (key == kKnobDown) {
        // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: from cell
        // 0, (0 + 38) % 39 gives 38. Unlike Up and Down, the knob runs through the alphabet across
        // row ends.
        ui_lib_soft_keyboard_set_char_index((kb().index + n - 1) % n);
    }
    redraw_child(kKeyGrid);
    return 1;
}

int on_knob_press(uint16_t menu_id, int)
{
    if (menu_id != kMenu) {
        return 0;
    }
    ui_lib_soft_keyboard_insert_selected();
    redraw_child(kTextLine);
    return 1;
}

}  // namespace

// The button positions matter: Up and Down select buttons 0 and 1 by number. The callbacks compare
// against kMenu, so they act only if this menu is created with id 96.
void soft_keyboard_menu(unsigned menu_id)
{
    ui_lib_if_creat_menu(menu_id, 0, nullptr, "soft_keyboard_menu");
    ui_lib_if_create_button(menu_id, 0, "Up", up_key);
    ui_lib_if_create_button(menu_id, 1, "Down", down_key);
    ui_lib_if_create_button(menu_id, 2, "Select", select_key);
    ui_lib_if_create_button(menu_id, 3, "Delete", delete_key);
    ui_lib_if_create_button(menu_id, 4, "Save", save_key);
    ui_lib_if_create_button(menu_id, 5, "Return", return_key);
    ui_lib_menu_ops_t ops;
    ops.on_enter = on_enter;
    ops.on_knob_turn = on_knob_turn;
    ops.on_knob_press = on_knob_press;
    ui_lib_if_register_menu_ops(static_cast<uint16_t>(menu_id), ops);
}

// Leaves the cursor as it was; insert and delete limit it to the text before using it.
void ui_lib_soft_keyboard_set_mode(int mode) { kb().mode = mode; }
int ui_lib_soft_keyboard_get_mode() { return kb().mode; }

const char* ui_lib_soft_keyboard_get_text()
{
    std::memset(kb().work, 0, sizeof kb().work);
    if (const char* buffer = mode_buffer()) {
        ui_lib_copy_text(kb().work, sizeof kb().work, buffer);
    }
    return kb().work;
}

// The scratch buffer is cleared before the text is read, so passing the pointer from get_text
// would store an empty name. A mode without a buffer changes only the scratch copy.
void ui_lib_soft_keyboard_store_text(const char* text)
{
    std::memset(kb().work, 0, sizeof kb().work);
    ui_lib_copy_text(kb().work, sizeof kb().work, text != nullptr ? text : "");
    if (char* buffer = mode_buffer()) {
        // Copies all 16 bytes, zero padding included, so nothing of a longer earlier name remains.
        std::memcpy(buffer, kb().work, kBufferSize);
    }
}

void ui_lib_soft_keyboard_set_cursor(int pos)
{
    // Measured on the stored text, so a new text must be stored before the cursor is moved into
    // it.
    const int len = text_length();
    kb().cursor = pos < 0 ? 0 : pos > len ? len : pos;
}

int ui_lib_soft_keyboard_get_cursor() { return kb().cursor; }

void ui_lib_soft_keyboard_set_char_index(int index)
{
    if (index >= 0 && index < UI_LIB_SOFT_KEYBOARD_CHARS) {
        kb().index = index;
    }
}

int ui_lib_soft_keyboard_get_char_index() { return kb().index; }

void ui_lib_soft_keyboard_set_paint_key(int index) { kb().paint_key = index; }
int ui_lib_soft_keyboard_get_paint_key() { return kb().paint_key; }

// Widths add up along the text: "STATE01" is 11 + 10 + 11 + 10 + 11 + 9 + 9 = 71 pixels.
int ui_lib_soft_keyboard_get_char_width(const char* c)
{
    if (c == nullptr) {
        return 4;
    }
    const char ch = *c;
    if (ch == '-') {
        return 5;
    }
    if ((ch >= '0' && ch <= '9') || ch == '_') {
        return 9;
    }
    // Each letter's width in the text line's face.
    struct width_t {
        const char* letters;
        int width;
    };
    static const width_t capitals[] = {{"AEPSVX", 11}, {"FLTY", 10}, {"I", 4}, {"JZ", 9}, {"M", 13}, {"W", 15}};
    static const width_t smalls[] = {{"bdghnopqu", 10}, {"fr", 6}, {"ijl", 4}, {"m", 14}, {"t", 5}, {"w", 13}};
    const bool capital = ch >= 'A' && ch <= 'Z';
    // This also keeps a zero character from the table search, where strchr would match the
    // terminator of the first entry.
    if (!capital && !(ch >= 'a' && ch <= 'z')) {
        return 4;  // the blank, '.' and any other character
    }
    for (const width_t& w : capital ? capitals : smalls) {
        if (std::strchr(w.letters, ch) != nullptr) {
            return w.width;
        }
    }
    // Letters missing from the tables share a default, such as 'B' with 12 and 'a' with 9.
    return capital ? 12 : 9;
}

// The result points into shared state and changes with the next call.
const char* ui_lib_soft_keyboard_get_char_by_index(int index)
{
    kb().cell[0] = index >= 0 && index < UI_LIB_SOFT_KEYBOARD_CHARS ? kAlphabet[index] : '\0';
    return kb().cell;
}

const char* ui_lib_soft_keyboard_get_selected_char() { return ui_lib_soft_keyboard_get_char_by_index(kb().index); }

void ui_lib_soft_keyboard_insert_char(char c)
{
    std::string text = ui_lib_soft_keyboard_get_text();
    if (text.size() >= kMaxName) {
        ui_lib_show_store_recall_message(9, 17);
        return;
    }
    // With "STATE01" and the cursor at 7, 'A' goes in at 7 and the cursor ends at 8. Moving the
    // cursor before storing would clamp it back to 7.
    const size_t at = std::min(static_cast<size_t>(ui_lib_soft_keyboard_get_cursor()), text.size());
    text.insert(at, 1, c);
    ui_lib_soft_keyboard_store_text(text.c_str());
    ui_lib_soft_keyboard_set_cursor(static_cast<int>(at) + 1);
}

void ui_lib_soft_keyboard_insert_selected() { ui_lib_soft_keyboard_insert_char(ui_lib_soft_keyboard_get_selected_char()[0]); }

void ui_lib_soft_keyboard_delete_char()
{
    std::string text = ui_lib_soft_keyboard_get_text();
    const size_t p = std::min(static_cast<size_t>(ui_lib_soft_keyboard_get_cursor()), text.size());
    // Inside the text the cursor stays: at 2, "STATE01" becomes "STTE01". At the end, 7, the last
    // character goes, leaving "STATE0" and the cursor at 6.
    if (p < text.size()) {
        text.erase(p, 1);
    } else if (!text.empty()) {
        text.pop_back();
    }
    ui_lib_soft_keyboard_store_text(text.c_str());
    ui_lib_soft_keyboard_set_cursor(static_cast<int>(std::min(p, text.size())));
}

const char* ui_lib_soft_keyboard_get_prompt()
{
    return kb().mode == UI_LIB_SOFT_KEYBOARD_FILE_NAME ? " Please input a valid file name." : "";
}

const char* ui_lib_soft_keyboard_get_label() { return kb().mode == UI_LIB_SOFT_KEYBOARD_FILE_NAME ? "File Name:" : ""; }

void ui_lib_soft_keyboard_close()
{
    if (kb().mode != UI_LIB_SOFT_KEYBOARD_FILE_NAME) {
        return;
    }
    ui_lib_hide_window(pui_get_func_wm_hwnd(kKeyboardScreen));
    ui_lib_if_switch_menu(kStoreRecallMenu);
    ui_lib_show_window(pui_get_func_wm_hwnd(kAddressBar));
    ui_lib_show_window(pui_get_func_wm_hwnd(kFileList));
}

int ui_lib_soft_keyboard_save()
{
    // A separate copy is needed because set_cursor below rewrites the scratch buffer.
    const std::string name = ui_lib_soft_keyboard_get_text();
    if (kb().mode != UI_LIB_SOFT_KEYBOARD_FILE_NAME) {
        return 1;
    }
    if (name.empty()) {
        return 0;
    }
    std::string dir;
    file_browser_get_curr_real_dir(&dir);
    std::string path = dir + "/" + name + ".xml";
    ui_lib_soft_keyboard_set_cursor(static_cast<int>(name.size()));
    file_browser_set_file_type(1);
    file_browser_set_mode(1);
    // A negative save result selects message 7, any other message 6; the function answers 1 in
    // both cases.
    ui_lib_show_store_recall_message(cfg_if_save_as_current_config(&path) < 0 ? 7 : 6, 17);
    file_browser_list("");
    return 1;
}

int ui_lib_soft_keyboard_deal_num_key(int key)
{
    if (curr_menu() != kMenu) {
        return 1;
    }
    if (key == kPointKey) {
        ui_lib_soft_keyboard_insert_char('.');
    } else if (key == kSignKey) {
        ui_lib_soft_keyboard_insert_char('+');
    } else if (key >= kDigitZeroKey && key < kDigitZeroKey + 10) {
        // Key 12 gives '0' + 12 - 9, which is '3'.
        ui_lib_soft_keyboard_insert_char(static_cast<char>('0' + key - kDigitZeroKey));
    }
    // Other keys insert nothing but are still taken while the menu is current.
    redraw_child(kTextLine);
    return 0;
}

int ui_lib_soft_keyboard_deal_arrow_key(int key)
{
    if (curr_menu() != kMenu) {
        return 1;
    }
    const int cursor = ui_lib_soft_keyboard_get_cursor();
    // At either end of the text the key is taken without moving the cursor.
    if (key == kArrowLeft && cursor > 0) {
        ui_lib_soft_keyboard_set_cursor(cursor - 1);
    } else if (key == kArrowRight && cursor < text_length()) {
        ui_lib_soft_keyboard_set_cursor(cursor + 1);
    }
    redraw_child(kTextLine);
    return 0;
}

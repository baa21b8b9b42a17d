/*
 * Creates TEXT widgets and reaches them through the parent window, whose extra bytes hold the
 * widget handles by slot. Plain texts are changed slot by slot with the widget setters. A
 * translated text has a holder window with one widget in slot 0 and a record that points to
 * strings kept in a process-wide store. The order there is create, save the strings for each
 * number and language, then select a number or language, which looks the string up and puts it
 * into the widget. Refusals print an error line and leave the widget as it was.
 */
#include "ui/ui_if/ui_if_text_wm.h"

#include <cstring>

#include "platform/gui/TEXT.h"
#include "ui/ui_if/ui_if_info.h"

namespace {

// What a translated-text holder owns: its strings and its key word.
struct tr_owned_t {
    // Text number, then language id, then the text.
    ui_if_text_tr_strings_t strings;
    // The record's key_word points into this string, so changing it later would leave that pointer
    // stale.
    std::string key_word;
};

ui_if_owned_store_t<tr_owned_t>& owned()
{
    // Read by the UI task until the process ends: never destroyed.
    static ui_if_owned_store_t<tr_owned_t>& store = *new ui_if_owned_store_t<tr_owned_t>;
    return store;
}

// The translated-text record of a holder whose strings are its own; null
// for any other window.
ui_if_text_tr_data_t* tr_record(ui_hwnd_t holder)
{
    ui_if_text_tr_data_t* rec = ui_if_wm_record<ui_if_text_tr_data_t>(holder);
    // The record's strings pointer is only compared with the store's, not followed, so extra bytes
    // that hold some other record are rejected without being dereferenced.
    const tr_owned_t* own = owned().find(holder);
    return rec != nullptr && own != nullptr && rec->strings == &own->strings ? rec : nullptr;
}

// The widget in a holder's slot, or 0 with the refusal's line. A slot
// beyond the holder's extra bytes is an empty one.
ui_hwnd_t slot_hwnd(const char* func, int line, ui_hwnd_t parent, int slot)
{
    if (parent == 0) {
        ui_if_error_line(func, line, "parent_hwnd is 0");
        return 0;
    }
    if (slot < 0 || slot >= MAX_WM_TEXT_NUM) {
        ui_if_error_line(func, line, "num = %d is bigger than MAX_WM_TEXT_NUM", slot);
        return 0;
    }
    const WM_Obj* w = GUI_ALLOC_h2p(parent);
    ui_hwnd_t h = 0;
    // Only the slots up to the requested one have to fit: with 4-byte handles, slot 2 needs 12
    // extra bytes. The extra bytes begin right behind the WM_Obj, hence w + 1 below.
    if (w != nullptr && w->NumExtraBytes >= static_cast<int>((slot + 1) * sizeof(ui_hwnd_t))) {
        h = reinterpret_cast<const ui_if_text_data_t*>(w + 1)->text_wnd[slot];
    }
    if (h == 0) {
        ui_if_error_line(func, line, "not find the text hwnd, the hwnd is 0");
    }
    return h;
}
// A macro, so that __func__ and __LINE__ are those of the calling function and the error line
// names it instead of the helper.
#define SLOT_HWND(parent, slot) slot_hwnd(__func__, __LINE__, parent, slot)

// Applies a widget setter to the widget in the slot.
template <typename V>
void set_in_slot(const char* func, int line, ui_hwnd_t parent, int slot, void (*set)(TEXT_Handle, V), V value)
{
    // V is deduced from both the setter and the value, so their types must match exactly. On a
    // refused slot the line is already printed and the setter is not called.
    if (ui_hwnd_t h = slot_hwnd(func, line, parent, slot)) {
        set(h, value);
    }
}
#define SET_IN_SLOT(parent, slot, set, value) set_in_slot(__func__, __LINE__, parent, slot, set, value)

// The widget as the creators make it.
ui_hwnd_t make_text(int x0, int y0, int xsize, int ysize, int flags, ui_hwnd_t parent, const char* text,
                    const GUI_FONT* font, GUI_COLOR color, int align)
{
    const ui_hwnd_t h = TEXT_CreateEx(x0, y0, xsize, ysize, parent, flags, 0, 0, text);
    if (h != 0) {
        TEXT_SetFont(h, font);
        TEXT_SetTextColor(h, color);
        TEXT_SetTextAlign(h, align);
    }
    return h;
}

}  // namespace

// The widget is returned even when its handle could not be stored; the error line is then the only
// sign, and the slot functions cannot reach that widget. Storing into a used slot replaces the
// handle but does not delete the earlier widget.
ui_hwnd_t ui_if_creat_text(int x0, int y0, int xsize, int ysize, int flags, ui_hwnd_t parent, const char* text,
                           const GUI_FONT* font, GUI_COLOR color, int align, int slot)
{
    const ui_hwnd_t h = make_text(x0, y0, xsize, ysize, flags, parent, text, font, color, align);
    if (h == 0) {
        UI_IF_ERROR("hwnd == 0");
        return 0;
    }
    if (parent == 0) {
        UI_IF_ERROR("parent_hwnd is 0");
    } else if (slot < 0 || slot >= MAX_WM_TEXT_NUM) {
        UI_IF_ERROR("num = %d is bigger than MAX_WM_TEXT_NUM", slot);
    } else if (ui_if_text_data_t* rec = ui_if_wm_record<ui_if_text_data_t>(parent)) {
        rec->text_wnd[slot] = h;
    } else {
        UI_IF_ERROR("ctrl == NULL,parent_hwnd = %d", parent);
    }
    return h;
}

ui_hwnd_t ui_if_creat_text_tr(int x0, int y0, int xsize, int ysize, int flags, ui_hwnd_t parent, const char* text,
                              const GUI_FONT* font, GUI_COLOR color, int align, uint32_t info_sum, uint32_t curr_info,
                              const char* key_word)
{
    // The holder's record is checked before the widget is made, so this refusal leaves no stray
    // widget behind.
    ui_if_text_tr_data_t* rec = ui_if_wm_record<ui_if_text_tr_data_t>(parent);
    if (parent == 0 || rec == nullptr) {
        UI_IF_ERROR(parent == 0 ? "parent_hwnd is 0" : "ctrl == NULL,parent_hwnd = %d", parent);
        return 0;
    }
    const ui_hwnd_t h = make_text(x0, y0, xsize, ysize, flags, parent, text, font, color, align);
    if (h == 0) {
        UI_IF_ERROR("hwnd == 0");
        return 0;
    }
    tr_owned_t* own = owned().make(parent);
    if (key_word != nullptr) {
        // Copied before the record takes c_str() below, since the assignment may move the string's
        // buffer. The caller's key word need not outlive the call.
        own->key_word = key_word;
    }
    *rec = ui_if_text_tr_data_t{};
    rec->slots.text_wnd[0] = h;
    // This pointer is what tr_record checks; without it the other translated-text functions would
    // refuse the holder.
    rec->strings = &own->strings;
    rec->curr_info = curr_info;
    rec->info_sum = info_sum;
    rec->key_word = key_word != nullptr ? own->key_word.c_str() : nullptr;
    // Undone by ui_if_remove_lang_wm in ui_if_text_tr_clear.
    ui_if_add_lang_wm(parent);
    return h;
}

void ui_if_text_set_info(ui_hwnd_t parent, int slot, const char* text)
{
    SET_IN_SLOT(parent, slot, TEXT_SetText, text);
}

void ui_if_text_set_color(ui_hwnd_t parent, int slot, GUI_COLOR color)
{
    SET_IN_SLOT(parent, slot, TEXT_SetTextColor, color);
}

void ui_if_text_set_bkcolor(ui_hwnd_t parent, int slot, GUI_COLOR color)
{
    SET_IN_SLOT(parent, slot, TEXT_SetBkColor, color);
}

void ui_if_text_set_font(ui_hwnd_t parent, int slot, const GUI_FONT* font)
{
    SET_IN_SLOT(parent, slot, TEXT_SetFont, font);
}

void ui_if_text_set_align(ui_hwnd_t parent, int slot, int align)
{
    SET_IN_SLOT(parent, slot, TEXT_SetTextAlign, align);
}

void ui_if_text_get_wm_rect(GUI_RECT* rect, ui_hwnd_t parent, int slot)
{
    if (rect == nullptr) {
        return;
    }
    *rect = GUI_RECT{0, 0, 0, 0};
    // A refused slot leaves the zeros set above, so the caller does not read old coordinates.
    if (ui_hwnd_t h = SLOT_HWND(parent, slot)) {
        ui_if_get_wm_rect(rect, h);
    }
}

void ui_if_text_move_wm(ui_hwnd_t parent, int slot, int dx, int dy)
{
    if (ui_hwnd_t h = SLOT_HWND(parent, slot)) {
        ui_if_move_wm(h, dx, dy);
    }
}

ui_hwnd_t ui_if_text_get_text_hwnd(ui_hwnd_t parent, int slot) { return SLOT_HWND(parent, slot); }

void ui_if_text_tr_set_type_info(ui_hwnd_t holder, uint32_t type)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd is 0");
        return;
    }
    // The number is stored before its text is looked up. If number 3 has no text yet, the error
    // line is printed and the old text stays, but a later language change tries number 3 again.
    if (ui_if_text_tr_data_t* rec = tr_record(holder)) {
        rec->curr_info = type;
    }
    ui_text_tr_set_info(holder, type, ui_if_get_curr_language());
}

// Shows a text without storing its number: the next ui_if_text_tr_set_lang_info goes back to
// curr_info.
void ui_text_tr_set_info(ui_hwnd_t holder, uint32_t num, int lang_id)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd is 0");
        return;
    }
    const ui_if_text_tr_data_t* rec = tr_record(holder);
    if (rec == nullptr) {
        UI_IF_ERROR("ctrl == NULL,parent_hwnd = %d", holder);
        return;
    }
    if (rec->slots.text_wnd[0] == 0) {
        UI_IF_ERROR("text hwnd == 0, the parent_hwnd is %d", holder);
        return;
    }
    // find instead of operator[], so that asking for a missing number or language adds no empty
    // entry.
    auto info = rec->strings->find(num);
    if (info == rec->strings->end()) {
        UI_IF_ERROR("num = %u not found, parent_hwnd == %d", num, holder);
        return;
    }
    auto text = info->second.find(lang_id);
    if (text == info->second.end()) {
        UI_IF_ERROR("num = %u, lang_id = %d, not found lang_id, parent_hwnd == %d", num, lang_id, holder);
        return;
    }
    TEXT_SetText(rec->slots.text_wnd[0], text->second.c_str());
}

void ui_if_text_tr_set_lang_info(ui_hwnd_t holder, int lang_id)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd is 0");
        return;
    }
    const ui_if_text_tr_data_t* rec = tr_record(holder);
    if (rec == nullptr) {
        UI_IF_ERROR("ctrl == NULL");
        return;
    }
    // Without a key word the holder does not follow the language, and that is no error, so no line
    // is printed.
    if (rec->key_word == nullptr) {
        return;
    }
    // Numbers run from 0 to info_sum - 1: with info_sum 3, a curr_info of 3 is refused.
    if (rec->curr_info >= rec->info_sum) {
        UI_IF_ERROR("curr_info >= info_sum");
        return;
    }
    ui_text_tr_set_info(holder, rec->curr_info, lang_id);
}

// Saving the same number and language again replaces the text. The number is not compared with
// info_sum, and the widget keeps what it shows until a number or language is set.
void ui_if_save_text_tr_str(ui_hwnd_t holder, uint32_t num, int lang_id, const char* text)
{
    if (holder == 0) {
        UI_IF_ERROR("hwnd == 0");
        return;
    }
    if (text == nullptr) {
        UI_IF_ERROR("s == NULL");
        return;
    }
    ui_if_text_tr_data_t* rec = tr_record(holder);
    if (rec == nullptr) {
        UI_IF_ERROR("ctrl == NULL,parent_hwnd = %d", holder);
        return;
    }
    (*rec->strings)[num][lang_id] = text;
}

int ui_if_get_text_tr_info(ui_hwnd_t holder, uint32_t num, int lang_id, char* out, size_t size)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd is 0");
        return 0;
    }
    // Size 0 must be refused here, because size - 1 below would wrap to a huge limit. On every
    // refusal the buffer is left untouched.
    if (out == nullptr || size == 0) {
        UI_IF_ERROR("the str is NULL");
        return 0;
    }
    const ui_if_text_tr_data_t* rec = tr_record(holder);
    if (rec == nullptr) {
        UI_IF_ERROR("ctrl == NULL,parent_hwnd = %d", holder);
        return 0;
    }
    auto info = rec->strings->find(num);
    if (info == rec->strings->end()) {
        UI_IF_ERROR("not found num = %u, parent_hwnd = %d", num, holder);
        return 0;
    }
    auto text = info->second.find(lang_id);
    if (text == info->second.end()) {
        UI_IF_ERROR("not found lang_id = %d, parent_hwnd = %d, num = %u", lang_id, holder, num);
        return 0;
    }
    // Whole characters only: a byte from 0x80 up starts a two-byte one.
    const std::string& s = text->second;
    size_t n = 0;
    while (n < s.size()) {
        // A lead byte that ends the string counts as one byte, so n cannot pass the string's end.
        const size_t step = static_cast<unsigned char>(s[n]) >= 0x80 && n + 1 < s.size() ? 2 : 1;
        // One byte is kept for the NUL. Three two-byte characters into size 6: n goes 2, 4, then 4
        // + 2 exceeds 5, so two characters are copied. With size 1 the result is an empty string
        // and still 1.
        if (n + step > size - 1) {
            break;
        }
        n += step;
    }
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return 1;
}

// The pointer leads into the holder's stored key word and is valid only until the holder is
// cleared. Null means no key word or no translated-text holder.
const char* ui_if_get_text_check_key_word(ui_hwnd_t holder)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd == 0");
        return nullptr;
    }
    const ui_if_text_tr_data_t* rec = tr_record(holder);
    return rec != nullptr ? rec->key_word : nullptr;
}

uint32_t ui_if_get_text_tr_info_sum(ui_hwnd_t holder)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd == 0");
        return 0;
    }
    const ui_if_text_tr_data_t* rec = tr_record(holder);
    return rec != nullptr ? rec->info_sum : 0;
}

void ui_if_text_tr_clear(ui_hwnd_t holder)
{
    if (holder == 0) {
        UI_IF_ERROR("parent_hwnd == 0");
        return;
    }
    ui_if_text_tr_data_t* rec = tr_record(holder);
    if (rec == nullptr) {
        UI_IF_ERROR("ctrl == NULL");
        return;
    }
    // Holders with a key word are kept; only those without one are deleted.
    if (rec->key_word != nullptr) {
        return;
    }
    // The widget's handle is read while the holder still exists, since the record lies in the
    // holder's own extra bytes.
    if (rec->slots.text_wnd[0] != 0) {
        WM_DeleteWindow(rec->slots.text_wnd[0]);
    }
    // Frees the strings the record points to, so rec->strings must not be used from here on.
    owned().drop(holder);
    WM_DeleteWindow(holder);
    ui_if_remove_lang_wm(holder);
}

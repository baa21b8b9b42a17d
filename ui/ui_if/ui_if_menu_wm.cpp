/*
 * Builds the menus and their buttons and serves their state and their texts in each language.
 * Creation reserves room for a record in the window's extra bytes and puts the strings and maps in
 * a store keyed by handle; later calls get back to the record through that store and report a
 * window that does not fit. Buttons are reached by their window, or by menu and button id through
 * the menu's button map. The layout, the builders and the menu-string hook have to be set before
 * ui_if_menu_wm_creat_init, which runs the builders and has each menu's texts loaded.
 */
#include "ui/ui_if/ui_if_menu_wm.h"

#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "ui/ui_if/ui_if_info.h"

// The record's key_word points into the string here, so the string must stay unchanged while the
// menu lives.
struct ui_if_menu_owned_t {
    std::string key_word;
    ui_if_lang_str_t main_help;
    std::map<int, ui_hwnd_t> buttons;
    ui_if_lang_str_t titles;
};

// Options are nested by option number and then by language: options[2][1] is the text of option 2
// in language 1.
struct ui_if_button_owned_t {
    ui_if_lang_str_t titles;
    std::map<int, ui_if_lang_str_t> options;
    ui_if_lang_str_t help;
};

namespace {

ui_if_menu_layout_t& layout()
{
    // Read by the UI task until the process ends: never destroyed.
    static ui_if_menu_layout_t& l = *new ui_if_menu_layout_t{};
    return l;
}

ui_if_owned_store_t<ui_if_menu_owned_t>& menus()
{
    // Read by the UI task until the process ends: never destroyed.
    static ui_if_owned_store_t<ui_if_menu_owned_t>& store = *new ui_if_owned_store_t<ui_if_menu_owned_t>;
    return store;
}

ui_if_owned_store_t<ui_if_button_owned_t>& buttons()
{
    // Read by the UI task until the process ends: never destroyed.
    static ui_if_owned_store_t<ui_if_button_owned_t>& store = *new ui_if_owned_store_t<ui_if_button_owned_t>;
    return store;
}

// A record is the window's when what it names is the window's own.
template <typename Rec, typename Store>
Rec* record(ui_hwnd_t hwnd, Store& store)
{
    Rec* rec = ui_if_wm_record<Rec>(hwnd);
    // A button's handle given to menu_rec finds no matching entry in the menu store, so its bytes
    // are not used as a menu record; button_rec turns menus down in the same way.
    return rec != nullptr && rec->owned != nullptr && store.find(hwnd) == rec->owned ? rec : nullptr;
}

ui_if_menu_data_t* menu_rec(ui_hwnd_t menu) { return record<ui_if_menu_data_t>(menu, menus()); }
ui_if_button_data_t* button_rec(ui_hwnd_t button) { return record<ui_if_button_data_t>(button, buttons()); }

// The text of a language, or null with the report.
const char* lang_text(const char* func, int line, const ui_if_lang_str_t& texts, int lang_id)
{
    auto it = texts.find(lang_id);
    if (it == texts.end()) {
        ui_if_error_line(func, line, "lang_id = %d not found info", lang_id);
        return nullptr;
    }
    // Points into the stored string: it holds until that language's text is stored again, so
    // callers must not keep it across a reload. Adding another language leaves it valid, as map
    // nodes do not move.
    return it->second.c_str();
}
#define LANG_TEXT(texts, lang_id) lang_text(__func__, __LINE__, texts, lang_id)

// The record of a menu's button, or null with the report.
ui_if_button_data_t* menu_button(const char* func, int line, ui_hwnd_t menu, int button_id)
{
    const ui_if_menu_data_t* m = menu_rec(menu);
    auto it = m != nullptr ? m->buttons->find(button_id) : std::map<int, ui_hwnd_t>::const_iterator();
    if (m == nullptr || it == m->buttons->end()) {
        ui_if_error_line(func, line, "button_id = %d not found hwnd, menu_hwnd = %d", button_id, menu);
        return nullptr;
    }
    ui_if_button_data_t* b = button_rec(it->second);
    if (b == nullptr) {
        ui_if_error_line(func, line, "button_hwnd == 0, menu_hwnd = %d, button_id = %d", menu, button_id);
    }
    return b;
}

// One of a menu's texts per language: the text, or null with the report
// (the refusal's detail for a window without a menu record).
const char* menu_text(const char* func, int line, ui_hwnd_t menu, ui_if_lang_str_t* ui_if_menu_data_t::*texts,
                      int lang_id, const char* refusal)
{
    const ui_if_menu_data_t* rec = menu_rec(menu);
    if (menu == 0 || rec == nullptr) {
        ui_if_error_line(func, line, "%s", refusal);
        return nullptr;
    }
    // texts is a pointer to member that picks the titles or the main help, so both kinds share
    // these checks. A language without a text gives null, with no fallback to language 0.
    return lang_text(func, line, *(rec->*texts), lang_id);
}
#define MENU_TEXT(menu, texts, lang_id, refusal) menu_text(__func__, __LINE__, menu, texts, lang_id, refusal)

// A text already stored for the language is replaced. Null is refused because a std::string cannot
// be assigned from a null pointer; an empty string is stored as it is.
void store_menu_text(const char* func, int line, ui_hwnd_t menu, ui_if_lang_str_t* ui_if_menu_data_t::*texts,
                     int lang_id, const char* s)
{
    ui_if_menu_data_t* rec = menu_rec(menu);
    if (menu == 0 || rec == nullptr) {
        ui_if_error_line(func, line, "menu_hwnd == 0");
    } else if (s == nullptr) {
        ui_if_error_line(func, line, "s == NULL");
    } else {
        (*(rec->*texts))[lang_id] = s;
    }
}
#define STORE_MENU_TEXT(menu, texts, lang_id, s) store_menu_text(__func__, __LINE__, menu, texts, lang_id, s)

// The button record a text of the menu's button goes to, or null with the
// report.
ui_if_button_data_t* button_to_store(const char* func, int line, ui_hwnd_t menu, int button_id, const char* s)
{
    if (menu == 0) {
        ui_if_error_line(func, line, "menu_hwnd == 0");
        return nullptr;
    }
    if (s == nullptr) {
        ui_if_error_line(func, line, "s == NULL");
        return nullptr;
    }
    return menu_button(func, line, menu, button_id);
}
#define BUTTON_TO_STORE(menu, button_id, s) button_to_store(__func__, __LINE__, menu, button_id, s)

// The record of a button window, or null with the refusal's detail.
ui_if_button_data_t* button_or_refuse(const char* func, int line, ui_hwnd_t button, const char* refusal)
{
    ui_if_button_data_t* rec = button_rec(button);
    if (rec == nullptr) {
        ui_if_error_line(func, line, "%s", refusal);
    }
    return rec;
}
#define BUTTON_OR_REFUSE(button, refusal) button_or_refuse(__func__, __LINE__, button, refusal)

// The menu record of a button's parent, or null.
ui_if_menu_data_t* parent_menu(ui_hwnd_t button)
{
    const ui_hwnd_t parent = button != 0 ? ui_if_get_curr_wm_parent_hwin(button) : 0;
    return parent != 0 ? menu_rec(parent) : nullptr;
}

std::map<unsigned, ui_if_menu_creat_fn>& builders()
{
    // Read by the UI task until the process ends: never destroyed.
    static std::map<unsigned, ui_if_menu_creat_fn>& registry = *new std::map<unsigned, ui_if_menu_creat_fn>;
    return registry;
}

}  // namespace

// The layout is read at the moment a menu or button is created; windows made earlier keep their
// place.
void ui_if_set_menu_layout(const ui_if_menu_layout_t& l) { layout() = l; }

ui_hwnd_t ui_creat_menu(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb, int extra_bytes)
{
    // A negative count would leave less room than the record needs. The record itself is filled in
    // by ui_if_creat_menu, so a window made by calling this directly is not yet accepted by the
    // menu functions.
    if (extra_bytes < 0) {
        UI_IF_ERROR("data_size < 0");
        return 0;
    }
    return ui_if_creat_wm(x, y, xsize, ysize, flags, cb, static_cast<int>(sizeof(ui_if_menu_data_t)) + extra_bytes);
}

ui_hwnd_t ui_create_button(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                           int extra_bytes)
{
    if (extra_bytes < 0) {
        UI_IF_ERROR("data_size < 0");
        return 0;
    }
    return ui_if_creat_child_wm(x, y, xsize, ysize, parent, flags, cb,
                                static_cast<int>(sizeof(ui_if_button_data_t)) + extra_bytes);
}

ui_hwnd_t ui_if_creat_menu(const char* title, WM_CALLBACK* cb, const char* key_word, uint8_t pitch_on_button,
                           int extra_bytes)
{
    const ui_if_menu_layout_t l = layout();
    const ui_hwnd_t h =
        ui_creat_menu(l.menu_rect.x, l.menu_rect.y, l.menu_rect.xsize, l.menu_rect.ysize, l.menu_flags, cb, extra_bytes);
    if (h == 0) {
        UI_IF_ERROR("menu hwnd == 0");
        return 0;
    }
    ui_if_menu_owned_t* own = menus().make(h);
    ui_if_menu_data_t* rec = ui_if_wm_record<ui_if_menu_data_t>(h);
    *rec = ui_if_menu_data_t{nullptr, 0, &own->main_help, &own->buttons, &own->titles, pitch_on_button, own};
    // The copy comes first and the record points into it, so the caller's string may go away
    // afterwards. Without a key word the pointer stays null.
    if (key_word != nullptr) {
        own->key_word = key_word;
        rec->key_word = own->key_word.c_str();
    }
    if (title != nullptr) {
        own->titles[0] = title;
    }
    return h;
}

ui_hwnd_t ui_if_create_button(const ui_if_button_creat_t& creat)
{
    ui_if_menu_data_t* menu = menu_rec(creat.menu);
    if (creat.menu == 0 || menu == nullptr) {
        UI_IF_ERROR("menu hwnd == 0");
        return 0;
    }
    const ui_if_menu_layout_t l = layout();
    auto place = l.button_rects.find(creat.button_id);
    // A button id missing from the layout still makes a button, at 0, 0 and with no size.
    const ui_if_wm_rect_t r = place != l.button_rects.end() ? place->second : ui_if_wm_rect_t{0, 0, 0, 0};
    const ui_hwnd_t h = ui_create_button(r.x, r.y, r.xsize, r.ysize, creat.menu, l.button_flags, creat.cb, 0);
    if (h == 0) {
        UI_IF_ERROR("button hwnd == 0");
        return 0;
    }
    (*menu->buttons)[creat.button_id] = h;
    ui_if_button_owned_t* own = buttons().make(h);
    ui_if_button_data_t* rec = ui_if_wm_record<ui_if_button_data_t>(h);
    *rec = ui_if_button_data_t{creat.button_id, creat.active, 0,         nullptr,  &own->titles,
                               &own->options,  0,            creat.curr_option, &own->help, own};
    if (creat.title != nullptr) {
        own->titles[0] = creat.title;
    }
    for (const auto& option : creat.options) {
        own->options[option.first][0] = option.second;
    }
    // The later checks accept option numbers below this count, so the options must be numbered
    // from 0 without gaps: keys 0, 1 and 2 give 3, while with keys 1, 2 and 3 the last could not
    // be selected. The count must fit in 8 bits.
    rec->option_num = static_cast<uint8_t>(creat.options.size());
    return h;
}

ui_if_menu_data_t* ui_if_get_menu_data(ui_hwnd_t menu)
{
    if (menu == 0) {
        UI_IF_ERROR("hwnd == 0");
        return nullptr;
    }
    return menu_rec(menu);
}

const char* ui_if_get_menu_check_key_word(ui_hwnd_t menu)
{
    if (menu == 0) {
        UI_IF_ERROR("menu_hwnd == 0");
        return nullptr;
    }
    const ui_if_menu_data_t* rec = menu_rec(menu);
    return rec != nullptr ? rec->key_word : nullptr;
}

std::map<int, ui_hwnd_t> ui_if_get_button_hwnd(ui_hwnd_t menu)
{
    if (menu == 0) {
        UI_IF_ERROR("parent_hwnd == 0");
        return {};
    }
    const ui_if_menu_data_t* rec = menu_rec(menu);
    // A copy of the map, so the caller can loop over it while buttons are added to the menu.
    return rec != nullptr ? *rec->buttons : std::map<int, ui_hwnd_t>();
}

const char* ui_if_get_menu_title_str(ui_hwnd_t menu, int lang_id)
{
    return MENU_TEXT(menu, &ui_if_menu_data_t::titles, lang_id, "hwnd == 0");
}

void ui_if_save_menu_titles_str(ui_hwnd_t menu, int lang_id, const char* s)
{
    STORE_MENU_TEXT(menu, &ui_if_menu_data_t::titles, lang_id, s);
}

void ui_if_set_main_help(ui_hwnd_t menu, int lang_id, const char* s)
{
    STORE_MENU_TEXT(menu, &ui_if_menu_data_t::main_help, lang_id, s);
}

const char* ui_if_get_main_help(ui_hwnd_t menu, int lang_id)
{
    return MENU_TEXT(menu, &ui_if_menu_data_t::main_help, lang_id, "menu_hwnd == 0");
}

void ui_if_save_button_titles_str(ui_hwnd_t menu, int button_id, int lang_id, const char* s)
{
    if (ui_if_button_data_t* b = BUTTON_TO_STORE(menu, button_id, s)) {
        (*b->titles)[lang_id] = s;
    }
}

void ui_if_save_button_options_str(ui_hwnd_t menu, int button_id, int lang_id, int option, const char* s)
{
    if (ui_if_button_data_t* b = BUTTON_TO_STORE(menu, button_id, s)) {
        // option_num is fixed when the button is created, so this call adds languages to existing
        // options and never a new option.
        if (option < 0 || option >= b->option_num) {
            UI_IF_ERROR("option_id = %d", option);
            return;
        }
        (*b->options)[option][lang_id] = s;
    }
}

void ui_if_set_button_help(ui_hwnd_t menu, int button_id, int lang_id, const char* s)
{
    if (ui_if_button_data_t* b = BUTTON_TO_STORE(menu, button_id, s)) {
        (*b->help)[lang_id] = s;
    }
}

void ui_if_set_menu_active(ui_hwnd_t menu)
{
    if (menu == 0) {
        UI_IF_ERROR("hwnd == 0");
        return;
    }
    // The focused window is the one a language switch repaints as the current menu, so raising a
    // menu without focusing it could leave it showing the old language.
    ui_if_bring_under_wm_to_top(menu);
    ui_if_set_focus_wm(menu);
}

uint8_t ui_if_get_pitch_on_button_id(ui_hwnd_t menu)
{
    const ui_if_menu_data_t* rec = menu_rec(menu);
    if (rec == nullptr) {
        UI_IF_ERROR("menu_hwnd == 0");
        // 255 marks the refusal, so a button with that id could not be told from it.
        return 255;
    }
    return rec->pitch_on_button;
}

void ui_if_clear_pitch_on_button(ui_hwnd_t menu)
{
    ui_if_menu_data_t* rec = menu_rec(menu);
    if (rec == nullptr) {
        UI_IF_ERROR("menu_hwnd == 0");
        return;
    }
    auto it = rec->buttons->find(rec->pitch_on_button);
    if (it == rec->buttons->end()) {
        return;
    }
    if (it->second == 0) {
        UI_IF_ERROR("pitch_on button hwnd == 0");
    } else {
        ui_if_display_wm(it->second);
    }
    // The number of buttons serves as an id that no button has: four buttons 0 to 3 give 4. This
    // holds while the ids run from 0 without gaps.
    rec->pitch_on_button = static_cast<uint8_t>(rec->buttons->size());
}

// The macro expands here, so the report carries this function's name whichever getter or setter
// was called.
ui_if_button_data_t* ui_if_get_button_data(ui_hwnd_t button) { return BUTTON_OR_REFUSE(button, "hwnd == 0"); }

int ui_if_get_button_id_from_hwnd(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    return rec != nullptr ? rec->button_id : 0;
}

void ui_if_set_button_curr_option(ui_hwnd_t button, int option)
{
    ui_if_button_data_t* rec = ui_if_get_button_data(button);
    if (rec == nullptr) {
        return;
    }
    if (option >= 0 && option < rec->option_num) {
        rec->curr_option = static_cast<uint8_t>(option);
    } else {
        // The old option stays, and the button is repainted all the same.
        UI_IF_ERROR("num = %d bigger than option_num = %d", option, rec->option_num);
    }
    ui_if_display_wm(button);
}

uint8_t ui_if_get_button_curr_option(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    if (rec == nullptr) {
        return 255;
    }
    // ui_if_create_button stores the starting option unchecked, so it is compared here. A button
    // without options ends here too, since 0 >= 0, and gives 255.
    if (rec->curr_option >= rec->option_num) {
        UI_IF_ERROR("curr_option >= option_num");
        return 255;
    }
    return rec->curr_option;
}

void ui_if_set_button_active(ui_hwnd_t button, int active)
{
    if (ui_if_button_data_t* rec = ui_if_get_button_data(button)) {
        rec->active = active;
        ui_if_display_wm(button);
    }
}

int ui_if_get_button_active(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    // Only the low byte is given back: 1 stays 1, 256 becomes 0 and -1 becomes 255.
    return rec != nullptr ? rec->active & 0xFF : 0;
}

void ui_if_set_button_paint_state(ui_hwnd_t button, int pressed)
{
    if (ui_if_button_data_t* rec = ui_if_get_button_data(button)) {
        rec->pressed = static_cast<uint8_t>(pressed);
        ui_if_display_wm(button);
    }
}

int ui_if_get_button_paint_state(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    return rec != nullptr ? rec->pressed : 0;
}

void ui_if_set_pitch_on_button(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = BUTTON_OR_REFUSE(button, "button_hwnd == 0");
    if (rec == nullptr) {
        return;
    }
    if (ui_if_menu_data_t* menu = parent_menu(button)) {
        // Stored in 8 bits, so ids must lie from 0 to 255 to match later. The button named before
        // is not repainted here: call ui_if_clear_pitch_on_button first and then this, as the
        // other order would clear the new one.
        menu->pitch_on_button = static_cast<uint8_t>(rec->button_id);
    } else {
        UI_IF_ERROR("??button's parent(menu) hwnd == 0");
    }
    ui_if_display_wm(button);
}

int ui_if_get_button_pitch_on_status(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = BUTTON_OR_REFUSE(button, "button_hwnd == 0");
    if (rec == nullptr) {
        return 0;
    }
    const ui_if_menu_data_t* menu = parent_menu(button);
    if (menu == nullptr) {
        UI_IF_ERROR("??button's parent(menu) hwnd == 0");
        return 0;
    }
    return menu->pitch_on_button == rec->button_id ? 1 : 0;
}

// A second builder for an id replaces the first. A null one keeps the id in the registry, so its
// texts are still loaded.
void ui_if_register_menu_creat_func(unsigned menu_id, ui_if_menu_creat_fn builder) { builders()[menu_id] = builder; }

void ui_if_menu_wm_creat_init()
{
    const char* const ui_data = "config/ui_data/";
    if (gos_access(plat_app_path(ui_data).c_str(), 0) != 0) {
        dev_if_create_dir(ui_data);
    }
    const ui_if_menu_string_fn load_texts = ui_if_get_menu_string_func();
    // Without the hook no menu is built at all, so ui_if_set_menu_string_func has to be called
    // beforehand.
    if (load_texts == nullptr) {
        UI_IF_ERROR("func == NULL");
        return;
    }
    const std::map<unsigned, ui_if_menu_creat_fn>& all = builders();
    auto build = [load_texts](const std::pair<const unsigned, ui_if_menu_creat_fn>& entry) {
        if (entry.second != nullptr) {
            entry.second(entry.first);
        }
        // Comes after the builder, because the texts are stored into the records of the menu's
        // windows, which do not exist before it has run.
        load_texts(static_cast<int>(entry.first));
    };
    // The lowest id last: the first menu shown is the last one made.
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Ids 1, 2 and 5 are built in the order 2, 5, 1.
        if (it != all.begin()) {
            build(*it);
        }
    }
    if (!all.empty()) {
        build(*all.begin());
    }
}

const char* ui_if_get_button_title_str(ui_hwnd_t button, int lang_id)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    return rec != nullptr ? LANG_TEXT(*rec->titles, lang_id) : nullptr;
}

uint8_t ui_if_get_button_option_num(ui_hwnd_t button)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    return rec != nullptr ? rec->option_num : 0;
}

const char* ui_if_get_button_option_str(ui_hwnd_t button, int option, int lang_id)
{
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    if (rec == nullptr) {
        return nullptr;
    }
    if (option < 0 || option >= rec->option_num) {
        UI_IF_ERROR("option_id = %d is bigger than option_num = %d", option, rec->option_num);
        return nullptr;
    }
    auto it = rec->options->find(option);
    // An option in range but without texts is looked up in an empty map, so it takes the same
    // report as a missing language. The result is then null, so nothing points into the temporary.
    return it != rec->options->end() ? LANG_TEXT(it->second, lang_id) : LANG_TEXT(ui_if_lang_str_t(), lang_id);
}

const char* ui_if_get_button_help(ui_hwnd_t button, int lang_id)
{
    const ui_if_button_data_t* rec = BUTTON_OR_REFUSE(button, "button_hwnd == 0");
    return rec != nullptr ? LANG_TEXT(*rec->help, lang_id) : nullptr;
}

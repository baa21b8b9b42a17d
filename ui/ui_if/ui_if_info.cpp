/*
 * Loads the interface's strings from XML files, one set per language, and switches the language
 * shown. Languages are registered first; the loaders then go through the registered ones, find an
 * element by a window's key word and store its strings with that window. A later switch therefore
 * only tells the listed text holders which language to show, without reading files. A language
 * registered after a load has no strings in the windows until the loaders run again. The functions
 * that return a single string bypass the windows and read the file's element directly.
 */
#include "ui/ui_if/ui_if_info.h"

#include <glog/logging.h>

#include <algorithm>
#include <map>

#include "core/gb2312.h"
#include "dev/dev_if.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"

namespace {

struct language_t {
    std::string name;
    std::string menu_file, help_file, text_file;
};

// The current id starts as 0, which is usable only once a language is registered under 0. The
// holders are a plain list in order of adding, without a check for duplicates.
struct info_state_t {
    std::map<ui_lang_id, language_t> languages;
    ui_lang_id current = 0;
    std::vector<ui_hwnd_t> holders;
    ui_if_menu_string_fn menu_string = nullptr;
};

info_state_t& state()
{
    // Read by the UI task until the process ends: never destroyed.
    static info_state_t& s = *new info_state_t;
    return s;
}

const std::map<int, int>& conversion() { return gb2312_table(); }

// The root element of a resource file, opened (and created empty when it is
// missing) by the device task's XML service; null when there is none.
void* file_root(const std::string& path, const char* root_name)
{
    dev_if_xml_init_file(path.c_str(), root_name);
    return dev_if_xml_get_root_node(path.c_str());
}

// The GB2312 form of an element's text into out: false when the element
// has no content to read.
bool read_string(void* node, std::string& out)
{
    char* content = dev_if_xml_get_node_content(node);
    // On failure out keeps its old content, which may be the previous element's text, so callers
    // must store it only after a true result.
    if (content == nullptr) {
        return false;
    }
    // The conversion makes its own copy, so the service's buffer can be released straight
    // afterwards.
    out = utf8_to_gb2312(conversion(), content);
    dev_if_xml_free_node_content(content);
    return true;
}

// Indexes in the code count from 0 and the elements from 1, so callers pass index + 1: option 1 is
// read from "option2".
std::string numbered(const char* base, int n) { return base + std::to_string(n); }

// The readers' reports name the operation that read.
#define REPORT(...) ui_if_error_line(op, __LINE__, __VA_ARGS__)

// A button's element ("button1" for button 0) in a menu's element, or
// null with the report.
void* button_element(const char* op, void* menu_node, ui_lang_id lang, ui_hwnd_t menu, int id)
{
    const std::string element = numbered("button", id + 1);
    void* node = dev_if_xml_get_child_node(menu_node, element.c_str());
    if (node == nullptr) {
        REPORT("not found button node, lang_id = %d, hwnd = %d, button_id = %d, key_word = %s", lang, menu, id,
               element.c_str());
    }
    return node;
}

// The menu's strings in one language (the steps after opening its file).
void read_menu_language(const char* op, ui_hwnd_t menu, ui_lang_id lang, void* root, const char* key_word)
{
    void* menu_node = dev_if_xml_get_child_node(root, key_word);
    if (menu_node == nullptr) {
        REPORT("not found menu node, lang_id = %d, hwnd = %d, key_word = %s", lang, menu, key_word);
        return;
    }
    std::string s;
    // A missing name element is passed over silently; one that is there without content is
    // reported.
    if (void* name = dev_if_xml_get_child_node(menu_node, "name")) {
        if (read_string(name, s)) {
            ui_if_save_menu_titles_str(menu, lang, s.c_str());
        } else {
            REPORT("not found menu name info, lang_id = %d, hwnd = %d", lang, menu);
        }
    }
    // The buttons come from the window and not from the file, so the menu must have its buttons
    // before its strings are loaded.
    for (const auto& button : ui_if_get_button_hwnd(menu)) {
        const int id = button.first;
        void* button_node = button_element(op, menu_node, lang, menu, id);
        if (button_node == nullptr) {
            // Only this button is given up; the remaining ones are still filled.
            continue;
        }
        if (void* title = dev_if_xml_get_child_node(button_node, "title")) {
            if (read_string(title, s)) {
                ui_if_save_button_titles_str(menu, id, lang, s.c_str());
            } else {
                REPORT("not found button title info, lang_id = %d, menu hwnd = %d, button id = %d", lang, menu,
                            id);
            }
        }
        const int option_num = ui_if_get_button_option_num(button.second);
        for (int i = 0; i < option_num; ++i) {
            void* option = dev_if_xml_get_child_node(button_node, numbered("option", i + 1).c_str());
            if (option == nullptr) {
                REPORT("the last option is not option num, last option = %d, option num = %d, lang_id = %d, "
                            "menu hwnd = %d, button id = %d",
                            i, option_num, lang, menu, id);
                // Options are expected without gaps. If a button with 4 options lacks "option3",
                // the loop ends with i = 2 and "option4" is not tried. An option that exists but
                // has no content is only reported, and the loop goes on.
                break;
            }
            if (read_string(option, s)) {
                ui_if_save_button_options_str(menu, id, lang, i, s.c_str());
            } else {
                REPORT("xml option info error, option id = %d, lang_id = %d, menu hwnd = %d, button id = %d", i,
                            lang, menu, id);
            }
        }
    }
}

// The help strings in one language.
void read_help_language(const char* op, ui_hwnd_t menu, ui_lang_id lang, void* root, const char* key_word)
{
    void* menu_node = dev_if_xml_get_child_node(root, key_word);
    // A menu without help is not reported, whereas a missing button element below it still is,
    // through button_element.
    if (menu_node == nullptr) {
        return;
    }
    std::string s;
    if (void* main_help = dev_if_xml_get_child_node(menu_node, "main_help")) {
        if (read_string(main_help, s)) {
            ui_if_set_main_help(menu, lang, s.c_str());
        }
    }
    for (const auto& button : ui_if_get_button_hwnd(menu)) {
        void* help = button_element(op, menu_node, lang, menu, button.first);
        // The help is the text of the button's own element, with no child such as "title" in
        // between.
        if (help != nullptr && read_string(help, s)) {
            ui_if_set_button_help(menu, button.first, lang, s.c_str());
        }
    }
}

// A translated text's strings in one language.
void read_text_language(const char* op, ui_hwnd_t holder, ui_lang_id lang, void* root, const char* key_word)
{
    void* text_node = dev_if_xml_get_child_node(root, key_word);
    if (text_node == nullptr) {
        REPORT("not found text node, lang_id = %d, hwnd = %d, key_word = %s", lang, holder, key_word);
        return;
    }
    // The holder decides how many entries are read: with 2 entries these are "type1" for entry 0
    // and "type2" for entry 1. A missing one does not end the loop, unlike a button's options.
    const uint32_t infos = ui_if_get_text_tr_info_sum(holder);
    std::string s;
    for (uint32_t i = 0; i < infos; ++i) {
        const std::string element = numbered("type", static_cast<int>(i) + 1);
        void* node = dev_if_xml_get_child_node(text_node, element.c_str());
        if (node == nullptr) {
            REPORT("not found sec_node, lang_id = %d, hwnd = %d, sec_keyword = %s", lang, holder, element.c_str());
        } else if (read_string(node, s)) {
            ui_if_save_text_tr_str(holder, i, lang, s.c_str());
        } else {
            REPORT("not found text info, lang_id = %d, hwnd = %d, sec_keyword = %s", lang, holder, element.c_str());
        }
    }
}

// The child element, or null with the report for a screen's single string.
void* child_or_report(void* parent, const char* name)
{
    if (parent == nullptr) {
        LOG(ERROR) << "parent_node is NULL";
        return nullptr;
    }
    // A null name gives null without a line here; the callers report the null result with the key
    // word.
    return name != nullptr ? dev_if_xml_get_child_node(parent, name) : nullptr;
}

// The root of a language's file for a screen's single string, or null with
// the reports.
void* single_string_root(ui_lang_id lang_id, std::string language_t::*file, const char* root_name)
{
    auto it = state().languages.find(lang_id);
    if (it == state().languages.end()) {
        LOG(ERROR) << "not found text info file, lang_id = " << lang_id;
        return nullptr;
    }
    // The member pointer picks which of the language's files is opened, so text and menu lookups
    // share the same checks and reports.
    void* root = file_root(it->second.*file, root_name);
    if (root == nullptr) {
        LOG(ERROR) << "not found xml file root, lang_id = " << lang_id << ", file_name = " << it->second.*file;
    }
    return root;
}

// A null node and an element without content both give an empty string, so the result alone does
// not tell them apart.
std::string content_of(void* node)
{
    std::string s;
    if (node != nullptr) {
        read_string(node, s);
    }
    return s;
}

}  // namespace

void ui_if_register_language(ui_lang_id lang_id, const char* name)
{
    // The null test has to come first, because length reads through the pointer. The limit is
    // inclusive: a name of exactly UI_LANG_NAME_MAX characters is accepted.
    if (name == nullptr || std::char_traits<char>::length(name) > UI_LANG_NAME_MAX) {
        UI_IF_ERROR("the language name = %s is longer than %zu characters, lang_id = %d", name ? name : "(null)",
                    UI_LANG_NAME_MAX, lang_id);
        return;
    }
    const std::string dir = "config/ui_data/";
    // The paths are only put together here, not opened: the name "english" gives
    // config/ui_data/english_menu_info.xml for the menus. Registering an id again replaces its
    // name and paths.
    state().languages[lang_id] =
        language_t{name, dir + name + "_menu_info.xml", dir + name + "_help_info.xml", dir + name + "_text_info.xml"};
}

namespace {

// Makes the language current; stored through the device services when asked.
// Refusals are reported under the name of the caller (func).
void make_language_current(const char* func, ui_lang_id lang_id, bool store)
{
    // The switch goes on to refresh windows and uses the shared state without a lock, so it is
    // refused outside the UI task.
    if (!ui_if_in_ui_thread()) {
        ui_if_error_line(func, __LINE__, "not in the ui task, lang_id = %d", lang_id);
        return;
    }
    info_state_t& s = state();
    // Tested before anything changes, so an unknown id leaves the current language, the stored one
    // and the shown texts as they were.
    if (s.languages.count(lang_id) == 0) {
        ui_if_error_line(func, __LINE__, "not found the lang_id = %d, maybe not register the id", lang_id);
        return;
    }
    // Set before the holders are refreshed, so a callback that asks for the current language
    // already gets the new one.
    s.current = lang_id;
    if (store) {
        dev_if_set_language(lang_id);
    }
    // A copy: re-showing a text never changes the list, but a holder's
    // callback might.
    const std::vector<ui_hwnd_t> holders = s.holders;
    for (ui_hwnd_t h : holders) {
        // Adding a holder does not check its handle, so a 0 can be in the list; it is reported and
        // the others are still refreshed.
        if (h == 0) {
            UI_IF_ERROR("hwnd == 0");
            continue;
        }
        ui_if_text_tr_set_lang_info(h, lang_id);
    }
    // The list holds only text holders, so the focused window is asked to redraw separately.
    ui_if_display_wm(ui_if_get_focus_wm());
}

}  // namespace

void ui_if_set_curr_language(ui_lang_id lang_id) { make_language_current(__func__, lang_id, true); }

// The stored language is already stored: writing it back would undo a remote
// change made between the read and the write.
void ui_if_take_stored_language(ui_lang_id lang_id) { make_language_current(__func__, lang_id, false); }

ui_lang_id ui_if_get_curr_language()
{
    const info_state_t& s = state();
    // The 0 returned here can also be a registered id, so only the error line tells the two cases
    // apart.
    if (s.languages.count(s.current) == 0) {
        UI_IF_ERROR("the language not registered");
        return 0;
    }
    return s.current;
}

// A holder added twice is refreshed twice at each switch and needs two removals. It should be
// removed when its window goes, or the next switch addresses a handle that no longer exists.
void ui_if_add_lang_wm(ui_hwnd_t holder) { state().holders.push_back(holder); }

void ui_if_remove_lang_wm(ui_hwnd_t holder)
{
    std::vector<ui_hwnd_t>& list = state().holders;
    auto it = std::find(list.begin(), list.end(), holder);
    // Only the first match is erased, and an unknown holder is ignored.
    if (it != list.end()) {
        list.erase(it);
    }
}

// This is the live list, not a copy: adding or removing a holder while iterating over it can
// invalidate the iterators.
const std::vector<ui_hwnd_t>& ui_if_get_lang_wm_list() { return state().holders; }

void ui_if_set_menu_string_func(ui_if_menu_string_fn hook) { state().menu_string = hook; }

ui_if_menu_string_fn ui_if_get_menu_string_func()
{
    // A missing hook is reported but still returned as null, so the caller must test the result
    // before calling it.
    if (state().menu_string == nullptr) {
        UI_IF_ERROR("menu_get_msg_func.init_func == NULL");
    }
    return state().menu_string;
}

void ui_if_get_menu_info(ui_hwnd_t menu)
{
    for (const auto& entry : state().languages) {
        const ui_lang_id lang = entry.first;
        void* root = file_root(entry.second.menu_file, "menu_info");
        if (root == nullptr) {
            UI_IF_ERROR("not found xml file root, menu_file_name_ptr[lang = %d] = %s", lang,
                        entry.second.menu_file.c_str());
            // A language whose file has no root is left out, and the other languages still load.
            continue;
        }
        const char* key_word = ui_if_get_menu_check_key_word(menu);
        // The first five characters decide: "help_x" is skipped, while "help" is not, being one
        // character too short to match.
        if (key_word == nullptr || std::string(key_word).compare(0, 5, "help_") == 0) {
            continue;
        }
        read_menu_language(__func__, menu, lang, root, key_word);
    }
}

void ui_if_get_help_info(ui_hwnd_t menu)
{
    for (const auto& entry : state().languages) {
        void* root = file_root(entry.second.help_file, "help_info");
        if (root == nullptr) {
            continue;
        }
        // Here a key word starting with "help_" is not turned away, unlike in ui_if_get_menu_info.
        if (const char* key_word = ui_if_get_menu_check_key_word(menu)) {
            read_help_language(__func__, menu, entry.first, root, key_word);
        }
    }
}

void ui_if_load_all_text_info()
{
    // The loop runs over a copy, so a holder added or removed during loading does not disturb it.
    const std::vector<ui_hwnd_t> holders = state().holders;
    for (ui_hwnd_t holder : holders) {
        for (const auto& entry : state().languages) {
            const ui_lang_id lang = entry.first;
            void* root = file_root(entry.second.text_file, "text_info");
            if (root == nullptr) {
                UI_IF_ERROR("not found xml file root, text_file_name_ptr[lang = %d] = %s", lang,
                            entry.second.text_file.c_str());
                continue;
            }
            if (const char* key_word = ui_if_get_text_check_key_word(holder)) {
                read_text_language(__func__, holder, lang, root, key_word);
            }
        }
        // Done after the language loop, so that the strings are already stored when entry 0 is
        // set. A holder without a key word had nothing loaded and is left alone.
        if (ui_if_get_text_check_key_word(holder) != nullptr) {
            ui_if_text_tr_set_type_info(holder, 0);
        }
    }
}

std::string ui_if_get_text_info_str(ui_lang_id lang_id, const char* key_word)
{
    void* root = single_string_root(lang_id, &language_t::text_file, "text_info");
    if (root == nullptr) {
        return "";
    }
    void* node = child_or_report(root, key_word);
    // The report does not end the call; content_of turns the null node into an empty string.
    if (node == nullptr) {
        LOG(ERROR) << "not found info_node, key_word = " << (key_word ? key_word : "(null)");
    }
    return content_of(node);
}

std::string ui_if_get_menu_info_str(ui_lang_id lang_id, const char* menu_key_word, const char* button_key_word,
                                    const char* info_key_word)
{
    void* root = single_string_root(lang_id, &language_t::menu_file, "menu_info");
    if (root == nullptr) {
        return "";
    }
    // Streaming a null char pointer is not allowed, so the log gets a printable text in its place.
    const char* menu_name = menu_key_word ? menu_key_word : "(null)";
    // Goes down one level at a time, from menu to button to info, and ends at the first missing
    // parent. The key words "button2" and "title", for example, reach the title of the button with
    // id 1.
    void* menu = child_or_report(root, menu_key_word);
    if (menu == nullptr) {
        LOG(ERROR) << "not found menu_node, lang_id = " << lang_id << ", menu_key_word = " << menu_name;
        return "";
    }
    void* button = child_or_report(menu, button_key_word);
    if (button == nullptr) {
        LOG(ERROR) << "not found button_node, lang_id = " << lang_id << ", menu_key_word = " << menu_name
                   << ", button_key_word = " << (button_key_word ? button_key_word : "(null)");
        return "";
    }
    void* info = child_or_report(button, info_key_word);
    if (info == nullptr) {
        LOG(ERROR) << "not found info_node, key_word = " << (info_key_word ? info_key_word : "(null)");
    }
    return content_of(info);
}

// The UI's languages and its resource files. Every word on the screen that
// depends on the language lives in three XML files per language under
// "config/ui_data/" (menu, help and screen texts, UTF-8), read through the
// device task's XML service into the menu, button and text records for all
// languages at once and converted to GB2312; a language switch then only
// changes which stored string is shown. Refusals print the UI error line.
#pragma once

#include <string>
#include <vector>

#include "ui/ui_if/ui_if_wm.h"

// Language ids: 0 "english", 1 "simp" (registered at the UI's start).
typedef int ui_lang_id;

// The longest language name: the file names are built from it.
constexpr size_t UI_LANG_NAME_MAX = 24;

// Stores the name under the id (replacing an earlier one) with its three
// file paths; a null name or one longer than UI_LANG_NAME_MAX is refused.
void ui_if_register_language(ui_lang_id lang_id, const char* name);

// Switches the language shown: stores the id, hands it to the device
// services to keep, re-shows every translated text with a key word in it
// and repaints the focused window (the current menu). Refused for an id not
// registered, and outside the UI's thread (another task posts the switch to
// the UI task instead).
void ui_if_set_curr_language(ui_lang_id lang_id);
// As ui_if_set_curr_language for the language read from the device services
// at start-up, which is not stored again.
void ui_if_take_stored_language(ui_lang_id lang_id);
// The current language; 0 with a report when it is not registered.
ui_lang_id ui_if_get_curr_language();

// The translated-text holders in the order they were made (a holder may be
// there more than once).
void ui_if_add_lang_wm(ui_hwnd_t holder);
// Removes the first entry of the holder; the others keep their order.
void ui_if_remove_lang_wm(ui_hwnd_t holder);
const std::vector<ui_hwnd_t>& ui_if_get_lang_wm_list();

// The menu-string hook: the menu start-up calls it with each menu id once
// the menu is built, to read the menu's texts.
typedef void (*ui_if_menu_string_fn)(int menu_id);
void ui_if_set_menu_string_func(ui_if_menu_string_fn hook);
ui_if_menu_string_fn ui_if_get_menu_string_func();

// Reads a menu's title, its buttons' titles and option texts from the menu
// file of every language, and its help texts from the help files.
void ui_if_get_menu_info(ui_hwnd_t menu);
void ui_if_get_help_info(ui_hwnd_t menu);
// Reads the strings of every translated text on the language list from the
// text files, and shows info 0 of each one with a key word.
void ui_if_load_all_text_info();

// Single strings for the screens, in GB2312: text_info/<key word> of the
// language's text file, or menu_info/<menu>/<button>/<info> of its menu
// file; empty when anything is missing.
std::string ui_if_get_text_info_str(ui_lang_id lang_id, const char* key_word);
std::string ui_if_get_menu_info_str(ui_lang_id lang_id, const char* menu_key_word, const char* button_key_word,
                                    const char* info_key_word);

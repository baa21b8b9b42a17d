// The built-in wave list screen (pui_if_widget_built_in.h).
#include "ui/pui_if/pui_if_widget_built_in.h"

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/menus/arb/arb_menus.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_text.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_built_in_wave.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"

namespace {

constexpr unsigned kList = 5, kParaPanel = 1, kWavePreview = 2, kInputFrame = 4;
constexpr unsigned kFocusText = 92, kFirstName = 93, kLastName = 127;
constexpr int kColumns = 5, kRows = 7;
// The list's place on the panel, and the panel's on the screen.
constexpr int kListX = 6, kListY = 8, kPanelX = 0, kPanelY = 24;
constexpr GUI_COLOR kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr int kFont16 = 2;  // the 16-pixel screen font
constexpr int kCentred = GUI_TA_HCENTER | GUI_TA_VCENTER;
constexpr int kPatternGrid = 8;
constexpr int kKnobOn = 19, kKnobBack = 20, kArrowBack = 39, kArrowOn = 40;
const char kBlank[] = "    ";

#define BUILT_IN_TRACE() console_line("[DEBUG]%s:%d:%s()\n", "pui_if_widget_built_in.cpp", __LINE__, __func__)

// The cell of list position k, in the list's coordinates.
pui_rect_t cell(int k)
{
    const int column = k % kColumns, row = (k / kColumns) % kRows;
    return pui_rect_t{5 + 92 * column, 12 + 24 * row, 90, 22};
}

bool null_message(const WM_MESSAGE* msg, const char* func)
{
    if (msg == nullptr) {
        console_line("[ERROR]%s(p_msg == NULL)\n", func);
        return true;
    }
    return false;
}

void pui_built_in_wm_cb(WM_MESSAGE* msg)
{
    if (!null_message(msg, __func__) && pui_default_paint_cb(msg, kBlack) == 1) {
        ui_lib_if_draw_pattern(kPatternGrid, 0);
    }
}

// A press of a child's touch runs the action; the touch goes no further.
void text_cb(WM_MESSAGE* msg, GUI_COLOR background, void (*pressed)(const WM_MESSAGE*))
{
    if (msg->MsgId == WM_TOUCH_CHILD) {
        if (ui_lib_check_child_touch_pressed_msg(msg) == 1) {
            pressed(msg);
        }
        return;
    }
    pui_default_paint_cb(msg, background);
}

void pui_built_in_name_info_text_cb(WM_MESSAGE* msg)
{
    if (!null_message(msg, __func__)) {
        text_cb(msg, kBlack, pui_built_in_select_touched_name);
    }
}

void pui_built_in_focus_name_info_text_cb(WM_MESSAGE* msg)
{
    if (!null_message(msg, __func__)) {
        text_cb(msg, kWhite, [](const WM_MESSAGE*) { built_in_ui_apply_focus_wave(); });
    }
}

// A text child holding one text widget that fills it.
int pui_creat_built_in_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t& rect,
                            const GUI_FONT* font, GUI_COLOR color, int align, const char* text)
{
    if (pui_creat_para_text(parent, child_id, cb, &rect, font, color, align, text) == 0) {
        BUILT_IN_TRACE();
        return 0;
    }
    return 1;
}

// The list position of a name text's child id: 1 with it, 0 for another id.
int pui_built_in_text_id_to_index(unsigned child_id, int* k)
{
    if (child_id < kFirstName || child_id > kLastName) {
        return 0;
    }
    *k = static_cast<int>(child_id - kFirstName);
    return 1;
}

// The catalogue index shown at list position k of the current category's page.
int shown_index(int k)
{
    const uint8_t c = ui_lib_built_in_get_curr_category();
    return UI_BUILT_IN_PAGE_SIZE * ui_lib_built_in_get_page(c) + k;
}

const char* name_at(uint8_t category, int index)
{
    return index >= 0 && index <= 0xFF ? ui_lib_built_in_get_wave_name(category, static_cast<uint8_t>(index)) : nullptr;
}

// Moves the current category's focus within the shown page.
void move_focus(bool on)
{
    const uint8_t c = ui_lib_built_in_get_curr_category();
    const uint8_t n = ui_lib_built_in_get_wave_count(c);
    if (n == 0) {
        return;  // the category was never synchronised or selected
    }
    const uint8_t p = ui_lib_built_in_get_page(c);
    const uint8_t f = ui_lib_built_in_get_focus_index(c);
    const uint8_t first = static_cast<uint8_t>(UI_BUILT_IN_PAGE_SIZE * p);
    const uint8_t last = static_cast<uint8_t>(p < n / UI_BUILT_IN_PAGE_SIZE ? UI_BUILT_IN_PAGE_SIZE * (p + 1) - 1
                                                                            : first + n % UI_BUILT_IN_PAGE_SIZE - 1);
    uint8_t to;
    if (on) {
        to = f < last ? static_cast<uint8_t>(f + 1) : first;
    } else {
        to = f <= last && first < f ? static_cast<uint8_t>(f - 1) : last;
    }
    ui_lib_built_in_set_focus_index(c, to);
    ui_lib_built_in_update_focus_text();
}

// While menu 11, 12 or 13 is current, the key "on" moves the focus on and
// the key "back" moves it back.
void step_in_built_in_menu(int key, int on, int back)
{
    uint16_t menu = 0;
    if (ui_lib_if_get_curr_menu_id(&menu) != 1 || menu < 11 || menu > 13 || (key != on && key != back)) {
        return;
    }
    move_focus(key == on);
}

}  // namespace

int pui_if_widget_built_in_initialize(int id)
{
    const ui_hwnd_t panel = pui_get_func_wm_hwnd(kParaPanel);
    if (panel == 0) {
        err_lib_print_error("[ERROR][PUI]create built-in window widget fail !");
        console_line("widget_id = %d; hwnd = %d\n", id, panel);
        BUILT_IN_TRACE();
        return 0;
    }
    const ui_hwnd_t list = pui_if_creat_func_window_child_wm(static_cast<unsigned>(id), {kListX, kListY, 468, 195},
                                                             panel, 0, pui_built_in_wm_cb, 0);
    const GUI_FONT* font = &pui_layout_font[kFont16];
    for (int k = 0; k < kColumns * kRows; ++k) {
        pui_creat_built_in_text(list, kFirstName + static_cast<unsigned>(k), pui_built_in_name_info_text_cb, cell(k),
                                font, kWhite, kCentred, kBlank);
    }
    pui_creat_built_in_text(list, kFocusText, pui_built_in_focus_name_info_text_cb, cell(0), font, kBlack, kCentred,
                            "xxxx");
    return 1;
}

void ui_lib_built_in_show_list(uint8_t category, uint8_t page)
{
    ui_lib_built_in_select_page(category, page);
    ui_lib_built_in_update_names();
    ui_lib_built_in_update_focus_text();
    pui_show_built_in_list();
}

void ui_lib_built_in_hide_list() { pui_hide_built_in_list(); }

void pui_show_built_in_list()
{
    pui_hide_wm(pui_get_func_wm_hwnd(kWavePreview));
    pui_hide_wm(pui_get_func_wm_hwnd(kInputFrame));
    pui_show_wm(pui_get_func_wm_hwnd(kList));
}

// Hiding the shown list shows the preview and the input frame again; a list
// that is not shown leaves them as they are (the input frame follows the
// focus's own rule then).
void pui_hide_built_in_list()
{
    const ui_hwnd_t list = pui_get_func_wm_hwnd(kList);
    if (list == 0 || !WM_IsVisible(list)) {
        return;
    }
    pui_hide_wm(list);
    pui_show_wm(pui_get_func_wm_hwnd(kWavePreview));
    pui_show_wm(pui_get_func_wm_hwnd(kInputFrame));
}

void ui_lib_built_in_redraw_list() { pui_display_wm(pui_get_func_wm_hwnd(kList)); }

void ui_lib_built_in_update_names()
{
    const uint8_t c = ui_lib_built_in_get_curr_category();
    for (int k = 0; k < kColumns * kRows; ++k) {
        pui_set_built_in_name_text(k, name_at(c, shown_index(k)));
    }
}

void ui_lib_built_in_update_focus_text()
{
    const uint8_t c = ui_lib_built_in_get_curr_category();
    const uint8_t f = ui_lib_built_in_get_focus_index(c);
    pui_set_built_in_focus_text(ui_lib_built_in_get_wave_name(c, f));
    pui_if_set_built_in_focus_text_name_index(f);
}

void pui_set_built_in_name_text(int k, const char* name)
{
    const char* text = name != nullptr ? name : kBlank;
    if (k < 0 || k >= kColumns * kRows) {
        console_line("[ERROR][PUI] parameter name_text: pui_set_text(text_id=%d)=\"%s\";ret=%d';\n",
                     static_cast<int>(kFirstName) + k, text, 0);
        return;
    }
    pui_set_child_wm_str(kFirstName + static_cast<unsigned>(k), text);
}

void pui_set_built_in_focus_text(const char* name)
{
    pui_set_child_wm_str(kFocusText, name != nullptr ? name : kBlank);
}

void pui_if_set_built_in_focus_text_name_index(uint8_t index)
{
    const ui_hwnd_t focus = pui_get_child_wm_hwnd(kFocusText);
    if (focus == 0) {
        return;
    }
    // The cell's place on the screen: the list's origin on the panel and the
    // panel's on the screen added. Moved by the distance, which reads the
    // same whatever the window's parent.
    const pui_rect_t c = cell(index);
    GUI_RECT now{};
    ui_if_get_wm_rect(&now, focus);
    ui_if_move_wm(focus, c.x + kListX + kPanelX - now.x0, c.y + kListY + kPanelY - now.y0);
}

void ui_lib_built_in_focus_next() { move_focus(true); }

void ui_lib_built_in_focus_prev() { move_focus(false); }

void ui_lib_built_in_deal_knob(int key) { step_in_built_in_menu(key, kKnobOn, kKnobBack); }

void ui_lib_built_in_deal_arrow_key(int key) { step_in_built_in_menu(key, kArrowOn, kArrowBack); }

void pui_built_in_select_touched_name(const WM_MESSAGE* msg)
{
    unsigned child_id = 0;
    int k = 0;
    if (pui_get_child_wm_id_from_msg(msg, &child_id) != 1 || pui_built_in_text_id_to_index(child_id, &k) != 1) {
        return;
    }
    const uint8_t c = ui_lib_built_in_get_curr_category();
    const int i = shown_index(k);
    // A count of 0 (never synchronised or selected) takes no touch either.
    if (name_at(c, i) == nullptr || i >= ui_lib_built_in_get_wave_count(c)) {
        console_line("[WARNING][PUI]Have no arb in the index_id = %d.\n", k);
        return;
    }
    ui_lib_built_in_set_focus_index(c, static_cast<uint8_t>(i));
    ui_lib_built_in_update_focus_text();
    built_in_ui_apply_focus_wave();
}

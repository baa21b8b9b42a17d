// The parameter panel, the centred panel and the input field (pui_if_widget_parameter.h).
#include "ui/pui_if/pui_if_widget_parameter.h"

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

constexpr GUI_COLOR kWhite = 0xFFFFFF, kBlack = 0;
constexpr int kPanelFont = 3, kCentredPanelFont = 8;
constexpr unsigned kFirstNameText = 5, kLastNameText = 86, kFirstValueText = 28, kLastValueText = 74;
constexpr unsigned kPanel = 1, kInputFrame = 4, kCentredPanel = 37, kInputField = 38;
constexpr int kPanelFrame = 2, kInputValue = 3;
// The rows a touch can reach: names 5 to 27 and values 28 to 50 are rows 0
// to 22.
constexpr unsigned kTouchRows = 23;
constexpr uint16_t kChannelFunctionMenu = 62, kLoadMenu = 60;
constexpr ui_lib_para_id_t kLoad = 105;

// A null text writes the blanks given; an id outside first..last prints the
// line (with the id and the text) and answers 0.
int set_parameter_text(const char* line, const char* blanks, unsigned first, unsigned last, unsigned text_id,
                       const char* text)
{
    if (text_id < first || text_id > last) {
        console_line(line, text_id, text != nullptr ? text : "(null)", 0);
        return 0;
    }
    return pui_set_child_wm_str(text_id, text != nullptr ? text : blanks);
}

ui_hwnd_t screen(unsigned id) { return pui_get_func_wm_hwnd(id); }

// An operation on a screen, done when the screen exists; 1 either way.
int on_screen(unsigned id, int (*op)(ui_hwnd_t))
{
    op(screen(id));
    return 1;
}

// Black behind the panels and their rows, then the frame in the current
// channel's colour.
void panel_cb(WM_MESSAGE* msg)
{
    if (pui_default_paint_cb(msg, kBlack) == 1) {
        ui_lib_if_draw_pattern(kPanelFrame, 0);
    }
}

// A row's name or value text: black behind it; a press focuses its row's
// parameter.
void row_text_cb(WM_MESSAGE* msg)
{
    if (pui_check_text_touch_pressed(msg) == 1) {
        pui_do_touch_on_para_text(msg);
        return;
    }
    pui_default_paint_cb(msg, kBlack);
}

// The centred panel's rows take no touch while the channel function menu is
// current.
void centred_row_text_cb(WM_MESSAGE* msg)
{
    uint16_t menu = 0;
    const bool refused = ui_lib_if_get_curr_menu_id(&menu) == 1 && menu == kChannelFunctionMenu;
    if (pui_check_text_touch_pressed(msg) == 1 && !refused) {
        pui_do_touch_on_para_text(msg);
        return;
    }
    pui_default_paint_cb(msg, kBlack);
}

// The input frame around the focused value; while the load has the focus a
// press on it opens the load menu.
void input_frame_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId == WM_PAINT) {
        ui_lib_if_draw_pattern(kInputValue, 0);
    } else if (msg->MsgId == WM_TOUCH) {
        ui_lib_para_id_t focus = 0;
        if (ui_lib_check_touch_pressed_msg(msg) == 1 && ui_lib_if_get_focus_para(&focus) == 1 && focus == kLoad) {
            ui_lib_if_switch_menu(kLoadMenu);
        } else {
            console_line(CONSOLE_INFO "touch on the input frame\n", __func__, __LINE__);
        }
    } else {
        WM_DefaultProc(msg);
    }
}

// The input field: black, then the focused value in its frame.
void input_field_cb(WM_MESSAGE* msg)
{
    if (pui_default_paint_cb(msg, kBlack) == 1) {
        ui_lib_if_draw_pattern(kInputValue, 0);
    }
}

// A row's text as the panel starts: its parameter's name or value, or a
// blank for an empty row.
const char* initial_text(const char* text) { return text != nullptr && text[0] != '\0' ? text : " "; }

// The name and value texts of a row.
int row_texts(ui_hwnd_t panel, uint16_t row, pui_rect_t name, pui_rect_t value, const GUI_FONT* font,
              WM_CALLBACK* cb)
{
    return pui_creat_para_text(panel, kFirstNameText + row, cb, &name, font, kWhite, GUI_TA_LEFT,
                               initial_text(ui_lib_if_get_show_para_name(row))) &&
           pui_creat_para_text(panel, kFirstValueText + row, cb, &value, font, kWhite, GUI_TA_LEFT,
                               initial_text(ui_lib_if_get_show_str(row)));
}

int creation_failed(const char* line, int id, ui_hwnd_t hwnd)
{
    err_lib_print_error(line);
    console_line("widget_id = %d; hwnd = %d\n", id, hwnd);
    return 0;
}

}  // namespace

int pui_if_widget_parameter_initialize(int id)
{
    const ui_hwnd_t panel = pui_if_creat_func_wm(static_cast<unsigned>(id), {0, 24, 480, 208}, WM_CF_SHOW, panel_cb);
    int made = panel != 0 ? 1 : 0;
    // Rows 0 to 7 on the right, 8 to 10 below the wave preview.
    for (uint16_t row = 0; row <= 10 && made; ++row) {
        const int left = row <= 7 ? 240 : 6;
        const int y = 10 + 24 * (row <= 7 ? row : row - 3);
        made = row_texts(panel, row, {left, y, 96, 20}, {left + 100, y, 133, 20}, &pui_layout_font[kPanelFont],
                         row_text_cb);
    }
    made = made && pui_if_creat_func_window_child_wm(kInputFrame, {335, 10, 135, 20}, panel,
                                                      WM_CF_HASTRANS | WM_CF_SHOW, input_frame_cb, 0) != 0;
    return made ? 1 : creation_failed("[PUI]create parameters window widget fail !", id, panel);
}

int pui_if_widget_centered_para_window_initialize(int id)
{
    const ui_hwnd_t panel = pui_if_creat_func_wm(static_cast<unsigned>(id), {0, 24, 480, 208}, 0, panel_cb);
    int made = panel != 0 ? 1 : 0;
    for (uint16_t i = 0; i < 7 && made; ++i) {
        const int y = 10 + 25 * i;
        made = row_texts(panel, 16 + i, {60, y, 180, 20}, {280, y, 150, 20}, &pui_layout_font[kCentredPanelFont],
                         centred_row_text_cb);
    }
    return made ? 1 : creation_failed("[PUI]create centered parameters window fail !", id, panel);
}

int pui_if_widget_input_field_initialize(int id)
{
    const ui_hwnd_t field = pui_if_creat_func_wm(static_cast<unsigned>(id), {335, 10, 138, 20}, 0, input_field_cb);
    return field != 0 ? 1 : creation_failed("[PUI]create input field fail !", id, field);
}

int pui_if_set_parameter_name_text(unsigned text_id, const char* text)
{
    return set_parameter_text("[ERROR][PUI] parameter name_text: pui_set_text(para_text_id=%u)=\"%s\";ret=%d';\n",
                              "    ", kFirstNameText, kLastNameText, text_id, text);
}

int pui_if_set_parameter_value_text(unsigned text_id, const char* text)
{
    return set_parameter_text(
        "[ERROR][PUI]pui_if_set_parameter_value_text():parameter value_text: pui_set_text(para_text_id=%u)=\"%s\";ret=%d';\n",
        "        ", kFirstValueText, kLastValueText, text_id, text);
}

int pui_creat_para_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                        const GUI_FONT* font, GUI_COLOR color, int align, const char* text)
{
    return pui_if_creat_text_placed(parent, child_id, cb, rect, font, color, align, text,
                                    PUI_TEXT_HOLDER_FLAGS, 0, 0, "[PUI]create parameter text fail !");
}

void pui_redraw_para_panel()
{
    pui_display_wm(screen(kPanel));
    pui_redraw_input_frame();
}

void pui_redraw_input_frame() { pui_display_wm(screen(kInputFrame)); }
void pui_move_input_frame(int x, int y) { ui_lib_if_move_window_to(screen(kInputFrame), x, y); }
void pui_hide_input_frame() { pui_hide_wm(screen(kInputFrame)); }
void pui_show_input_frame() { pui_show_wm(screen(kInputFrame)); }

int pui_show_input_field() { return on_screen(kInputField, pui_show_wm); }
int pui_hide_input_field() { return on_screen(kInputField, pui_hide_wm); }
int pui_raise_input_field() { return on_screen(kInputField, pui_bring_wm_to_top); }
int pui_redraw_input_field() { return on_screen(kInputField, pui_display_wm); }
void pui_move_input_field(int x, int y) { ui_lib_if_move_window_to(screen(kInputField), x, y); }

int pui_show_centered_panel() { return on_screen(kCentredPanel, pui_show_wm); }
int pui_hide_centered_panel() { return on_screen(kCentredPanel, pui_hide_wm); }
int pui_raise_centered_panel() { return on_screen(kCentredPanel, pui_bring_wm_to_top); }
int pui_redraw_centered_panel() { return on_screen(kCentredPanel, pui_display_wm); }

int pui_get_para_line_by_child_window_id(unsigned child_id, uint16_t* row)
{
    const bool name = child_id >= kFirstNameText && child_id < kFirstNameText + kTouchRows;
    const bool value = child_id >= kFirstValueText && child_id < kFirstValueText + kTouchRows;
    if (row == nullptr || !(name || value)) {
        console_line(CONSOLE_WARN "window_id=%u\n", __func__, __LINE__, child_id);
        return 0;
    }
    *row = static_cast<uint16_t>(child_id - (name ? kFirstNameText : kFirstValueText));
    return 1;
}

void pui_do_touch_on_para_text(const WM_MESSAGE* msg)
{
    unsigned child_id = 0;
    uint16_t row = 0;
    if (pui_get_child_wm_id_from_msg(msg, &child_id) != 1) {
        return;
    }
    const int ret = pui_get_para_line_by_child_window_id(child_id, &row);
    if (ret != 1) {
        return;
    }
    const char* shown = ui_lib_if_get_show_str(row);
    if (shown == nullptr || shown[0] == '\0') {
        console_line(CONSOLE_WARN "Have no para id in the line_id(=%d);p_value_str(=%d);ret(=%d)\n\n", __func__,
                     __LINE__, row, shown != nullptr ? 1 : 0, ret);
        return;
    }
    ui_lib_para_id_t id = 0;
    if (ui_lib_check_para_touch_focusable(row, &id) == 1) {
        ui_lib_deal_para_touch(id);
    }
    ui_lib_update_para_panel();
    ui_lib_redraw_wave_windows();
    ui_lib_if_clear_num_input();
    if (ui_lib_check_unit_menu_open() == 1) {
        ui_lib_if_rebound_last_menu();
    }
}

// The channel bar (pui_if_widget_ch.h).
#include "ui/pui_if/pui_if_widget_ch.h"

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

constexpr unsigned kBar = 0, kMiddleText = 4;
constexpr int kBarFont = 1;
constexpr GUI_COLOR kBlack = 0;
constexpr int kCentred = GUI_TA_HCENTER | GUI_TA_VCENTER, kRight = GUI_TA_RIGHT | GUI_TA_VCENTER;
constexpr int kChannelTabs = 0, kStatusTab = 1;
// The status text's widget sits this far below the child's top edge.
constexpr int kMiddleTextTop = 4;
// The shifted text leaves room for an icon.
constexpr int kShiftedTextLeft = 24;

// A touch (of the window itself, or of a child that passed it on).
bool is_touch(const WM_MESSAGE* msg) { return msg->MsgId == WM_TOUCH || msg->MsgId == WM_TOUCH_CHILD; }

// The bar: black under the two channel tabs; a touch on the bar itself
// (not one its children pass on) ends a keypad entry.
void bar_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId == WM_PAINT) {
        pui_paint_wm_bk(msg->hWin, kBlack);
        ui_lib_if_draw_pattern(kChannelTabs, 0);
    } else if (msg->MsgId == WM_TOUCH) {
        ui_lib_if_clear_num_input();
    } else {
        WM_DefaultProc(msg);
    }
}

// A channel's information or run-mode text: the channel's colour behind it;
// a press on it goes to the channel's touch handling, any other touch stops
// here.
template <uint16_t Ch>
void channel_text_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId == WM_PAINT) {
        pui_paint_wm_bk(msg->hWin, ui_lib_get_ch_color(Ch));
    } else if (is_touch(msg)) {
        if (pui_check_text_touch_pressed(msg) == 1) {
            ui_lib_deal_ch_info_touch(Ch);
        }
    } else {
        WM_DefaultProc(msg);
    }
}

// The status text: drawn over the bar by its pattern; a touch is only
// logged.
void middle_text_cb(WM_MESSAGE* msg)
{
    if (msg->MsgId == WM_PAINT) {
        ui_lib_if_draw_pattern(kStatusTab, 0);
    } else if (is_touch(msg)) {
        console_line(CONSOLE_INFO "touch on the status text\n", __func__, __LINE__);
    } else {
        WM_DefaultProc(msg);
    }
}

}  // namespace

int pui_if_widget_ch_initialize(int id)
{
    const ui_hwnd_t bar = pui_if_creat_func_wm(static_cast<unsigned>(id), {0, 0, 480, 24}, WM_CF_SHOW, bar_cb);
    const GUI_FONT* font = &pui_layout_font[kBarFont];
    struct child_t {
        unsigned id;
        pui_rect_t rect;
        int align;
        WM_CALLBACK* cb;
    };
    static const child_t children[] = {
        {0, {5, 1, 176, 22}, kCentred, channel_text_cb<0>},
        {1, {245, 1, 176, 22}, kCentred, channel_text_cb<1>},
        {2, {182, 1, 53, 22}, kRight, channel_text_cb<0>},
        {3, {422, 1, 53, 22}, kRight, channel_text_cb<1>},
    };
    int made = bar != 0 ? 1 : 0;
    for (const child_t& c : children) {
        made = made && pui_creat_text(bar, c.id, c.cb, &c.rect, font, kBlack, c.align, " ");
    }
    const pui_rect_t whole{0, 0, 480, 24};
    made = made && pui_creat_text(bar, kMiddleText, middle_text_cb, &whole, font, kBlack, kCentred, "xxx:xxx", 0,
                                  kMiddleTextTop);
    if (!made) {
        err_lib_print_error("[PUI]create ch widget fail !");
        console_line("widget_id = %d; hwnd = %d\n", id, bar);
        return 0;
    }
    return 1;
}

int pui_ch_set_ch1_info_text(const char* text) { return pui_set_child_wm_str(0, text); }
int pui_ch_set_ch2_info_text(const char* text) { return pui_set_child_wm_str(1, text); }
int pui_ch_set_ch1_mode_text(const char* text) { return pui_set_child_wm_str(2, text); }
int pui_ch_set_ch2_mode_text(const char* text) { return pui_set_child_wm_str(3, text); }
int pui_ch_set_middle_text(const char* text) { return pui_set_child_wm_str(kMiddleText, text); }

void pui_ch_show_middle_text() { pui_show_wm(pui_get_child_wm_hwnd(kMiddleText)); }
void pui_ch_hide_middle_text() { pui_hide_wm(pui_get_child_wm_hwnd(kMiddleText)); }

void pui_ch_redraw() { pui_display_wm(pui_get_func_wm_hwnd(kBar)); }

int pui_check_text_touch_pressed(const WM_MESSAGE* msg)
{
    const int pressed = msg->MsgId == WM_TOUCH         ? ui_lib_check_touch_pressed_msg(msg)
                        : msg->MsgId == WM_TOUCH_CHILD ? ui_lib_check_child_touch_pressed_msg(msg)
                                                       : 0;
    return pressed == 1 ? 1 : 0;
}

int pui_creat_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect, const GUI_FONT* font,
                   GUI_COLOR color, int align, const char* text, int flags, int text_top)
{
    return pui_if_creat_text_placed(parent, child_id, cb, rect, font, color, align, text, flags, 0, text_top,
                                    "[PUI]create text fail !");
}

int pui_creat_text_shifted(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                           const GUI_FONT* font, GUI_COLOR color, int align, const char* text)
{
    return pui_if_creat_text_placed(parent, child_id, cb, rect, font, color, align, text,
                                    PUI_TEXT_HOLDER_FLAGS, kShiftedTextLeft, 0, "[PUI]create text fail !");
}

void pui_update_output_window() {}

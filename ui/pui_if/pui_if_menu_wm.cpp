/*
 * Builds the soft-key menus as windows, remembers which window belongs to which menu id, and
 * carries keys and touches to the button handlers. One static table holds the menu windows, a
 * style and hide state for each button place, and the function-key hooks. A key that reaches a
 * menu window is sorted by its top byte; a key sent to a button window goes straight to that
 * button's handler. A menu has to be made before its buttons, because a button finds its state
 * record through its parent window. The table has no lock, so all of this belongs to one task.
 */
#include "ui/pui_if/pui_if_menu_wm.h"

#include "core/console_line.h"
#include "ui/pui_if/pui_if_button_draw.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

// The table starts zeroed, and pui_set_button_style refuses 0, so a style of 0 means that none was
// ever stored.
struct button_state_t {
    uint16_t style;
    uint8_t hide_state;  // 0 shown, 1 hidden
};

// The key is the whole code, type byte included, and not just the number of the key.
struct fkey_hook_t {
    uint32_t key;
    void (*handler)();
};

constexpr unsigned kMaxFkeyHooks = 10;

// A window handle of 0 marks a menu that was not made. The button records lie flat, six to a menu:
// button 2 of menu 3 is record 3 * 6 + 2 = 20.
struct menus_t {
    ui_hwnd_t hwnd[PUI_MENU_ID_COUNT] = {};
    button_state_t buttons[PUI_MENU_ID_COUNT * PUI_BUTTON_COUNT] = {};
    fkey_hook_t hooks[kMaxFkeyHooks] = {};
    uint8_t hook_count = 0;
};

menus_t& menus()
{
    // Built on the first call, so the table is ready whichever caller comes first.
    static menus_t m;
    return m;
}

// The state record of a button window: the place of its (menu id, button
// id), or null.
button_state_t* state_of(ui_hwnd_t button)
{
    uint16_t menu_id = 0, button_id = 0;
    // All three checks have to pass before the index is formed. They keep it within the table: the
    // highest is 97 * 6 + 5 = 587, the last of the 588 records.
    if (!pui_get_menu_id_by_button_hwnd(button, &menu_id) || !pui_check_menu_id(menu_id) ||
        !pui_get_button_id_by_hwnd(button, &button_id)) {
        return nullptr;
    }
    return &menus().buttons[menu_id * PUI_BUTTON_COUNT + button_id];
}

// A button window of a made menu: its handle, or 0 (for an id beyond the
// map too).
ui_hwnd_t menu_button(ui_hwnd_t menu, unsigned button_id)
{
    // Indexing a map with a missing key yields a zero handle, which is why the callers compare
    // with 0 instead of searching.
    return ui_if_get_button_hwnd(menu)[static_cast<int>(button_id)];
}

// Every menu window's procedure: a black bar behind the buttons, keys to
// the menu's key routing, and the focus taken when it is given.
void menu_wm_cb(WM_MESSAGE* msg)
{
    switch (msg->MsgId) {
    case WM_PAINT:
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(msg->hWin), ui_if_get_wm_high(msg->hWin), 0);
        return;
    case WM_KEY: {
        const auto* info = static_cast<const WM_KEY_INFO*>(msg->Data.p);
        if (info != nullptr) {
            pui_menu_deal_key(msg->hWin, info->Key, info->PressedCnt);
        }
        return;
    }
    case WM_TOUCH:
    case WM_SET_FOCUS:
        // A touch carries a pointer here, so a touch on the bar does nothing.
        if (msg->Data.v == 1) {
            pui_set_focus_wm(msg->hWin);
        }
        return;
    default:
        WM_DefaultProc(msg);
    }
}

// Every button window's procedure: painted in its style; a key to its
// handler; a touch press to its handler as the soft key of its place, even
// when it is not active, ending a number entry.
void button_wm_cb(WM_MESSAGE* msg)
{
    switch (msg->MsgId) {
    case WM_PAINT: {
        // Stays 0 when the window has no state record, and the painter is then called with 0.
        uint16_t style = 0;
        pui_get_button_style(msg->hWin, &style);
        pui_draw_button_by_style(msg->hWin, style);
        return;
    }
    case WM_KEY: {
        const auto* info = static_cast<const WM_KEY_INFO*>(msg->Data.p);
        if (info != nullptr) {
            pui_button_deal_key(msg->hWin, info->Key, info->PressedCnt);
        }
        return;
    }
    case WM_TOUCH: {
        // Touch messages other than a press end here, so one tap does not run the handler again on
        // release.
        if (!ui_lib_check_touch_pressed_msg(msg)) {
            return;
        }
        // 7 lies outside the button ids 0 to 5 and marks a place that could not be found.
        uint16_t button_id = 7;
        if (!pui_get_button_id_by_hwnd(msg->hWin, &button_id)) {
            button_id = 7;
        }
        // The type goes into the top byte and the button id into the low bits: button 3 gives
        // 0x02000003. The call goes directly to the handler, without the check and the pressed
        // look of pui_deal_button_press.
        pui_button_deal_key(msg->hWin, (PUI_KEY_SOFT << 24) + button_id, 0);
        // This follows the handler, so the number input is cleared only after the handler has run;
        // the parameter panel is updated last.
        ui_lib_if_clear_num_input();
        ui_lib_update_para_panel();
        return;
    }
    default:
        WM_DefaultProc(msg);
    }
}

// The first hook holding the whole key code runs.
void deal_fkey_hooks(int key)
{
    // The search ends at the first match even when its handler is null, so a second hook
    // registered for the same key never runs.
    const menus_t& m = menus();
    for (unsigned i = 0; i < m.hook_count; ++i) {
        if (m.hooks[i].key == static_cast<uint32_t>(key)) {
            if (m.hooks[i].handler != nullptr) {
                m.hooks[i].handler();
            }
            return;
        }
    }
}

// The menu window of a valid id that was made, or 0.
ui_hwnd_t made_menu(unsigned menu_id) { return pui_check_menu_id(menu_id) ? menus().hwnd[menu_id] : 0; }

}  // namespace

int pui_check_menu_id(unsigned menu_id) { return menu_id < PUI_MENU_ID_COUNT ? 1 : 0; }
int pui_check_button_id(unsigned button_id) { return button_id < PUI_BUTTON_COUNT ? 1 : 0; }
// The cast to unsigned keeps a code with its top bit set from being shifted as a negative number.
// For example, 0x02000003 gives 2, a soft key.
int pui_get_key_type(int key) { return static_cast<int>((static_cast<uint32_t>(key) >> 24) & 0xFF); }

void pui_init_menu_layout()
{
    ui_if_menu_layout_t l;
    l.menu_rect = ui_if_wm_rect_t{0, 232, 480, 40};
    // The memory-device flag has the window drawn off screen and copied over in one go, which
    // avoids flicker.
    l.menu_flags = WM_CF_SHOW | WM_CF_MEMDEV;
    for (int i = 0; i < static_cast<int>(PUI_BUTTON_COUNT); ++i) {
        // Positions are relative to the menu window, so y is 0 and not 232. Button 4 covers 320 to
        // 397 and leaves a 2-pixel gap; button 5 starts at 400 and needs the 2 extra pixels to
        // reach 480.
        l.button_rects[i] = ui_if_wm_rect_t{pui_get_menu_button_x0() + pui_get_menu_button_pitch() * i,
                                            pui_get_menu_button_y0(), pui_get_menu_button_width() + (i == 5 ? 2 : 0),
                                            pui_get_menu_button_height()};
    }
    l.button_flags = WM_CF_SHOW | WM_CF_MEMDEV;
    ui_if_set_menu_layout(l);
}

void pui_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word)
{
    if (!pui_check_menu_id(menu_id)) {
        UI_IF_ERROR("[ERROR][PUI]menu_id=%u;fail!", menu_id);
        return;
    }
    const ui_hwnd_t h = ui_if_creat_menu(title, menu_wm_cb, key_word, pitch_on_button, 0);
    if (h == 0) {
        UI_IF_ERROR("[ERROR][PUI]hwnd=%d;fail!", h);
        return;
    }
    // The buttons read their menu id back from this field of the parent's record, so it must be
    // set before any button is created.
    ui_if_get_menu_data(h)->menu_id = static_cast<int>(menu_id);
    // Making the same id again replaces the entry, and lookups by id then give the newer window.
    menus().hwnd[menu_id] = h;
    if (menu_id == 0) {
        pui_set_focus_wm(h);
    }
}

ui_hwnd_t pui_get_menu_hwnd_by_id(unsigned menu_id) { return made_menu(menu_id); }

void pui_if_set_curr_menu(unsigned menu_id)
{
    if (!pui_check_menu_id(menu_id)) {
        console_line("[ERROR][PUI]%s(menu_id=%u)fail!\n", __func__, menu_id);
        return;
    }
    // A valid id whose menu was not made is passed over silently; only an id out of range is
    // logged.
    if (const ui_hwnd_t h = made_menu(menu_id)) {
        ui_if_set_menu_active(h);
    }
}

ui_hwnd_t pui_if_create_button(const pui_button_desc_t& desc)
{
    ui_if_button_creat_t creat;
    creat.menu = made_menu(desc.menu_id);
    creat.button_id = static_cast<int>(desc.button_id);
    creat.active = desc.active;
    creat.cb = button_wm_cb;
    creat.title = desc.title;
    creat.options = desc.options;
    // With fewer than two option texts there is nothing to choose between, so the index is held at
    // 0.
    creat.curr_option = desc.options.size() >= 2 ? desc.curr_option : 0;
    const ui_hwnd_t h = ui_if_create_button(creat);
    if (h == 0) {
        UI_IF_ERROR("[ERROR][PUI]hwnd = %d;", h);
        return 0;
    }
    ui_if_button_data_t* rec = ui_if_get_button_data(h);
    if (rec == nullptr) {
        UI_IF_ERROR("[ERROR][PUI]button_ctrl = %d;", 0);
        return 0;
    }
    // The menu was given its selected button id before the buttons existed, so the pressed mark is
    // set here, when that button appears.
    if (ui_if_get_pitch_on_button_id(creat.menu) == desc.button_id) {
        rec->pressed = 1;
    }
    rec->key_handler = desc.key_handler;
    // Both setters find the record through the window's parent and the menu's button map, so they
    // can only follow the creation of the window.
    pui_set_button_style(h, desc.style);
    pui_set_button_hide_state(h, desc.hide_state);
    return h;
}

int pui_if_redraw_menu_button(unsigned menu_id, unsigned button_id)
{
    if (!pui_check_menu_id(menu_id)) {
        return 0;
    }
    const ui_hwnd_t menu = made_menu(menu_id);
    if (menu == 0) {
        console_line("[ERROR][PUI]invalid menu_hwnd!!%s()\n", __func__);
        return 0;
    }
    // No separate range check is needed for the button id: one that the menu does not have gives 0
    // and is refused below.
    const ui_hwnd_t button = menu_button(menu, button_id);
    if (button == 0) {
        console_line("[ERROR][PUI]invalid p_button_hwnd[button_id=%u]!!%s()\n", button_id, __func__);
        return 0;
    }
    ui_if_display_wm(button);
    return 1;
}

int pui_if_set_menu_select_button(unsigned menu_id, unsigned button_id)
{
    const ui_hwnd_t menu = made_menu(menu_id);
    if (menu == 0) {
        return 0;
    }
    // This is a copy, so the lookups below may add zero entries without altering the menu's own
    // map.
    std::map<int, ui_hwnd_t> buttons = ui_if_get_button_hwnd(menu);
    const ui_hwnd_t wanted = buttons[static_cast<int>(button_id)];
    // Going from button 1 to button 4 takes the pressed look off button 1 first. Selecting button
    // 4 again skips this step. The old id must be read before ui_if_set_pitch_on_button, after
    // which the menu would name the new button.
    if (!ui_if_get_button_pitch_on_status(wanted)) {
        if (const ui_hwnd_t before = buttons[ui_if_get_pitch_on_button_id(menu)]) {
            ui_if_set_button_paint_state(before, 0);
        }
    }
    if (wanted == 0) {
        return 0;
    }
    ui_if_set_pitch_on_button(wanted);
    return 1;
}

int pui_if_clear_menu_select_button(unsigned menu_id)
{
    if (!pui_check_menu_id(menu_id)) {
        console_line("[ERROR][PUI]invalid menu_id(=%u):%s()\n", menu_id, __func__);
        return 0;
    }
    const ui_hwnd_t menu = made_menu(menu_id);
    // A menu that was never made has no selection to clear and gets the answer 0.
    if (menu == 0) {
        console_line("[ERROR][PUI]invalid menu_hwnd(=%d)!%s()\n", menu, __func__);
        return 0;
    }
    ui_if_clear_pitch_on_button(menu);
    return 1;
}

int pui_if_get_button_pitch_on_state(unsigned menu_id, unsigned button_id)
{
    if (!pui_check_menu_id(menu_id)) {
        UI_IF_ERROR("menu_id = %u; error", menu_id);
        return 0;
    }
    if (!pui_check_button_id(button_id)) {
        UI_IF_ERROR("button_id=%u; error", button_id);
        return 0;
    }
    const ui_hwnd_t menu = made_menu(menu_id);
    if (menu == 0) {
        UI_IF_ERROR("hwnd=%d error", menu);
        return 0;
    }
    const ui_hwnd_t button = menu_button(menu, button_id);
    // The answer 0 covers a button that is not selected as well as one that does not exist, so it
    // cannot tell the two apart.
    return button != 0 ? ui_if_get_button_pitch_on_status(button) : 0;
}

void pui_if_set_button_curr_option(unsigned menu_id, unsigned button_id, int option)
{
    // An id out of range and a menu not made both end in 0 here and return without a message.
    const ui_hwnd_t menu = pui_check_button_id(button_id) ? made_menu(menu_id) : 0;
    if (menu == 0) {
        return;
    }
    const ui_hwnd_t button = menu_button(menu, button_id);
    if (button == 0) {
        console_line(CONSOLE_WARN "button_wnd[button_id=%u]=%d;hwnd=%d;menu_id=%u;num=%d;\n", __func__, __LINE__,
                     button_id, button, menu, menu_id, option);
        return;
    }
    const int count = ui_if_get_button_option_num(button);
    // With three option texts the indexes 0 to 2 are accepted and 3 is ignored. A button without
    // options has a count of 0 and never changes.
    if (count > 0 && option >= 0 && option < count) {
        ui_if_set_button_curr_option(button, option);
    }
}

int pui_if_get_button_curr_option(unsigned menu_id, unsigned button_id, uint8_t* option)
{
    // A null pointer, a bad button id and an unmade menu all collapse into a zero handle, so the
    // single test below covers them.
    const ui_hwnd_t menu = option != nullptr && pui_check_button_id(button_id) ? made_menu(menu_id) : 0;
    const ui_hwnd_t button = menu != 0 ? menu_button(menu, button_id) : 0;
    if (button == 0 || ui_if_get_button_option_num(button) == 0) {
        return 0;
    }
    *option = ui_if_get_button_curr_option(button);
    return 1;
}

int pui_set_menu_button_show_or_hide(unsigned menu_id, unsigned button_id, int hide)
{
    const int ret = 0;
    if (!pui_check_menu_id(menu_id)) {
        UI_IF_ERROR("[ERROR][PUI]menu_id = %u; ret = %d;", menu_id, ret);
        return ret;
    }
    if (!pui_check_button_id(button_id)) {
        UI_IF_ERROR("[ERROR][PUI]button_id = %u; ret = %d;", button_id, ret);
        return ret;
    }
    const ui_hwnd_t button = menu_button(made_menu(menu_id), button_id);
    if (button == 0) {
        UI_IF_ERROR("[ERROR][PUI]p_buttons_hwnd[button_id=%u] = %d; ret = %d;", button_id, button, ret);
        return ret;
    }
    // Any non-zero value becomes 1, because the setter refuses anything above 1: a hide value of 5
    // is stored as 1.
    const int stored = pui_set_button_hide_state(button, hide != 0 ? 1 : 0);
    // The repaint comes after the store, so that the button is drawn from its new state. The
    // answer returned is that of the store.
    ui_if_display_wm(button);
    return stored;
}

namespace {

// One field of a button window's state record: the value stored (1), or
// 0 for a window without a record.
template <typename T>
int store_state(ui_hwnd_t button, T button_state_t::*field, T value)
{
    // The field is passed as a pointer to member, so one lookup serves both the 16-bit style and
    // the 8-bit hide state.
    button_state_t* s = state_of(button);
    if (s == nullptr) {
        return 0;
    }
    s->*field = value;
    return 1;
}

// Without a record the output is left untouched, so a caller that ignores the answer has to preset
// its variable, as button_wm_cb does with its style.
template <typename T>
int read_state(ui_hwnd_t button, T button_state_t::*field, T* out)
{
    const button_state_t* s = state_of(button);
    if (s == nullptr) {
        return 0;
    }
    *out = s->*field;
    return 1;
}

}  // namespace

int pui_set_button_style(ui_hwnd_t button, uint16_t style)
{
    // Accepts 1 to 7. The refusal of 0 keeps that value free to mean a record that was never given
    // a style.
    if (style == 0 || style > PUI_STYLE_CH_COLOUR) {
        UI_IF_ERROR("[ERROR][PUI]style = %u;", style);
        return 0;
    }
    return store_state(button, &button_state_t::style, style);
}

int pui_get_button_style(ui_hwnd_t button, uint16_t* style)
{
    if (style == nullptr) {
        UI_IF_ERROR("[ERROR][PUI]p_style = NULL = %d;", 0);
        return 0;
    }
    return read_state(button, &button_state_t::style, style);
}

int pui_set_button_hide_state(ui_hwnd_t button, uint8_t hide_state)
{
    if (hide_state > 1) {
        UI_IF_ERROR("[ERROR][PUI]hide_state = %u;", hide_state);
        return 0;
    }
    return store_state(button, &button_state_t::hide_state, hide_state);
}

int pui_get_button_hide_state(ui_hwnd_t button, uint8_t* hide_state)
{
    if (hide_state == nullptr) {
        UI_IF_ERROR("[ERROR][PUI]p_hide_state = NULL = %d;", 0);
        return 0;
    }
    return read_state(button, &button_state_t::hide_state, hide_state);
}

int pui_check_button_hidden(ui_hwnd_t button)
{
    uint8_t hidden = 0;
    // A window without a state record counts as not hidden.
    return pui_get_button_hide_state(button, &hidden) && hidden == 1 ? 1 : 0;
}

int pui_check_button_selected(ui_hwnd_t button)
{
    return ui_if_get_button_active(button) && ui_if_get_button_pitch_on_status(button) ? 1 : 0;
}

int pui_get_menu_id_by_button_hwnd(ui_hwnd_t button, uint16_t* menu_id)
{
    // Each step runs only when the one before gave a window, so a zero handle is never passed on.
    // The id found is not range-checked here: a record holding -1 would come out as 65535, which
    // the pui_check_menu_id calls in state_of and pui_button_deal_key refuse.
    const ui_hwnd_t parent = button != 0 ? ui_if_get_curr_wm_parent_hwin(button) : 0;
    const ui_if_menu_data_t* menu = parent != 0 ? ui_if_get_menu_data(parent) : nullptr;
    if (menu == nullptr || menu_id == nullptr) {
        console_line("[ERROR][PUI]can't get menu ID.%s()\n", __func__);
        return 0;
    }
    *menu_id = static_cast<uint16_t>(menu->menu_id);
    return 1;
}

int pui_get_button_id_by_hwnd(ui_hwnd_t button, uint16_t* button_id)
{
    if (button == 0 || button_id == nullptr) {
        return 0;
    }
    // The place is found by searching the parent's map for this handle, the reverse of
    // menu_button. A window that is not among ids 0 to 5 gives 0 and leaves the output unwritten.
    const std::map<int, ui_hwnd_t> buttons = ui_if_get_button_hwnd(ui_if_get_curr_wm_parent_hwin(button));
    for (unsigned id = 0; id < PUI_BUTTON_COUNT; ++id) {
        auto it = buttons.find(static_cast<int>(id));
        if (it != buttons.end() && it->second == button) {
            *button_id = static_cast<uint16_t>(id);
            return 1;
        }
    }
    return 0;
}

int pui_key_to_button_id(int key_id, uint16_t* button_id)
{
    // The lower limit also keeps key id 0 from wrapping round to 65535 in the unsigned result.
    if (button_id == nullptr || key_id < 1 || key_id > 6) {
        return 0;
    }
    *button_id = static_cast<uint16_t>(key_id - 1);
    return 1;
}

void pui_deal_button_press(ui_hwnd_t button, int key, int pressed_cnt)
{
    if (button == 0 || !ui_if_get_button_active(button)) {
        return;  // a button that is not active swallows its soft key
    }
    // The message carries only the address of this local record, so the receiver may use it during
    // the send but must not keep it.
    WM_KEY_INFO info{key, pressed_cnt};
    WM_MESSAGE msg{};
    msg.MsgId = WM_KEY;
    msg.hWin = button;
    msg.hWinSrc = ui_if_get_curr_wm_parent_hwin(button);
    msg.Data.p = &info;
    // A count of 0 is the press here: the pressed look is set before the handler runs. Any other
    // count sends the key first and takes the look off afterwards.
    if (pressed_cnt == 0) {
        ui_if_set_button_paint_state(button, 1);
        ui_if_send_message_to_wm(button, &msg);
        return;
    }
    console_line("%s(key_state.PressedCnt == KEY_BOUNCE)\n", __func__);
    ui_if_send_message_to_wm(button, &msg);
    console_line("[warning]%s:ui_if_set_button_paint_state(hwnd, FALSE);\n", __func__);
    ui_if_set_button_paint_state(button, 0);
}

void pui_register_fkey_hook(uint32_t key, void (*handler)())
{
    menus_t& m = menus();
    // Duplicates are not looked for: a second hook for a key takes up one of the ten places but is
    // never reached.
    if (m.hook_count < kMaxFkeyHooks) {
        m.hooks[m.hook_count++] = fkey_hook_t{key, handler};
    }
}

void pui_menu_deal_key(ui_hwnd_t menu, int key, int pressed_cnt)
{
    if (menu == 0) {
        return;
    }
    const ui_if_menu_data_t* rec = ui_if_get_menu_data(menu);
    // This return also skips the progress bar check at the end.
    if (rec != nullptr && rec->menu_id == static_cast<int>(PUI_MESSAGE_DIALOG_MENU)) {
        return;  // while the dialog's menu is current no key reaches a handler
    }
    const int type = pui_get_key_type(key);
    switch (type) {
    case PUI_KEY_FUNCTION:
        // A hook does not use up the key: ui_lib_parse_function_key runs afterwards in any case,
        // and for other pressed counts it runs alone.
        if (pressed_cnt == 1) {
            deal_fkey_hooks(key);
        }
        ui_lib_parse_function_key(key, pressed_cnt);
        break;
    case PUI_KEY_SOFT:
        ui_lib_parse_child_key(key, pressed_cnt, menu);
        break;
    case PUI_KEY_NUMERIC:
        ui_lib_parse_numeric_key(key, pressed_cnt);
        break;
    case PUI_KEY_ARROW:
        ui_lib_parse_arrow_key(key, pressed_cnt);
        break;
    case PUI_KEY_KNOB:
        ui_lib_parse_knob_key(key, pressed_cnt);
        break;
    default:
        console_line("Error::menu deal key::button neednt the key \n");
        break;
    }
    // The range is wider than the named types: type 6 is logged above as not needed and still gets
    // the check, while type 0 or 7 and above does not.
    if (type >= PUI_KEY_FUNCTION && type <= 6) {
        ui_lib_check_progress_bar_done();
    }
}

void pui_button_deal_key(ui_hwnd_t button, int key, int pressed_cnt)
{
    uint16_t menu_id = 0;
    // A window whose parent is not a menu, or whose menu id is out of range, is dropped here, so a
    // handler only ever sees a menu id of 0 to 97.
    if (button == 0 || !pui_get_menu_id_by_button_hwnd(button, &menu_id) || !pui_check_menu_id(menu_id)) {
        return;
    }
    const ui_if_button_data_t* rec = ui_if_get_button_data(button);
    // The cast makes a negative id fail as well, since -1 becomes a very large unsigned number.
    if (rec == nullptr || rec->key_handler == nullptr || !pui_check_button_id(static_cast<unsigned>(rec->button_id))) {
        return;
    }
    // The button number comes from the button's own record and not from the key code, so key
    // presses and touches name the button in the same way. The handler's answer is not used.
    rec->key_handler(menu_id, ui_if_key_info_t{key, pressed_cnt}, static_cast<uint16_t>(rec->button_id));
}

namespace {

// A button of the facade: refused (0) without its conditions.
int facade_button(bool allowed, unsigned menu_id, unsigned button_id, const char* title,
                  std::map<int, std::string> options, uint16_t style, ui_if_button_key_fn handler)
{
    // The flag carries the creator's own condition on its texts; the button id is checked here for
    // all of them.
    if (!allowed || !pui_check_button_id(button_id)) {
        return 0;
    }
    // Fields not set below keep their defaults: active, shown, and with option 0 current.
    pui_button_desc_t desc;
    desc.menu_id = menu_id;
    desc.button_id = button_id;
    desc.key_handler = handler;
    desc.title = title;
    desc.options = std::move(options);
    desc.style = style;
    pui_if_create_button(desc);
    // The 1 says that the arguments were accepted. The window handle is not passed on;
    // pui_if_create_button logs its own failures.
    return 1;
}

}  // namespace

void ui_lib_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word)
{
    pui_if_creat_menu(menu_id, pitch_on_button, title, key_word);
}

int ui_lib_if_create_button(unsigned menu_id, unsigned button_id, const char* title, ui_if_button_key_fn handler)
{
    return facade_button(title != nullptr, menu_id, button_id, title, {}, PUI_STYLE_TITLE, handler);
}

int ui_lib_if_create_toggle_button(unsigned menu_id, unsigned button_id, const char* first, const char* second,
                                   ui_if_button_key_fn handler)
{
    // Tested before the map is built, because a std::string must not be made from a null pointer.
    // When a text is missing an empty map is passed and the button is refused.
    const bool given = first != nullptr && second != nullptr;
    return facade_button(given, menu_id, button_id, nullptr,
                         given ? std::map<int, std::string>{{0, first}, {1, second}} : std::map<int, std::string>{},
                         PUI_STYLE_TOGGLE, handler);
}

int ui_lib_if_create_option_button(unsigned menu_id, unsigned button_id, const char* title,
                                   const char* const* options, int count, ui_if_button_key_fn handler)
{
    std::map<int, std::string> texts;
    // The loop stops at the first null text, so the indexes stay without gaps: a count of 5 with a
    // null at index 2 leaves options 0 and 1. A null array is caught before it is read.
    for (int i = 0; options != nullptr && i < count && options[i] != nullptr; ++i) {
        texts[i] = options[i];
    }
    return facade_button(title != nullptr && options != nullptr, menu_id, button_id, title, std::move(texts),
                         PUI_STYLE_OPTION, handler);
}

int ui_lib_if_create_value_button(unsigned menu_id, unsigned button_id, const char* title, const char* value,
                                  ui_if_button_key_fn handler)
{
    const bool given = pui_check_menu_id(menu_id) && value != nullptr;
    // The value is stored as the only option text, at index 0, where the value style expects its
    // second line.
    return facade_button(given, menu_id, button_id, title,
                         given ? std::map<int, std::string>{{0, value}} : std::map<int, std::string>{},
                         PUI_STYLE_VALUE, handler);
}

int ui_lib_if_create_sketch_button(unsigned menu_id, unsigned button_id, const char* title,
                                   ui_if_button_key_fn handler)
{
    return facade_button(pui_check_menu_id(menu_id) && title != nullptr, menu_id, button_id, title, {},
                         PUI_STYLE_SKETCH, handler);
}

int ui_lib_if_create_ch_colour_button(unsigned menu_id, unsigned button_id, const char* title,
                                      ui_if_button_key_fn handler)
{
    return facade_button(title != nullptr, menu_id, button_id, title, {}, PUI_STYLE_CH_COLOUR, handler);
}

int ui_lib_if_create_blank_button(unsigned menu_id, unsigned button_id)
{
    // The single space is a text and not null, so it passes the title check.
    return ui_lib_if_create_button(menu_id, button_id, " ", ui_lib_if_blank_button_cb);
}

int ui_lib_if_blank_button_cb(uint16_t, ui_if_key_info_t, uint16_t) { return 0; }

int ui_lib_if_set_button_curr_option(unsigned menu_id, unsigned button_id, int option)
{
    // The call reports nothing back, so the 1 below does not show whether the option was accepted.
    pui_if_set_button_curr_option(menu_id, button_id, option);
    return 1;
}

int ui_lib_if_get_button_curr_option(unsigned menu_id, unsigned button_id, uint8_t* option)
{
    if (option == nullptr) {
        return 0;
    }
    // For a button without options nothing is written and the answer is still 1, so the caller
    // should preset the variable.
    pui_if_get_button_curr_option(menu_id, button_id, option);
    return 1;
}

int ui_lib_if_set_menu_select_button(unsigned menu_id, unsigned button_id)
{
    // The repaint is asked for only when the selection was made; the answer is 1 either way.
    if (pui_if_set_menu_select_button(menu_id, button_id) == 1) {
        pui_if_redraw_menu_button(menu_id, button_id);
    }
    return 1;
}

int ui_lib_if_clear_menu_select_button(unsigned menu_id) { return pui_if_clear_menu_select_button(menu_id); }

int ui_lib_if_hide_menu_button(unsigned menu_id, unsigned button_id)
{
    return pui_set_menu_button_show_or_hide(menu_id, button_id, 1);
}

int ui_lib_if_show_menu_button(unsigned menu_id, unsigned button_id)
{
    return pui_set_menu_button_show_or_hide(menu_id, button_id, 0);
}

// The UI data and its facade (ui_lib_data.h).
#include "ui/ui_lib/ui_lib_data.h"

#include <cstring>
#include <new>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/ui_lib/ui_lib_function.h"

namespace {

// The size is taken from the array type of the destination, so it follows when a field's length
// changes. A plain pointer does not compile here.
template <size_t N>
void copy_text(char (&dst)[N], const char* src)
{
    ui_lib_copy_text(dst, N, src);
}

// Indexed by the UI's wave code, so the order is fixed by the codes: 1 is Square, 6 is Arb. The
// number of texts must match the count the setter passes to set_choice. A text goes into a field
// of 10 characters, terminator included.
const char* const kWaveTexts[] = {"Sine", "Square", "Ramp", "Pulse", "Noise", "DC", "Arb"};
// Indexed by run mode. No mode is a single space and not an empty string.
const char* const kModeTexts[] = {" ", "Mod", "Burst", "Sweep"};
// Index 0 is ON, the reverse of the configuration's switch, which the bridge translates.
const char* const kOutputTexts[] = {"ON", "OFF"};
const char kOhm[] = "\xA6\xB8";  // GB2312 capital omega

ui_lib_data_t& data() { return *ui_lib_data_instance(); }

bool channel_ok(uint16_t ch) { return ch < 2; }

// A channel's choice among count values, with its channel-bar text.
int set_choice(uint16_t ch, uint16_t value, uint16_t count, uint16_t (ui_lib_data_t::*field)[2],
               char (ui_lib_ch_info_t::*text)[10], const char* const* texts)
{
    // Tested before either write, so a refusal leaves both code and text as they were. count must
    // not exceed the length of texts, since value becomes its index.
    if (!channel_ok(ch) || value >= count) {
        return 0;
    }
    (data().*field)[ch] = value;
    // Code and text are always written together here, so the channel bar cannot show a choice
    // other than the one stored.
    copy_text(data().ch_info[ch].*text, texts[value]);
    return 1;
}

int get_choice(uint16_t ch, uint16_t* value, uint16_t (ui_lib_data_t::*field)[2])
{
    // The output is untouched when the channel is not 0 or 1.
    if (!channel_ok(ch) || value == nullptr) {
        return 0;
    }
    *value = (data().*field)[ch];
    return 1;
}

// Takes the channel's info by reference instead of going through data(), so the constructor of
// ui_lib_data_t can use it as well. The value matters for type 2 only.
void set_load_text(ui_lib_ch_info_t& info, uint16_t type, double value)
{
    char text[64];
    if (type == 0) {
        std::strcpy(text, "50");
        std::strcat(text, kOhm);
    } else if (type == 1) {
        std::strcpy(text, "HiZ");
    } else {
        // sizeof kOhm is 3, two bytes for the sign and one for the terminator. The number thus
        // gets at most 64 - 3 = 61 bytes, and the sign still fits behind it.
        ui_lib_common_float_to_float_string_by_precision(text, sizeof text - sizeof kOhm, value, 0);
        std::strcat(text, kOhm);
    }
    copy_text(info.load, text);
}

}  // namespace

// A new record is all zeros and empty texts, but already has the common value-change routine in
// func. clear() does not touch func.
ui_lib_para_data_t::ui_lib_para_data_t()
    : para_id(0),
      value(0.0),
      unit_id(0),
      len(0),
      bits(0),
      point(0),
      sign(0),
      start(0),
      cursor(0),
      cursor_exp(0),
      cursor_zone(0),
      decimal{},
      para_str{},
      value_str{},
      unit_str{},
      show_str{},
      digit_str{},
      func{ui_lib_common_value_change_show, nullptr, nullptr}
{
}

// Resets the number, its layout and the texts for a new registration. func, unit_list, digit_str,
// cursor_exp and cursor_zone keep their contents.
void ui_lib_para_data_t::clear()
{
    para_id = 0;
    value = 0.0;
    unit_id = len = bits = point = start = cursor = 0;
    sign = 0;
    std::memset(decimal, 0, sizeof decimal);
    // Only the first character is cleared. That empties them as strings, but the bytes behind it
    // remain.
    para_str[0] = value_str[0] = unit_str[0] = show_str[0] = '\0';
}

void ui_lib_para_data_t::printf_self() const
{
    console_line("-----------------------ui_lib_para_data_t-------------------------------->\n");
    console_line("[INFO]ui_lib_para_data_t::printf_self():\n");
    console_line("[INFO]para_id = %d\n", para_id);
    console_line("[INFO]value = %f\n", value);
    console_line("[INFO]unit_id = %d\n", unit_id);
    console_line("[INFO]len = %d\n", len);
    console_line("[INFO]bits = %d\n", bits);
    console_line("[INFO]point = %d\n", point);
    console_line("[INFO]sign = %d='%c'\n", sign, sign);
    console_line("[INFO]start = %d\n", start);
    console_line("[INFO]cursor = %d\n", cursor);
    std::string line = "[INFO]decimal[UNIT_ID_SUM=" + std::to_string(UNIT_ID_SUM) + "]={";
    for (int i = 0; i < UNIT_ID_SUM; ++i) {
        line += "[" + std::to_string(i) + "]=" + std::to_string(decimal[i]) + ", ";
    }
    console_line("%s}\n", line.c_str());
    // The unit index is checked first, so a record with a bad unit_id can still be printed.
    console_line("[INFO]unit_list[unit_id = %d]=%s\n", unit_id, unit_id < UNIT_ID_SUM ? unit_list[unit_id].c_str() : "");
    console_line("[INFO]para_str = \"%s\"\n", para_str);
    console_line("[INFO]value_str = \"%s\"\n", value_str);
    console_line("[INFO]unit_str = \"%s\"\n", unit_str);
    console_line("[INFO]show_str = \"%s\"\n", show_str);
    // The precision stops the output after 18 characters, so the digits need no terminator within
    // them.
    console_line("[INFO]digit_str = \"%.18s\"\n", digit_str);
    console_line("------------------------------------------------------------------------->\n");
}

ui_lib_para_t::ui_lib_para_t() : focus_id(PARA_NOTHING), show_para{}, show_amp_type(0), p_instance{}, instances(0) {}

// Creates the record on the first call for an id and returns the same one afterwards, so pointers
// to it stay valid when the parameter is registered again. Null for an id out of range or when
// memory runs out.
ui_lib_para_data_t* ui_lib_para_t::create_instance(ui_lib_para_id_t id)
{
    if (id >= UI_LIB_PARA_SLOTS) {
        return nullptr;
    }
    if (p_instance[id] == nullptr && instances < UI_LIB_PARA_SLOTS) {
        // Without memory this gives null instead of throwing. The slot stays empty and is not
        // counted, so a later call tries again.
        p_instance[id] = new (std::nothrow) ui_lib_para_data_t;
        if (p_instance[id] != nullptr) {
            ++instances;
        }
    }
    return p_instance[id];
}

// Only looks up and never creates: null means an id out of range or one without a record, and
// callers must test for it.
ui_lib_para_data_t* ui_lib_para_t::instance(ui_lib_para_id_t id) const
{
    return id < UI_LIB_PARA_SLOTS ? p_instance[id] : nullptr;
}

// Needs a record that already exists; it does not create one.
int ui_lib_para_t::register_para_name(ui_lib_para_id_t id, const char* name)
{
    ui_lib_para_data_t* record = instance(id);
    if (record == nullptr || name == nullptr) {
        return 0;
    }
    record->para_id = id;
    copy_text(record->para_str, name);
    return 1;
}

int ui_lib_para_t::instance_register_para_name(ui_lib_para_id_t id, const char* name, const char* const* unit_names,
                                               const uint8_t* decimals, ui_lib_fix_value_unit_t fix,
                                               ui_lib_get_option_str_t option)
{
    // All arguments are checked before a record is created or cleared, so a refused registration
    // leaves an earlier one intact.
    if (id >= UI_LIB_PARA_SLOTS || name == nullptr || unit_names == nullptr || decimals == nullptr) {
        console_line("[Error]instance_register_para_name(%d,\"%s\",%p,%p) fail!\n", id,
                     name != nullptr ? name : "(null)", static_cast<const void*>(unit_names),
                     static_cast<const void*>(decimals));
        return 0;
    }
    ui_lib_para_data_t* record = create_instance(id);
    if (record == nullptr) {
        // Does not return here: register_para_name finds no record either and answers 0, which
        // ends the function before record is used.
        err_lib_print_error("[WARNING] UI para instance failed!\n");
    } else {
        // Must come before the name is registered, because it wipes para_id and para_str.
        record->clear();
    }
    if (register_para_name(id, name) != 1) {
        err_lib_invalid_parameter("[WARNNING]failed to register_para_name");
        console_line("(id=%d,name=\"%s\")\n", id, name);
        return 0;
    }
    // unit_names must have UI_LIB_UNIT_NAMES entries, but single ones may be null. They become
    // empty strings, since a std::string must not be assigned a null pointer.
    for (int unit = 0; unit < UI_LIB_UNIT_NAMES; ++unit) {
        record->unit_list[unit] = unit_names[unit] != nullptr ? unit_names[unit] : "";
    }
    // Callers supply UNIT_ID_SUM - 1 decimals. The last entry is not copied and stays 0 from
    // clear().
    std::memcpy(record->decimal, decimals, UNIT_ID_SUM - 1);
    // A null routine leaves the current one in place. A parameter registered a second time without
    // routines therefore keeps those from the first time.
    if (fix != nullptr) {
        record->func.fix_value_unit_if = fix;
    }
    if (option != nullptr) {
        record->func.get_option_str_if = option;
    }
    return 1;
}

void ui_lib_para_t::printf_self() const
{
    console_line("=============================ui_lib_para_t==============================>\n");
    std::string line = "[INFO]ui_lib_para_t::show_para[UI_LIB_PARA_ID_SUM]={";
    for (int row = 0; row < UI_LIB_PARA_ID_SUM; ++row) {
        line += "[" + std::to_string(row) + "]=" + std::to_string(show_para[row]) + ", ";
    }
    console_line("%s}\n", line.c_str());
    console_line("[INFO]ui_lib_para_t::p_instance[focus_id=%d]->printf_self():\n", focus_id);
    // The focus may be on nothing or on an id without a record; then only the heading is printed.
    if (const ui_lib_para_data_t* record = instance(focus_id)) {
        record->printf_self();
    }
}

// Until the configuration has been read, channel 0 shows Square, 50 ohm and ON, and channel 1
// shows Noise, HiZ and ON. Both have no run mode.
ui_lib_data_t::ui_lib_data_t()
    : curr_ch(0),
      last_menu_id{2, 2},
      curr_menu_id{2, 5},
      wave{0, 0},
      mode{0, 0},
      load{0, 0},
      output{0, 0},
      ch_info{},
      pattern{},
      menu_ops{},
      wave_sketch_map_id(0)
{
    // The fields are filled in directly because the ui_lib_if_ setters go through
    // ui_lib_data_instance(), which is still waiting for this constructor. Calling one here would
    // enter the static's initialisation again.
    const uint16_t waves[2] = {1, 4};
    const uint16_t loads[2] = {0, 1};
    const double load_values[2] = {50.0, 0.0};
    for (int ch = 0; ch < 2; ++ch) {
        copy_text(ch_info[ch].name, ch == 0 ? "CH1" : "CH2");
        wave[ch] = waves[ch];
        copy_text(ch_info[ch].wave, kWaveTexts[wave[ch]]);
        copy_text(ch_info[ch].mode, kModeTexts[0]);
        load[ch] = loads[ch];
        set_load_text(ch_info[ch], load[ch], load_values[ch]);
        copy_text(ch_info[ch].output, kOutputTexts[0]);
    }
}

// Built on the first call. The static is only a pointer, so no destructor runs at program exit and
// code that still runs then can use the data.
ui_lib_data_t* ui_lib_data_instance()
{
    static ui_lib_data_t* instance = new ui_lib_data_t;
    return instance;
}

// Takes an int, so negative ids are refused too instead of wrapping to large ones.
int ui_lib_if_check_ch_id(int ch) { return ch >= 0 && ch < 2 ? 1 : 0; }

int ui_lib_if_check_menu_id(int menu_id) { return menu_id >= 0 && menu_id < UI_LIB_MENU_SUM ? 1 : 0; }

// Only stores the channel. Values already read for the other channel are not read again here.
int ui_lib_if_set_curr_ch(uint16_t ch)
{
    if (!channel_ok(ch)) {
        return 0;
    }
    data().curr_ch = ch;
    return 1;
}

int ui_lib_if_get_curr_ch(uint16_t* ch)
{
    if (ch == nullptr) {
        console_line("[WARNING]Can't get ch ID.\n");
        return 0;
    }
    *ch = data().curr_ch;
    return 1;
}

// Goes through ui_lib_set_curr_ch and not through the plain setter above, and returns that
// function's answer.
int ui_lib_if_toggle_curr_ch() { return ui_lib_set_curr_ch(data().curr_ch == 0 ? 1 : 0); }

int ui_lib_if_set_ch_wave(uint16_t ch, uint16_t wave)
{
    // The 7 is the number of entries in kWaveTexts, so 6 (Arb) is the highest code taken.
    return set_choice(ch, wave, 7, &ui_lib_data_t::wave, &ui_lib_ch_info_t::wave, kWaveTexts);
}

int ui_lib_if_get_ch_wave(uint16_t ch, uint16_t* wave) { return get_choice(ch, wave, &ui_lib_data_t::wave); }

int ui_lib_if_set_curr_ch_wave(uint16_t wave) { return ui_lib_if_set_ch_wave(data().curr_ch, wave); }

int ui_lib_if_get_curr_ch_wave(uint16_t* wave) { return ui_lib_if_get_ch_wave(data().curr_ch, wave); }

int ui_lib_if_set_ch_mode(uint16_t ch, uint16_t mode)
{
    return set_choice(ch, mode, 4, &ui_lib_data_t::mode, &ui_lib_ch_info_t::mode, kModeTexts);
}

int ui_lib_if_get_ch_mode(uint16_t ch, uint16_t* mode) { return get_choice(ch, mode, &ui_lib_data_t::mode); }

int ui_lib_if_set_curr_ch_mode(uint16_t mode) { return ui_lib_if_set_ch_mode(data().curr_ch, mode); }

int ui_lib_if_get_curr_ch_mode(uint16_t* mode) { return ui_lib_if_get_ch_mode(data().curr_ch, mode); }

// Does not use set_choice, because the text of type 2 depends on the value and cannot come from a
// table. This stores the type and the text, not the ohms as a number.
int ui_lib_if_set_ch_load(uint16_t ch, uint16_t type, double value)
{
    if (!channel_ok(ch) || type >= 3) {
        return 0;
    }
    data().load[ch] = type;
    set_load_text(data().ch_info[ch], type, value);
    return 1;
}

int ui_lib_if_set_curr_ch_load(uint16_t type, double value) { return ui_lib_if_set_ch_load(data().curr_ch, type, value); }

int ui_lib_if_get_curr_ch_load(uint16_t* type) { return get_choice(data().curr_ch, type, &ui_lib_data_t::load); }

int ui_lib_if_set_ch_output(uint16_t ch, uint16_t state)
{
    return set_choice(ch, state, 2, &ui_lib_data_t::output, &ui_lib_ch_info_t::output, kOutputTexts);
}

int ui_lib_if_get_ch_output(uint16_t ch, uint16_t* state) { return get_choice(ch, state, &ui_lib_data_t::output); }

int ui_lib_if_set_curr_ch_output(uint16_t state) { return ui_lib_if_set_ch_output(data().curr_ch, state); }

int ui_lib_if_get_curr_ch_output(uint16_t* state) { return ui_lib_if_get_ch_output(data().curr_ch, state); }

// This and the four getters below return pointers into the live channel data: the text changes
// with the next set. Null for a channel above 1.
const char* ui_lib_if_get_ch_name_str(uint16_t ch) { return channel_ok(ch) ? data().ch_info[ch].name : nullptr; }

const char* ui_lib_if_get_ch_wave_str(uint16_t ch) { return channel_ok(ch) ? data().ch_info[ch].wave : nullptr; }

const char* ui_lib_if_get_ch_mode_str(uint16_t ch) { return channel_ok(ch) ? data().ch_info[ch].mode : nullptr; }

const char* ui_lib_if_get_ch_load_str(uint16_t ch) { return channel_ok(ch) ? data().ch_info[ch].load : nullptr; }

const char* ui_lib_if_get_ch_output_str(uint16_t ch) { return channel_ok(ch) ? data().ch_info[ch].output : nullptr; }

int ui_lib_if_get_focus_para(ui_lib_para_id_t* id)
{
    // PARA_NOTHING also passes and is returned with 1, so a caller that needs a parameter has to
    // test the id as well.
    if (id == nullptr || data().para.focus_id >= UI_LIB_PARA_SLOTS) {
        return 0;
    }
    *id = data().para.focus_id;
    return 1;
}

ui_lib_para_data_t* ui_lib_if_get_focus_para_data() { return data().para.instance(data().para.focus_id); }

// Zero is PARA_NOTHING, so clearing the bytes empties every row. The focus is left as it is.
int ui_lib_if_clear_para_show()
{
    std::memset(data().para.show_para, 0, sizeof data().para.show_para);
    return 1;
}

int ui_lib_if_set_show_para(uint16_t row, ui_lib_para_id_t id)
{
    // The id need not have a record yet. The row's name and text are then null until it is
    // registered.
    if (row >= UI_LIB_PARA_ID_SUM || id >= UI_LIB_PARA_SLOTS) {
        return 0;
    }
    data().para.show_para[row] = id;
    return 1;
}

ui_lib_para_id_t ui_lib_if_get_show_para_id(uint16_t row)
{
    return row < UI_LIB_PARA_ID_SUM ? data().para.show_para[row] : PARA_NOTHING;
}

int ui_lib_if_get_focus_show_index(uint16_t* row)
{
    const ui_lib_para_t& para = data().para;
    // Empty rows hold PARA_NOTHING, so without this test a missing focus would match the last
    // empty row.
    if (row == nullptr || para.focus_id == PARA_NOTHING) {
        return 0;
    }
    // Searched from the last row down: a parameter shown in rows 0 and 1 gives 1.
    for (int r = UI_LIB_PARA_ID_SUM - 1; r >= 0; --r) {
        if (para.show_para[r] == para.focus_id) {
            *row = static_cast<uint16_t>(r);
            return 1;
        }
    }
    return 0;
}

const char* ui_lib_if_get_show_para_name(uint16_t row)
{
    const ui_lib_para_data_t* record = data().para.instance(ui_lib_if_get_show_para_id(row));
    // The row is tested again because a row out of range was looked up as PARA_NOTHING, and a
    // record with that id would otherwise lend it a name.
    return row < UI_LIB_PARA_ID_SUM && record != nullptr ? record->para_str : nullptr;
}

// Gives the text as last analysed, without a new read from the configuration, unlike
// ui_lib_if_get_para_show_str.
const char* ui_lib_if_get_show_str(uint16_t row)
{
    const ui_lib_para_data_t* record = data().para.instance(ui_lib_if_get_show_para_id(row));
    return row < UI_LIB_PARA_ID_SUM && record != nullptr ? record->show_str : nullptr;
}

// The first argument is ignored: there is one amplitude type, shared by both channels.
int ui_lib_if_set_show_amp_type(int, int type)
{
    if (type < 0 || type >= 3) {
        return 0;
    }
    data().para.show_amp_type = type;
    return 1;
}

int ui_lib_if_get_show_amp_type(int, int* type)
{
    if (type == nullptr) {
        return 0;
    }
    *type = data().para.show_amp_type;
    return 1;
}

int ui_lib_if_register_pattern(int id, ui_lib_pattern_t routine)
{
    if (id < 0 || id >= UI_PATTERN_SUM || routine == nullptr) {
        err_lib_invalid_parameter("\n[WARNING]register ui pattern function fail:");
        console_line("(id=%d, func=%p)\n", id, reinterpret_cast<void*>(routine));
        return 0;
    }
    // A later registration for the same id replaces the earlier routine.
    data().pattern[id] = routine;
    return 1;
}

int ui_lib_if_draw_pattern(int id, int arg)
{
    // An id in range may still have no routine, so the pointer is tested before the call.
    if (id < 0 || id >= UI_PATTERN_SUM || data().pattern[id] == nullptr) {
        console_line("\n[WARNING]draw_pattern pattern function fail: id = %d\n", id);
        return 0;
    }
    data().pattern[id](arg);
    return 1;
}

int ui_lib_if_set_wave_sketch_map_id(uint16_t id)
{
    // Checks the range only. Whether the pattern has a routine shows when it is drawn.
    if (id >= UI_PATTERN_SUM) {
        console_line("\n[WARNING]set_wave_sketch_map_id(id= %d) fail!\n", id);
        return 0;
    }
    data().wave_sketch_map_id = id;
    return 1;
}

int ui_lib_if_get_wave_sketch_map_id(uint16_t* id)
{
    if (id == nullptr) {
        console_line("\n[WARNING]get_wave_sketch_map_id(id= %d) fail!\n", data().wave_sketch_map_id);
        return 0;
    }
    *id = data().wave_sketch_map_id;
    return 1;
}

void ui_lib_register_patterns()
{
    for (int id = 0; id < UI_PATTERN_SUM; ++id) {
        // Ids without a routine are skipped here, since registering a null one would be refused
        // and logged as an error.
        if (ui_lib_pattern_t routine = pui_if_pattern_routine(id)) {
            ui_lib_if_register_pattern(id, routine);
        }
    }
}

int ui_lib_if_printf_data()
{
    console_line("=============================ui_lib_data_t==============================>\n");
    data().para.printf_self();
    return 1;
}

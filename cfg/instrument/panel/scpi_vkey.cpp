// "VirtualKEY": the key named by its code or name goes to the front panel
// as the scanner's raw code, through the key sender of the hook table
// (platform/ui_hooks.h), which requests the key click; without a key sender
// nothing is pressed. A key word other than VALUE and STATE, and a key the
// table does not hold, queue -224 "Illegal parameter value" and press
// nothing. STATE is read from its
// first digit on, so a sign is dropped; only 1 presses.
#include "cfg/instrument/panel/scpi_vkey.h"

#include <cstdio>

#include "cfg/scpi/scpi_keys.h"
#include "core/console_line.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"

namespace {

struct vkey_t {
    const char* name;
    const char* code;
    int raw_code;
};

const vkey_t kKeys[] = {
    {"KB_FUNC1", "28", 16},        {"KB_FUNC2", "23", 17},        {"KB_FUNC3", "18", 18},
    {"KB_FUNC4", "13", 19},        {"KB_FUNC5", "8", 20},         {"KB_FUNC6", "3", 21},
    {"KB_NUMBER_0", "48", 3},      {"KB_NUMBER_1", "49", 4},      {"KB_NUMBER_2", "50", 5},
    {"KB_NUMBER_3", "51", 6},      {"KB_NUMBER_4", "52", 7},      {"KB_NUMBER_5", "53", 8},
    {"KB_NUMBER_6", "54", 9},      {"KB_NUMBER_7", "55", 10},     {"KB_NUMBER_8", "56", 11},
    {"KB_NUMBER_9", "57", 12},     {"KB_POINT", "46", 1},         {"KB_NEGATIVE", "43", 2},
    {"KB_MOD", "15", 28},          {"KB_SWEEP", "16", 29},        {"KB_BURST", "17", 30},
    {"KB_PARAMETER", "5", 31},     {"KB_UTILITY", "11", 32},      {"KB_STORE_RECALL", "70", 33},
    {"KB_WAVES", "4", 34},         {"KB_CHANNEL", "72", 35},      {"KB_KNOB_LEFT", "177", 14},
    {"KB_KNOB_RIGHT", "175", 13},  {"KB_KNOB_DOWN", "176", 15},   {"KB_LEFT", "44", 39},
    {"KB_RIGHT", "40", 40},        {"KB_OUTPUT1", "153", 41},     {"KB_OUTPUT2", "152", 42},
};

}  // namespace

int scpi_vkey_find_key_code(const std::string& value)
{
    for (const vkey_t& k : kKeys) {
        if (value == k.code) {
            return k.raw_code;
        }
    }
    for (const vkey_t& k : kKeys) {
        if (value == k.name) {
            return k.raw_code;
        }
    }
    console_line("can't find the value!\n");
    return -1;
}

int scpi_vkey_set(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    console_line("cmd_parameters = %s\n", list.c_str());
    const char* const keys[] = {"VALUE", "STATE", nullptr};
    scpi_keys::check_key_words(ctx, list, keys);
    scpi_param_parser_t parser;
    std::string key;
    if (parser.get_value(list, "VALUE", key) != 1) {
        return 1;
    }
    const int raw_code = scpi_vkey_find_key_code(key);
    if (raw_code < 0) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 1;
    }
    int state = 0;
    if (parser.get_int_value(list, "STATE", state) == 1 && state == 1) {
        if (int (*send)(int) = ui_hooks().send_key_by_raw_code) {
            send(raw_code);
        }
    }
    return 1;
}

void scpi_vkey_register()
{
    std::string name;
    scpi_lib_make_name("VirtualKEY", name);
    scpi_lib_register_scpi_command(name.c_str(), scpi_vkey_set);
}

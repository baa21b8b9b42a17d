#include "ui/ui_lib/ui_lib_key.h"

#include <cstdlib>
#include <string>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "ui/ui_lib/ui_lib_msg.h"

namespace {

struct table_t {
    key_mapping_entry_t entries[KEY_MAPPING_SIZE] = {};
    int count = 0;
};
table_t g_table;

// The highest UI key id.
constexpr int kLastUiKeyId = 45;

// {UI key id, raw code}, in the order they are entered.
struct default_t {
    int ui_key_id;
    int raw_code;
};
constexpr default_t kDefaults[] = {
    // Point, sign, digits 0 to 9, the knob's turns and press: raw + 6.
    {7, 1}, {8, 2}, {9, 3}, {10, 4}, {11, 5}, {12, 6}, {13, 7}, {14, 8}, {15, 9}, {16, 10}, {17, 11}, {18, 12},
    {19, 13}, {20, 14}, {21, 15},
    // The six soft keys.
    {1, 16}, {2, 17}, {3, 18}, {4, 19}, {5, 20}, {6, 21},
    // Function keys without a key in the scanner's table.
    {24, 22}, {25, 23}, {26, 24}, {27, 25}, {28, 26}, {29, 27},
    // Modulation, sweep, burst, parameter, utility, store/recall, waveforms, channel.
    {31, 28}, {32, 29}, {33, 30}, {34, 31}, {35, 32}, {36, 33}, {37, 34}, {38, 35},
    // Left, right, the channel 1 and 2 output keys.
    {39, 39}, {40, 40}, {41, 41}, {42, 42},
    // Further function keys without a key in the scanner's table.
    {44, 37}, {45, 38}, {43, 36},
};

// Maps the code and, for a mapped one, clicks and sends it with send.
int send_mapped(int raw_code, int (*send)(int ui_key_id))
{
    int id = 0;
    if (key_mapping_find(raw_code, &id) != 1) {
        return 0;
    }
    cfg_if_set_beeping(0);
    return send(id);
}

}  // namespace

int register_key_mapping(int ui_key_id, int raw_code)
{
    if (g_table.count > KEY_MAPPING_SIZE - 1) {
        console_line("register_key_mapping fail!\n");
        return 0;
    }
    g_table.entries[g_table.count++] = key_mapping_entry_t{raw_code, ui_key_id};
    return 1;
}

void key_mapping_clear() { g_table = table_t{}; }

void key_mapping_register_defaults()
{
    key_mapping_clear();
    for (const default_t& d : kDefaults) {
        register_key_mapping(d.ui_key_id, d.raw_code);
    }
}

int key_mapping_find(int raw_code, int* ui_key_id)
{
    if (ui_key_id == nullptr) {
        return 0;
    }
    for (const key_mapping_entry_t& e : g_table.entries) {
        if (e.raw_code == raw_code) {
            *ui_key_id = e.ui_key_id;
            return 1;
        }
    }
    err_lib_print_error("[Warnning] NO matching KEY!\n");
    return 0;
}

int ui_send_key_msg_by_raw_code(int raw_code) { return send_mapped(raw_code, ui_key_message_send); }

int ui_send_long_key_msg_by_raw_code(int raw_code) { return send_mapped(raw_code, ui_long_key_message_send); }

int ui_scpi_fp_key_handler(scpi_context_t* ctx)
{
    std::string text = scpi_keys::read_text_as_sent(ctx);
    scpi_param_parser_t().strip_blanks(text);
    const size_t digits = text.find_first_not_of("0123456789");
    const size_t first = text.find_first_not_of('0');
    // Leading zeros aside, at most two digits: no overflow on the way.
    const bool plain = !text.empty() && digits == std::string::npos &&
                       (first == std::string::npos || text.size() - first <= 2);
    const int id = plain ? std::atoi(text.c_str()) : -1;
    if (id < 0 || id > kLastUiKeyId) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 1;
    }
    ui_key_message_send(id);
    return 1;
}

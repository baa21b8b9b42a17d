// "FreqCouNTer". The set command reads its KEY,VALUE list (to its own ';')
// in any order and applies the keys in a fixed order: STATE, REFQ, TRG,
// MODE, HFR, DEF (no value). A key word it does not know, or a value word
// outside the key's words, queues -224 and leaves that key unchanged; the
// Config task's clamps are not reported.
#include "cfg/instrument/counter/scpi_fcnt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cfg/scpi/scpi_keys.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "core/console_line.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {

constexpr int kCounterMenu = 60;

const scpi_keyword_map_t& on_off() { static const scpi_keyword_map_t map; return map; }
const scpi_keyword_map_t& ac_dc() { return scpi_fcnt_ac_dc_map(); }

// Left to right: DEF stands alone, every other key takes the next token.
void check_keys(scpi_context_t* ctx, const std::vector<std::string>& tokens)
{
    static const char* const kValued[] = {"STATE", "REFQ", "TRG", "MODE", "HFR"};
    for (size_t i = 0; i < tokens.size();) {
        if (tokens[i] == "DEF") {
            ++i;
            continue;
        }
        bool known = false;
        for (const char* k : kValued) {
            known = known || tokens[i] == k;
        }
        if (!known) {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        }
        i += 2;
    }
}

// The word after the key through the map: 1 and its number; 0 when the key
// is missing or has no value; 0 with -224 queued for a word not in the map.
int read_word(scpi_context_t* ctx, const std::string& list, const char* key, const scpi_keyword_map_t& map, int& out)
{
    std::string word;
    if (scpi_keys::find_value(list, key, word) != 1) {
        return 0;
    }
    return map.read_value(ctx, word, out);
}

}  // namespace

const scpi_keyword_map_t& scpi_fcnt_ac_dc_map()
{
    class ac_dc_map_t : public scpi_keyword_map_t {
    public:
        ac_dc_map_t() : scpi_keyword_map_t(false)
        {
            add("AC", 0);
            add("DC", 1);
        }
    };
    static const ac_dc_map_t map;
    return map;
}

int scpi_freq_counter_set_cmd(scpi_context_t* ctx)
{
    std::string list = scpi_keys::read_list(ctx);
    console_line("scpi_freq_counter_set_cmd():cmd_parameters=%s\n", list.c_str());
    std::vector<std::string> tokens = scpi_keys::split_list(list);
    check_keys(ctx, tokens);

    int word = 0;
    double number = 0;
    if (read_word(ctx, list, "STATE", on_off(), word) == 1) {
        cfg_if_set_frq_counter_switch(word);
    }
    if (scpi_keys::read_number(ctx, list, "REFQ", SCPI_UNIT_HERTZ, number) == 1) {
        cfg_if_set_frq_counter_refe_frq(unit_value_t{number, UNIT_CODE_BASE});
    }
    if (scpi_keys::read_number(ctx, list, "TRG", SCPI_UNIT_VOLT, number) == 1) {
        cfg_if_set_frq_counter_trig_lev(unit_value_t{number, UNIT_CODE_BASE});
    }
    if (read_word(ctx, list, "MODE", ac_dc(), word) == 1) {
        cfg_if_set_frq_counter_mode(word);
    }
    if (read_word(ctx, list, "HFR", on_off(), word) == 1) {
        cfg_if_set_frq_counter_hfr(word);
    }
    for (const std::string& t : tokens) {
        if (t == "DEF") {
            cfg_if_set_frq_counter_default();
            break;
        }
    }
    scpi_lib_update_window_menu(kCounterMenu, -1);
    return 1;
}

int scpi_freq_counter_query_cmd(scpi_context_t* ctx)
{
    scpi_param_parser_t parser;
    auto item = [ctx](const std::string& text) { scpi_result_string(ctx, text.c_str()); };
    auto pair = [&](const char* key, const std::string& value) {
        item(key);
        item(value);
    };
    auto name = [](const scpi_keyword_map_t& map, int v) {
        std::string word;
        map.get_name(v, word);
        return word;
    };

    std::string head = "STATE";
    scpi_lib_prefix_space(head);
    cfg_frq_counter_readings_t v;
    cfg_if_get_frq_counter_readings(&v);
    pair(("FCNT" + head).c_str(), name(on_off(), v.on));
    if (v.on != 1) {
        return 1;
    }
    pair("FRQ", parser.double_to_string(v.frequency.value) + "HZ");
    pair("DUTY", parser.float_to_string(static_cast<float>(v.duty.value)));
    pair("REFQ", parser.float_to_string(static_cast<float>(v.refe_frq.value)) + "HZ");
    pair("TRG", parser.float_to_string(static_cast<float>(v.trig_lev.value)) + "V");
    pair("PW", parser.float_to_string(static_cast<float>(v.pwidth.value)) + "S");
    pair("NW", parser.float_to_string(static_cast<float>(v.nwidth.value)) + "S");
    pair("FRQDEV", parser.float_to_string(static_cast<float>(v.freq_deviation.value)) + "ppm");
    pair("MODE", name(ac_dc(), v.mode));
    pair("HFR", name(on_off(), v.hfr));
    return 1;
}

void scpi_fcnt_register()
{
    std::string pattern = "FreqCouNTer";
    scpi_lib_register_scpi_command(pattern.c_str(), scpi_freq_counter_set_cmd);
    if (scpi_lib_make_query("FreqCouNTer", pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), scpi_freq_counter_query_cmd);
    }
}

// Helpers of the command units: short forms, keyword maps, parameter lists,
// number formatting, block headers and the UI refresh hooks.
#include <string>

#include <gtest/gtest.h>

#include "remote/scpi_block_registry.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_units.h"

namespace {

// The short form keeps capitals, digits and most punctuation and drops lowercase letters, so
// "C1:BaSicWaVe?" becomes "C1:BSWV?". An underscore goes as well: "Vldr_Cmd:Set_X" gives "VC:SX".
// A pattern without a capital letter has no short form.
TEST(ScpiLib, ShortForms)
{
    struct case_t {
        const char* pattern;
        const char* short_form;  // null: none
    };
    const case_t cases[] = {
        {"C1:BaSicWaVe", "C1:BSWV"}, {"C1:BaSicWaVe?", "C1:BSWV?"}, {"FreqCouNTer", "FCNT"},
        {"PAraCoPy", "PACP"},         {"SYNC", "SYNC"},              {"Vldr_Cmd:Set_X", "VC:SX"},
        {"[SOURce]:FREQuency", "[SOUR]:FREQ"},                       {"lower:case?", nullptr},
        {"*rst", nullptr},
    };
    for (const case_t& c : cases) {
        // The preset text shows that a failed call returns 0 and leaves the output string as it
        // was.
        std::string out = "unchanged";
        int r = scpi_short_form(c.pattern, out);
        EXPECT_EQ(r, c.short_form != nullptr ? 1 : 0) << c.pattern;
        EXPECT_EQ(out, c.short_form != nullptr ? c.short_form : "unchanged") << c.pattern;
    }
}

// The builders replace the output string, while the prefix helpers edit it in place.
TEST(ScpiLib, NameBuildersAndPrefixes)
{
    std::string out = "kept";
    EXPECT_EQ(scpi_lib_make_c1_name(nullptr, out), 0);
    EXPECT_EQ(out, "kept");
    scpi_lib_make_c1_name("SYNC", out);
    EXPECT_EQ(out, "C1:SYNC");
    scpi_lib_make_c2_query("SYNC", out);
    EXPECT_EQ(out, "C2:SYNC?");
    scpi_lib_make_query("SYNC", out);
    EXPECT_EQ(out, "SYNC?");
    // Each helper puts its character in front of what is there, so comma first and space second
    // gives " ,SYNC?".
    scpi_lib_prefix_comma(out);
    scpi_lib_prefix_space(out);
    EXPECT_EQ(out, " ,SYNC?");
}

// A default map already knows ON and OFF. A failed lookup still writes its output, 0 for a value
// and an empty string for a name, so callers must test the result and not the output.
TEST(ScpiLib, KeywordMapLookupsNeverInsert)
{
    scpi_keyword_map_t map;
    int value = 7;
    std::string name = "x";
    EXPECT_EQ(map.get_value("ON", value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map.get_value("MAYBE", value), 0);
    EXPECT_EQ(value, 0);  // the same number as OFF, but told apart by the result
    EXPECT_EQ(map.get_name(5, name), 0);
    EXPECT_EQ(name, "");
    // Neither lookup grew the map.
    EXPECT_EQ(map.get_value("MAYBE", value), 0);
    EXPECT_EQ(map.get_name(0, name), 1);
    EXPECT_EQ(name, "OFF");
    EXPECT_EQ(map.get_name(5, name), 0);

    // An existing key in either map keeps its old value.
    map.add("ON", 9);
    // ENABLE is a new name, but the number 1 already belongs to ON. The name lookup gains an entry
    // and the number lookup does not, so 1 still reads back as ON.
    map.add("ENABLE", 1);
    EXPECT_EQ(map.get_value("ON", value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map.get_value("ENABLE", value), 1);
    EXPECT_EQ(map.get_name(1, name), 1);
    EXPECT_EQ(name, "ON");

    // Passing false leaves out the ON and OFF entries, which frees 0 and 1 for AC and DC.
    scpi_keyword_map_t own(false);
    own.add("AC", 0);
    own.add("DC", 1);
    EXPECT_EQ(own.get_value("ON", value), 0);
    EXPECT_EQ(own.get_name(1, name), 1);
    EXPECT_EQ(name, "DC");
}

TEST(ScpiParamParser, KeysAndValues)
{
    scpi_param_parser_t p;
    const std::string list = "WVTP,SINE,FRQ,100";
    EXPECT_TRUE(p.has_key(list, "FRQ"));
    // A key must equal a whole token; the start of one is not enough.
    EXPECT_FALSE(p.has_key(list, "FR"));
    EXPECT_TRUE(p.has_key("AMP,2,FRQ \r\n", "FRQ"));   // the last token is stripped
    EXPECT_FALSE(p.has_key("AM, FRQ,300", "FRQ"));     // the others are not

    std::string value = "kept";
    // A key at the end of the list counts as found with an empty value, unlike an absent key,
    // which gives -1 and leaves the output alone.
    EXPECT_EQ(p.get_value("WVTP,SINE,FRQ", "FRQ", value), 1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(p.get_value(list, "AMP", value), -1);
    EXPECT_EQ(p.get_value("A,FRQ,FRQ,5", "FRQ", value), 1);
    EXPECT_EQ(value, "FRQ");  // the first equal token, value positions too

    struct int_case_t {
        const char* list;
        int value;
    };
    // Reading starts at the first digit, so a sign, a letter or a point in front is lost: "-12"
    // gives 12 and ".5" gives 5. Without digits the value is 0 and the result is still 1.
    const int_case_t ints[] = {{"ADDR,-12", 12}, {"ADDR,V12", 12}, {"ADDR,.5", 5}, {"ADDR,X", 0}};
    for (const int_case_t& c : ints) {
        int v = -99;
        EXPECT_EQ(p.get_int_value(c.list, "ADDR", v), 1) << c.list;
        EXPECT_EQ(v, c.value) << c.list;
    }
    int untouched = 3;
    EXPECT_EQ(p.get_int_value("X,1", "ADDR", untouched), -1);
    EXPECT_EQ(untouched, 3);
}

TEST(ScpiParamParser, NumbersHonourUnitSuffixes)
{
    struct case_t {
        const char* list;
        int result;
        double value;
        int unit;
    };
    // A suffix scales the value to its base unit, so "500MV" is 0.5 volt and "1KHZ" is 1000 hertz.
    // Text that is no number, NAN and an empty value give -224; an unknown suffix gives -131.
    const case_t cases[] = {
        {"OFST,-1.5V", 1, -1.5, SCPI_UNIT_VOLT},   {"AMP,500MV", 1, 0.5, SCPI_UNIT_VOLT},
        {"FRQ,1KHZ", 1, 1000, SCPI_UNIT_HERTZ},     {"FRQ,100HZ", 1, 100, SCPI_UNIT_HERTZ},
        {"FRQ,2.5", 1, 2.5, SCPI_UNIT_NONE},        {"FRQ,ABC", -224, 42, -1},
        {"FRQ,5XV", -131, 42, -1},                  {"FRQ,NAN", -224, 42, -1},
        {"FRQ,", -224, 42, -1},
    };
    scpi_param_parser_t p;
    for (const case_t& c : cases) {
        std::string list = c.list;
        std::string k = list.substr(0, list.find(','));
        // These starting values are the expected ones in the failing rows, which proves that an
        // error writes neither the value nor the unit.
        double v = 42;
        int unit = -1;
        EXPECT_EQ(p.get_double_value(list, k, v, &unit), c.result) << c.list;
        EXPECT_DOUBLE_EQ(v, c.value) << c.list;
        EXPECT_EQ(unit, c.unit) << c.list;
    }
}

TEST(ScpiParamParser, FieldsWaveNamesAndFormatting)
{
    scpi_param_parser_t p;
    std::string text = " SINE , 5";
    // The call also cuts its argument down to the trimmed field, so the rest of the list is gone
    // afterwards. Pass a copy if more fields are needed.
    EXPECT_EQ(p.get_field(text, 0), "SINE");
    EXPECT_EQ(text, "SINE");
    EXPECT_EQ(p.get_wave_type("PULSE"), 3);
    EXPECT_EQ(p.get_wave_type("pulse"), -1);
    EXPECT_EQ(p.get_wave_name(6), "ARB");
    EXPECT_EQ(p.get_wave_name(9), "");

    EXPECT_EQ(p.float_to_string(2.0f), "2");
    EXPECT_EQ(p.float_to_string(static_cast<float>(0.1)), "0.1");
    // Floats are printed with six significant digits, which rounds 1234.567 to 1234.57. Doubles
    // keep more, as 12345678.9 below comes out whole.
    EXPECT_EQ(p.float_to_string(1234.567f), "1234.57");
    EXPECT_EQ(p.float_to_string(1234567.0f), "1.23457e+06");
    EXPECT_EQ(p.float_to_string(0.00001f), "1e-05");
    EXPECT_EQ(p.double_to_string(12345678.9), "12345678.9");
    EXPECT_EQ(p.double_to_string(1e10), "1e+10");
    EXPECT_EQ(p.int_to_string(-7), "-7");

    std::string answer = p.double_to_string(1000);
    // Units are appended in place with no check for one already there, hence the two in a row.
    p.append_unit_hz(answer);
    p.append_unit_dbc(answer);
    EXPECT_EQ(answer, "1000HZdBc");
}

// After '#', one digit tells how many length digits follow. In "#15hello" one digit gives length 5
// and the data starts at offset 3. Offsets count from the start of the whole message, so the keys
// before "#203abc" move its data to 20.
TEST(ScpiBlockRegistry, BlockHeaders)
{
    struct case_t {
        std::string data;
        int result;
        size_t offset;
        size_t length;
    };
    const case_t cases[] = {
        {"#15hello", 1, 3, 5},
        {"  #15hello\n", 1, 5, 5},
        {"#10", 1, 3, 0},
        {"WVNM,a,WAVEDATA,#203abc", 1, 20, 3},
        {"#0anything", 0, 0, 0},                 // indefinite form: not checked here
        {"FREQ,#H1F,DATA", 0, 0, 0},             // a non-decimal number
        {std::string("\x01\x02,#15", 5), 0, 0, 0},  // raw data before any header
        {"NAME,\"a,#9\",#11x", 1, 15, 1},        // a quoted item is no header
        {"#16hello", SCPI_BIN_INVALID_BLOCK, 0, 0},
        {"#", SCPI_BIN_INVALID_BLOCK, 0, 0},
        {"#4123", SCPI_BIN_INVALID_BLOCK, 0, 0},
        {"#3a12xyz", SCPI_BIN_INVALID_BLOCK, 0, 0},
        {"#9067108865", SCPI_BIN_TOO_MUCH_DATA, 0, 0},
    };
    // "#16hello" fails because it announces six bytes and holds five. The last row announces
    // 67108865 bytes and carries none, yet reports too much data, so the size limit takes
    // precedence over the missing bytes.
    for (const case_t& c : cases) {
        scpi_block_view_t view{99, 99, 99};
        int r = scpi_bin_find_block(c.data.data(), c.data.size(), SCPI_BIN_MAX_BLOCK, &view);
        EXPECT_EQ(r, c.result) << c.data;
        // The view is compared only for a found block; the zeros in the other rows are fillers.
        if (r == 1) {
            EXPECT_EQ(view.data, c.offset) << c.data;
            EXPECT_EQ(view.length, c.length) << c.data;
        }
    }
}

// Both hooks count here, so the final total covers the window hook and the UI hook together.
int g_hook_calls = 0;
scpi_update_window_t g_seen{};

int window_hook(scpi_update_window_t* record)
{
    ++g_hook_calls;
    // Copying the record lets the test inspect it after the call has returned.
    g_seen = *record;
    return 7;
}

void ui_hook()
{
    ++g_hook_calls;
}

// The calls without hooks must come first, because this test does not undo its registrations.
TEST(ScpiLib, UpdateHooksBeforeAndAfterTheUiRegisters)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(scpi_lib_update_window_menu(3, 0), 0);
    scpi_lib_update_ui();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("scpi_lib_update_window"), std::string::npos);
    EXPECT_NE(printed.find("Please register SCPI update window function!"), std::string::npos);
    EXPECT_NE(printed.find("[WARNING][SCPI]scpi_lib_update_ui():func.update_pf==NULL"),
              std::string::npos);

    EXPECT_EQ(scpi_lib_register_update_window(nullptr), 0);
    EXPECT_EQ(scpi_lib_register_update_window(window_hook), 1);
    // The menu id keeps its low 16 bits: 70000 - 65536 = 4464. The 7 is the hook's own return
    // value passed through.
    EXPECT_EQ(scpi_lib_update_window_menu(70000, -1), 7);
    EXPECT_EQ(g_seen.update_id, 0);
    EXPECT_EQ(g_seen.menu_id, 4464);
    EXPECT_EQ(g_seen.param, -1);

    scpi_ui_func_t ui{ui_hook};
    scpi_lib_register_update_ui(&ui);
    scpi_lib_update_ui();
    EXPECT_EQ(g_hook_calls, 2);
}

}  // namespace

namespace {
int g_rule_type = 0;
int g_rule_load = 50;
int rule_type(int) { return g_rule_type; }
int rule_load(int) { return g_rule_load; }
}  // namespace

// Each string holds one flag per wave type. "11110010" allows FRQ for types 0 to 3 and 6, and its
// last flag refuses it for the unknown type -1.
TEST(ScpiParamParser, KeyRulesFollowTheWaveTypeAndTheLoad)
{
    using rule_t = bool (scpi_param_parser_t::*)(int) const;
    struct case_t {
        const char* name;
        rule_t rule;
        const char* allowed;  // per wave type 0-6 (SINE ... ARB), then -1
    };
    const case_t cases[] = {
        {"FRQ", &scpi_param_parser_t::is_frq_allowed, "11110010"},
        {"AMPVRMS", &scpi_param_parser_t::is_ampvrms_allowed, "11110000"},
        {"AMPDBM", &scpi_param_parser_t::is_ampdbm_allowed, "11110000"},
        {"OFST", &scpi_param_parser_t::is_ofst_allowed, "11110110"},
        {"PHSE", &scpi_param_parser_t::is_phse_allowed, "11100010"},
        {"DUTY square", &scpi_param_parser_t::is_square_duty_allowed, "01000000"},
        {"WIDTH", &scpi_param_parser_t::is_width_allowed, "00010000"},
        {"SYM", &scpi_param_parser_t::is_sym_allowed, "00100000"},
        {"BAND", &scpi_param_parser_t::is_band_allowed, "00001000"},
        {"HARM", &scpi_param_parser_t::is_harm_allowed, "10000000"},
    };
    // The queries are installed for the class, not for one parser, so they must be removed at the
    // end or later tests would see them.
    scpi_param_parser_t::install_channel_queries(rule_type, rule_load);
    scpi_param_parser_t p;
    for (const case_t& c : cases) {
        for (int i = 0; i < 8; ++i) {
            g_rule_type = i < 7 ? i : -1;
            EXPECT_EQ((p.*c.rule)(0), c.allowed[i] == '1') << c.name << " type " << g_rule_type;
        }
    }
    // The loop ends with type -1, which every rule in the table refuses. Going back to type 0
    // makes the load the only reason for the dBm refusal.
    g_rule_type = 0;
    g_rule_load = 1000000;  // high impedance: no dBm
    EXPECT_FALSE(p.is_ampdbm_allowed(0));
    EXPECT_TRUE(p.is_amp_allowed(0));
    scpi_param_parser_t::install_channel_queries(nullptr, nullptr);
    // Type 0 allowed FRQ above; with no query installed the rule refuses.
    EXPECT_FALSE(p.is_frq_allowed(0));
}

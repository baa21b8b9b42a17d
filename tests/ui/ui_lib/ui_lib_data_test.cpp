// The UI data: its start state, every facade's bounds refused with nothing
// changed, the channel bar's texts, the panel rows and the focus, the draw
// routines and the dumps.
#include "ui/ui_lib/ui_lib_data.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Kept as one constant because the sign takes two bytes: a length limit counted in bytes can cut
// it in half, as the longest load text below shows.
const std::string kOhm = "\xA6\xB8";

// Two parameters' records, as the table registers them.
void register_two()
{
    // Both tables are indexed by unit: entry 7 is "mVpp" with 1 decimal, entry 8 " Vpp" with 3,
    // and the entries not listed in decimals are zero. They are static so that they outlive this
    // call, whether the record copies them or keeps the pointers.
    static const char* const volts[14] = {" ", " ", " ", " ", " ", " ", " ", "mVpp", " Vpp", " ", " ", " ", " ", " "};
    static const uint8_t decimals[20] = {0, 0, 0, 0, 0, 0, 0, 1, 3};
    ui_lib_para_t& para = ui_lib_data_instance()->para;
    // A failed ASSERT returns from this helper only, so the calling test still runs on, without
    // the record it counts on.
    ASSERT_EQ(para.instance_register_para_name(3, "Amplitude", volts, decimals, nullptr, nullptr), 1);
    ASSERT_EQ(para.instance_register_para_name(7, "Offset", volts, decimals, nullptr, nullptr), 1);
}

// Runs the call with standard output redirected and gives back what it printed. Captures cannot be
// nested, so the call passed in must not use this helper itself.
std::string stdout_of(const std::function<void()>& run)
{
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

// Every field of the record, to compare before and after a refusal.
std::vector<std::string> snapshot()
{
    // The order is fixed, so the index of a differing entry tells what changed: entry 0 holds the
    // single values, 1 to 4 the two channels with two entries each, and the panel rows start at 5.
    // Row 3, for example, is entry 8.
    const ui_lib_data_t& d = *ui_lib_data_instance();
    std::vector<std::string> s;
    s.push_back(std::to_string(d.curr_ch) + " " + std::to_string(d.para.focus_id) + " " +
                std::to_string(d.para.show_amp_type) + " " + std::to_string(d.wave_sketch_map_id));
    for (int ch = 0; ch < 2; ++ch) {
        s.push_back(std::to_string(d.last_menu_id[ch]) + " " + std::to_string(d.curr_menu_id[ch]) + " " +
                    std::to_string(d.wave[ch]) + " " + std::to_string(d.mode[ch]) + " " + std::to_string(d.load[ch]) +
                    " " + std::to_string(d.output[ch]));
        // Wrapping the first text in std::string makes the whole chain a string concatenation, and
        // the bars keep a character that moves from one text to the next from going unnoticed.
        const ui_lib_ch_info_t& i = d.ch_info[ch];
        s.push_back(std::string(i.name) + "|" + i.wave + "|" + i.mode + "|" + i.load + "|" + i.output);
    }
    for (int row = 0; row < UI_LIB_PARA_ID_SUM; ++row) {
        s.push_back(std::to_string(d.para.show_para[row]));
    }
    // A draw routine is noted only as present or absent, so the comparison shows a slot being
    // filled or emptied, not one routine taking another's place.
    for (int id = 0; id < UI_PATTERN_SUM; ++id) {
        s.push_back(d.pattern[id] != nullptr ? "routine" : "none");
    }
    return s;
}

// Reads the one shared instance before anything is set, so it must run ahead of the other tests
// here or in a process of its own. A test placed above it that calls a setter would break it.
TEST(UiLibData, TheStartState)
{
    const ui_lib_data_t& d = *ui_lib_data_instance();
    EXPECT_EQ(d.curr_ch, 0);
    // The codes match the texts below: wave 1 is "Square" and 4 "Noise", load 0 is the 50 ohm text
    // and 1 "HiZ". The output code runs against intuition: 0 on both channels reads "ON".
    const uint16_t last[2] = {2, 2}, curr[2] = {2, 5}, wave[2] = {1, 4}, load[2] = {0, 1};
    const char* texts[2][5] = {{"CH1", "Square", " ", "50", "ON"}, {"CH2", "Noise", " ", "HiZ", "ON"}};
    for (uint16_t ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(d.last_menu_id[ch], last[ch]) << ch;
        EXPECT_EQ(d.curr_menu_id[ch], curr[ch]) << ch;
        EXPECT_EQ(d.wave[ch], wave[ch]) << ch;
        EXPECT_EQ(d.mode[ch], 0) << ch;
        EXPECT_EQ(d.load[ch], load[ch]) << ch;
        EXPECT_EQ(d.output[ch], 0) << ch;
        EXPECT_STREQ(ui_lib_if_get_ch_name_str(ch), texts[ch][0]);
        EXPECT_STREQ(ui_lib_if_get_ch_wave_str(ch), texts[ch][1]);
        EXPECT_STREQ(ui_lib_if_get_ch_mode_str(ch), texts[ch][2]);
        // Both branches are std::string, so the texts are compared by content; the 50 carries the
        // two-byte sign, while "HiZ" has none.
        EXPECT_EQ(ui_lib_if_get_ch_load_str(ch), ch == 0 ? "50" + kOhm : std::string("HiZ"));
        EXPECT_STREQ(ui_lib_if_get_ch_output_str(ch), texts[ch][4]);
    }
    for (int id = 0; id < UI_PATTERN_SUM; ++id) {
        EXPECT_EQ(d.pattern[id], nullptr) << id;
    }
    for (int menu = 0; menu < UI_LIB_MENU_SUM; ++menu) {
        EXPECT_EQ(d.menu_ops[menu].on_enter, nullptr) << menu;
        EXPECT_EQ(d.menu_ops[menu].on_refresh, nullptr) << menu;
        EXPECT_EQ(d.menu_ops[menu].on_knob_turn, nullptr) << menu;
        EXPECT_EQ(d.menu_ops[menu].on_knob_press, nullptr) << menu;
    }
    for (int id = 0; id < UI_LIB_PARA_SLOTS; ++id) {
        EXPECT_EQ(d.para.p_instance[id], nullptr) << id;
    }
    EXPECT_EQ(d.para.focus_id, PARA_NOTHING);
    EXPECT_EQ(ui_lib_data_instance(), &d) << "one instance";
}

// Each refusal answers 0 and leaves every field as it was.
TEST(UiLibData, EveryBoundIsRefusedAndChangesNothing)
{
    // Moves a load and a row away from their start values, so that a refusal which resets a field
    // shows up as well as one which stores the bad value. The refused load type 3 brings 75, which
    // would replace the 600 set here.
    ui_lib_if_set_ch_load(0, 2, 600.0);
    ui_lib_if_set_show_para(3, 9);
    // The getters that are refused for their channel, or for want of a focus, are handed this
    // variable. It is checked once after the loop, so a single stray write by one of them is
    // enough to fail.
    uint16_t u16 = 77;
    // Most cases use the first value past the accepted range: channels end at 1, waves at 6, modes
    // at 3, load types at 2, outputs at 1, rows at 46, parameter ids at 111, amplitude types at 2
    // and pattern ids at 71. If a range grows, its case here has to move with it.
    struct refusal_t {
        const char* what;
        std::function<int()> call;
        const char* line;  // printed on the console, "" for none
    } refusals[] = {
        {"set channel 2", [] { return ui_lib_if_set_curr_ch(2); }, ""},
        {"get channel null", [] { return ui_lib_if_get_curr_ch(nullptr); }, "[WARNING]Can't get ch ID.\n"},
        {"wave 7", [] { return ui_lib_if_set_ch_wave(0, 7); }, ""},
        {"wave on channel 2", [] { return ui_lib_if_set_ch_wave(2, 1); }, ""},
        {"current wave 7", [] { return ui_lib_if_set_curr_ch_wave(7); }, ""},
        {"get wave channel 2", [&] { return ui_lib_if_get_ch_wave(2, &u16); }, ""},
        {"get wave null", [] { return ui_lib_if_get_curr_ch_wave(nullptr); }, ""},
        {"mode 4", [] { return ui_lib_if_set_ch_mode(1, 4); }, ""},
        {"current mode 4", [] { return ui_lib_if_set_curr_ch_mode(4); }, ""},
        {"get mode channel 2", [&] { return ui_lib_if_get_ch_mode(2, &u16); }, ""},
        {"get mode null", [] { return ui_lib_if_get_curr_ch_mode(nullptr); }, ""},
        {"load type 3", [] { return ui_lib_if_set_ch_load(0, 3, 75.0); }, ""},
        {"load on channel 2", [] { return ui_lib_if_set_ch_load(2, 0, 50.0); }, ""},
        {"current load type 3", [] { return ui_lib_if_set_curr_ch_load(3, 1.0); }, ""},
        {"get load null", [] { return ui_lib_if_get_curr_ch_load(nullptr); }, ""},
        {"output 2", [] { return ui_lib_if_set_ch_output(0, 2); }, ""},
        {"current output 2", [] { return ui_lib_if_set_curr_ch_output(2); }, ""},
        {"get output channel 2", [&] { return ui_lib_if_get_ch_output(2, &u16); }, ""},
        {"get output null", [] { return ui_lib_if_get_curr_ch_output(nullptr); }, ""},
        {"focus null", [] { return ui_lib_if_get_focus_para(nullptr); }, ""},
        {"row 47", [] { return ui_lib_if_set_show_para(47, 1); }, ""},
        {"parameter 112", [] { return ui_lib_if_set_show_para(0, 112); }, ""},
        {"focus row null", [] { return ui_lib_if_get_focus_show_index(nullptr); }, ""},
        {"focus row without a focus", [&] { return ui_lib_if_get_focus_show_index(&u16); }, ""},
        {"amplitude type 3", [] { return ui_lib_if_set_show_amp_type(0, 3); }, ""},
        {"amplitude type -1", [] { return ui_lib_if_set_show_amp_type(0, -1); }, ""},
        {"get amplitude type null", [] { return ui_lib_if_get_show_amp_type(0, nullptr); }, ""},
        {"pattern 72", [] { return ui_lib_if_register_pattern(72, [](int) {}); },
         "invalid parameter-type:\n[WARNING]register ui pattern function fail:\n(id=72, func=0x"},
        {"null pattern", [] { return ui_lib_if_register_pattern(5, nullptr); },
         "invalid parameter-type:\n[WARNING]register ui pattern function fail:\n(id=5, func=(nil))\n"},
        {"draw 72", [] { return ui_lib_if_draw_pattern(72, 0); },
         "\n[WARNING]draw_pattern pattern function fail: id = 72\n"},
        {"draw without a routine", [] { return ui_lib_if_draw_pattern(36, 0); },
         "\n[WARNING]draw_pattern pattern function fail: id = 36\n"},
        {"sketch 72", [] { return ui_lib_if_set_wave_sketch_map_id(72); },
         "\n[WARNING]set_wave_sketch_map_id(id= 72) fail!\n"},
        {"get sketch null", [] { return ui_lib_if_get_wave_sketch_map_id(nullptr); },
         "\n[WARNING]get_wave_sketch_map_id(id= 0) fail!\n"},
    };
    for (const refusal_t& r : refusals) {
        // Taken anew for each case, so a call that does change something is blamed alone and the
        // cases after it still compare against the state they started from.
        const std::vector<std::string> before = snapshot();
        // Neither answer of a facade is -1, so a call that never ran cannot pass for a refusal.
        int result = -1;
        const std::string out = stdout_of([&] { result = r.call(); });
        EXPECT_EQ(result, 0) << r.what;
        EXPECT_EQ(snapshot(), before) << r.what;
        // An empty line makes no claim about the output. The others are searched for as a part of
        // it, because the text for pattern 72 goes on with a function address that differs between
        // builds and runs.
        if (r.line[0] != '\0') {
            EXPECT_NE(out.find(r.line), std::string::npos) << r.what << ": " << out;
        }
    }
    EXPECT_EQ(u16, 77) << "no refused getter writes its output";
    // The text getters have no result code, so a null pointer is their refusal, and a caller has
    // to test for it before using the text. The row's id getter answers PARA_NOTHING instead.
    EXPECT_EQ(ui_lib_if_get_ch_name_str(2), nullptr);
    EXPECT_EQ(ui_lib_if_get_ch_wave_str(2), nullptr);
    EXPECT_EQ(ui_lib_if_get_ch_mode_str(2), nullptr);
    EXPECT_EQ(ui_lib_if_get_ch_load_str(2), nullptr);
    EXPECT_EQ(ui_lib_if_get_ch_output_str(2), nullptr);
    EXPECT_EQ(ui_lib_if_get_show_para_id(47), PARA_NOTHING);
    EXPECT_EQ(ui_lib_if_get_show_para_name(47), nullptr);
    EXPECT_EQ(ui_lib_if_get_show_str(47), nullptr);
    // The checks answer 1 for a valid id and 0 otherwise. Negative ids are tried too, since a
    // check of the upper bound alone would let -1 through.
    EXPECT_EQ(ui_lib_if_check_ch_id(2), 0);
    EXPECT_EQ(ui_lib_if_check_ch_id(-1), 0);
    EXPECT_EQ(ui_lib_if_check_ch_id(1), 1);
    EXPECT_EQ(ui_lib_if_check_menu_id(98), 0);
    EXPECT_EQ(ui_lib_if_check_menu_id(-1), 0);
    EXPECT_EQ(ui_lib_if_check_menu_id(97), 1);
}

TEST(UiLibData, SettersRewriteTheChannelBarTexts)
{
    // The position in the list is the wave code, so the order matters: 0 is "Sine" and 6, the last
    // accepted code, is "Arb".
    const char* waves[] = {"Sine", "Square", "Ramp", "Pulse", "Noise", "DC", "Arb"};
    for (uint16_t w = 0; w < 7; ++w) {
        ASSERT_EQ(ui_lib_if_set_ch_wave(1, w), 1);
        EXPECT_STREQ(ui_lib_if_get_ch_wave_str(1), waves[w]);
    }
    // Mode 0 shows a single blank, not an empty text.
    const char* modes[] = {" ", "Mod", "Burst", "Sweep"};
    for (uint16_t m = 0; m < 4; ++m) {
        ASSERT_EQ(ui_lib_if_set_ch_mode(0, m), 1);
        EXPECT_STREQ(ui_lib_if_get_ch_mode_str(0), modes[m]);
    }
    // Output 1 means "OFF". Channel 0 is read as well, to show that it keeps its own text.
    ASSERT_EQ(ui_lib_if_set_ch_output(1, 1), 1);
    EXPECT_STREQ(ui_lib_if_get_ch_output_str(1), "OFF");
    EXPECT_STREQ(ui_lib_if_get_ch_output_str(0), "ON");
    // A load of any other value: the ohms as printf rounds them.
    struct {
        // The type decides whether the value counts: 0 gives the 50 ohm text and 1 "HiZ" whatever
        // the value, so 600 and 75 leave no trace there; only 2 prints the number.
        uint16_t type;
        double value;
        std::string text;
    } loads[] = {
        {2, 600, "600" + kOhm},     {2, 600.4, "600" + kOhm},   {2, 600.6, "601" + kOhm}, {2, 2.5, "2" + kOhm},
        {2, 3.5, "4" + kOhm},       {2, 1230000, "1230000" + kOhm}, {1, 75, "HiZ"},      {0, 600, "50" + kOhm},
        {2, 12345678, "12345678\xA6"},  // cut to nine bytes
    };
    // Exact halves go to the even neighbour, so 2.5 gives "2" and 3.5 gives "4". The text holds
    // nine bytes: 1230000 has seven digits and just fits with the two-byte sign, while 12345678
    // has eight and keeps only the sign's first byte.
    for (const auto& l : loads) {
        ASSERT_EQ(ui_lib_if_set_ch_load(0, l.type, l.value), 1);
        EXPECT_EQ(ui_lib_if_get_ch_load_str(0), l.text) << l.value;
        uint16_t type = 9;
        // Reads channel 0 through the current-channel getter, which works only while channel 0 is
        // current. The loop therefore has to stay ahead of the switch to channel 1 below.
        EXPECT_EQ(ui_lib_if_get_curr_ch_load(&type), 1);
        EXPECT_EQ(type, l.type);
    }
    // The current channel's setters act on channel 2 once it is current.
    ASSERT_EQ(ui_lib_if_set_curr_ch(1), 1);
    uint16_t ch = 9;
    EXPECT_EQ(ui_lib_if_get_curr_ch(&ch), 1);
    EXPECT_EQ(ch, 1);
    ASSERT_EQ(ui_lib_if_set_curr_ch_wave(6), 1);
    ASSERT_EQ(ui_lib_if_set_curr_ch_mode(3), 1);
    ASSERT_EQ(ui_lib_if_set_curr_ch_output(0), 1);
    ASSERT_EQ(ui_lib_if_set_curr_ch_load(2, 75), 1);
    EXPECT_STREQ(ui_lib_if_get_ch_wave_str(1), "Arb");
    EXPECT_STREQ(ui_lib_if_get_ch_mode_str(1), "Sweep");
    EXPECT_STREQ(ui_lib_if_get_ch_output_str(1), "ON");
    EXPECT_EQ(ui_lib_if_get_ch_load_str(1), "75" + kOhm);
    // Channel 0 was never given a wave in this test, so this is its start value; a current-channel
    // setter that wrote to channel 0 would have left "Arb" here.
    EXPECT_STREQ(ui_lib_if_get_ch_wave_str(0), "Square") << "channel 1 keeps its own";
    uint16_t got = 0;
    EXPECT_EQ(ui_lib_if_get_curr_ch_wave(&got), 1);
    EXPECT_EQ(got, 6);
    EXPECT_EQ(ui_lib_if_get_curr_ch_mode(&got), 1);
    EXPECT_EQ(got, 3);
}

TEST(UiLibData, PanelRowsAndTheFocus)
{
    register_two();
    ui_lib_data_t& d = *ui_lib_data_instance();
    // The same parameter stands in two rows on purpose, so that the search for the focus row has
    // to choose between 2 and 30.
    ASSERT_EQ(ui_lib_if_set_show_para(2, 7), 1);
    ASSERT_EQ(ui_lib_if_set_show_para(30, 7), 1);
    ASSERT_EQ(ui_lib_if_set_show_para(5, 109), 1) << "an id without a record may stand in a row";
    EXPECT_EQ(ui_lib_if_get_show_para_id(30), 7);
    EXPECT_STREQ(ui_lib_if_get_show_para_name(2), "Offset");
    EXPECT_EQ(ui_lib_if_get_show_para_name(5), nullptr);
    EXPECT_EQ(ui_lib_if_get_show_str(5), nullptr);
    ASSERT_NE(ui_lib_if_get_show_str(2), nullptr);

    // The focus is written straight into the record, which also lets the test set ids that are out
    // of range further down.
    d.para.focus_id = 7;
    uint16_t row = 0;
    EXPECT_EQ(ui_lib_if_get_focus_show_index(&row), 1);
    EXPECT_EQ(row, 30) << "the highest row holding it";
    ui_lib_para_id_t focus = 0;
    EXPECT_EQ(ui_lib_if_get_focus_para(&focus), 1);
    EXPECT_EQ(focus, 7);
    EXPECT_EQ(ui_lib_if_get_focus_para_data(), d.para.p_instance[7]);
    d.para.focus_id = 3;
    // Parameter 3 has a record but stands in no row, so the search fails and row keeps the 30 from
    // the search before.
    EXPECT_EQ(ui_lib_if_get_focus_show_index(&row), 0);
    EXPECT_EQ(row, 30);
    // 110 is within the id range but has no record: the id getter accepts it while the data getter
    // gives null. A caller therefore cannot take a valid focus id as proof of a record.
    d.para.focus_id = 110;
    EXPECT_EQ(ui_lib_if_get_focus_para_data(), nullptr) << "no record";
    EXPECT_EQ(ui_lib_if_get_focus_para(&focus), 1);
    d.para.focus_id = 112;
    // 112 is the first id out of range. The getter refuses it and leaves the 110 it wrote just
    // before.
    EXPECT_EQ(ui_lib_if_get_focus_para(&focus), 0);
    EXPECT_EQ(focus, 110);

    ASSERT_EQ(ui_lib_if_clear_para_show(), 1);
    for (uint16_t r = 0; r < UI_LIB_PARA_ID_SUM; ++r) {
        EXPECT_EQ(ui_lib_if_get_show_para_id(r), PARA_NOTHING) << r;
    }
    for (int type = 0; type < 3; ++type) {
        ASSERT_EQ(ui_lib_if_set_show_amp_type(0, type), 1);
        int got = -1;
        EXPECT_EQ(ui_lib_if_get_show_amp_type(0, &got), 1);
        EXPECT_EQ(got, type);
    }
}

// At namespace scope because the draw routines are lambdas without captures and could not reach a
// local of the test. The exact comparison below counts on it being empty when the test starts.
std::vector<int> g_drawn;

TEST(UiLibData, DrawRoutinesRunWithTheirArgument)
{
    ASSERT_EQ(ui_lib_if_register_pattern(8, [](int arg) { g_drawn.push_back(arg); }), 1);
    // 71 is the highest id accepted. The added 1000 tells the two routines apart, so an argument
    // of 0 still shows which one ran.
    ASSERT_EQ(ui_lib_if_register_pattern(71, [](int arg) { g_drawn.push_back(1000 + arg); }), 1);
    EXPECT_EQ(ui_lib_if_draw_pattern(8, 34), 1);
    EXPECT_EQ(ui_lib_if_draw_pattern(71, 0), 1);
    // Nothing is registered for 7, so the call answers 0 and adds no entry to the list compared
    // next.
    EXPECT_EQ(ui_lib_if_draw_pattern(7, 0), 0);
    EXPECT_EQ(g_drawn, (std::vector<int>{34, 1000}));
    // Registering again replaces the routine.
    ASSERT_EQ(ui_lib_if_register_pattern(8, [](int arg) { g_drawn.push_back(-arg); }), 1);
    ui_lib_if_draw_pattern(8, 2);
    // The new routine negates its argument, so the old one would have left 2 here.
    EXPECT_EQ(g_drawn.back(), -2);
    // Any id below 72 may be the preview's, with or without a routine.
    for (uint16_t id : {36, 71, 0}) {
        EXPECT_EQ(ui_lib_if_set_wave_sketch_map_id(id), 1);
        // 99 is no valid id, so a getter that reports success without writing is caught.
        uint16_t got = 99;
        EXPECT_EQ(ui_lib_if_get_wave_sketch_map_id(&got), 1);
        EXPECT_EQ(got, id);
    }
}

TEST(UiLibData, TheDumpShowsTheRowsAndTheFocusedRecord)
{
    register_two();
    ui_lib_if_set_show_para(1, 3);
    // The dump prints the record the focus points at, so the focus has to name a registered
    // parameter; 3 is the "Amplitude" record.
    ui_lib_data_instance()->para.focus_id = 3;
    const std::string out = stdout_of([] { EXPECT_EQ(ui_lib_if_printf_data(), 1); });
    // Each piece is searched for on its own, so their order is not checked. The pieces of the long
    // lists pin the entries that matter: row 1 holding 3, the last row 46, and the decimals 1 and
    // 3 that register_two gave units 7 and 8.
    for (const char* line :
         {"=============================ui_lib_para_t==============================>\n",
          "[INFO]ui_lib_para_t::show_para[UI_LIB_PARA_ID_SUM]={[0]=0, [1]=3, [2]=0, ",
          "[46]=0, }\n", "[INFO]ui_lib_para_t::p_instance[focus_id=3]->printf_self():\n",
          "-----------------------ui_lib_para_data_t-------------------------------->\n",
          "[INFO]ui_lib_para_data_t::printf_self():\n", "[INFO]para_id = 3\n", "[INFO]value = 0.000000\n",
          "[INFO]decimal[UNIT_ID_SUM=19]={[0]=0, ", "[7]=1, [8]=3, ", "[18]=0, }\n", "[INFO]para_str = \"Amplitude\"\n",
          "[INFO]digit_str = \"\"\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

}  // namespace

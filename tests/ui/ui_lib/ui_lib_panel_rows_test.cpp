// The parameter panel's rows over the running Config task, in the UI module
// with its screens made: each row's name and value texts as the kit draws
// them (its text trace), the values read again from the configuration at
// every rewrite, the keypad's text on the focused row while an entry is
// active, blanks in an empty row, and the text ids the panels take; the
// counter screen's and the centred panel's rows and the calibration row
// that a new counter reading rewrites; and the system menu's refresh of its
// buttons, which takes the stored language.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/types/cfg_info.h"
#include "core/unit_value.h"
#include "dev/dev_if.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/menus/clock/time_base_cali_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

constexpr ui_lib_para_id_t kFrequency = 1;

class UiLibPanelRows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_init_ui_data(); });
    }
    void TearDown() override
    {
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_num_input_instance()->clear(); });
        cfg_if_set_bswv_frq(0, 1000, UNIT_CODE_BASE);
    }
};

// The panel rewritten in menu 2 with the focus and painted: the last text
// each of the rows' name and value texts drew (empty for one not drawn).
struct row_t {
    std::string name, value;
};
std::vector<row_t> rewritten_rows(ui_lib_para_id_t focus, const std::function<void()>& before = {})
{
    std::vector<row_t> rows;
    ui_test::run_in_ui(2, focus, [&] {
        ui_lib_if_clear_para_show();
        ui_lib_if_set_para_show(kFrequency);
        if (before) {
            before();
        }
        ui_lib_update_para_panel();
        ui_test::text_trace_t trace;
        ui_if_wm_exec();
        auto last = [&](unsigned child) {
            const std::vector<std::string> drawn =
                trace.texts(ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(child), 0));
            return drawn.empty() ? std::string() : drawn.back();
        };
        for (unsigned row = 0; row <= 10; ++row) {
            rows.push_back({last(row + 5), last(row + 28)});
        }
    });
    return rows;
}

// A rewrite reads the row's parameter again: a frequency set behind the
// UI's back shows at the next rewrite; rows without a parameter stay
// blank.
TEST_F(UiLibPanelRows, ARewriteShowsWhatTheConfigurationHoldsNow)
{
    ASSERT_GE(cfg_if_set_bswv_frq(0, 2500, UNIT_CODE_BASE), 0);
    std::vector<row_t> rows = rewritten_rows(0);
    EXPECT_EQ(rows[0].name, "Frequency");
    EXPECT_EQ(rows[0].value, "2.500 000kHz");
    for (unsigned row = 3; row <= 5; ++row) {
        EXPECT_EQ(rows[row].name.find_first_not_of(' '), std::string::npos) << row << rows[row].name;
        EXPECT_EQ(rows[row].value.find_first_not_of(' '), std::string::npos) << row << rows[row].value;
    }
    ASSERT_GE(cfg_if_set_bswv_frq(0, 12.5, UNIT_CODE_BASE), 0);
    rows = rewritten_rows(0);
    EXPECT_EQ(rows[0].value, "12.500 000 Hz");
}

// While a keypad entry is active the focused row shows the typed text, not
// the value; without the focus on it the row shows its value.
TEST_F(UiLibPanelRows, TheFocusedRowShowsTheKeypadTextWhileAnEntryIsActive)
{
    ASSERT_GE(cfg_if_set_bswv_frq(0, 2500, UNIT_CODE_BASE), 0);
    auto type_4_2 = [] {
        ui_lib_num_input_instance()->add_key(13);
        ui_lib_num_input_instance()->add_key(11);
    };
    std::vector<row_t> rows = rewritten_rows(kFrequency, type_4_2);
    EXPECT_EQ(rows[0].value, "42_");
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_num_input_instance()->clear(); });
    rows = rewritten_rows(0, type_4_2);
    EXPECT_EQ(rows[0].value, "2.500 000kHz");
}

// The texts of the counter screen and the centred panel as the kit draws
// them: the screens are brought up, painted and hidden again.
std::string drawn_text(const ui_test::text_trace_t& trace, unsigned child)
{
    const std::vector<std::string> drawn = trace.texts(ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(child), 0));
    return drawn.empty() ? std::string() : drawn.back();
}

std::vector<std::string> painted_side_texts(const std::vector<unsigned>& children)
{
    constexpr unsigned kCounterScreen = 18, kCentrePanel = 37;
    std::vector<std::string> texts(children.size());
    for (unsigned id : {kCounterScreen, kCentrePanel}) {
        const ui_hwnd_t screen = pui_get_func_wm_hwnd(id);
        pui_show_wm(screen);
        pui_bring_wm_to_top(screen);
        ui_test::text_trace_t trace;
        pui_display_wm(screen);
        ui_if_wm_exec();
        pui_hide_wm(screen);
        ui_if_wm_exec();
        for (size_t i = 0; i < children.size(); ++i) {
            const std::string t = drawn_text(trace, children[i]);
            if (!t.empty()) {
                texts[i] = t;
            }
        }
    }
    return texts;
}

// The counter screen's rows and the centred panel's are rewritten from the
// rows with the values read again from the configuration, each only while
// its screen is in use: the counter while a counter menu is open, the
// centred panel while the time-base calibration is shown (which also puts
// its frequency and DAC code into rows 18 and 19).
TEST_F(UiLibPanelRows, TheCounterAndCentredRowsShowWhatTheConfigurationHoldsNow)
{
    constexpr ui_lib_para_id_t kRefFreq = 59, kCounterFrequency = 55;
    struct case_t {
        const char* what;
        uint16_t menu;
        int time_base_shown;
        bool counter;  // the counter's rows, else the centred panel's
        std::vector<unsigned> children;
        std::vector<std::string> expected;  // "-": the marker stays
    };
    const case_t cases[] = {
        {"counter menu", 58, 0, true, {16, 20, 43}, {"Frequency", "Ref Freq", "2.500 000kHz"}},
        {"counter setup menu", 59, 0, true, {20, 43}, {"Ref Freq", "2.500 000kHz"}},
        {"counter not open", 2, 0, true, {16, 20, 43}, {"-", "-", "-"}},
        {"time base shown", 97, 1, false, {23, 24, 47}, {"Frequency", "DAC Code", "1 234 "}},
        {"time base not shown", 97, 0, false, {23, 24, 47}, {"-", "-", "-"}},
    };
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_frq_counter_refe_frq(unit_value_t{2500, UNIT_CODE_BASE}), 0);
        ASSERT_GE(cfg_if_set_time_base_dac_code(unit_value_t{1234, UNIT_CODE_BASE}), 0);
        time_base_cali_ui_set_active_for_test(c.time_base_shown);
        std::vector<std::string> texts;
        ui_test::run_in_ui(c.menu, 0, [&] {
            ui_lib_if_clear_para_show();
            ui_lib_if_set_para_show(kCounterFrequency);
            ui_lib_if_set_para_show(kRefFreq);
            for (unsigned child : c.children) {
                if (child < 28) {
                    pui_if_set_parameter_name_text(child, "-");
                } else {
                    pui_if_set_parameter_value_text(child, "-");
                }
            }
            if (c.counter) {
                ui_lib_update_counter_para_rows();
            } else {
                ui_lib_update_center_para_rows();
            }
            texts = painted_side_texts(c.children);
        });
        time_base_cali_ui_set_active_for_test(0);
        EXPECT_EQ(texts, c.expected) << c.what;
    }
}

// A new counter reading rewrites panel row 18 (the measured frequency) only
// while the time-base calibration is shown.
TEST_F(UiLibPanelRows, ACounterReadingRewritesTheCalibrationRowOnlyWhileItIsShown)
{
    for (int shown : {1, 0}) {
        time_base_cali_ui_set_active_for_test(shown);
        std::vector<std::string> texts;
        ui_test::run_in_ui(97, 0, [&] {
            ui_lib_if_clear_para_show();
            ui_lib_if_set_para_show(108);
            pui_if_set_parameter_name_text(23, "-");
            cfg_info_record_t record{};
            record.kind = 3;
            ui_lib_deal_cfg_dialog_msg(record);
            texts = painted_side_texts({23});
        });
        time_base_cali_ui_set_active_for_test(0);
        EXPECT_EQ(texts, std::vector<std::string>{shown == 1 ? "Frequency" : "-"}) << shown;
    }
}

// Name texts 5 to 86 and value texts 28 to 74 are taken; others are
// refused with their error lines.
TEST_F(UiLibPanelRows, TheNameAndValueTextsTakeTheirIdsOnly)
{
    struct case_t {
        bool name;
        unsigned id;
        int answer;
    };
    const case_t cases[] = {{true, 4, 0},    {true, 5, 1},    {true, 51, 1},   {true, 86, 1},   {true, 87, 0},
                            {false, 27, 0},  {false, 28, 1},  {false, 74, 1},  {false, 75, 0}};
    for (const case_t& c : cases) {
        int answer = -1;
        const ui_test::seen_t seen = ui_test::run_in_ui(2, 0, [&] {
            answer = c.name ? pui_if_set_parameter_name_text(c.id, "x") : pui_if_set_parameter_value_text(c.id, "x");
        });
        EXPECT_EQ(answer, c.answer) << c.id;
        const std::string line = std::string(c.name ? "[ERROR][PUI] parameter name_text"
                                                    : "[ERROR][PUI]pui_if_set_parameter_value_text():parameter value_text") +
                                 ": pui_set_text(para_text_id=" + std::to_string(c.id) + ")=\"x\";ret=0';";
        EXPECT_EQ(seen.printed.find(line) != std::string::npos, c.answer == 0) << c.id << seen.printed;
    }
}

// In the system menu a refresh of the buttons takes the stored language
// again (Chinese stays, any other shows English); in another menu the UI
// keeps its language.
TEST_F(UiLibPanelRows, TheSystemMenusRefreshTakesTheStoredLanguage)
{
    struct case_t {
        uint16_t menu;
        int ui_before, stored, ui_after;
    };
    const case_t cases[] = {{46, 0, 1, 1}, {46, 1, 2, 0}, {46, 1, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 1}};
    for (const case_t& c : cases) {
        vek_test::run_in_module(MOD_ID_UI, [&] { ui_if_set_curr_language(c.ui_before); });
        ASSERT_EQ(dev_if_set_language(c.stored), 1);
        int after = -1;
        ui_test::run_in_ui(c.menu, 0, [&] {
            ui_lib_update_menu_buttons();
            after = ui_if_get_curr_language();
        });
        EXPECT_EQ(after, c.ui_after) << c.menu << " stored " << c.stored;
        // The stored value is only read, never written back.
        int stored = -1;
        ASSERT_EQ(dev_if_get_language(&stored), 1);
        EXPECT_EQ(stored, c.stored) << c.menu;
    }
    vek_test::run_in_module(MOD_ID_UI, [] { ui_if_set_curr_language(0); });
}

}  // namespace

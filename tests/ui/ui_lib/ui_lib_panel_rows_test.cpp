// The parameter panel's rows over the running Config task, in the UI module
// with its screens made: each row's name and value texts as the kit draws
// them (its text trace), the values read again from the configuration at
// every rewrite, the keypad's text on the focused row while an entry is
// active, blanks in an empty row, and the text ids the panels take; and the
// system menu's refresh of its buttons, which takes the stored language.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "core/unit_value.h"
#include "dev/dev_if.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_message.h"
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

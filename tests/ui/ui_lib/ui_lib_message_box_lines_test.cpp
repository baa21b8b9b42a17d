// A value message's lines in the UI module with its screens made: the
// value follows line 1 and a non-empty line 2 while each holds 41
// characters; a line that would not shows the value alone on line 2; an
// empty line 1 takes no value; the stored texts are given back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/ui_module.h"
#include "tests/ui/ui_over_config.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_message_box.h"

namespace {

class UiLibMessageBoxLines : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_over_config();
        vek_test::run_in_module(MOD_ID_UI, ui_if_task_ui_init);
    }
};

std::string stored(unsigned child, int type)
{
    char text[128] = "";
    ui_if_get_text_tr_info(pui_get_child_wm_hwnd(child), static_cast<uint32_t>(type), ui_if_get_curr_language(), text,
                           sizeof text);
    return text;
}

void store(unsigned child, int type, const std::string& text)
{
    ui_if_save_text_tr_str(pui_get_child_wm_hwnd(child), static_cast<uint32_t>(type), ui_if_get_curr_language(),
                           text.c_str());
}

TEST_F(UiLibMessageBoxLines, TheValueGoesWhereTheLineHoldsIt)
{
    // The frequency's value message on the basic-wave lines (129, 130),
    // types 0 and 1 given the texts of each case.
    std::string value;
    ui_test::run_in_ui(2, 0, [&] {
        const char* v = ui_lib_if_get_para_show_str(1);
        value = v != nullptr ? v : "";
    });
    ASSERT_FALSE(value.empty());
    const size_t room = UI_LIB_DIALOG_LINE_MAX - value.size();  // the longest text a value can follow
    const std::string fits1(room, 'a'), over1(room + 1, 'a'), fits2(room, 'b'), over2(room + 1, 'b');
    struct case_t {
        std::string t1, t2;
        std::vector<std::string> lines;
    };
    const case_t cases[] = {
        {"Max: ", "", {"Max: " + value, ""}},
        {"Max: ", "Now: ", {"Max: " + value, "Now: " + value}},
        {fits1, fits2, {fits1 + value, fits2 + value}},
        {over1, "Now: ", {over1, value}},
        {fits1, over2, {fits1 + value, value}},
        {"", "Now: ", {"", "Now: "}},
    };
    for (const case_t& c : cases) {
        std::vector<std::string> shown;
        std::string kept1, kept2;
        ui_test::run_in_ui(2, 0, [&] {
            const std::string before1 = stored(129, 0), before2 = stored(130, 1);
            store(129, 0, c.t1);
            store(130, 1, c.t2);
            ui_lib_show_basic_wave_value_message(1, 0, 1);
            shown = pui_message_dialog_lines();
            kept1 = stored(129, 0);
            kept2 = stored(130, 1);
            ui_lib_set_message_box_flag(0);
            pui_close_message_dialog();
            store(129, 0, before1);
            store(130, 1, before2);
        });
        EXPECT_EQ(shown, c.lines) << c.t1 << " | " << c.t2;
        EXPECT_EQ(kept1, c.t1) << "given back";
        EXPECT_EQ(kept2, c.t2) << "given back";
    }
}

}  // namespace

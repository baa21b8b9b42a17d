// The UI's resource files and languages over the running device task: the
// menu, help and text files of both languages (test files beside this
// test, UTF-8) reach the menu, button and text records in GB2312, what is
// missing is reported, and a language switch shows the other language on
// the screen and is kept by the device services.
#include "ui/ui_if/ui_if_info.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dev/dev_if.h"
#include "tests/support/log_capture.h"
#include "tests/support/task_env.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"

namespace {

namespace fs = std::filesystem;

constexpr GUI_COLOR GREY = 0x404040, WHITE = 0xFFFFFF;
const GUI_FONT* const kFont = &pui_layout_font[6];  // gb18_hz

// GB2312 forms of the test files' Chinese words.
const std::string kWaveforms = "\xB2\xA8\xD0\xCE", kSine = "\xD5\xFD\xCF\xD2", kHarmonic = "\xD0\xB3\xB2\xA8",
                  kOff = "\xB9\xD8", kOn = "\xBF\xAA", kThird = "\xB5\xDA\xC8\xFD", kNormal = "\xD5\xFD\xB3\xA3",
                  kInvert = "\xB7\xB4\xCF\xE0", kTemp = "\xCE\xC2\xB6\xC8", kPrice = "\xBC\xDB\xB8\xF1",
                  kChoose = "\xD1\xA1\xD4\xF1\xB2\xA8\xD0\xCE", kSineHelp = "\xD5\xFD\xCF\xD2\xB0\xEF\xD6\xFA",
                  kTooHigh = "\xC6\xB5\xC2\xCA\xB9\xFD\xB8\xDF", kTooLow = "\xC6\xB5\xC2\xCA\xB9\xFD\xB5\xCD",
                  kLoading = "\xBC\xD3\xD4\xD8";
const std::string kDegreeC = "25 \xA1\xE3" "C";  // the degree sign's two bytes, then the letter

std::string text_of(const char* s) { return s != nullptr ? s : "<none>"; }

class UiIfInfo : public ::testing::Test {
protected:
    UiIfInfo() : app_(vek_test::start_device_task()) {}
    void SetUp() override
    {
        // The test files, in place before the device task first opens them.
        static const bool copied = [this] {
            fs::create_directories(app_ + "config/ui_data");
            for (const auto& f : fs::directory_iterator(std::string(VEK_SOURCE_DIR) + "/tests/ui/fixtures/ui_data")) {
                fs::copy_file(f.path(), app_ + "config/ui_data/" + f.path().filename().string(),
                              fs::copy_options::overwrite_existing);
            }
            return true;
        }();
        (void)copied;
        ui_if_register_language(0, "english");
        ui_if_register_language(1, "simp");
        ui_if_set_curr_language(0);
        while (!ui_if_get_lang_wm_list().empty()) {
            ui_if_remove_lang_wm(ui_if_get_lang_wm_list().front());
        }
        ui_if_menu_layout_t layout;
        layout.menu_rect = {0, 232, 480, 40};
        layout.menu_flags = WM_CF_SHOW;
        for (int i = 0; i < 6; ++i) {
            layout.button_rects[i] = {80 * i, 0, 78, 40};
        }
        layout.button_flags = WM_CF_SHOW;
        ui_if_set_menu_layout(layout);
    }
    // A menu of the given buttons: {title, option count}.
    ui_hwnd_t menu(const char* key_word, const std::vector<std::pair<const char*, int>>& buttons)
    {
        const ui_hwnd_t m = ui_if_creat_menu("Start", nullptr, key_word, 6, 0);
        EXPECT_NE(m, 0);
        for (size_t i = 0; i < buttons.size(); ++i) {
            ui_if_button_creat_t b;
            b.menu = m;
            b.button_id = static_cast<int>(i);
            b.title = buttons[i].first;
            for (int k = 0; k < buttons[i].second; ++k) {
                b.options[k] = "x";
            }
            EXPECT_NE(ui_if_create_button(b), 0);
        }
        return m;
    }
    ui_hwnd_t button(ui_hwnd_t m, int id) { return ui_if_get_button_hwnd(m)[id]; }
    ui_hwnd_t holder(int y, const char* text, uint32_t infos, uint32_t curr, const char* key_word)
    {
        const ui_hwnd_t h = ui_if_creat_child_wm(10, y, 300, 20, 0, WM_CF_SHOW | WM_CF_HASTRANS, nullptr,
                                                 sizeof(ui_if_text_tr_data_t));
        ui_if_creat_text_tr(0, 0, 0, 0, WM_CF_SHOW, h, text, kFont, WHITE, 0, infos, curr, key_word);
        return h;
    }
    std::string app_;
    ui_test::screen_t screen_;
};

// A menu's title, its buttons' titles and option texts come from the menu
// files of both languages, in GB2312, within each button's option count;
// what the files lack keeps its creation text and is reported.
TEST_F(UiIfInfo, MenuTextsReachTheirRecordsInBothLanguages)
{
    const ui_hwnd_t m = menu("test_wave_menu",
                             {{nullptr, 0}, {nullptr, 2}, {"Third", 1}, {"Polarity", 3}, {nullptr, 1}, {nullptr, 0}});
    ::testing::internal::CaptureStdout();
    ui_if_get_menu_info(m);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(text_of(ui_if_get_menu_title_str(m, 0)), "Waveforms");
    EXPECT_EQ(text_of(ui_if_get_menu_title_str(m, 1)), kWaveforms);
    struct title_t {
        int button;
        std::string english, chinese;
    };
    const title_t titles[] = {{0, "Sine", kSine},      {1, "Harmonic", kHarmonic}, {2, "Third", kThird},
                              {3, "Polarity", "<none>"}, {4, "Temp", kTemp},       {5, "Price ?", kPrice}};
    for (const title_t& t : titles) {
        EXPECT_EQ(text_of(ui_if_get_button_title_str(button(m, t.button), 0)), t.english) << t.button;
        EXPECT_EQ(text_of(ui_if_get_button_title_str(button(m, t.button), 1)), t.chinese) << t.button;
    }
    struct option_t {
        int button, option;
        std::string english, chinese;
    };
    const option_t options[] = {{1, 0, "Off", kOff},       {1, 1, "On", kOn},          {2, 0, "x", "<none>"},
                                {3, 0, "Normal", kNormal}, {3, 1, "Invert", kInvert}, {3, 2, "x", "<none>"},
                                {4, 0, kDegreeC, kDegreeC}};
    for (const option_t& o : options) {
        EXPECT_EQ(text_of(ui_if_get_button_option_str(button(m, o.button), o.option, 0)), o.english)
            << o.button << "/" << o.option;
        EXPECT_EQ(text_of(ui_if_get_button_option_str(button(m, o.button), o.option, 1)), o.chinese)
            << o.button << "/" << o.option;
    }
    EXPECT_EQ(ui_if_get_button_option_num(button(m, 0)), 0) << "an option beyond the count is not read";

    const std::string hm = std::to_string(m);
    const std::string expected[] = {
        "not found button node, lang_id = 0, hwnd = " + hm + ", button_id = 2, key_word = button3",
        "the last option is not option num, last option = 2, option num = 3, lang_id = 0, menu hwnd = " + hm +
            ", button id = 3",
        "the last option is not option num, last option = 0, option num = 1, lang_id = 1, menu hwnd = " + hm +
            ", button id = 2",
        "the last option is not option num, last option = 2, option num = 3, lang_id = 1, menu hwnd = " + hm +
            ", button id = 3",
    };
    for (const std::string& line : expected) {
        EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_menu_info", line)) << line << "\n" << out;
    }
    EXPECT_EQ(ui_test::occurrences(out, "\n"), 4) << out;
}

// Help texts come from the help files; a menu whose key word begins with
// "help_" gets no menu strings but does get its help; a menu without a key
// word gets nothing, one missing from the files is reported.
TEST_F(UiIfInfo, HelpTextsAndTheMenusThatGetNoStrings)
{
    const ui_hwnd_t m = menu("test_wave_menu", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}});
    ::testing::internal::CaptureStdout();
    ui_if_get_help_info(m);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text_of(ui_if_get_main_help(m, 0)), "Choose a waveform.");
    EXPECT_EQ(text_of(ui_if_get_main_help(m, 1)), kChoose);
    EXPECT_EQ(text_of(ui_if_get_button_help(button(m, 0), 0)), "Sine help");
    EXPECT_EQ(text_of(ui_if_get_button_help(button(m, 0), 1)), kSineHelp);
    EXPECT_EQ(text_of(ui_if_get_button_help(button(m, 5), 1)), kPrice);
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_help_info",
                                        "not found button node, lang_id = 0, hwnd = " + std::to_string(m) +
                                            ", button_id = 5, key_word = button6"))
        << out;
    EXPECT_EQ(ui_test::occurrences(out, "\n"), 1) << out;

    const ui_hwnd_t help = menu("help_test_menu", {{"orig", 0}});
    ::testing::internal::CaptureStdout();
    ui_if_get_menu_info(help);
    ui_if_get_help_info(help);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text_of(ui_if_get_menu_title_str(help, 0)), "Start");
    EXPECT_EQ(text_of(ui_if_get_button_title_str(button(help, 0), 0)), "orig");
    EXPECT_EQ(text_of(ui_if_get_main_help(help, 0)), "Help on help");
    EXPECT_EQ(text_of(ui_if_get_button_help(button(help, 0), 0)), "First help");
    EXPECT_EQ(out, "") << "the simp help file has no such menu: nothing to report";

    const ui_hwnd_t unnamed = menu(nullptr, {{"orig", 0}});
    const ui_hwnd_t absent = menu("test_absent_menu", {{"orig", 0}});
    ::testing::internal::CaptureStdout();
    ui_if_get_menu_info(unnamed);
    ui_if_get_help_info(unnamed);
    ui_if_get_menu_info(absent);
    ui_if_get_help_info(absent);
    out = ::testing::internal::GetCapturedStdout();
    for (int lang : {0, 1}) {
        EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_menu_info",
                                            "not found menu node, lang_id = " + std::to_string(lang) + ", hwnd = " +
                                                std::to_string(absent) + ", key_word = test_absent_menu"))
            << out;
    }
    EXPECT_EQ(ui_test::occurrences(out, "\n"), 2) << out;
    EXPECT_EQ(text_of(ui_if_get_button_title_str(button(unnamed, 0), 0)), "orig");
}

// Every translated text with a key word gets its infos from both text
// files and shows info 0; a missing info keeps no string and is reported,
// a missing text is reported, a text without a key word keeps its text.
TEST_F(UiIfInfo, ScreenTextsReachTheirHoldersAndShowInfoZero)
{
    const ui_hwnd_t dialog = holder(10, "dialog", 3, 2, "test_dialog");
    const ui_hwnd_t title = holder(40, "title", 2, 1, "test_title");
    const ui_hwnd_t missing = holder(70, "missing", 1, 0, "test_missing");
    const ui_hwnd_t plain = holder(100, "plain", 1, 0, nullptr);
    ::testing::internal::CaptureStdout();
    ui_if_load_all_text_info();
    const std::string out = ::testing::internal::GetCapturedStdout();

    char buf[64];
    struct info_t {
        ui_hwnd_t h;
        uint32_t num;
        int lang;
        std::string text;
    };
    const info_t infos[] = {{dialog, 0, 0, "Frequency too high"}, {dialog, 2, 0, "Frequency too low"},
                            {dialog, 0, 1, kTooHigh},             {dialog, 2, 1, kTooLow},
                            {title, 0, 1, kLoading},              {title, 1, 0, "Done"}};
    for (const info_t& i : infos) {
        ASSERT_EQ(ui_if_get_text_tr_info(i.h, i.num, i.lang, buf, sizeof buf), 1) << i.num;
        EXPECT_EQ(std::string(buf), i.text);
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_get_text_tr_info(dialog, 1, 0, buf, sizeof buf), 0) << "type2 is in neither file";
    ::testing::internal::GetCapturedStdout();

    const std::string hd = std::to_string(dialog);
    for (int lang : {0, 1}) {
        const std::string l = std::to_string(lang);
        EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_load_all_text_info",
                                            "not found sec_node, lang_id = " + l + ", hwnd = " + hd +
                                                ", sec_keyword = type2"))
            << out;
        EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_load_all_text_info",
                                            "not found text node, lang_id = " + l + ", hwnd = " +
                                                std::to_string(missing) + ", key_word = test_missing"))
            << out;
    }
    EXPECT_EQ(ui_test::occurrences(out, "\n"), 4 + 1) << "and the missing text's own info 0: " << out;

    ui_test::text_trace_t trace;
    screen_.show();
    EXPECT_EQ(trace.texts(ui_if_text_get_text_hwnd(dialog, 0)), (std::vector<std::string>{"Frequency too high"}));
    EXPECT_EQ(trace.texts(ui_if_text_get_text_hwnd(title, 0)), (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(trace.texts(ui_if_text_get_text_hwnd(missing, 0)), (std::vector<std::string>{"missing"}));
    EXPECT_EQ(trace.texts(ui_if_text_get_text_hwnd(plain, 0)), (std::vector<std::string>{"plain"}));
}

// A switch re-shows every translated text with a key word in the new
// language and repaints the focused window, whose titles then show in it:
// the screen shows what the kit draws of the expected GB2312 texts. The
// device services keep the language.
TEST_F(UiIfInfo, ASwitchShowsTheOtherLanguageOnTheScreen)
{
    static ui_hwnd_t bar = 0;
    bar = menu("test_wave_menu", {{nullptr, 0}});
    ui_if_get_menu_info(bar);
    // The focused window paints its menu's title in the current language;
    // the reference window paints the Chinese title as it should look.
    static ui_hwnd_t focused = 0;
    focused = ui_if_creat_wm(0, 140, 240, 30, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 239, 29, GREY);
        ui_if_gui_draw_string(ui_if_get_menu_title_str(bar, ui_if_get_curr_language()), 5, 5, WHITE, kFont, 0);
    }, 0);
    ui_if_creat_wm(240, 140, 240, 30, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 239, 29, GREY);
        ui_if_gui_draw_string(kWaveforms.c_str(), 5, 5, WHITE, kFont, 0);
    }, 0);
    ui_if_creat_wm(240, 200, 240, 30, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 239, 29, 0);
        ui_if_gui_draw_string(kTooHigh.c_str(), 0, 0, WHITE, kFont, 0);
    }, 0);
    const ui_hwnd_t dialog = ui_if_creat_child_wm(0, 200, 240, 30, 0, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId == WM_PAINT) {
            ui_if_gui_fill_rect(0, 0, 239, 29, 0);
        }
    }, sizeof(ui_if_text_tr_data_t));
    ui_if_creat_text_tr(0, 0, 0, 0, WM_CF_SHOW, dialog, "", kFont, WHITE, 0, 3, 0, "test_dialog");
    ui_if_load_all_text_info();
    ui_if_set_focus_wm(focused);
    ui_test::shot_t s = screen_.show();
    ASSERT_FALSE(s.same(0, 140, 240, 30, 240, 140)) << "English first";

    ui_if_set_curr_language(1);
    s = screen_.show();
    EXPECT_TRUE(s.same(0, 140, 240, 30, 240, 140)) << "the focused window repainted " << ui_test::keep_png();
    EXPECT_TRUE(s.same(0, 200, 240, 30, 240, 200)) << "the dialog's text " << ui_test::keep_png();
    int stored = -1;
    ASSERT_EQ(dev_if_get_language(&stored), 1);
    EXPECT_EQ(stored, 1);

    ui_if_set_curr_language(0);
    ASSERT_EQ(dev_if_get_language(&stored), 1);
    EXPECT_EQ(stored, 0);
    s = screen_.show();
    EXPECT_FALSE(s.same(0, 140, 240, 30, 240, 140));
}

// Only the UI's thread switches the language: another task's call is
// refused and changes nothing, here or in the device services.
TEST_F(UiIfInfo, ASwitchFromAnotherTaskIsRefused)
{
    ::testing::internal::CaptureStdout();
    std::thread other([] { ui_if_set_curr_language(1); });
    other.join();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_set_curr_language", "not in the ui task, lang_id = 1")) << out;
    EXPECT_EQ(ui_if_get_curr_language(), 0);
    int stored = -1;
    ASSERT_EQ(dev_if_get_language(&stored), 1);
    EXPECT_EQ(stored, 0);
}

// The single strings for the screens: found in the language's file, else
// empty with the log record of what is missing.
TEST_F(UiIfInfo, SingleStringsForTheScreens)
{
    struct case_t {
        int lang;
        const char *menu, *button, *info;
        std::string expected, logged;
    };
    const case_t menu_cases[] = {
        {1, "test_wave_menu", "button2", "option2", kOn, ""},
        {0, "test_wave_menu", "button5", "option1", kDegreeC, ""},
        {7, "test_wave_menu", "button1", "title", "", "not found text info file, lang_id = 7"},
        {0, "nothing", "button1", "title", "", "not found menu_node, lang_id = 0, menu_key_word = nothing"},
        {0, "test_wave_menu", "button9", "title", "",
         "not found button_node, lang_id = 0, menu_key_word = test_wave_menu, button_key_word = button9"},
        {0, "test_wave_menu", "button1", "option7", "", "not found info_node, key_word = option7"},
    };
    for (const case_t& c : menu_cases) {
        vek_test::log_capture log;
        EXPECT_EQ(ui_if_get_menu_info_str(c.lang, c.menu, c.button, c.info), c.expected) << c.info;
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
    }
    vek_test::log_capture log;
    EXPECT_EQ(ui_if_get_text_info_str(0, "test_leaf"), "One line");
    EXPECT_EQ(ui_if_get_text_info_str(1, "test_leaf"), kTooLow);
    EXPECT_EQ(ui_if_get_text_info_str(0, "absent"), "");
    EXPECT_TRUE(log.contains("not found info_node, key_word = absent"));
    EXPECT_EQ(ui_if_get_text_info_str(9, "test_dialog"), "");
    EXPECT_TRUE(log.contains("not found text info file, lang_id = 9"));
}

// A name of 24 characters makes all three file names whole (the device
// task creates each missing file empty when it is read); a longer one is
// refused. A file the service cannot open is reported by the menu and text
// readers and skipped by the help reader.
TEST_F(UiIfInfo, LanguageNamesAndFilesThatCannotBeRead)
{
    const std::string name24 = "abcdefghijklmnopqrstuvwx", name25 = name24 + "y";
    ::testing::internal::CaptureStdout();
    ui_if_register_language(2, name24.c_str());
    ui_if_register_language(3, name25.c_str());
    ui_if_register_language(4, "../outside");
    const ui_hwnd_t m = menu("test_wave_menu", {{nullptr, 0}});
    holder(10, "t", 1, 0, "test_title");
    ui_if_get_menu_info(m);
    ui_if_get_help_info(m);
    ui_if_load_all_text_info();
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* kind : {"menu", "help", "text"}) {
        EXPECT_TRUE(fs::exists(app_ + "config/ui_data/" + name24 + "_" + kind + "_info.xml")) << kind;
        EXPECT_FALSE(fs::exists(app_ + "config/ui_data/" + name25 + "_" + kind + "_info.xml")) << kind;
    }
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_register_language",
                                        "the language name = " + name25 + " is longer than 24 characters, lang_id = 3"))
        << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_menu_info",
                                        "not found xml file root, menu_file_name_ptr[lang = 4] = "
                                        "config/ui_data/../outside_menu_info.xml"))
        << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_load_all_text_info",
                                        "not found xml file root, text_file_name_ptr[lang = 4] = "
                                        "config/ui_data/../outside_text_info.xml"))
        << out;
    EXPECT_EQ(ui_test::occurrences(out, "outside_help_info"), 0) << out;
    EXPECT_FALSE(fs::exists(app_ + "config/outside_menu_info.xml"));
    // The empty files of the new language yield the not-found reports.
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_menu_info",
                                        "not found menu node, lang_id = 2, hwnd = " + std::to_string(m) +
                                            ", key_word = test_wave_menu"))
        << out;
}

TEST(UiIfMenuStringHook, IsAskedForOnceItIsSet)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_get_menu_string_func(), nullptr);
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_if_get_menu_string_func",
                                        "menu_get_msg_func.init_func == NULL"));
    static int asked = -1;
    ui_if_set_menu_string_func([](int id) { asked = id; });
    ui_if_get_menu_string_func()(17);
    EXPECT_EQ(asked, 17);
}

}  // namespace

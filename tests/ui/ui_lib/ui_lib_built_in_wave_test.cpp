// The built-in wave catalogue over the running Config task, in the UI
// module: every entry's number set as the channel's arbitrary wave comes
// back as that entry when the selection is synchronised; numbers outside
// the catalogue land on the first entry of Common (Engine for 31 to 33);
// pairs outside it have no name and no number; page selection; both
// writes reach the current channel's configuration and hand back what it
// answered, a refusal included; the selection state refuses categories
// above 9.
#include "ui/ui_lib/ui_lib_built_in_wave.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/result.h"
#include "platform/sim/sim_fpga.h"
#include "tests/ui/ui_module.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

constexpr int kModulation = 0, kNoRunMode = 3;  // the channel's run modes
constexpr uint8_t kCommon = 0, kMath = 1, kEngine = 2, kWindow = 3, kSquare = 5, kFilter = 8, kDemo = 9;

class UiLibBuiltInWave : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::start_ui_module({}); }
    void TearDown() override
    {
        in_ui([] { ui_lib_set_curr_ch(0); });
        cfg_if_set_wave_switch(1, kNoRunMode);
        cfg_if_set_current_bswv(1, CFG_WAVE_SINE);
        cfg_if_set_ch_switch(1, 0);
    }
    static void in_ui(const std::function<void()>& job) { vek_test::run_in_module(MOD_ID_UI, job); }

    // The channel's arbitrary wave set to the number, then the selection
    // synchronised from it: the current category and its focused name.
    static std::pair<uint8_t, std::string> synced_from(int number)
    {
        EXPECT_GE(cfg_if_set_arb_current_wave(0, number), 0) << number;
        std::pair<uint8_t, std::string> got;
        in_ui([&] {
            ui_lib_built_in_sync_from_cfg();
            got.first = ui_lib_built_in_get_curr_category();
            const char* name = ui_lib_built_in_get_wave_name(got.first, ui_lib_built_in_get_focus_index(got.first));
            got.second = name != nullptr ? name : "(none)";
        });
        return got;
    }
};

// Every entry has a name and a number; each number from 2 to 201 but 31,
// 32, 33 and 50 is carried once; set in the configuration it synchronises
// back to its entry, with the category's count and the getters agreeing.
TEST_F(UiLibBuiltInWave, EveryNumberOfTheCatalogueComesBackAsItsEntry)
{
    const uint8_t sizes[] = {10, 33, 29, 15, 22, 51, 24, 5, 3, 4};
    std::set<int> numbers;
    for (uint8_t c = 0; c < UI_BUILT_IN_CATEGORY_COUNT; ++c) {
        ASSERT_EQ(ui_lib_built_in_get_category_size(c), sizes[c]) << int(c);
        for (uint8_t i = 0; i < sizes[c]; ++i) {
            uint8_t n = 0;
            ASSERT_EQ(ui_lib_built_in_get_wave_number(c, i, &n), 1) << int(c) << "/" << int(i);
            ASSERT_NE(ui_lib_built_in_get_wave_name(c, i), nullptr) << int(c) << "/" << int(i);
            EXPECT_TRUE(numbers.insert(n).second) << "number " << int(n) << " twice";
            ASSERT_GE(cfg_if_set_arb_current_wave(0, n), 0) << int(n);
            in_ui([&] {
                EXPECT_EQ(ui_lib_built_in_get_cfg_wave_category(), c) << int(n);
                EXPECT_EQ(ui_lib_built_in_get_cfg_wave_index(), i) << int(n);
                ui_lib_built_in_sync_from_cfg();
                EXPECT_EQ(ui_lib_built_in_get_curr_category(), c) << int(n);
                EXPECT_EQ(ui_lib_built_in_get_focus_index(c), i) << int(n);
                EXPECT_EQ(ui_lib_built_in_get_wave_count(c), sizes[c]) << int(n);
            });
        }
    }
    std::set<int> expected;
    for (int n = 2; n <= 201; ++n) {
        if (n != 31 && n != 32 && n != 33 && n != 50) {
            expected.insert(n);
        }
    }
    EXPECT_EQ(numbers, expected);
}

// The Part's examples of names and numbers, and the runs' seams.
TEST_F(UiLibBuiltInWave, NamesAndNumbersFollowTheCatalogueRuns)
{
    struct case_t {
        uint8_t category, index;
        const char* name;
        int number;
    };
    const case_t cases[] = {
        {kCommon, 0, "StairUp", 2},        {kCommon, 3, "Trapezia", 7},     {kCommon, 4, "Ppulse", 5},
        {kCommon, 9, "SineVer", 52},       {kMath, 7, "X^3", 17},           {kMath, 8, "Airy", 109},
        {kMath, 19, "Sinc", 18},           {kMath, 32, "Cauchy", 125},      {kEngine, 2, "Chirp", 28},
        {kEngine, 5, "AmpALT", 53},        {kEngine, 28, "MCNoise", 79},    {kWindow, 14, "TukeyWin", 146},
        {4, 21, "ACotH", 139},             {kSquare, 0, "SquareDuty01", 147}, {kSquare, 9, "SquareDuty18", 156},
        {kSquare, 35, "SquareDuty70", 182}, {kSquare, 49, "SquareDuty98", 196}, {kSquare, 50, "SquareDuty99", 197},
        {6, 19, "ECG15", 104},             {7, 4, "PWM", 84},               {kFilter, 2, "Chebyshev2", 66},
        {kDemo, 3, "demo2_16kpts", 201},
    };
    for (const case_t& c : cases) {
        const char* name = ui_lib_built_in_get_wave_name(c.category, c.index);
        EXPECT_STREQ(name, c.name) << int(c.category) << "/" << int(c.index);
        uint8_t n = 0;
        EXPECT_EQ(ui_lib_built_in_get_wave_number(c.category, c.index, &n), 1);
        EXPECT_EQ(n, c.number) << c.name;
    }
}

// Pairs outside the catalogue: no name, no number, the out left as it was.
TEST_F(UiLibBuiltInWave, PairsOutsideTheCatalogueHaveNoNameAndNoNumber)
{
    const std::pair<int, int> pairs[] = {{kSquare, 51}, {kDemo, 4}, {10, 0}, {255, 0}, {kCommon, 10}, {kFilter, 255}};
    for (const auto& p : pairs) {
        const uint8_t c = static_cast<uint8_t>(p.first), i = static_cast<uint8_t>(p.second);
        EXPECT_EQ(ui_lib_built_in_get_wave_name(c, i), nullptr) << p.first << "/" << p.second;
        uint8_t n = 0xAA;
        EXPECT_EQ(ui_lib_built_in_get_wave_number(c, i, &n), 0) << p.first << "/" << p.second;
        EXPECT_EQ(n, 0xAA);
    }
}

// Numbers no entry carries: those the configuration holds synchronise to
// Common's first entry; 31 to 33 name Engine's first, anything else
// Common's.
TEST_F(UiLibBuiltInWave, NumbersOutsideTheCatalogueLandOnAFirstEntry)
{
    EXPECT_EQ(synced_from(28), std::make_pair(kEngine, std::string("Chirp")));
    EXPECT_EQ(synced_from(15), std::make_pair(kMath, std::string("Root3")));
    for (int n : {0, 1, 50}) {
        EXPECT_EQ(synced_from(n), std::make_pair(kCommon, std::string("StairUp"))) << n;
    }
    // Numbers the configuration never holds, mapped as they would be.
    const std::pair<int, uint8_t> mapped[] = {{31, kEngine}, {32, kEngine}, {33, kEngine}, {202, kCommon},
                                              {255, kCommon}, {258, kCommon}, {-1, kCommon}};
    for (const auto& m : mapped) {
        uint8_t c = 0xAA, i = 0xAA;
        ui_lib_built_in_find_number(m.first, &c, &i);
        EXPECT_EQ(c, m.second) << m.first;
        EXPECT_EQ(i, 0) << m.first;
    }
}

// Synchronising leaves the category's page: Square's focus may lie on the
// page not shown. Selecting a page focuses its first entry.
TEST_F(UiLibBuiltInWave, SyncKeepsThePageAndPageSelectionFocusesItsFirstEntry)
{
    for (uint8_t page : {0, 1}) {
        in_ui([&] { ui_lib_built_in_set_page(kSquare, page); });
        EXPECT_EQ(synced_from(185), std::make_pair(kSquare, std::string("SquareDuty76")));
        in_ui([&] {
            EXPECT_EQ(ui_lib_built_in_get_focus_index(kSquare), 38);
            EXPECT_EQ(ui_lib_built_in_get_page(kSquare), page);
        });
    }
    in_ui([] {
        ui_lib_built_in_select_page(kCommon, 0);
        ui_lib_built_in_set_wave_count(kSquare, 0);
        ui_lib_built_in_select_page(kSquare, 1);
        EXPECT_EQ(ui_lib_built_in_get_curr_category(), kSquare);
        EXPECT_EQ(ui_lib_built_in_get_page(kSquare), 1);
        EXPECT_EQ(ui_lib_built_in_get_focus_index(kSquare), 35);
        EXPECT_STREQ(ui_lib_built_in_get_wave_name(kSquare, 35), "SquareDuty70");
        EXPECT_EQ(ui_lib_built_in_get_wave_count(kSquare), 51);
        ui_lib_built_in_select_page(kSquare, 0);
    });
}

// A category above 9 is refused by every setter and reads as 0; the state
// of the categories is left as it was.
TEST_F(UiLibBuiltInWave, CategoriesAbove9AreRefusedAndReadAs0)
{
    in_ui([] {
        ui_lib_built_in_select_page(kFilter, 0);
        ui_lib_built_in_set_applied_category(kDemo);
        for (uint8_t c : {10, 11, 255}) {
            EXPECT_EQ(ui_lib_built_in_set_curr_category(c), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_set_applied_category(c), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_set_focus_index(c, 3), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_set_wave_count(c, 3), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_set_page(c, 1), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_get_focus_index(c), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_get_wave_count(c), 0) << int(c);
            EXPECT_EQ(ui_lib_built_in_get_page(c), 0) << int(c);
            ui_lib_built_in_select_page(c, 0);
        }
        EXPECT_EQ(ui_lib_built_in_get_curr_category(), kFilter);
        EXPECT_EQ(ui_lib_built_in_get_applied_category(), kDemo);
        for (uint8_t c = 0; c < UI_BUILT_IN_CATEGORY_COUNT; ++c) {
            EXPECT_LE(ui_lib_built_in_get_page(c), 1) << int(c);
        }
        ui_lib_built_in_set_applied_category(kCommon);
    });
}

// The focused wave written as the arbitrary wave of the current channel
// (CH2 here), its category the applied one and its menu the category's.
TEST_F(UiLibBuiltInWave, TheCarrierWriteReachesTheCurrentChannel)
{
    struct case_t {
        uint8_t category, index;
        int number;
        uint16_t menu;
    };
    const case_t cases[] = {{kSquare, 9, 156, 12}, {kDemo, 3, 201, 13}, {kWindow, 14, 146, 11}, {kFilter, 0, 64, 12}};
    ASSERT_GE(cfg_if_set_arb_current_wave(0, 2), 0);
    for (const case_t& c : cases) {
        int result = 0;
        uint16_t menu = 0;
        in_ui([&] {
            ui_lib_set_curr_ch(1);
            ui_lib_built_in_select_page(c.category, 0);
            ui_lib_built_in_set_focus_index(c.category, c.index);
            result = ui_lib_built_in_set_arb_to_bswv_wave();
            ui_lib_built_in_get_category_menu(&menu);
        });
        EXPECT_EQ(result, 1) << c.number;
        EXPECT_EQ(cfg_if_get_arb_current_wave(1), c.number);
        EXPECT_EQ(menu, c.menu) << c.number;
    }
    EXPECT_EQ(cfg_if_get_arb_current_wave(0), 2) << "the other channel keeps its wave";
}

// A focus without an entry writes nothing and gives 0; a wave the channel
// cannot take (its download fails while it outputs the arbitrary wave) gives
// the configuration's refusal, and the channel keeps its wave.
TEST_F(UiLibBuiltInWave, TheCarrierWriteAnswersWhatTheConfigurationDid)
{
    ASSERT_GE(cfg_if_set_arb_current_wave(1, 10), 0);
    int result = -100;
    in_ui([&] {
        ui_lib_set_curr_ch(1);
        ui_lib_built_in_select_page(kFilter, 0);
        ui_lib_built_in_set_focus_index(kFilter, 3);
        result = ui_lib_built_in_set_arb_to_bswv_wave();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(cfg_if_get_arb_current_wave(1), 10);

    ASSERT_GE(cfg_if_set_current_bswv(1, CFG_WAVE_ARB), 0);
    ASSERT_GE(cfg_if_set_ch_switch(1, 1), 0);  // the hardware plays the channel from now on
    sim_fpga().fail_block_transfer_at(1);
    in_ui([&] {
        ui_lib_built_in_set_focus_index(kFilter, 1);
        result = ui_lib_built_in_set_arb_to_bswv_wave();
    });
    sim_fpga().fail_block_transfer_at(0);
    EXPECT_LT(result, 0);
    EXPECT_EQ(cfg_if_get_arb_current_wave(1), 10);
}

// The modulating wave: taken while CH2 modulates with AM, refused (-12)
// while it does not, each answer handed back; no entry writes nothing.
TEST_F(UiLibBuiltInWave, TheModulationWriteAnswersWhatTheConfigurationDid)
{
    auto write = [](uint8_t category, uint8_t index) {
        int result = -100;
        vek_test::run_in_module(MOD_ID_UI, [&] {
            ui_lib_set_curr_ch(1);
            ui_lib_built_in_select_page(category, 0);
            ui_lib_built_in_set_focus_index(category, index);
            result = ui_lib_built_in_set_arb_to_mod_wave();
        });
        return result;
    };
    auto mod_wave = [] {
        int n = -1;
        EXPECT_EQ(cfg_if_get_mod_build_in_arb_wave(1, &n), 1);
        return n;
    };
    ASSERT_GE(cfg_if_set_wave_switch(1, kModulation), 0);
    ASSERT_GE(cfg_if_set_mod_type(1, 1), 0);
    // A written entry makes Arb the modulation shape and selects its key;
    // no entry does neither.
    auto shape_notes = [] {
        std::vector<std::string> seen;
        for (const std::string& note : ui_lib_stand_in_notes()) {
            if (note == "mod_ui_switch_mod_shape 6" || note == "mod_ui_update_menu_shape_focus_button") {
                seen.push_back(note);
            }
        }
        return seen;
    };
    const size_t before = shape_notes().size();
    EXPECT_EQ(write(kEngine, 2), 1);
    EXPECT_EQ(mod_wave(), 28);
    const std::vector<std::string> after = shape_notes();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(after[before], "mod_ui_switch_mod_shape 6");
    EXPECT_EQ(after[before + 1], "mod_ui_update_menu_shape_focus_button");
    EXPECT_EQ(write(kDemo, 9), 0);
    EXPECT_EQ(mod_wave(), 28);
    EXPECT_EQ(shape_notes().size(), before + 2);

    ASSERT_GE(cfg_if_set_wave_switch(1, kNoRunMode), 0);
    EXPECT_EQ(write(kMath, 5), RESULT_REFUSED);
    ASSERT_GE(cfg_if_set_wave_switch(1, kModulation), 0);
    EXPECT_EQ(mod_wave(), 28);
}

}  // namespace

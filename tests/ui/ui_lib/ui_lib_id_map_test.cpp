// The UI's id maps: each pair both ways, the first pair of a key winning,
// and a missing key entered with 0.
#include "ui/ui_lib/ui_lib_id_map.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using lookup_t = int (*)(const int*, int*);

struct bound_map_t {
    const char* name;
    lookup_t ui_to_cfg;
    lookup_t cfg_to_ui;
    std::map<int, int> forward;  // every key the start-up enters
    std::map<int, int> reverse;
};

const std::vector<bound_map_t>& bound_maps()
{
    static const std::vector<bound_map_t> maps = {
        {"state", ui_lib_state_ui_to_cfg, ui_lib_state_cfg_to_ui, {{0, 1}, {1, 0}}, {{1, 0}, {0, 1}}},
        {"channel", ui_lib_ch_ui_to_cfg, ui_lib_ch_cfg_to_ui, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        {"unit",
         ui_lib_unit_ui_to_cfg,
         ui_lib_unit_cfg_to_ui,
         {{5, 11}, {6, 12}, {7, 13}, {8, 14}, {9, 15}, {10, 16}, {11, 17}, {12, 18}, {13, 19}, {14, 13}, {15, 14},
          {16, 14}},
         // 13 and 14 keep the first UI unit entered for them: 7 and 8.
         {{11, 5}, {12, 6}, {13, 7}, {14, 8}, {15, 9}, {16, 10}, {17, 11}, {18, 12}, {19, 13}}},
        {"wave",
         ui_lib_wave_ui_to_cfg,
         ui_lib_wave_cfg_to_ui,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {"run mode",
         ui_lib_function_mode_ui_to_cfg,
         ui_lib_function_mode_cfg_to_ui,
         {{0, 3}, {1, 0}, {2, 2}, {3, 1}},
         {{3, 0}, {0, 1}, {2, 2}, {1, 3}}},
        {"point", ui_lib_point_ui_to_cfg, ui_lib_point_cfg_to_ui, {{0, 1}, {1, 0}}, {{1, 0}, {0, 1}}},
        {"separator",
         ui_lib_separator_ui_to_cfg,
         ui_lib_separator_cfg_to_ui,
         {{0, 0}, {1, 1}, {2, 2}},
         {{0, 0}, {1, 1}, {2, 2}}},
        {"coupling mode",
         ui_lib_coupling_mode_ui_to_cfg,
         ui_lib_coupling_mode_cfg_to_ui,
         {{0, 0}, {1, 1}},
         {{0, 0}, {1, 1}}},
    };
    return maps;
}

class UiLibIdMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_lib_init_id_maps(); }
};

void expect_pairs(const char* name, const char* way, lookup_t lookup, const std::map<int, int>& pairs)
{
    for (const auto& p : pairs) {
        int value = -99;
        EXPECT_EQ(lookup(&p.first, &value), 1) << name << " " << way << " " << p.first;
        EXPECT_EQ(value, p.second) << name << " " << way << " " << p.first;
    }
}

TEST_F(UiLibIdMap, EveryPairOfTheEightMapsAnswersBothWays)
{
    for (const bound_map_t& m : bound_maps()) {
        expect_pairs(m.name, "to the configuration", m.ui_to_cfg, m.forward);
        expect_pairs(m.name, "to the UI", m.cfg_to_ui, m.reverse);
    }
}

// A key a map lacks answers 1 with 0, and stays entered with 0: the unit
// map sends pico and 17 to code 0, and a later pair for the key does not
// replace it.
TEST_F(UiLibIdMap, AMissingKeyAnswersZeroAndIsEntered)
{
    struct miss_t {
        lookup_t lookup;
        int key;
    } misses[] = {
        {ui_lib_unit_ui_to_cfg, 4},  {ui_lib_unit_ui_to_cfg, 17},         {ui_lib_unit_cfg_to_ui, 10},
        {ui_lib_unit_cfg_to_ui, 20}, {ui_lib_function_mode_cfg_to_ui, 7}, {ui_lib_state_ui_to_cfg, 2},
        {ui_lib_wave_ui_to_cfg, -1}, {ui_lib_separator_cfg_to_ui, 3},
    };
    for (const miss_t& m : misses) {
        for (int pass = 0; pass < 2; ++pass) {
            int value = -99;
            EXPECT_EQ(m.lookup(&m.key, &value), 1) << m.key;
            EXPECT_EQ(value, 0) << m.key << " pass " << pass;
        }
    }
    // The pairs the maps hold are untouched by the misses.
    for (const bound_map_t& m : bound_maps()) {
        expect_pairs(m.name, "to the configuration", m.ui_to_cfg, m.forward);
        expect_pairs(m.name, "to the UI", m.cfg_to_ui, m.reverse);
    }
    int ignored = 0;
    const int key = 0;
    EXPECT_EQ(ui_lib_unit_ui_to_cfg(nullptr, &ignored), 0);
    EXPECT_EQ(ui_lib_unit_ui_to_cfg(&key, nullptr), 0);
}

TEST(UiLibIdMapPairs, TheFirstPairOfAKeyWinsInEachDirection)
{
    ui_lib_id_map_t map;
    const int pairs[][2] = {{1, 10}, {1, 20}, {2, 10}, {3, 30}};
    for (const auto& p : pairs) {
        EXPECT_EQ(ui_lib_id_map_add_pair(&map, &p[0], &p[1]), 1);
    }
    // UI 1 keeps 10; its second pair still entered 20 -> 1 backwards.
    EXPECT_EQ(map.forward, (std::map<int, int>{{1, 10}, {2, 10}, {3, 30}}));
    EXPECT_EQ(map.reverse, (std::map<int, int>{{10, 1}, {20, 1}, {30, 3}}));

    int value = -1;
    const int missing = 7;
    EXPECT_EQ(ui_lib_id_map_find(&map, &missing, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(map.forward.at(7), 0);
    EXPECT_EQ(map.reverse.count(7), 0u) << "a forward miss enters nothing backwards";
    EXPECT_EQ(ui_lib_id_map_find_reverse(&map, &missing, &value), 1);
    EXPECT_EQ(map.reverse.at(7), 0);
    // A pair entered after the miss does not replace its 0.
    const int seven = 7, seventy = 70;
    ui_lib_id_map_add_pair(&map, &seven, &seventy);
    ui_lib_id_map_find(&map, &seven, &value);
    EXPECT_EQ(value, 0);

    EXPECT_EQ(ui_lib_id_map_add_pair(nullptr, &seven, &seventy), 0);
    EXPECT_EQ(ui_lib_id_map_find(nullptr, &seven, &value), 0);
    EXPECT_EQ(ui_lib_id_map_find_reverse(&map, &seven, nullptr), 0);
}

}  // namespace

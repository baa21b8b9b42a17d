// The UI's id maps (ui_lib_id_map.h).
#include "ui/ui_lib/ui_lib_id_map.h"

#include <initializer_list>
#include <utility>

#include "ui/menus/burst/burst_ui.h"
#include "ui/menus/mod/mod_ui.h"
#include "ui/menus/sweep/sweep_ui.h"

namespace {

// Lookups go through operator[], so reading can change the map. A key looked up before its pair is
// added stays at 0, because the later emplace finds the key present and leaves it alone; the maps
// must be filled before the first lookup.
int find_in(std::map<int, int>& map, const int* key, int* value)
{
    if (key == nullptr || value == nullptr) {
        return 0;
    }
    *value = map[*key];  // a missing key is entered with 0
    return 1;
}

// Each name indexes the array in map_of. kMaps stands last so that it equals the number of maps; a
// new map goes in before it.
enum : int { kState, kCh, kUnit, kWave, kFunctionMode, kPoint, kSeparator, kCouplingMode, kMaps };

// The eight maps, read by the UI task until the process ends.
ui_lib_id_map_t& map_of(int index)
{
    // Built on first use and never freed, so no lookup can meet a destroyed map at exit. The index
    // is not checked and must be below kMaps.
    static ui_lib_id_map_t* maps = new ui_lib_id_map_t[kMaps];
    return maps[index];
}

void fill(int index, std::initializer_list<std::pair<int, int>> pairs)
{
    for (const auto& p : pairs) {
        ui_lib_id_map_add_pair(&map_of(index), &p.first, &p.second);
    }
}

}  // namespace

int ui_lib_id_map_add_pair(ui_lib_id_map_t* map, const int* ui_id, const int* cfg_id)
{
    if (map == nullptr || ui_id == nullptr || cfg_id == nullptr) {
        return 0;
    }
    // emplace keeps an existing entry, and the two directions are independent: a pair can be new
    // forward while its reverse is already taken. The result is 1 even when neither went in.
    map->forward.emplace(*ui_id, *cfg_id);
    map->reverse.emplace(*cfg_id, *ui_id);
    return 1;
}

int ui_lib_id_map_find(ui_lib_id_map_t* map, const int* key, int* value)
{
    return map == nullptr ? 0 : find_in(map->forward, key, value);
}

int ui_lib_id_map_find_reverse(ui_lib_id_map_t* map, const int* key, int* value)
{
    return map == nullptr ? 0 : find_in(map->reverse, key, value);
}

#define UI_LIB_ID_MAP_OPS(name, index)                                                         \
    int ui_lib_##name##_ui_to_cfg(const int* key, int* value)                                  \
    {                                                                                          \
        return ui_lib_id_map_find(&map_of(index), key, value);                                 \
    }                                                                                          \
    int ui_lib_##name##_cfg_to_ui(const int* key, int* value)                                  \
    {                                                                                          \
        return ui_lib_id_map_find_reverse(&map_of(index), key, value);                         \
    }

UI_LIB_ID_MAP_OPS(state, kState)
UI_LIB_ID_MAP_OPS(ch, kCh)
UI_LIB_ID_MAP_OPS(unit, kUnit)
UI_LIB_ID_MAP_OPS(wave, kWave)
UI_LIB_ID_MAP_OPS(function_mode, kFunctionMode)
UI_LIB_ID_MAP_OPS(point, kPoint)
UI_LIB_ID_MAP_OPS(separator, kSeparator)
UI_LIB_ID_MAP_OPS(coupling_mode, kCouplingMode)

#undef UI_LIB_ID_MAP_OPS

void ui_lib_init_id_maps()
{
    fill(kState, {{0, 1}, {1, 0}});
    fill(kCh, {{0, 0}, {1, 1}});
    // Order matters here: 14, 15 and 16 are further UI ids for codes 13 and 14. Because 7 and 8
    // are entered first, code 13 leads back to 7 and code 14 to 8, while UI id 16 still gives 14.
    fill(kUnit, {{5, 11}, {6, 12}, {7, 13}, {8, 14}, {9, 15}, {10, 16}, {11, 17}, {12, 18}, {13, 19}, {14, 13},
                 {15, 14}, {16, 14}});
    fill(kWave, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {5, 5}});
    fill(kFunctionMode, {{0, 3}, {1, 0}, {3, 1}, {2, 2}});
    fill(kPoint, {{0, 1}, {1, 0}});
    fill(kSeparator, {{0, 0}, {1, 1}, {2, 2}});
    fill(kCouplingMode, {{0, 0}, {1, 1}});
    mod_ui_init_id_maps();
    sweep_ui_init_id_maps();
    burst_ui_init_id_maps();
}

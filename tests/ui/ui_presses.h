// The UI tests' key handler of soft-key buttons: it notes each call.
#pragma once

#include <stdint.h>

#include <vector>

#include "ui/ui_if/ui_if_menu_wm.h"

namespace ui_test {

struct press_t {
    uint16_t menu_id;
    int key, pressed_cnt;
    uint16_t button_id;
};

// The calls, oldest first.
inline std::vector<press_t>& presses()
{
    static std::vector<press_t> calls;
    return calls;
}

inline int note_press(uint16_t menu_id, ui_if_key_info_t key, uint16_t button_id)
{
    presses().push_back({menu_id, key.key, key.pressed_cnt, button_id});
    return 0;
}

}  // namespace ui_test

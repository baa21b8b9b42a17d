// The test's own applying of the built-in list's focused wave, linked in
// place of the arbitrary-wave menus' stand-in: it notes each call with the
// category and focus it found, and does nothing else.
#pragma once

#include <stdint.h>

#include <vector>

namespace built_in_fake {

struct apply_t {
    uint8_t category, focus_index;
};

// The calls, oldest first (UI task only, or while it is idle).
std::vector<apply_t>& applied();

}  // namespace built_in_fake

// The fake of the built-in list's apply (built_in_fake.h).
#include "tests/ui/fakes/built_in_fake.h"

#include "ui/menus/arb/arb_menus.h"
#include "ui/ui_lib/ui_lib_built_in_wave.h"

namespace built_in_fake {

std::vector<apply_t>& applied()
{
    static std::vector<apply_t> calls;
    return calls;
}

}  // namespace built_in_fake

void built_in_ui_apply_focus_wave()
{
    const uint8_t c = ui_lib_built_in_get_curr_category();
    built_in_fake::applied().push_back({c, ui_lib_built_in_get_focus_index(c)});
}

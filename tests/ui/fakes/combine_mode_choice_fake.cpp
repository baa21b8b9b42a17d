// Fakes of the combine and mode choice handlers (combine_mode_choice_fake.h).
#include "tests/ui/fakes/combine_mode_choice_fake.h"

#include "ui/menus/combine/wave_combine_menu.h"
#include "ui/menus/mode/mode_menu.h"

// The handlers below append their own names to this one list, which lasts for the whole program,
// so entries stay until a caller clears them.
std::vector<std::string>& ui_fake::combine_mode_choices()
{
    // Built on first use, so even a call during another file's static initialisation finds a
    // constructed list.
    static std::vector<std::string> calls;
    return calls;
}

// The name is a plain literal: renaming a handler does not change what it records.
void wave_combine_ui_change_ch1() { ui_fake::combine_mode_choices().push_back("wave_combine_ui_change_ch1"); }
void wave_combine_ui_change_ch2() { ui_fake::combine_mode_choices().push_back("wave_combine_ui_change_ch2"); }
void mode_ui_select_phase_locked() { ui_fake::combine_mode_choices().push_back("mode_ui_select_phase_locked"); }
void mode_ui_select_independent() { ui_fake::combine_mode_choices().push_back("mode_ui_select_independent"); }

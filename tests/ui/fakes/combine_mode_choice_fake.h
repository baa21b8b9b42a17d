// Fakes of the wave combine's and the channel mode's choice handlers (the
// combine screen's selectors and the mode screen's pictures hand their
// touches to them): each records its calls, in order, and does nothing
// else. Linked in place of the weak stand-ins by every test program that
// includes this header.
#pragma once

#include <string>
#include <vector>

namespace ui_fake {

// The handlers called so far, by name ("wave_combine_ui_change_ch1", ...),
// oldest first; cleared by the test.
std::vector<std::string>& combine_mode_choices();

}  // namespace ui_fake

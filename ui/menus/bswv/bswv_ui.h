// Stand-in: the basic-wave menu logic until it is built. Only the harmonic
// type's text is here, read from the configuration.
#pragma once

// "Even", "Odd" or "All" for the channel's harmonic type 0, 1 or 2; "" for
// any other answer.
const char* bswv_ui_get_harmonic_type_str(int ch);

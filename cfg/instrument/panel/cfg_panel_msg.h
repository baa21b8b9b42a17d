// Client functions of the front-panel LEDs, the board test and the touch
// adjustment. Each sends one device-wide request to the Config task and
// waits; each answers the request's result.
#pragma once

#include <map>
#include <string>

// One LED (16 all of them) on or off; save and restore every LED's state.
int cfg_if_set_led(int led, int state);
int cfg_if_save_led();
int cfg_if_restore_led();
// The chips' self checks into the caller's map (name -> "pass" or
// "failed(<information>)"): 1 when all passed, -12 when one failed or no
// chip answered (the map then stays as it was).
int cfg_if_board_test(std::map<std::string, std::string>* out);
// The touch reader's settling delay (ms), and the controller's raw X and Y.
int cfg_if_set_touch_adjust_time(int ms);
int cfg_if_get_touch_adjust_raw_coordinate(int* x, int* y);

// Client functions of the wave combine. Each sends one request for the
// channel to the Config task and waits.
#pragma once

// The handler's answer: 1, 0 when combining is not allowed (the switch is
// then 0), -13 for a channel other than 0 or 1 or a value other than 0 or 1.
int cfg_if_set_wave_combine_switch(int ch, int on);
// The request's result (1); the switch is written to *on.
int cfg_if_get_wave_combine_switch(int ch, int* on);

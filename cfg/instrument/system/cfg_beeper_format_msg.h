// Client functions of the beeper and the number format, and the Config
// task's "up" query. Each sends one device-wide request to the Config task
// and waits. A get answers the value, or the request's negative code when
// the request failed.
#pragma once

// 1 as soon as the Config task handles messages.
int cfg_if_get_is_init_finished();
// 1 on, 0 off; the set answers 1.
int cfg_if_set_beeper(int on);
int cfg_if_get_beeper();
// Kind 0 the key click, any other the alert tone; the request's result.
int cfg_if_set_beeping(int kind);
// Point 1 dot, 0 comma; separator 0 off, 1 on, 2 space. The sets answer 1.
int cfg_if_set_number_format_point(int point);
int cfg_if_get_number_format_point();
int cfg_if_set_number_format_seperator(int separator);
int cfg_if_get_number_format_seperator();

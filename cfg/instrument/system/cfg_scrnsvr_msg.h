// Client functions of the screen saver. Each sends one request to the
// Config task and waits. Delays are in seconds. A get answers the value, or
// the request's negative code when the request failed.
#pragma once

int cfg_if_set_scrnsvr_time(int seconds);
int cfg_if_get_scrnsvr_time();
// Wakes the screen: backlight on, countdown restarted with the delay. It
// does not mark the settings changed. The send result (0 once handled), or
// MESSAGE_SYNC_BAD_ID when the class never registered (nothing sent).
int cfg_if_reset_scrnsvr();
// The active flag (1 while blanked); a set stores the flag only.
int cfg_if_set_scrnsvr_flag(int active);
int cfg_if_get_scrnsvr_flag();

// Client functions of the sync output. Each sends one request to the Config
// task and waits. The state travels with channel 0; the channel change
// carries the new channel in the request's channel field. A get answers the
// value, or the request's negative code when the request failed.
#pragma once

// 1, or -12 when the sync output cannot be switched on (-13 for a state
// other than 0 or 1).
int cfg_if_set_sync_state(int state);
int cfg_if_get_sync_state();
// 1, or -13 for a channel the sync output cannot follow now (the wrappers
// refuse a channel other than 0, 1 or -100 without sending; the handler
// refuses -100).
int cfg_if_set_sync_ch(int ch);
int cfg_if_get_sync_ch();

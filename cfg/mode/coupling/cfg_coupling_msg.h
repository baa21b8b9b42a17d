// Client functions of the channel coupling, tracking and phase mode. Each
// sends one device-wide request (channel 0) to the Config task and waits.
// A set answers the handler's result; an int get answers the value itself.
// Types: 0 frequency, 1 amplitude, 2 phase.
#pragma once

#include "core/unit_value.h"

int cfg_if_set_coupling_switch(int type, int on);
int cfg_if_get_coupling_switch(int type);
int cfg_if_set_coupling_basic_ch(int ch);
int cfg_if_get_coupling_basic_ch();
int cfg_if_set_coupling_mode(int type, int mode);
int cfg_if_get_coupling_mode(int type);
int cfg_if_set_coupling_ratio(int type, double ratio);
double cfg_if_get_coupling_ratio(int type);
// The deviation's value field is taken as it is (hertz, volts peak-to-peak
// or degrees); the get answers it with unit code 14.
int cfg_if_set_coupling_dev(int type, unit_value_t dev);
unit_value_t cfg_if_get_coupling_dev(int type);
int cfg_if_set_coupling_track(int on);
int cfg_if_get_coupling_track();
int cfg_if_set_track_or_special_coupling(int on);
int cfg_if_get_track_or_special_coupling();
int cfg_if_set_enable_reset_dds(int on);
int cfg_if_get_enable_reset_dds();
// 1 PHASE-LOCKED, 0 INDEPENDENT.
int cfg_if_set_channel_mode(int mode);
int cfg_if_get_channel_mode();

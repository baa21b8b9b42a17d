// The wave combine of one channel: while its switch is on, the channel
// outputs the sum of both channels' waves (CH1+CH2). While either channel
// combines, the FPGA gets the combining channels and a common scale from
// the two amplitudes, both channels share one output load, and the
// amplitudes and offsets are kept so that their sums stay within the range
// both channels allow. One object per channel, a member of the channel
// object; used only in the Config task.
#pragma once

#include <string>

#include "core/message.h"

class cfg_wave_combine_main_t {
public:
    // Channel, switch 0, the settings key.
    void init(int ch);
    // Stores the channel and rebuilds the key prefix (after a channel copy).
    void set_channel(int ch);
    int other_ch() const { return channel == 0 ? 1 : 0; }

    // 1; 0 when combining is not allowed (the switch becomes 0); -13 for a
    // value other than 0 or 1 (nothing changes). Aligns the loads and sets
    // both amplitudes again.
    int set_switch(int on);
    int get_switch() const { return combine_switch; }
    // After a change of the channels: switches combining off on both when it
    // is no longer allowed, sends the combine bit, aligns the load and the
    // scale.
    void update();
    // The sum checks: 1 when no channel combines, else 1 or the clamp code
    // after correcting both channels' stored values.
    int check_amp();
    int check_offset();
    // The sum check of amplitude coupling on this channel: the new value and
    // the partner's lowered so that their sum fits this channel's maximum
    // (-10), else 1.
    int check_coupled_amp_ratio(double ratio, double* value, double* partner);
    int check_coupled_amp_dev(double dev, double* value, double* partner);

    // The switch under "ch_<n>:wv_main:wave_combine_switch:"; a load keeps
    // the switch in force when the key is missing or holds anything but 0
    // or 1, and does not reach the hardware.
    void save(const std::string& path);
    void load(const std::string& path);

private:
    // Load alignment: from_this copies this channel's load to the other,
    // else the other's to this one; only while a channel combines.
    void align_load(bool from_this);
    void apply_amps();
    void send_scale();

    int channel = 0;
    int combine_switch = 0;
    std::string key_prefix;  // "ch_<n>:wv_main:"
};

// 1 when combining is possible with the present waves: always on a series
// that combines square waves, else only while neither channel is a square.
int cfg_wave_combine_allowed();
int cfg_wave_combine_any_on();
// Both channels' amplitudes (a DC channel counts 0) and offsets (the DC
// level for a DC wave), in volts.
double cfg_wave_combine_sum_amp();
double cfg_wave_combine_sum_offset();

// Registers the combine switch message with the Config task's receiver.
void cfg_wave_combine_register_messages(message_receive_t& receiver);

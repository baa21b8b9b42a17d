// Stand-in: the wave combine of the two channels; combining is off, its checks pass and nothing is updated.
#pragma once

#include <string>

#include "core/message.h"

class cfg_wave_combine_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int get_switch() const { return 0; }
    int check_amp() { return 1; }
    int check_offset() { return 1; }
    void update() {}
    int other_ch() const { return channel == 0 ? 1 : 0; }

private:
    int channel = 0;
};
int cfg_wave_combine_any_on();
double cfg_wave_combine_sum_amp();
double cfg_wave_combine_sum_offset();

// Registers nothing with the Config task's receiver.
void cfg_wave_combine_register_messages(message_receive_t& receiver);

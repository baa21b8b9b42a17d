// Stand-in: the wave combine of the two channels; combining is off, its checks pass and nothing is updated.
#include "cfg/mode/cfg_wave_combine_main.h"

#include "cfg/root/cfg_main.h"

// Answers questions about both channels at once, reading the channel objects anew at each call:
// whether either combines, and what their amplitudes and offsets add up to. As get_switch is fixed
// at 0 here, the first answer is 0.
int cfg_wave_combine_any_on()
{
    return (cfg_main_get_wave_combine(0)->get_switch() == 1 || cfg_main_get_wave_combine(1)->get_switch() == 1) ? 1
                                                                                                                : 0;
}

double cfg_wave_combine_sum_amp()
{
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        cfg_bswv_main_t* b = cfg_main_get_bswv(ch);
        // A DC channel adds no amplitude, but its offset still counts in the offset sum.
        if (b->get_wave_type() != CFG_WAVE_DC) {
            unit_value_t a{};
            b->get_amp(&a);
            sum += a.value;
        }
    }
    return sum;
}

double cfg_wave_combine_sum_offset()
{
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        unit_value_t o{};
        cfg_main_get_bswv(ch)->get_offset(&o);
        sum += o.value;
    }
    return sum;
}

void cfg_wave_combine_register_messages(message_receive_t&) {}

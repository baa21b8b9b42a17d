/*
 * Holds the word, ready flag and read count of a simulated converter in separate atomics, so the
 * test's setters need no lock while reads combine them.
 */
#include "platform/sim/sim_fpga_cali.h"

#include <atomic>

#include "platform/fpga_regs.h"

namespace {

std::atomic<uint16_t> g_word{0};
std::atomic<bool> g_dead{false};
std::atomic<int> g_reads{0};

}  // namespace

void sim_fb_adc_set_word(uint16_t word)
{
    // The ready bit is stripped here so that only sim_fb_adc_read decides it.
    g_word = static_cast<uint16_t>(word & ~DRV_FB_ADC_READY);
}

void sim_fb_adc_set_dead(bool dead)
{
    g_dead = dead;
}

int sim_fb_adc_reads()
{
    return g_reads.load();
}

uint16_t sim_fb_adc_read()
{
    ++g_reads;
    return g_dead ? g_word.load() : static_cast<uint16_t>(g_word.load() | DRV_FB_ADC_READY);
}

void sim_fb_adc_reset()
{
    g_word = 0;
    g_dead = false;
    g_reads = 0;
}

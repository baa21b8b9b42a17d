#include "platform/sim/sim_fpga_amp.h"

#include <mutex>

#include "drv/drv_regs.h"

namespace {

std::mutex g_lock;
std::vector<uint16_t> g_table[2];
uint16_t g_hc4051 = 0;

}  // namespace

std::vector<uint16_t> sim_freq_resp_table(int ch)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_table[ch == 0 ? 0 : 1];
}

int sim_hc4051_input()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_hc4051 & DRV_HC4051_INPUT_MASK;
}

bool sim_hc4051_enabled()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return (g_hc4051 & DRV_HC4051_ENABLE) != 0;
}

int sim_relay_stages(uint16_t relay_word, int series, int ch)
{
    const int c = ch == 0 ? 0 : 1;
    const uint16_t* bits = series == 1 ? DRV_RELAY_MIREL_STAGES[c] : DRV_RELAY_TOVAN_STAGES[c];
    const int n = series == 1 ? DRV_MIREL_STAGES : DRV_TOVAN_STAGES;
    int stages = 0;
    for (int k = 0; k < n; ++k) {
        if (relay_word & bits[k]) {
            stages |= 1 << k;
        }
    }
    return stages;
}

bool sim_relay_dc_path(uint16_t relay_word, int series, int ch)
{
    const int c = ch == 0 ? 0 : 1;
    return (relay_word & (series == 1 ? DRV_RELAY_MIREL_DC_PATH[c] : DRV_RELAY_TOVAN_DC_PATH[c])) != 0;
}

void sim_amp_on_write(int reg, uint16_t value)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (int ch = 0; ch < 2; ++ch) {
        if (reg == DRV_REG_FREQ_RESP_ADDR_RESET[ch]) {
            g_table[ch].clear();
        } else if (reg == DRV_REG_FREQ_RESP_TABLE[ch]) {
            g_table[ch].push_back(value);
        }
    }
    if (reg == DRV_REG_HC4051) {
        g_hc4051 = value;
    }
}

void sim_amp_reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_table[0].clear();
    g_table[1].clear();
    g_hc4051 = 0;
}

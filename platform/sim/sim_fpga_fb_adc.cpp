/*
 * Works out the ADC word that a feedback reading gives, from a linear plant and the current
 * register and relay values. A read picks the multiplexer input, turns it into volts and rounds
 * those to a word. The plant comes from a set call or from the input file, and the file is looked
 * at only on a multiplexer write, so reads alone do not notice a change in it. g_lock guards the
 * plant, its on flag, the last file text and the dither position; the volts, word and dither
 * functions use none of these and need no lock.
 */
#include "platform/sim/sim_fpga_fb_adc.h"

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/fpga_regs.h"
#include "platform/plat.h"
#include "platform/sim/sim_ad9122.h"
#include "platform/sim/sim_fpga_amp.h"
#include "platform/sim/sim_plat.h"

namespace {

std::mutex g_lock;
bool g_on = false;
sim_fb_plant_t g_plant{};
// A reset clears this, so an unchanged file is applied again at the next multiplexer write.
// Turning the plant off keeps it, so the same text does not turn the plant back on.
std::string g_file_text;  // input/fb_adc.txt as last applied
int g_dither_step = 0;     // the next read's place in the dither sequence

double db_to_ratio(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The plant the file describes; false when it names none.
bool plant_of_file(const std::string& text, sim_fb_plant_t& out)
{
    bool have_series = false;
    sim_fb_plant_t p{};
    for (const auto& setting : plat_sim_settings(text)) {
        const std::string& key = setting.first;
        const std::string& value = setting.second;
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // No number could be parsed, so the setting is skipped and earlier ones stand.
        if (end == value.c_str()) {
            continue;
        }
        if (key == "series") {
            // This replaces the whole plant, so channel settings count only after the series line,
            // and a second series line discards those before it.
            p = sim_fb_plant_default(v == 0 ? 0 : 1);
            have_series = true;
        } else if (have_series && key.size() > 4 && key.compare(0, 2, "ch") == 0 && key[3] == '.') {
            // Files count channels from 1: "ch2." is index 1, and any other character there falls
            // to index 0.
            const int ch = key[2] == '2' ? 1 : 0;
            const std::string field = key.substr(4);
            if (field == "dac_zero") {
                // Solves offset + volts per code x code = 0. In series 1, dac_zero=100 gives
                // 0.0001 x 100 = 0.01 V, the default offset.
                p.ch[ch].dac_offset = -p.ch[ch].dac_delta_volt * v;
            } else if (field == "adder_zero") {
                p.ch[ch].adder_offset = -p.ch[ch].adder_volt * v;
            }
        }
    }
    out = p;
    return have_series;
}

// The caller holds g_lock. A missing file changes nothing, so a plant set by a test stays on.
void follow_file_locked()
{
    std::ifstream in(plat_sim_root() + "input/fb_adc.txt");
    if (!in) {
        return;
    }
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // Without this check each multiplexer write would overwrite a plant set by a test and restart
    // the dither.
    if (text == g_file_text) {
        return;
    }
    g_file_text = text;
    sim_fb_plant_t p;
    // Changed text without a usable series line turns the plant off but leaves g_plant as it was.
    g_on = plant_of_file(text, p);
    if (g_on) {
        g_plant = p;
        g_dither_step = 0;
    }
}

}  // namespace

sim_fb_plant_t sim_fb_plant_default(int series)
{
    sim_fb_plant_t p{};
    p.series = series == 0 ? 0 : 1;
    // The larger series averages 100 readings for every zeroing step and
    // its band is a sixth of a count: it needs the dither. The smaller
    // series' wave-DAC offset search takes single readings, which a count
    // of dither would stop up to a count early, and its band already holds
    // the default plant's zero word.
    p.dither = p.series == 0;
    // Inputs not assigned below stay idle and read as 0 V, which gives the word at adc_zero, not
    // word 0.
    for (sim_fb_input_t& in : p.inputs) {
        in = {SIM_FB_IDLE, 0};
    }
    if (p.series == 1) {
        p.adc_bits = 12;
        p.dac_bits = 14;
        p.multiplier = true;
        p.full_scale = false;
        p.fsc_floor = 1.0;
        p.adc_zero = 2044.1;
        p.adc_pos_counts = -825.6;
        p.adc_neg_counts = -824.9;
        p.ctl_ch = 1;
        p.ctl_zero_code = 15;
        p.ctl_codes_per_volt = 10745;
        p.inputs[2] = {SIM_FB_DAC_POINT, 0};
        p.inputs[1] = {SIM_FB_DAC_POINT, 1};
        p.inputs[7] = {SIM_FB_OUTPUT_POINT, 0};
        p.inputs[4] = {SIM_FB_OUTPUT_POINT, 1};
        p.inputs[5] = {SIM_FB_CONTROL_DAC, 1};
        for (sim_fb_channel_t& c : p.ch) {
            // Offset code 100 zeroes the DAC point; the adder lines are
            // 120 - 10750 x V and, through the amplifier, 100 - 1115 x V.
            const double amp = 10750.0 / 1115.0;
            c.dac_delta_volt = -0.0001;
            c.dac_offset = 100 * 0.0001;
            c.wave_volt = 0.5625;
            c.mult_gain = 1.0;
            // With the zero at -1 V the factor is control + 1, so multiplier code 0 passes the
            // wave unchanged.
            c.mult_zero = -1.0;
            c.path_gain_db = 2.4;
            c.stage_gain_db[0] = -10.0;
            c.stage_gain_db[1] = -20.0;
            c.stage_gain_db[2] = 20 * std::log10(amp);
            c.stage_gain_db[3] = 0.0;
            c.dc_path_wave = 1.0;
            c.adder_volt = -1.0 / 10750.0;
            c.adder_offset = 120.0 / 10750.0;
            // With the amplifier in, (120 - code) / 10750 x 10750 / 1115 plus this offset comes to
            // (100 - code) / 1115, so the zero moves from code 120 to code 100.
            c.amp_offset = (100.0 - 120.0) / 1115.0;
        }
    } else {
        p.adc_bits = 14;
        p.dac_bits = 16;
        p.multiplier = false;
        p.full_scale = true;
        // A full-scale sample then gives 0.7 V at full-scale code 0 and 2.55 V at code 1023.
        p.fsc_floor = 0.7 / 2.55;
        p.adc_zero = 2071.8;
        p.adc_pos_counts = -817.87;
        p.adc_neg_counts = -816.26;
        p.ctl_ch = 0;
        p.ctl_zero_code = 22;
        p.ctl_codes_per_volt = 10742.6;
        p.inputs[3] = {SIM_FB_DAC_POINT, 0};
        p.inputs[0] = {SIM_FB_DAC_POINT, 1};
        p.inputs[7] = {SIM_FB_OUTPUT_POINT, 0};
        p.inputs[2] = {SIM_FB_OUTPUT_POINT, 1};
        p.inputs[5] = {SIM_FB_CONTROL_DAC, 0};
        for (sim_fb_channel_t& c : p.ch) {
            // Offset code 0 zeroes the DAC point; the adder lines are
            // 61 + 10740.69 x V and, through the amplifier, 66.68 + 1728.05 x V.
            const double amp = 10740.690318 / 1728.045334;
            c.dac_delta_volt = 0.0001;
            c.dac_offset = 0.0;
            c.wave_volt = 2.55;
            c.mult_gain = 1.0;
            c.mult_zero = 0.0;
            c.path_gain_db = -2.14;
            c.stage_gain_db[0] = -7.96;
            c.stage_gain_db[1] = -15.91;
            c.stage_gain_db[2] = -23.87;
            c.stage_gain_db[3] = 20 * std::log10(amp);
            c.dc_path_wave = 1.0;
            c.adder_volt = 1.0 / 10740.690318;
            c.adder_offset = -61.0 / 10740.690318;
            // Moves the zero from code 61 to code 66.68 once the amplifying stage is in, since
            // (code - 61) + (61 - 66.68) = code - 66.68.
            c.amp_offset = (61.0 - 66.680166) / 1728.045334;
        }
    }
    return p;
}

// The last file text is left alone: the same file does not displace this plant, but a changed one
// does at the next multiplexer write.
void sim_fb_plant_set(const sim_fb_plant_t& plant)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_plant = plant;
    g_on = true;
    g_dither_step = 0;
}

void sim_fb_plant_off()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_on = false;
}

bool sim_fb_plant_on()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_on;
}

sim_fb_plant_t sim_fb_plant()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_plant;
}

double sim_fb_plant_volts(const sim_fb_plant_t& p, const sim_fb_view_t& view, sim_fb_input_t input)
{
    const int ch = input.ch == 0 ? 0 : 1;
    const sim_fb_channel_t& c = p.ch[ch];
    const uint16_t* regs = view.regs;
    if (input.point == SIM_FB_CONTROL_DAC) {
        // The channel comes from the plant's ctl_ch; the input's own channel is not used here.
        const int code = regs[DRV_REG_CTL_DAC[p.ctl_ch == 0 ? 0 : 1]];
        return (code - p.ctl_zero_code) / p.ctl_codes_per_volt;
    }
    if (input.point != SIM_FB_DAC_POINT && input.point != SIM_FB_OUTPUT_POINT) {
        return 0.0;
    }
    // Scales to -1 ... 1: with 14 bits the divisor is 8192, so a sample of 4096 gives 0.5.
    const double sample = view.wave_sample[ch] / std::ldexp(1.0, p.dac_bits - 1);
    double factor = 1.0;
    if (p.multiplier) {
        // The register holds a signed code, so the cast must come before scaling; 0xFFFF is -1,
        // not 65535.
        const double control = static_cast<int16_t>(regs[DRV_REG_MULTIPLIER[ch]]) * 3.0 / 32767.0;
        factor *= c.mult_gain * (control - c.mult_zero);
    }
    if (p.full_scale) {
        factor *= p.fsc_floor + (1.0 - p.fsc_floor) * view.fsc_code[ch] / 1023.0;
    }
    // The factors scale the wave only, so the DAC point's offset does not move with the multiplier
    // or full scale.
    const double dac_point = c.dac_offset + c.dac_delta_volt * static_cast<int16_t>(regs[DRV_REG_DAC_DELTA[ch]]) +
                             c.wave_volt * sample * factor;
    if (input.point == SIM_FB_DAC_POINT) {
        return dac_point;
    }
    const int stages = sim_relay_stages(view.relay_word, p.series, ch);
    const int count = p.series == 1 ? DRV_MIREL_STAGES : DRV_TOVAN_STAGES;
    double gain_db = c.path_gain_db;
    // Gains add in dB, which multiplies the ratios: in series 1 the first two stages give 2.4 - 10
    // - 20 = -27.6 dB.
    for (int k = 0; k < count; ++k) {
        if (stages & (1 << k)) {
            gain_db += c.stage_gain_db[k];
        }
    }
    double wave_gain = db_to_ratio(gain_db);
    if (sim_relay_dc_path(view.relay_word, p.series, ch)) {
        wave_gain *= c.dc_path_wave;
    }
    double adder = c.adder_offset + c.adder_volt * static_cast<int16_t>(regs[DRV_REG_ADDER_DAC[ch]]);
    // The last stage amplifies the adder as well as the wave; its gain is already in wave_gain, so
    // only the adder is scaled here.
    if (stages & (1 << (count - 1))) {
        adder = adder * db_to_ratio(c.stage_gain_db[count - 1]) + c.amp_offset;
    }
    return wave_gain * dac_point + adder;
}

uint16_t sim_fb_plant_word(const sim_fb_plant_t& p, double volts, double dither_counts)
{
    // The two slopes meet at adc_zero. In series 0, 1 V gives 2071.8 - 817.87 = 1253.93, so word
    // 1254.
    const double counts =
        p.adc_zero + (volts >= 0 ? p.adc_pos_counts : p.adc_neg_counts) * volts + dither_counts;
    const double top = std::ldexp(1.0, p.adc_bits) - 1;
    // Holding before rounding keeps the result within the converter's width, so the cast to 16
    // bits cannot wrap.
    const double held = counts < 0 ? 0 : (counts > top ? top : counts);
    return static_cast<uint16_t>(std::lround(held));
}

double sim_fb_dither(int k)
{
    // 7 is prime to the period: consecutive reads step through the offsets
    // out of order, so a few reads already spread over the count.
    const int n = SIM_FB_DITHER_PERIOD;
    // The double modulo folds a negative k into the period. Steps 0, 1 and 2 take places 0, 7 and
    // 14, giving -0.475, -0.125 and 0.225 counts.
    const int place = (((k % n) + n) % n * 7) % n;
    return (place + 0.5) / n - 0.5;
}

int sim_fb_fsc_code(int ch)
{
    const int low = ch == 0 ? 0x44 : 0x40;
    // The low register gives bits 0 to 7 and the next one bits 8 and 9: 0xFF and 0x03 make 1023.
    return sim_ad9122_reg(low) | ((sim_ad9122_reg(low + 1) & 0x3) << 8);
}

bool sim_fb_plant_read(const sim_fb_view_t& view, uint16_t* word)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The word is left untouched while the plant is off, so the caller must supply its own.
    if (!g_on) {
        return false;
    }
    const sim_fb_input_t input = g_plant.inputs[view.regs[DRV_REG_HC4051] & DRV_HC4051_INPUT_MASK];
    double dither = 0;
    if (g_plant.dither) {
        dither = sim_fb_dither(g_dither_step);
        // Only dithered reads advance the sequence, whichever input is selected, so an average
        // needs a whole period of reads on one input.
        g_dither_step = (g_dither_step + 1) % SIM_FB_DITHER_PERIOD;
    }
    *word = sim_fb_plant_word(g_plant, sim_fb_plant_volts(g_plant, view, input), dither);
    return true;
}

void sim_fb_plant_on_write(int reg)
{
    // Other registers return without taking the lock or touching the file.
    if (reg == DRV_REG_HC4051) {
        std::lock_guard<std::mutex> guard(g_lock);
        follow_file_locked();
    }
}

// g_plant keeps its values, but they have no effect on reads until a set call or the file turns
// the plant on again.
void sim_fb_plant_reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_on = false;
    g_file_text.clear();
    g_dither_step = 0;
}

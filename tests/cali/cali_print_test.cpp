// The text print of each series with its defaults, line by line against
// the formats and the default values the data are specified with, ending
// with the print's own length.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "tests/support/app_dir.h"

namespace {

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string f(const char* format, ...)
{
    // vsnprintf cuts off whatever does not fit, so an expected line must stay below 256 characters
    // or the comparison fails on a shortened text.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Compares line by line first, so that a mismatch reports one line number instead of two whole
// prints. The function returns void because the ASSERT macros leave it with a plain return; the
// caller carries on after a failure.
void expect_lines(const std::string& got, const std::string& want)
{
    const std::vector<std::string> g = vek_test::split_lines(got);
    const std::vector<std::string> w = vek_test::split_lines(want);
    // Equal counts are required before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(g.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        ASSERT_EQ(g[i], w[i]) << "line " << i;
    }
    EXPECT_EQ(got, want);  // the line ends and blanks too
}

TEST(CaliPrint, SmallerSeriesDefaults)
{
    std::string w = "\n[INFO START]mirel_cali_data:\n" + std::string(68, '+') + "\n";
    w += "fb_delta = 2044.100000  \nfb_pos_slope = -825.600000  \nfb_neg_slope = -824.900000  \n";
    // The control delta prints in hexadecimal, 0xf for 15, while its slope prints as a decimal
    // number.
    w += "controler.delta = 0xf  \ncontroler.slope = 10745.000000  \n";
    for (int ch = 0; ch < 2; ++ch) {
        w += f("cali_ch_data[ch=%d].dac_delta = %d  \n", ch, 100);
        w += f("cali_ch_data[ch=%d].adder.delta = %lf  \n", ch, 120.0);
        w += f("cali_ch_data[ch=%d].adder.slope = %lf  \n", ch, -10750.0);
        w += f("cali_ch_data[ch=%d].adder_amplifier.delta = %lf  \n", ch, 100.0);
        w += f("cali_ch_data[ch=%d].adder_amplifier.slope = %lf  \n", ch, -1115.0);
        w += f("cali_ch_data[ch=%d].ac_adder_gain = %lf  \n", ch, 2.4);
        w += f("cali_ch_data[ch=%d].first_coarse_gain = %lf  \n", ch, -10.0);
        w += f("cali_ch_data[ch=%d].second_coarse_gain = %lf  \n", ch, -20.0);
        w += f("cali_ch_data[ch=%d].third_coarse_gain = %lf    \n", ch, 20.0);
        w += f("cali_ch_data[ch=%d].duty.delta = %lf  \n", ch, 0.0);
        w += f("cali_ch_data[ch=%d].duty.slope = %lf  \n", ch, 1.0);
        // Six decimals are printed, so this default, a factor of one half in dB, appears as
        // -6.020600.
        w += f("cali_ch_data[ch=%d].pi_match_attenuation_gain = %lf  \n", ch, -6.020599913279624);
        for (int i = 0; i <= 40; ++i) {
            w += f("cali_ch_data[ch=%d].sine_delta[%d] = %lf  \n", ch, i, 0.0);
        }
        for (int i = 0; i <= 40; ++i) {
            w += f("cali_ch_data[ch=%d].square_delta[%d] = %lf  \n", ch, i, 0.0);
        }
        for (int i = 0; i <= 40; ++i) {
            // The 41 points run over control volts from -1 to 1 in steps of 0.05. Output volts go
            // from 0.045 at i = 0 to 4.545 at i = 40; the square table below has the factor 1.7
            // and ends at 5.151.
            w += f("cali_ch_data[ch=%d].sine_multi_data[%d] = {multiplier_ctrl_volt=%lf, multiplier_output_volt=%lf}  \n",
                   ch, i, 0.05 * i - 1, (0.075 * i + 0.03) * 1.5);
        }
        for (int i = 0; i <= 40; ++i) {
            w += f("cali_ch_data[ch=%d].square_multi_data[%d] = {multiplier_ctrl_volt=%lf, "
                   "multiplier_output_volt=%lf}  \n",
                   ch, i, 0.05 * i - 1, (0.075 * i + 0.03) * 1.7);
        }
        for (int state = 0; state < 2; ++state) {
            for (int i = 0; i < 8; ++i) {
                w += f("low_freq_response[ch=%d][state=%d][index=%d] = %lf;\n", ch, state, i, 0.0);
            }
            // A blank line closes each group of eight, and one more closes the channel, so two
            // blank lines stand between channels.
            w += "\n";
        }
        w += "\n";
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int sheet = 0; sheet < 2; ++sheet) {
            for (int i = 0; i < 13; ++i) {
                // Point 0 sits at 1 MHz, not at 0; from point 1 on the frequency is i times 5 MHz,
                // up to 60 MHz.
                w += f("cali_frq_data[ch=%d][sheet=%d][index=%d].{ freq = %lf, compensate = %lf }\n", ch, sheet, i,
                       i == 0 ? 1000000.0 : i * 5000000.0, 0.0);
            }
            w += "\n";
        }
        w += "\n";
    }
    w += "[INFO END]\n" + std::string(68, '-') + "\n";
    // Measured before the last line is added, so the printed length covers everything above that
    // line but not the line itself.
    const int len = static_cast<int>(w.size());
    w += f("cali info string len = %d = 0x%x = %f M\n", len, len, len / 1048576.0);

    cali_data_mirel_t data;
    // Starts with text in it to show that the print replaces the string and does not append to it.
    std::string text = "replaced";
    data.cali_print_to_string(text);
    expect_lines(text, w);
}

TEST(CaliPrint, LargerSeriesDefaults)
{
    std::string w = "\n[INFO START]tovan_cali_data:\n" + std::string(68, '+') + "\n";
    w += "dac_smp = 2  \nfb_delta = 2071.800000  \nfb_pos_slope = -817.870000  \nfb_neg_slope = -816.260000  \n";
    // As in the smaller series the delta is hexadecimal: 0x16 is 22.
    w += "ctl_delta = 0x16  \nctl_slope = 10742.600000  \n";
    for (int ch = 0; ch < 2; ++ch) {
        w += f("cali_ch_data[ch=%d].dac_delta = %d  \n", ch, 0);
        w += f("cali_ch_data[ch=%d].adder_delta = %lf  \n", ch, 61.0);
        w += f("cali_ch_data[ch=%d].adder_amplifier_delta = %lf  \n", ch, 66.680166);
        w += f("cali_ch_data[ch=%d].dc_adder_slope = %lf  \n", ch, 10740.690318);
        w += f("cali_ch_data[ch=%d].dc_coarse_slope = %lf  \n", ch, 1728.045334);
        w += f("cali_ch_data[ch=%d].ac_adder_gain = %lf  \n", ch, 0.0);
        w += f("cali_ch_data[ch=%d].first_coarse_gain = %lf  \n", ch, -7.96);
        w += f("cali_ch_data[ch=%d].second_coarse_gain = %lf  \n", ch, -15.91);
        w += f("cali_ch_data[ch=%d].third_coarse_gain = %lf    \n", ch, -23.87);
        w += f("cali_ch_data[ch=%d].fifth_coarse_gain = %lf    \n", ch, 15.91);
        w += f("cali_ch_data[ch=%d].invariable_gain = %lf    \n", ch, -2.14);
        // 33 points spread over codes 0 to 1023, with the fraction cut off: j = 1 gives 31 and j =
        // 32 exactly 1023. The volts rise from 1.4 to 5.1 over the same points.
        for (int j = 0; j <= 32; ++j) {
            w += f("cali_ch_data[ch=%d].dac_line_data[index=%d].fsc = %d :volt = %lf \n", ch, j,
                   static_cast<int>(std::floor(j * 31.96875)), 1.4 + 0.115625 * j);
        }
        w += "\n";
    }
    for (int ch = 0; ch < 2; ++ch) {
        // Eight sheets per channel here against two in the smaller series, and 10 MHz steps, so
        // the last point is at 120 MHz.
        for (int sheet = 0; sheet < 8; ++sheet) {
            for (int i = 0; i < 13; ++i) {
                w += f("cali_frq_data[ch=%d][sheet=%d][index=%d].{ freq = %lf, compensate = %lf }\n", ch, sheet, i,
                       i == 0 ? 1000000.0 : i * 10000000.0, 0.0);
            }
            w += "\n";
        }
        w += "\n";
    }
    // These rows carry only a compensation and no frequency, ten to a sheet, with the same blank
    // lines after each sheet and each channel.
    for (int ch = 0; ch < 2; ++ch) {
        for (int sheet = 0; sheet < 2; ++sheet) {
            for (int i = 0; i < 10; ++i) {
                w += f("low_freq_resp_comp[ch=%d][sheet=%d][index=%d].{ compensate = %lf }\n", ch, sheet, i, 0.0);
            }
            w += "\n";
        }
        w += "\n";
    }
    w += f("freq_counter_line{delta = %lf,slope = %lf}\n", 13107.2, 10922.666666666666);
    w += "[INFO END]\n" + std::string(68, '-') + "\n";
    // The length goes through 16 bits in this series, so a print of 70000 characters would report
    // 4464. The line also has no size in M, unlike the one of the smaller series.
    const unsigned len = static_cast<uint16_t>(w.size());
    w += f("cali info string len = %u = 0x%x\n", len, len);

    std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
    // Carried but never printed.
    data->cali_set_spare_coarse_gain(0, 99.0);
    std::string text;
    data->cali_print_to_string(text);
    expect_lines(text, w);
}

}  // namespace

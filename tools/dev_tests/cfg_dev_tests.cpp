// The configuration self-tests: set-and-read-back checks of the basic-wave
// and arbitrary-wave client functions, the modulation depth, the board
// test, the limit file, the statistics accumulator, a conversion request
// and the CSV column pattern.
#include <regex.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/instrument/files/cfg_outside_file_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "core/unit_value.h"
#include "core/vek_os.h"
#include "tools/dev_tests/dev_tests.h"

namespace {

// Each self-test drives the configuration client functions, prints what it saw and answers 1 for
// passed or 0 for failed. Most numeric settings go through set_and_read, which sends a value with
// this unit code and reads it back; framed puts opening and closing lines around a test's output.
// Tests that combine steps join their 0/1 answers with &, so a failing step does not keep the
// others from running. The settings are not restored afterwards, so a test leaves its values
// behind for the next one. Waits go through dev_test_sleep, whose sleeper can be replaced.
constexpr int kBase = 14;  // the base unit code

// Null selects gos_sleep. The pointer is shared by all tests here, so a replacement should be in
// place before a test that waits is started.
dev_test_sleep_fn g_sleeper = nullptr;

using set_fn = int (*)(int, double, int);
using get_fn = int (*)(int, double*, int*);

// Sets the value in base units and reads it back. With print, the values
// are shown and the answer is 1 when the read succeeded; otherwise they are
// compared, shown only on a difference, and the answer is 1 when value and
// unit code came back equal.
int set_and_read(int ch, set_fn set, get_fn get, double value, const char* set_label, const char* get_label,
                 bool print)
{
    set(ch, value, kBase);
    // Starting from zero keeps the printout and the comparison defined even when the getter fails
    // without writing anything.
    double got = 0;
    int unit = 0;
    const int read = get(ch, &got, &unit);
    // The comparison is exact, with no tolerance. A decimal such as 1.1 still passes when the same
    // double comes back, but a value rounded on the way does not. The setter's own answer is
    // dropped; only what is read back counts.
    const bool same = read > 0 && got == value && unit == kBase;
    // With print false, setting 2000.0 and reading 2000.0 with unit 14 prints nothing, while
    // reading 1999.5 prints both values.
    if (print || !same) {
        // %f shows six decimals, so two values that differ further down, such as 1.1 and
        // 1.10000001, look alike in the output although they were judged different.
        std::printf("ch = %d\n%s%f\nsetting_unit = %d\n%s%f\ngetting_unit = %d\n", ch, set_label, value, kBase,
                    get_label, got, unit);
    }
    // With print true a differing value still gives 1, as only the read has to succeed.
    return (print ? read > 0 : same) ? 1 : 0;
}

// Reduces the client's positive answer to exactly 1, because callers join results with a bitwise
// &: an answer of 2 joined with 1 would give 0.
int set_type(int ch, int type) { return cfg_if_set_current_bswv(ch, type) > 0 ? 1 : 0; }

// A test's opening and closing lines around its body.
template <typename body_t>
int framed(const char* name, const body_t& body)
{
    std::printf("%s++\n", name);
    // The body runs to its end between the two lines, so its own output falls inside the frame;
    // its answer is passed on unchanged.
    const int result = body();
    std::printf("%s--\n", name);
    return result;
}

}  // namespace

// Passing null goes back to gos_sleep. The function is called in place of the real wait and gets
// the number of seconds.
void dev_test_set_sleeper(dev_test_sleep_fn sleeper) { g_sleeper = sleeper; }

void dev_test_sleep(unsigned seconds)
{
    if (g_sleeper) {
        g_sleeper(seconds);
    } else {
        gos_sleep(seconds);
    }
}

int cfg_test_bswv_current_ch()
{
    return framed("cfg_test_bswv_current_ch", [] {
        int ok = 1;
        // Two channels in turn make sure that at least the second pass asks for a real change,
        // whichever channel was current before. The second channel stays current afterwards.
        for (int ch : {CFG_CH1, CFG_CH2}) {
            cfg_if_set_current_ch(ch);
            if (cfg_if_get_current_ch() != ch) {
                std::printf(ch == CFG_CH1 ? "CFG_CH1 test failed!\n" : "CFG_CH2 test failed!\n");
                ok = 0;
            }
        }
        // A failure on one channel sticks, but the other is still tried.
        return ok;
    });
}

// Waits three seconds before the first request, then answers with the type test alone; the change
// of channel is not checked here.
int cfg_test_bswv_run()
{
    dev_test_sleep(3);
    cfg_if_set_current_ch(CFG_CH1);
    return cfg_test_bswv_type(CFG_CH1);
}

// Only the waveform type decides the result. The answers to the output switch, amplitude and
// frequency requests are dropped, and the channel is left switched on with the DC type requested
// last.
int cfg_test_bswv_type(int ch)
{
    cfg_if_set_ch_switch(ch, 1);
    cfg_if_set_bswv_amp(ch, 3.0, kBase);
    cfg_if_set_bswv_frq(ch, 6000.0, kBase);
    cfg_if_set_current_bswv(ch, CFG_WAVE_DC);
    const int type = cfg_if_get_current_bswv(ch);
    std::printf("setting type = %d\ngetting_type = %d\n", CFG_WAVE_DC, type);
    return type == CFG_WAVE_DC ? 1 : 0;
}

int cfg_test_bswv_frq(int ch)
{
    return set_and_read(ch, cfg_if_set_bswv_frq, cfg_if_get_bswv_frq, 2000.0, "setting_frq = ", "getting_frq = ",
                        false);
}

// Unlike the frequency test this one prints its values and passes on any successful read, so a
// period other than 0.002 has to be spotted in the output.
int cfg_test_bswv_prd(int ch)
{
    return set_and_read(ch, cfg_if_set_bswv_prd, cfg_if_get_bswv_prd, 0.002, "setting_prd = ", "getting_prd = ",
                        true);
}

int cfg_test_bswv_amp_offset(int ch)
{
    return framed("cfg_test_bswv_amp_offset", [ch] {
        // The amplitude is compared before the offset is sent, so a change that the offset causes
        // to the amplitude would go unnoticed.
        const int amp = set_and_read(ch, cfg_if_set_bswv_amp, cfg_if_get_bswv_amp, 1.1, "setting_amp = ",
                                     "getting_data = ", false);
        const int offset = set_and_read(ch, cfg_if_set_bswv_offset, cfg_if_get_bswv_offset, 2.1,
                                        "setting_offset = ", "getting_data = ", false);
        return amp & offset;
    });
}

// Both parts only need a successful read. The dBm request follows the Vrms one and is the last
// level sent.
int cfg_test_bswv_amp_vrms_dbm(int ch)
{
    const int vrms = set_and_read(ch, cfg_if_set_bswv_amp_by_vrms, cfg_if_get_bswv_amp_by_vrms, 0.002,
                                  "setting_vrms = ", "getting_vrms = ", true);
    const int dbm = set_and_read(ch, cfg_if_set_bswv_amp_by_dbm, cfg_if_get_bswv_amp_by_dbm, 0.002,
                                 "setting_dbm = ", "getting_dbm = ", true);
    return vrms & dbm;
}

int cfg_test_bswv_hlevel_llevel(int ch)
{
    return framed("cfg_test_bswv_hlevel_llevel", [ch] {
        // The high level is sent and compared first, then the low one; 1.1 and -1.2 keep high
        // above low, 2.3 apart.
        const int high = set_and_read(ch, cfg_if_set_bswv_hlevel, cfg_if_get_bswv_hlevel, 1.1, "setting_hlevel = ",
                                      "getting_data = ", false);
        const int low = set_and_read(ch, cfg_if_set_bswv_llevel, cfg_if_get_bswv_llevel, -1.2, "setting_llevel = ",
                                     "getting_data = ", false);
        return high & low;
    });
}

int cfg_test_bswv_phase(int ch)
{
    return framed("cfg_test_bswv_phase", [ch] {
        return set_and_read(ch, cfg_if_set_bswv_phase, cfg_if_get_bswv_phase, 180.0, "setting_phase = ",
                            "getting_phase = ", false);
    });
}

// Passes only if the type request is accepted and the duty comes back as exactly 23.0.
int cfg_test_bswv_square_duty(int ch)
{
    return framed("cfg_test_bswv_square_duty", [ch] {
        return set_type(ch, CFG_WAVE_SQUARE) &
               set_and_read(ch, cfg_if_set_bswv_square_duty, cfg_if_get_bswv_square_duty, 23.0, "setting = ",
                            "getting = ", false);
    });
}

int cfg_test_bswv_ramp_sym(int ch)
{
    return framed("cfg_test_bswv_ramp_sym", [ch] {
        return set_type(ch, CFG_WAVE_RAMP) &
               set_and_read(ch, cfg_if_set_bswv_sym, cfg_if_get_bswv_sym, 23.0, "setting = ", "getting = ", false);
    });
}

// Here the duty is shown but not compared, so the type request and a successful read are enough.
int cfg_test_bswv_pulse_duty(int ch)
{
    return framed("cfg_test_bswv_pulse_duty", [ch] {
        return set_type(ch, CFG_WAVE_PULSE) &
               set_and_read(ch, cfg_if_set_bswv_pulse_duty, cfg_if_get_bswv_pulse_duty, 23.0, "setting = ",
                            "getting = ", true);
    });
}

// Does not select the pulse type, so the width is tried on whatever waveform the channel has. It
// prints an opening line but no closing one.
int cfg_test_bswv_pulse_width(int ch)
{
    std::printf("cfg_test_bswv_pulse_width++\n");
    return set_and_read(ch, cfg_if_set_bswv_pulse_width, cfg_if_get_bswv_pulse_width, 0.00025, "width setting = ",
                        "width getting = ", true);
}

int cfg_test_bswv_pulse_edges(int ch)
{
    // The type is requested in a statement of its own, ahead of the three edge tests, because none
    // of them selects it. Rise and fall need only a successful read, while the delay must match
    // exactly, so a differing delay alone makes the answer 0.
    const int type = set_type(ch, CFG_WAVE_PULSE);
    const int rise = cfg_test_bswv_pulse_rise(ch);
    const int fall = cfg_test_bswv_pulse_fall(ch);
    const int delay = cfg_test_bswv_pulse_delay(ch);
    return type & rise & fall & delay;
}

int cfg_test_bswv_pulse_rise(int ch)
{
    return framed("cfg_test_bswv_pulse_rise", [ch] {
        return set_and_read(ch, cfg_if_set_bswv_pulse_rise, cfg_if_get_bswv_pulse_rise, 0.00025, "rise setting = ",
                            "rise getting = ", true);
    });
}

int cfg_test_bswv_pulse_fall(int ch)
{
    return framed("cfg_test_bswv_pulse_fall", [ch] {
        return set_and_read(ch, cfg_if_set_bswv_pulse_fall, cfg_if_get_bswv_pulse_fall, 0.00025, "fall setting = ",
                            "fall getting = ", true);
    });
}

int cfg_test_bswv_pulse_delay(int ch)
{
    return framed("cfg_test_bswv_pulse_delay", [ch] {
        return set_and_read(ch, cfg_if_set_bswv_pulse_delay, cfg_if_get_bswv_pulse_delay, 0.00025, "setting = ",
                            "getting = ", false);
    });
}

// The noise type is not selected here, and both values are only shown. In the output the mean
// appears under the label "setting_offset".
int cfg_test_bswv_noise_stdev_mean(int ch)
{
    return framed("cfg_test_bswv_noise_stdev_mean", [ch] {
        const int stdev = set_and_read(ch, cfg_if_set_bswv_noise_stdev, cfg_if_get_bswv_noise_stdev, 1.1,
                                       "setting_stdev = ", "getting_data = ", true);
        const int mean = set_and_read(ch, cfg_if_set_bswv_noise_mean, cfg_if_get_bswv_noise_mean, 2.1,
                                      "setting_offset = ", "getting_data = ", true);
        return stdev & mean;
    });
}

int cfg_test_bswv_arb_mode(int ch)
{
    int ok = 1;
    // Trying both values means at least one pass asks for a change from the earlier mode; mode 1
    // remains set.
    for (int mode : {0, 1}) {
        cfg_if_set_arb_mode(ch, mode);
        const int got = cfg_if_get_arb_mode(ch);
        std::printf("ch = %dset arb mode = %d, get arb mode = %d\n", ch, mode, got);
        ok &= got == mode ? 1 : 0;
    }
    return ok;
}

// Counts whether the type, the wave number and the sample rate were accepted; the amplitude,
// frequency and mode answers are dropped and nothing is read back. The three-second wait separates
// the basic settings from the selection of the wave.
int cfg_test_bswv_arb_current_wave(int ch)
{
    return framed("cfg_test_bswv_arb_current_wave", [ch] {
        int ok = set_type(ch, CFG_WAVE_ARB);
        cfg_if_set_bswv_amp(ch, 3.0, kBase);
        cfg_if_set_bswv_frq(ch, 6000.0, kBase);
        dev_test_sleep(3);
        ok &= cfg_if_set_arb_current_wave(ch, 203) > 0 ? 1 : 0;
        cfg_if_set_arb_mode(ch, 1);
        ok &= cfg_if_set_arb_sample_rate(ch, 16384000.0, kBase) > 0 ? 1 : 0;
        return ok;
    });
}

// The getter's answer is not looked at, but a read that writes nothing still fails, since the rate
// would stay 0. The value 3400 stands in the request, the printout and the comparison, and the
// three must be changed together.
int cfg_test_bswv_arb_sample_rate(int ch)
{
    cfg_if_set_arb_sample_rate(ch, 3400.0, kBase);
    double rate = 0;
    int unit = 0;
    cfg_if_get_arb_sample_rate(ch, &rate, &unit);
    std::printf("ch = %dset rate = %d, get rate = %f\n", ch, 3400, rate);
    std::printf("ch = %dset unit = %d, get unit = %d\n", ch, kBase, unit);
    return rate == 3400.0 && unit == kBase ? 1 : 0;
}

int cfg_test_modwv()
{
    dev_test_sleep(1);
    // With & both channels are tried even if one fails; && could skip the second.
    return cfg_test_modwv_am(CFG_CH1) & cfg_test_modwv_am(CFG_CH2);
}

// Starting from 0, a depth that is never written cannot pass for 100.0.
int cfg_test_modwv_am(int ch)
{
    const double depth = 100.0;
    cfg_if_set_mod_deviation(ch, depth);
    double got = 0;
    cfg_if_get_mod_deviation(ch, &got);
    std::printf("cfg_test_modwv_am::setting_deep = %f\ncfg_test_modwv_am::getting_deep = %f\n", depth, got);
    return got == depth ? 1 : 0;
}

// Sets nothing beforehand: it passes when the centre frequencies already held for both channels
// are above zero. The units are not looked at.
int cfg_test_sweepwv()
{
    const unit_value_t first = cfg_if_get_sweep_center_frq(CFG_CH1);
    std::printf("cfg_test_sweepwv::1data.data = %f\n", first.value);
    const unit_value_t second = cfg_if_get_sweep_center_frq(CFG_CH2);
    std::printf("cfg_test_sweepwv::2data.data = %f\n", second.value);
    return first.value > 0 && second.value > 0 ? 1 : 0;
}

int cfg_test_csv(const std::string& folder)
{
    std::printf("cfg_test_csv+++++++++++\n");
    // The folder must end with its separator, as the file name is appended directly: "/tmp/" gives
    // "/tmp/LUM00001.CSV", but "/tmp" gives "/tmpLUM00001.CSV".
    const std::string source = folder + "LUM00001.CSV";
    const int sent = cfg_if_outfile2bin_request(CFG_CH1, source.c_str(), folder.c_str());
    std::printf("cfg_test_csv------------\n");
    // Only an answer of exactly 1 passes. Whether a converted file appears is not examined.
    return sent == 1 ? 1 : 0;
}

int cfg_test_board_test()
{
    return framed("cfg_test_board_test", [] {
        std::map<std::string, std::string> items;
        const int result = cfg_if_board_test(&items);
        // The items are printed before the result is judged, so a failed board test still shows
        // what it collected, sorted by name.
        for (const auto& it : items) {
            std::printf("it->first = %s\nit->second = %s\n", it.first.c_str(), it.second.c_str());
        }
        return result == 1 ? 1 : 0;
    });
}

// Checks only that each limit can be read, not that it is sensible. One variable takes the values
// in turn, and a failed read does not stop the later ones.
int cfg_test_limit_data()
{
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    int ok = 1;
    for (int ch : {CFG_CH2, CFG_CH1}) {
        double v = 0;
        cfg_bswv_amp_table_t table;
        // A read that fails is named; the values are not shown.
        auto read = [&ok, ch](const char* what, int result) {
            if (result <= 0) {
                std::printf("ch%d: %s not read (%d)\n", ch + 1, what, result);
                ok = 0;
            }
        };
        // This call reports success as 0, the reverse of the getters below, so it is turned round
        // first; a failure is therefore printed as (0) and not with its own code.
        read("amp table", limits.load_max_amp_table(table, ch) == 0 ? 1 : 0);  // 0 when loaded
        read("sine min frq", limits.get_bswv_min_frq(v, CFG_WAVE_SINE, ch));
        read("sine min amp", limits.get_bswv_min_amp(v, CFG_WAVE_SINE, ch));
        read("square max frq", limits.get_bswv_max_frq(v, CFG_WAVE_SQUARE, ch));
        // The three sections share one label, so the failure line does not tell which of them was
        // not read.
        for (int section : {2, 1, 0}) {
            read("section min frq", limits.get_section_min_frq(v, section, ch));
        }
        read("pulse min width", limits.get_pulse_min_width(v, ch));
        read("pulse min edge", limits.get_pulse_min_edge(v, ch));
        read("pulse edge coef", limits.get_pulse_edge_coef(v, ch));
        read("pulse width dev", limits.get_pulse_width_dev(v, ch));
        read("dc min offset", limits.get_dc_min_offset(v, ch));
        read("dc max offset", limits.get_dc_max_offset(v, ch));
        read("noise max bandwidth", limits.get_noise_max_bandwidth(v, ch));
        read("noise min bandwidth", limits.get_noise_min_bandwidth(v, ch));
        read("arb max sample rate", limits.get_arb_max_sample_rate(v, ch));
        read("arb min sample rate", limits.get_arb_min_sample_rate(v, ch));
        std::printf(ch == CFG_CH2 ? "ch2: cfg_test_limit_data test over...\n" : "ch1: cfg_test_limit_data test over...\n");
    }
    return ok;
}

// Only the answer of add is checked; the statistics are printed for reading by eye. With zero or
// fewer iterations it passes at once. The wait follows each sample, so 10 iterations take about
// ten seconds with the normal sleeper.
int cfg_test_measure_stats(int iterations)
{
    measure_stats_t stats;
    int ok = 1;
    for (int i = 0; i < iterations; ++i) {
        // The samples are whole numbers from 0 to 99.
        const unit_value_t sample{static_cast<double>(std::rand() % 100), kBase};
        ok &= stats.add(sample) == 1 ? 1 : 0;
        std::printf("value:%f\nget_min:%f\nget_max:%f\nget_average:%f\nget_stddev:%f\nget_sample_num:%lld\n\n",
                    sample.value, stats.get_min().value, stats.get_max().value, stats.get_mean().value,
                    stats.get_std_dev().value, static_cast<long long>(stats.get_count()));
        dev_test_sleep(1);
    }
    return ok;
}

int cfg_test_regex()
{
    // Finds eight consecutive lines that each hold two neighbouring numeric columns: one line,
    // then seven repeats that finish the previous line and cross one newline. Without REG_NEWLINE,
    // ^ matches only at the start of the text, which is why a newline is offered as the
    // alternative.
    static const char* const kPattern =
        "(^|\n)([^\n]*,)*([ \t]*[-+0-9.e]+[ \t]*),([ \t]*[-+0-9.e]+)"
        "([^\n]*\n([^\n]*,)*([ \t]*[-+0-9.e]+[ \t]*),([ \t]*[-+0-9.e]+)){7}";
    static const char* const kText =
        "a,a,1,1\n, ,-0.3,1\n, ,-0.4,1\n, ,-0.5,1\n, ,-0.1,1\n, ,-0.1,1\n, ,-0.1,1\n, ,-0.1,1\n, ,-0.1,1 ";
    regex_t re;
    const int compiled = regcomp(&re, kPattern, REG_EXTENDED);
    if (compiled != 0) {
        char text[256];
        regerror(compiled, &re, text, sizeof(text));
        std::fprintf(stderr, "regcomp(%s) error=%d:%s\n", kPattern, compiled, text);
        // After a failed regcomp there is no compiled pattern to release, so this path returns
        // without regfree, unlike the ones below.
        return 0;
    }
    // The pattern has eight groups, which with the whole match fill nine entries; the tenth is
    // reported as -1,-1.
    constexpr int kMatches = 10;
    regmatch_t pm[kMatches];
    const int found = regexec(&re, kText, kMatches, pm, 0);
    if (found != 0) {
        if (found == REG_NOMATCH) {
            std::fprintf(stderr, "REG_NOMATCH\n");
        } else {
            char text[256];
            regerror(found, &re, text, sizeof(text));
            std::fprintf(stderr, "regexec() error=%d:%s\n", found, text);
        }
        regfree(&re);
        return 0;
    }
    // For this text pm[0] is 0 to 77, the first eight of its nine lines, and pm[3] and pm[4] are 4
    // to 5 and 6 to 7, the numbers of the first line. Groups inside the repeat keep only their
    // last round. The offsets are printed, not checked.
    for (int i = 0; i < kMatches; ++i) {
        std::printf("pm[%d].rm_so=%d,pm[%d].rm_eo=%d\n", i, static_cast<int>(pm[i].rm_so), i,
                    static_cast<int>(pm[i].rm_eo));
    }
    regfree(&re);
    std::printf("cfg_test_regex OVER....\n");
    return 1;
}

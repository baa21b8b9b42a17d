// The settings files of the built instrument across its starts: the
// defaults file written from the built-in defaults with every channel key,
// the current settings file loaded at power-on, a file with bad keys
// repaired key by key, and a torn file kept aside while the instrument
// starts on its defaults.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lib_xml_common.h"
#include "tests/support/app_dir.h"
#include "tests/support/kill_rounds.h"

namespace {

const char kConfig[] = "usr/config/VEK_config.xml";
const char kDefault[] = "usr/config/VEK_default.xml";

// The power-on type Last: the next start loads the current settings file.
void power_on_last(const vek_test::temp_app_dir& dir)
{
    vek_test::write_file(dir.file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last</Power_On>"
                         "</Device></VEK_usr_system_info>\n");
}

// One start to the end of the Config task's start-up, then a clean stop.
void run_once(const vek_test::temp_app_dir& dir)
{
    // The output of an earlier start must not answer the wait below.
    std::remove(dir.file("stdout.txt").c_str());
    std::remove(dir.file("stderr.txt").c_str());
    vek_test::instrument_process app(dir);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.wait_for_output("Config task started", 30000)) << app.stderr_text();
    int status = app.stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
}

struct key_text {
    std::string item;
    std::string text;
};

// Every key of a channel with its text after start-up.
std::vector<key_text> channel_defaults()
{
    std::vector<key_text> keys = {
        {"bswv:wave_type:", "sine"},
        {"bswv:frq:", "1000.000000"},
        {"bswv:amp:", "4.000000"},
        {"bswv:offset:", "0.000000"},
        {"bswv:dc_offset:", "0.000000"},
        {"bswv:phase:", "0.000000"},
        {"bswv:square_duty:", "50"},
        {"bswv:sym:", "50.000000"},
        {"bswv:pulse_width:", "0.0002"},
        {"bswv:pulse_delay:", "0"},
        {"bswv:pulse_rise:", "6e-09"},
        {"bswv:pulse_fall:", "6e-09"},
        {"bswv:load:", "1000000"},
        {"bswv:arb_mode_node:", "0"},
        {"bswv:arb_type_node:", "2"},
        {"bswv:sample_rate_node:", "16384000.000000"},
        {"bswv:noise_bandwidth_switch:", "0"},
        {"bswv:noise_bandwidth:", "120000000.000000"},
        {"bswv:harmonic_switch_node:", "0"},
        {"bswv:harmonic_type_node:", "0"},
        {"bswv:harmonic_order_node:", "2"},
        {"wv_main:switch:", "3"},
        {"wv_main:poarity:", "1"},
    };
    for (int n = 2; n <= 10; ++n) {
        const std::string N = std::to_string(n);
        keys.push_back({"bswv:harmonic_amp_" + N + "_node:", "0.000000"});
        keys.push_back({"bswv:harmonic_dbc_" + N + "_node:", "-80.000000"});
        keys.push_back({"bswv:harmonic_phase_" + N + "_node:", "0.000000"});
    }
    return keys;
}

std::string key_of(const vek_test::temp_app_dir& dir, const char* file, const std::string& key)
{
    lib_xml_common_t xml(dir.file(file), "");
    std::string text = "(missing)";
    xml.get_string(key, text);
    return text;
}

// The document below its root element.
std::string body(const std::string& text)
{
    size_t first = text.find("<ch_0>");
    size_t last = text.rfind("</");
    return first == std::string::npos || last == std::string::npos ? text : text.substr(first, last - first);
}

// Replaces the n-th (0-based) occurrence of what.
std::string replace_nth(std::string text, const std::string& what, const std::string& with, int n)
{
    size_t at = text.find(what);
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = text.find(what, at + 1);
    }
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(SettingsPowerOn, AFreshStartWritesTheDefaultsFileWithEveryKey)
{
    vek_test::temp_app_dir dir;
    run_once(dir);
    const std::string defaults = vek_test::read_file(dir.file(kDefault));
    EXPECT_NE(defaults.find("<vek_default_root>"), std::string::npos) << defaults;
    for (const char* prefix : {"ch_0:", "ch_1:"}) {
        for (const key_text& k : channel_defaults()) {
            EXPECT_EQ(key_of(dir, kDefault, prefix + k.item), k.text) << prefix << k.item;
        }
    }
    // Channel 0 comes first, its channel keys last.
    EXPECT_LT(defaults.find("<poarity>"), defaults.find("<ch_1>"));
    // The missing current settings were completed from the same values.
    const std::string current = vek_test::read_file(dir.file(kConfig));
    EXPECT_NE(current.find("<vek_config>"), std::string::npos) << current;
    EXPECT_EQ(body(current), body(defaults));

    // Written again at every start, from the built-in defaults.
    vek_test::write_file(dir.file(kDefault), "<vek_default_root/>\n");
    run_once(dir);
    EXPECT_EQ(body(vek_test::read_file(dir.file(kDefault))), body(defaults));
}

TEST(SettingsPowerOn, BadKeysAreRepairedAndEverythingElseLoads)
{
    vek_test::temp_app_dir dir;
    run_once(dir);
    power_on_last(dir);
    const std::string fresh = vek_test::read_file(dir.file(kConfig));
    ASSERT_FALSE(fresh.empty());

    // Two good changes the load must keep.
    std::string good = replace_nth(fresh, "<frq>1000.000000</frq>", "<frq>2500.000000</frq>", 0);
    good = replace_nth(good, "<amp>4.000000</amp>", "<amp>2.000000</amp>", 1);
    good = replace_nth(good, "<harmonic_dbc_5_node>-80.000000</harmonic_dbc_5_node>",
                       "<harmonic_dbc_5_node>-40.000000</harmonic_dbc_5_node>", 1);
    // A malformed number, a missing key and values outside their domain.
    std::string bad = replace_nth(good, "<amp>4.000000</amp>", "<amp>4.0abc</amp>", 0);
    bad = replace_nth(bad, "<frq>1000.000000</frq>", "", 0);
    bad = replace_nth(bad, "<load>1000000</load>", "<load>20</load>", 0);
    bad = replace_nth(bad, "<switch>3</switch>", "<switch>7</switch>", 1);
    bad = replace_nth(bad, "<poarity>1</poarity>", "<poarity>5</poarity>", 0);
    bad = replace_nth(bad, "<wave_type>sine</wave_type>", "<wave_type>Sine</wave_type>", 1);
    vek_test::write_file(dir.file(kConfig), bad);

    run_once(dir);
    // Only the bad keys changed: each holds its default again (a key that
    // was missing comes back at the end of its section).
    vek_test::write_file(dir.file("usr/config/expected.xml"), good);
    for (const char* prefix : {"ch_0:", "ch_1:"}) {
        for (const key_text& k : channel_defaults()) {
            EXPECT_EQ(key_of(dir, kConfig, prefix + k.item), key_of(dir, "usr/config/expected.xml", prefix + k.item))
                << prefix << k.item;
        }
    }
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:bswv:harmonic_dbc_5_node:"), "-40.000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:bswv:amp:"), "2.000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:bswv:frq:"), "2500.000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:bswv:amp:"), "4.000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:bswv:frq:"), "1000.000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:bswv:load:"), "1000000");
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:wv_main:switch:"), "3");
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:wv_main:poarity:"), "1");
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:bswv:wave_type:"), "sine");
}

// One bad value of each kind of settings key, through the file on disk: the
// start logs it with its key, keeps the value in force (here the default)
// and rewrites the file with it, while good values beside it load.
struct bad_key {
    const char* what;
    std::string key;
    std::string bad;
    std::string logged;  // the log line's text after the key
    std::string kept;
};

const std::vector<bad_key>& bad_keys()
{
    static const std::vector<bad_key> cases = {
        {"an integer above its range", "ch_0:sweep:direction:", "5", "holds 5, outside its domain", "0"},
        {"an integer below its range", "ch_1:burst:cycles:", "0", "holds 0, outside its domain", "1"},
        {"an integer off its list", "ch_1:mdwv:AM:mod_wave:", "3", "holds 3, outside its domain", "0"},
        {"an integer that is no number", "ch_0:burst:edge:", "many", "stoi error!! many (key ch_0:burst:edge:)", "2"},
        {"a switch", "sync:witch:", "2", "holds 2, outside its domain", "0"},
        {"a six-decimal number that is not finite", "ch_0:sweep:sweep_time:", "nan", "holds nan, outside its domain",
         "1.000000"},
        {"a six-decimal number at or below 0", "frq_counter:refer_freq:", "-5.000000", "holds -5, outside its domain",
         "10000000.000000"},
        {"a nine-digit number that is not finite", "coupling:amp:ratio:", "inf", "holds inf, outside its domain", "1"},
        {"a ten-digit number that is not finite", "ch_1:burst:delay:", "-inf", "holds -inf, outside its domain",
         "5.210351562e-07"},
        {"a word off its list", "ch_0:bswv:wave_type:", "Sine", "holds \"Sine\", outside its domain", "sine"},
        {"a name that is no plain file name", "ch_0:mdwv:FM:arb_wave:", "../x.bin",
         "holds \"../x.bin\", outside its domain", "2_stairup_ram.bin"},
    };
    return cases;
}

// One case a bad key, each in a folder of its own, so they run side by side.
class SettingsPowerOn : public ::testing::TestWithParam<size_t> {};

TEST_P(SettingsPowerOn, AValueOutsideItsDomainIsLoggedWithItsKeyKeptAndRepaired)
{
    const bad_key& c = bad_keys()[GetParam()];
    const std::string name = vek_test::round_text(GetParam(), c.what);
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    vek_test::temp_app_dir dir;
    run_once(dir);
    power_on_last(dir);
    const std::string fresh = vek_test::read_file(dir.file(kConfig));
    ASSERT_FALSE(fresh.empty());
    {
        lib_xml_common_t xml(dir.file(kConfig), "");
        ASSERT_EQ(xml.set_path_content(c.key, c.bad), 1) << c.key;
        ASSERT_EQ(xml.set_path_content("ch_0:sweep:stop_frq:", "2000.000000"), 1);
        ASSERT_EQ(xml.set_path_content("ch_1:mdwv:FM:arb_wave:", "5_sinc_ram.bin"), 1);
    }
    ASSERT_EQ(key_of(dir, kConfig, c.key), c.bad);

    run_once(dir);
    const std::string err = vek_test::read_file(dir.file("stderr.txt"));
    const std::string line = c.logged.rfind("stoi", 0) == 0 ? c.logged : c.key + " " + c.logged;
    EXPECT_NE(err.find(line), std::string::npos) << name << ": " << line << "\n" << err;
    EXPECT_EQ(key_of(dir, kConfig, c.key), c.kept) << name;
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:sweep:stop_frq:"), "2000.000000") << name;
    EXPECT_EQ(key_of(dir, kConfig, "ch_1:mdwv:FM:arb_wave:"), "5_sinc_ram.bin") << name;
}

std::string bad_key_name(const ::testing::TestParamInfo<size_t>& info)
{
    return vek_test::round_case_name(info.param, bad_keys()[info.param].what);
}

INSTANTIATE_TEST_SUITE_P(EachKind, SettingsPowerOn, ::testing::Range<size_t>(0, bad_keys().size()), bad_key_name);

TEST(SettingsPowerOn, ATornFileIsKeptAsideAndTheInstrumentStartsOnItsDefaults)
{
    vek_test::temp_app_dir dir;
    run_once(dir);
    const std::string fresh = vek_test::read_file(dir.file(kConfig));
    std::string changed = replace_nth(fresh, "<frq>1000.000000</frq>", "<frq>2500.000000</frq>", 0);
    const std::string torn = changed.substr(0, changed.size() / 2);
    vek_test::write_file(dir.file(kConfig), torn);

    run_once(dir);
    EXPECT_EQ(vek_test::read_file(dir.file(std::string(kConfig) + ".bad")), torn);
    const std::string current = vek_test::read_file(dir.file(kConfig));
    EXPECT_EQ(body(current), body(fresh));
    EXPECT_EQ(key_of(dir, kConfig, "ch_0:bswv:frq:"), "1000.000000");
}

}  // namespace

// The current settings file through the running Config task: settings
// changed by the client functions on both channels are autosaved, and a
// restart of the configuration from its built-in defaults followed by the
// power-on load gives back every value and, saved again, the same file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/root/cfg_xml_keys.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "core/lib_xml_common.h"
#include "core/result.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/log_capture.h"

namespace {

const char kReadBack[] = "usr/config/read_back.xml";
const char kWrittenBefore[] = "usr/config/written_before.xml";

// In the Config task: both channels back to their built-in defaults, then
// the power-on load and apply, as at a start, and the result saved aside.
CFG_MSG_ID_DEFINE(test_restart_msg)
class test_restart_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        cfg_zev_main_t* root = cfg_main_instance();
        root->get_channel(0)->set_ch_switch(0);
        root->get_channel(1)->set_ch_switch(0);
        root->get_channel(0)->init(0);
        root->get_channel(1)->init(1);
        root->load_all(cfg_settings_power_on_file());
        root->apply_all();
        root->save_all(kReadBack);
        return RESULT_OK;
    }
} g_restart;

// In the Config task: the kept file loaded over the settings in force and
// saved again into the same file and into a new one.
CFG_MSG_ID_DEFINE(test_load_and_save_msg)
class test_load_and_save_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        cfg_main_instance()->load_all(kWrittenBefore);
        cfg_main_instance()->save_all(kWrittenBefore);
        cfg_main_instance()->save_all(kReadBack);
        return RESULT_OK;
    }
} g_load_and_save;

void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_restart, test_restart_msg_store_id);
    cfg_register_message(receiver, g_load_and_save, test_load_and_save_msg_store_id);
}

double get(int (*getter)(int, double*, int*), int ch)
{
    double v = NAN;
    int unit = 0;
    EXPECT_EQ(getter(ch, &v, &unit), RESULT_OK);
    return v;
}

std::string body(const std::string& text)
{
    size_t first = text.find("<ch_0>");
    size_t last = text.rfind("</");
    return first == std::string::npos || last == std::string::npos ? text : text.substr(first, last - first);
}

TEST(SettingsFile, ChangesAreAutosavedAndReadBackWholeAfterARestart)
{
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    const std::string app = vek_test::start_config_task(options);

    // Channel 0: a square with its own values; channel 1: a pulse in burst.
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE), 1);
    // The load first: a load change rescales amplitude and offset.
    ASSERT_GE(cfg_if_set_input_load(0, 50), 0);
    ASSERT_GE(cfg_if_set_bswv_frq(0, 1234.5678901, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(0, 2.5, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_offset(0, -0.5, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_square_duty(0, 30, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_polarity(0, 0), 0);
    ASSERT_GE(cfg_if_set_harmonic_type(0, 1), 0);
    ASSERT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_PULSE), 1);
    ASSERT_GE(cfg_if_set_bswv_pulse_width(1, 1.5e-5, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_phase(1, 30, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_sym(1, 25, UNIT_CODE_BASE), 0);
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_BURST), RESULT_OK);
    ASSERT_GE(cfg_if_set_arb_current_wave(1, 3), 0);
    cfg_if_set_arb_mode(0, 0);
    // The output switch is never saved.
    ASSERT_EQ(cfg_if_set_ch_switch(0, 1), RESULT_OK);

    // The autosave: posted, then a request that waits behind it.
    ASSERT_TRUE(cfg_main_get_save()->is_changed());
    ASSERT_EQ(cfg_if_save(), 0);
    cfg_if_get_polarity(0);
    EXPECT_FALSE(cfg_main_get_save()->is_changed());
    const std::string saved = vek_test::read_file(app + CFG_CURRENT_SETTINGS_FILE);
    EXPECT_NE(saved.find("<frq>1234.567890</frq>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<pulse_width>1.5e-05</pulse_width>"), std::string::npos);
    EXPECT_NE(saved.find("<wave_type>square</wave_type>"), std::string::npos);
    EXPECT_NE(saved.find("<poarity>0</poarity>"), std::string::npos);
    EXPECT_NE(saved.find("<switch>2</switch>"), std::string::npos);

    cfg_request_t request{};
    ASSERT_EQ(cfg_if_send_request(test_restart_msg_wait_id, &request, CFG_CH1, CFG_OP_SET), RESULT_OK);

    EXPECT_EQ(cfg_if_get_current_bswv(0), CFG_WAVE_SQUARE);
    EXPECT_NEAR(get(cfg_if_get_bswv_frq, 0), 1234.56789, 1e-6);
    EXPECT_DOUBLE_EQ(get(cfg_if_get_bswv_amp, 0), 2.5);
    EXPECT_DOUBLE_EQ(get(cfg_if_get_bswv_offset, 0), -0.5);
    EXPECT_DOUBLE_EQ(get(cfg_if_get_bswv_square_duty, 0), 30);
    EXPECT_EQ(cfg_if_get_input_load(0), 50);
    EXPECT_EQ(cfg_if_get_polarity(0), 0);
    EXPECT_EQ(cfg_if_get_harmonic_type(0), 1);
    EXPECT_EQ(cfg_if_get_ch_switch(0), 0);
    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_PULSE);
    EXPECT_DOUBLE_EQ(get(cfg_if_get_bswv_pulse_width, 1), 1.5e-5);
    // The pulse phase comes back through its nine-digit delay.
    EXPECT_NEAR(get(cfg_if_get_bswv_phase, 1), 30, 1e-6);
    EXPECT_DOUBLE_EQ(get(cfg_if_get_bswv_sym, 1), 25);
    EXPECT_EQ(cfg_if_get_wave_switch(1), CFG_WAVE_SWITCH_BURST);
    EXPECT_EQ(cfg_if_get_arb_current_wave(1), 3);
    EXPECT_EQ(cfg_if_get_polarity(1), 1);

    // The whole file, both channels, as it was saved.
    EXPECT_EQ(body(vek_test::read_file(app + kReadBack)), body(saved));
}

// One autosave changes every key in the open document and puts the file in
// place once: one rename through the platform seam, and the file on disk
// holds the new values of both channels together.
TEST(SettingsFile, OneAutosaveWritesTheFileWithOneRename)
{
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    const std::string app = vek_test::start_config_task(options);
    ASSERT_GE(cfg_if_set_bswv_frq(0, 2345, UNIT_CODE_BASE), 0);
    ASSERT_GE(cfg_if_set_bswv_amp(1, 1.25, UNIT_CODE_BASE), 0);
    plat_reset_rename_count();
    ASSERT_EQ(cfg_if_save(), 0);
    cfg_if_get_polarity(0);  // waits behind the autosave
    EXPECT_EQ(plat_rename_count(), 1u);
    const std::string saved = vek_test::read_file(app + CFG_CURRENT_SETTINGS_FILE);
    EXPECT_NE(saved.find("<frq>2345.000000</frq>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<amp>1.250000</amp>"), std::string::npos) << saved;
    for (const std::string& name : vek_test::list_dir(app + "usr/config")) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

// A settings file kept from an earlier build, with harmonics, a pulse in
// burst and values off their defaults on both channels, loads and is
// written back byte for byte.
TEST(SettingsFile, AFileKeptFromAnEarlierBuildIsWrittenBackByteForByte)
{
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    const std::string app = vek_test::start_config_task(options);
    const std::string kept =
        vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/tests/cfg/fixtures/settings_written_before.xml");
    ASSERT_NE(kept.find("<harmonic_amp_8_node>0.080000</harmonic_amp_8_node>"), std::string::npos);
    vek_test::write_file(app + kWrittenBefore, kept);

    cfg_request_t request{};
    ASSERT_EQ(cfg_if_send_request(test_load_and_save_msg_wait_id, &request, CFG_CH1, CFG_OP_SET), RESULT_OK);

    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_PULSE);
    EXPECT_EQ(cfg_if_get_harmonic_switch(0), 1);
    EXPECT_EQ(vek_test::read_file(app + kWrittenBefore), kept);
    EXPECT_EQ(body(vek_test::read_file(app + kReadBack)), body(kept));
}

// Values outside their domains in a file being loaded leave the values the
// models held before the load, not the defaults and not the file's, and
// each is logged with its key; saved again, the file holds the kept values.
TEST(SettingsFile, ValuesOutsideTheirDomainsKeepTheSettingsHeldBeforeTheLoad)
{
    vek_test::cfg_env_options options;
    options.registrar = register_test_messages;
    const std::string app = vek_test::start_config_task(options);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_RAMP), 1);
    const unit_value_t time{2.5, UNIT_CODE_BASE};
    ASSERT_GE(cfg_if_set_sweep_time(0, &time), 0);
    ASSERT_GE(cfg_if_set_sweep_direction(0, CFG_SWEEP_DIRECTION_DOWN), 0);
    ASSERT_GE(cfg_if_set_polarity(1, 0), 0);

    vek_test::write_file(
        app + kWrittenBefore,
        vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/tests/cfg/fixtures/settings_written_before.xml"));
    struct bad_key {
        const char* key;
        const char* bad;
        const char* logged;
        const char* kept;
    } const cases[] = {
        {"ch_0:bswv:wave_type:", "Ramp", "holds \"Ramp\"", "ramp"},
        {"ch_0:sweep:sweep_time:", "nan", "holds nan", "2.500000"},
        {"ch_0:sweep:direction:", "2", "holds 2", "1"},
        {"ch_1:wv_main:poarity:", "5", "holds 5", "0"},
    };
    {
        lib_xml_common_t xml(app + kWrittenBefore, "");
        for (const bad_key& c : cases) {
            ASSERT_EQ(xml.set_path_content(c.key, c.bad), 1) << c.key;
        }
    }

    vek_test::log_capture log;
    cfg_request_t request{};
    ASSERT_EQ(cfg_if_send_request(test_load_and_save_msg_wait_id, &request, CFG_CH1, CFG_OP_SET), RESULT_OK);

    EXPECT_EQ(cfg_if_get_current_bswv(0), CFG_WAVE_RAMP);
    EXPECT_DOUBLE_EQ(cfg_if_get_sweep_time(0).value, 2.5);
    EXPECT_EQ(cfg_if_get_sweep_direction(0), CFG_SWEEP_DIRECTION_DOWN);
    EXPECT_EQ(cfg_if_get_polarity(1), 0);
    // The good values of the file loaded around them.
    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_PULSE);
    EXPECT_NEAR(get(cfg_if_get_bswv_frq, 0), 2345.678901, 1e-6);
    lib_xml_common_t saved(app + kWrittenBefore, "");
    for (const bad_key& c : cases) {
        EXPECT_TRUE(log.contains(std::string(c.key) + " " + c.logged + ", outside its domain")) << c.key;
        std::string text;
        EXPECT_EQ(saved.get_string(c.key, text), 1) << c.key;
        EXPECT_EQ(text, c.kept) << c.key;
    }
}

}  // namespace

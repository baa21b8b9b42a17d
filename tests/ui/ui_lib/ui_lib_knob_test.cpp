// Knob turns on the focused parameter along the key's whole path in the UI
// module (key message, kit key message, menu window, knob handler), over
// the running Config task and the simulated FPGA, on both channels: what
// the configuration holds and the FPGA plays after the turns, the text the
// parameter's panel row shows after the re-read, the character under the
// cursor, the cursor's decade kept across a change of the shown prefix
// (a second turn steps by the same amount), and a clamped turn: one
// request, the group's message, the kept value shown.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/module.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_cfg_requests.h"
#include "tests/ui/ui_para_records.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace {

constexpr int kUp = 19, kDown = 20, kLeft = 39, kRight = 40;
constexpr uint16_t kParameterMenu = 2;

using ui_test::in_ui;

// A front-panel key as the UI task hands it on.
void press(int key)
{
    in_ui([key] { ui_lib_deal_key_msg(14, key); });
}

struct para_t {
    ui_lib_para_id_t id;
    int wave;
    int (*get)(int ch, double* value, int* unit);
    int (*set)(int ch, double value, int unit);
    // What the FPGA decodes of it; null for the amplitude, whose decoded
    // figure goes through the channel's calibration data.
    double sim_channel_state_t::*played;
};

const para_t kFrequency{1, CFG_WAVE_SINE, cfg_if_get_bswv_frq, cfg_if_set_bswv_frq, &sim_channel_state_t::frequency};
const para_t kAmplitude{3, CFG_WAVE_SINE, cfg_if_get_bswv_amp, cfg_if_set_bswv_amp, nullptr};
const para_t kPulseWidth{12, CFG_WAVE_PULSE, cfg_if_get_bswv_pulse_width, cfg_if_set_bswv_pulse_width,
                         &sim_channel_state_t::pulse_width};

double played(const para_t& p, int ch) { return p.played != nullptr ? sim_fpga().channel_state(ch).*p.played : 0.0; }

void expect_played(const para_t& p, int ch, double value)
{
    if (p.played != nullptr) {
        // The FPGA's frequency steps are some hundred nanohertz.
        EXPECT_NEAR(played(p, ch), value, value * 1e-4 + 1e-6);
    }
}

double held(const para_t& p, int ch)
{
    double v = NAN;
    int unit = 0;
    EXPECT_GE(p.get(ch, &v, &unit), 0);
    return v;
}

// The channel current in the UI and the configuration, playing the wave of
// the parameter at high impedance, the parameter holding the value,
// focused in the parameter menu and shown in its panel row.
void focus(const para_t& p, int ch, double value)
{
    ASSERT_GE(cfg_if_set_current_ch(ch), 0);
    cfg_if_set_current_bswv(ch, p.wave);
    cfg_if_set_input_load(ch, 1000000);
    cfg_if_set_ch_switch(ch, 1);  // an output that is off sends nothing to the board
    if (p.id != kFrequency.id) {
        cfg_if_set_bswv_frq(ch, 200, UNIT_CODE_BASE);  // long enough for any pulse width here
    }
    p.set(ch, value, UNIT_CODE_BASE);  // a value past a limit is held at the limit
    in_ui([&] {
        ui_lib_data_t* data = ui_lib_data_instance();
        ASSERT_EQ(ui_lib_if_set_curr_ch(static_cast<uint16_t>(ch)), 1);
        data->curr_menu_id[ch] = kParameterMenu;
        pui_if_set_curr_menu(kParameterMenu);
        data->para.focus_id = p.id;
        ASSERT_EQ(ui_lib_if_set_para_show(p.id), 1);
        ASSERT_EQ(ui_lib_if_update_focus_para_from_cfg(), 1);
    });
}

// What the focused parameter shows after a turn's re-read, and the
// character under the cursor.
struct shown_t {
    std::string text;
    char cursor = 0;
};

shown_t shown()
{
    shown_t s;
    in_ui([&] {
        ASSERT_EQ(ui_lib_if_get_cursor_char(&s.cursor), 1);
        s.text = ui_lib_if_get_focus_para_data()->show_str;
    });
    return s;
}

// The text of the parameter's panel row when the panel is rewritten (which
// reads the parameter again and puts its cursor on the units digit).
std::string row_text(const para_t& p)
{
    std::string text;
    in_ui([&] {
        uint16_t row = 0;
        ASSERT_EQ(ui_lib_if_get_para_show_line(&row, p.id), 1);
        const char* s = ui_lib_if_get_show_value_str(row);
        text = s != nullptr ? s : "(null)";
    });
    return text;
}

using ui_test::set_requests;

class UiLibKnob : public ::testing::Test {
protected:
    // The UI module as the UI task's start leaves it: the parameter table,
    // the UI data, the menus and their windows.
    static void SetUpTestSuite()
    {
        vek_test::start_config_task(vek_test::cfg_env_options{});
        in_ui([] {
            ui_if_gui_init();
            ui_lib_ui_init_cb(ui_if_task_receiver());
            ui_if_task_ui_init();
        });
    }
    void TearDown() override
    {
        in_ui([] {
            ui_lib_data_instance()->para.focus_id = PARA_NOTHING;
            ui_lib_if_set_curr_ch(0);
        });
        cfg_if_set_current_ch(0);
    }
};

// Arrow keys place the cursor, then two turns the same way: the first shows
// its value, the second steps by the same amount where the first changed
// the shown prefix.
struct turn_case {
    const char* what;
    const para_t* para;
    double value;  // held before, base units
    std::vector<int> arrows;
    int key;
    double first;  // held after the first turn
    std::string text;
    char cursor;
    double second;  // held after the second turn
};

TEST_F(UiLibKnob, TurnsSetTheFocusedValueOnTheCurrentChannelOnly)
{
    const turn_case cases[] = {
        {"1 kHz up on the units digit", &kFrequency, 1000, {}, kUp, 2000, "2.000 000kHz", '2', 3000},
        {"999 Hz up into kHz keeps the hertz", &kFrequency, 999, {}, kUp, 1000, "1.000 000kHz", '0', 1001},
        {"1 kHz down into Hz keeps the hertz", &kFrequency, 1000, {kRight, kRight, kRight}, kDown, 999,
         "999.000 000 Hz", '9', 998},
        {"a tenth of a kHz", &kFrequency, 1500, {kRight}, kUp, 1600, "1.600 000kHz", '6', 1700},
        {"999 mVpp up into Vpp keeps the millivolts", &kAmplitude, 0.999, {}, kUp, 1.0, "1.000 Vpp", '0', 1.001},
        {"1.5 Vpp down on the tenths", &kAmplitude, 1.5, {kRight}, kDown, 1.4, "1.400 Vpp", '4', 1.3},
        {"1 ms pulse width down into us keeps the microseconds", &kPulseWidth, 0.001, {kRight, kRight, kRight},
         kDown, 0.000999, "999.000us", '9', 0.000998},
        {"200 us pulse width up on the hundreds", &kPulseWidth, 0.0002, {kLeft, kLeft}, kUp, 0.0003, "300.000us",
         '3', 0.0004},
    };
    for (int ch : {0, 1}) {
        for (const turn_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", channel " + std::to_string(ch));
            const para_t& p = *c.para;
            const int other = 1 - ch;
            focus(p, ch, c.value);
            const double other_played = played(p, other);
            const double other_held = held(p, other);
            for (int key : c.arrows) {
                press(key);
            }
            sim_fpga().clear_logs();
            press(c.key);
            EXPECT_EQ(set_requests(), 1);
            EXPECT_NEAR(held(p, ch), c.first, c.first * 1e-9);
            const shown_t after = shown();
            EXPECT_EQ(after.text, c.text);
            EXPECT_EQ(after.cursor, c.cursor);
            press(c.key);
            EXPECT_NEAR(held(p, ch), c.second, c.second * 1e-9);
            expect_played(p, ch, c.second);
            EXPECT_EQ(row_text(p), shown().text);
            EXPECT_EQ(held(p, other), other_held);
            EXPECT_EQ(played(p, other), other_played);
        }
    }
}

// A turn past a limit: one request, the message of the parameter's group
// with the limit's text, the panel showing the value the configuration
// kept; the FPGA plays it.
TEST_F(UiLibKnob, AClampedTurnShowsItsMessageAndTheKeptValue)
{
    struct clamp_case {
        const char* what;
        const para_t* para;
        double value;  // set first; the configuration clamps it to its limit
        std::vector<int> arrows;
        int key;
        std::string message;  // line 1 of the dialog, before the kept value
    };
    const clamp_case cases[] = {
        {"frequency at its maximum, up", &kFrequency, 1e12, {}, kUp, "Frequency max: "},
        {"frequency at its minimum, down on a decimal", &kFrequency, 1e-12, {kRight}, kDown,
         "Frequency min: "},
        {"amplitude at its maximum, up", &kAmplitude, 1000, {}, kUp, "Amplitude max: "},
        {"pulse width at its maximum for the period, up", &kPulseWidth, 1, {}, kUp,
         "Pulse width max: "},
    };
    for (int ch : {0, 1}) {
        for (const clamp_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", channel " + std::to_string(ch));
            const para_t& p = *c.para;
            focus(p, ch, c.value);
            const double limit = held(p, ch);
            ASSERT_NE(limit, c.value);
            const std::string limit_text = row_text(p);
            for (int key : c.arrows) {
                press(key);
            }
            sim_fpga().clear_logs();
            press(c.key);
            EXPECT_EQ(set_requests(), 2) << "the value and the dialog's beep";
            EXPECT_EQ(ui_test::take_dialog(), (std::vector<std::string>{c.message + limit_text, ""}));
            EXPECT_EQ(held(p, ch), limit);
            EXPECT_EQ(shown().text, limit_text);
            EXPECT_EQ(row_text(p), limit_text);
            expect_played(p, ch, limit);
        }
    }
}

}  // namespace

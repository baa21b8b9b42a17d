// The parameters' callbacks (ui_lib_para_callbacks.h).
#include "ui/ui_lib/ui_lib_para_callbacks.h"

#include <cmath>

#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/unit_value.h"
#include "ui/menus/bswv/bswv_ui.h"
#include "ui/menus/burst/burst_ui.h"
#include "ui/menus/mod/mod_ui.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_id_map.h"

namespace {

// One unit fix: for each unit id 0 to 18 the unit the pair moves to (the
// same id to keep it), or -1 to refuse it.
struct unit_rule_t {
    int target[UNIT_ID_SUM];
};

int apply(const unit_rule_t& rule, ui_lib_show_value_t* value)
{
    // The unit id is checked against the table size before it is used as an index. A refused pair
    // is left untouched.
    if (value == nullptr || value->unit_id >= UNIT_ID_SUM || rule.target[value->unit_id] < 0) {
        return 0;
    }
    const int target = rule.target[value->unit_id];
    if (target != value->unit_id) {
        ui_lib_para_change_unit(value, static_cast<ui_lib_unit_id_t>(target));
    }
    return 1;
}

//                                y   z   a   f   p   n  u  m  -  k  M   G   T   P  14  15  16  17  18
const unit_rule_t kAmpl{{-1, -1, -1, -1, -1, 7, 7, 7, 8, 8, 8, -1, -1, -1, -1, -1, -1, -1, -1}};
// Ids 4 to 13 all move to 8: 1.5 at id 9 becomes 1500 at id 8.
const unit_rule_t kBase{{-1, -1, -1, -1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, -1, -1, -1, -1, -1}};
// Ids above 10 are brought down to it, so 2 at id 11 becomes 2000 at id 10. Ids 0 to 4 are
// refused.
const unit_rule_t kSweepFrq{{-1, -1, -1, -1, -1, 6, 6, 7, 8, 9, 10, 10, 10, 10, -1, -1, -1, -1, -1}};
// Ids 0 to 5 gather at 5 and ids 8 to 13 at 8, while 6 and 7 stay as they are.
const unit_rule_t kDelay{{5, 5, 5, 5, 5, 5, 6, 7, 8, 8, 8, 8, 8, 8, -1, -1, -1, -1, -1}};

// The UI's channel number is converted to the configuration's numbering, which the harmonic type
// lookup expects. The int copy is needed because the converter takes int pointers.
int curr_cfg_ch()
{
    uint16_t ch = 0;
    ui_lib_if_get_curr_ch(&ch);
    const int ui_ch = ch;
    int cfg_ch = 0;
    ui_lib_ch_ui_to_cfg(&ui_ch, &cfg_ch);
    return cfg_ch;
}

// The source text must not be null, because it is assigned straight to a std::string.
int fill(std::string* text, const char* with)
{
    if (text == nullptr) {
        return 0;
    }
    *text = with;
    return 1;
}

}  // namespace

int ui_lib_para_change_unit(ui_lib_show_value_t* value, ui_lib_unit_id_t n)
{
    if (value == nullptr) {
        return 0;
    }
    // Cubing the power of ten gives 1000 per unit step: from id 9 to id 8 the factor is 1000. The
    // old unit id is needed here, so it is replaced only afterwards.
    value->value *= std::pow(std::pow(10.0, value->unit_id - n), 3);
    value->unit_id = n;
    return 1;
}

int ui_lib_unit_fix_ampl(ui_lib_show_value_t* value) { return apply(kAmpl, value); }

// Levels share the amplitude table, so an edit to kAmpl changes both.
int ui_lib_unit_fix_level(ui_lib_show_value_t* value) { return apply(kAmpl, value); }

int ui_lib_unit_fix_base(ui_lib_show_value_t* value) { return apply(kBase, value); }

int ui_lib_unit_fix_sweep_frq(ui_lib_show_value_t* value) { return apply(kSweepFrq, value); }

int ui_lib_unit_fix_delay(ui_lib_show_value_t* value) { return apply(kDelay, value); }

int ui_lib_unit_fix_width_dev(ui_lib_show_value_t* value) { return apply(kDelay, value); }

int ui_lib_phase_option_cb(std::string* text)
{
    // In any other channel mode the answer is 0, the text is untouched and the number is shown.
    return cfg_if_get_channel_mode() == 0 ? fill(text, "--.--") : 0;
}

int ui_lib_harm_type_option_cb(std::string* text) { return fill(text, bswv_ui_get_harmonic_type_str(curr_cfg_ch())); }

int ui_lib_mod_polarity_option_cb(std::string* text)
{
    return text != nullptr && mod_ui_get_para_polarity_string(text) == 1 ? 1 : 0;
}

int ui_lib_burst_polarity_option_cb(std::string* text)
{
    return text != nullptr && burst_ui_get_para_polarity_string(text) == 1 ? 1 : 0;
}

int ui_lib_cycles_option_cb(std::string* text) { return fill(text, "....."); }

int ui_lib_counter_option_cb(std::string* text)
{
    unit_value_t hz{};
    const unit_value_t measured = cfg_if_get_frq_counter_frequency();
    // The measurement may come in any unit, so it is brought to the base unit before the
    // comparison: 80 MHz becomes 80e6 and is replaced, while exactly 75e6 keeps its number.
    unit_value_to_base(hz, measured);
    return hz.value > 75e6 ? fill(text, "--") : 0;
}

int ui_lib_load_option_cb(std::string* text) { return ui_lib_check_curr_load_is_hiz() == 1 ? fill(text, "HiZ") : 0; }

int ui_lib_output_option_cb(std::string* text)
{
    uint16_t ch = 0;
    ui_lib_if_get_curr_ch(&ch);
    // This lookup takes the UI's channel number directly, without the conversion of curr_cfg_ch().
    // A null text leaves the number shown.
    const char* output = ui_lib_if_get_ch_output_str(ch);
    return output != nullptr ? fill(text, output) : 0;
}

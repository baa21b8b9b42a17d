// The UI-to-configuration bridge (ui_lib_cfg_bridge.h).
#include "ui/ui_lib/ui_lib_cfg_bridge.h"

#include <cstdio>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "core/console_line.h"
#include "core/result.h"
#include "core/unit_value.h"
#include "ui/menus/bswv/bswv_ui.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_para_setter.h"
#include "ui/ui_lib/ui_lib_para_show.h"

namespace {

// The comparison in ui_lib_update_ch_load_from_cfg is exact: only this number of ohms counts as
// high impedance, and 999999 would be shown as an ordinary load.
const int kHighImpedance = 1000000;

// The counter's readings: six groups of six ids from 63 (frequency,
// period, positive width, negative width, duty, frequency deviation), each
// the current reading, then mean, minimum, maximum, standard deviation and
// the sample count of the group's statistics.
unit_value_t (*const kCounterReading[6])() = {
    cfg_if_get_frq_counter_frequency, cfg_if_get_frq_counter_period, cfg_if_get_frq_counter_pwidth,
    cfg_if_get_frq_counter_nwidth,    cfg_if_get_frq_counter_duty,   cfg_if_get_frq_counter_freq_deviation,
};
// The group number picks an entry here and in kCounterReading alike, so the two tables must keep
// the same order of quantities.
int (*const kCounterStatistics[6])(measure_stats_result_t*) = {
    cfg_if_get_frq_counter_statistics_frq,
    cfg_if_get_frq_counter_statistics_period,
    cfg_if_get_frq_counter_statistics_positive_width,
    cfg_if_get_frq_counter_statistics_negative_width,
    cfg_if_get_frq_counter_statistics_duty,
    cfg_if_get_frq_counter_statistics_frq_deviation,
};

// The caller must pass an id from 63 to 98, because neither table index is checked here. The
// outputs are written only on success.
int read_counter(uint16_t id, double* value, int* unit)
{
    // Id 76 gives 13 / 6 = 2 and 13 % 6 = 1, the mean of the positive width. Id 68 gives group 0
    // and field 5, the sample count of the frequency.
    const int group = (id - 63) / 6;
    const int field = (id - 63) % 6;
    unit_value_t v{0.0, 0};
    if (field == 0) {
        v = kCounterReading[group]();
    } else {
        measure_stats_result_t stats{};
        if (kCounterStatistics[group](&stats) < 0) {
            return 0;
        }
        // Fields 1 to 4 point at the four statistics, hence the index field - 1. Field 5 is a
        // plain count without a unit of its own, so it gets the base unit.
        const unit_value_t* fields[] = {&stats.mean, &stats.min, &stats.max, &stats.std_dev};
        v = field < 5 ? *fields[field - 1] : unit_value_t{static_cast<double>(stats.count), UNIT_CODE_BASE};
    }
    // A unit code outside pico to peta makes the reading count as failed. The parameter's record
    // then keeps its last value and text.
    if (v.unit < UNIT_CODE_PICO || v.unit > UNIT_CODE_PETA) {
        return 0;
    }
    *value = v.value;
    *unit = v.unit;
    return 1;
}

// The configuration's read of an id: 1 with the value, 0 when the read
// failed, -1 when the id has none.
int read_para(uint16_t id, int cfg_ch, double* value, int* unit)
{
    // The getter table is asked first, so the cases below serve just the ids it has no getter for.
    // The getter's answer is passed on as it is.
    if (ui_lib_cfg_get_t get = ui_lib_para_cfg_getter(id)) {
        return get(cfg_ch, value, unit);
    }
    if (id >= 63 && id <= 98) {
        return read_counter(id, value, unit);
    }
    switch (id) {
    case 39:  // the modulation's polarity has no value
        *value = 0.0;
        *unit = UNIT_CODE_BASE;
        return 1;
    case 51: {
        // A negative count is the failure answer. It must not reach the value, where it would be
        // analysed as a real number of cycles.
        const int cycles = cfg_if_get_burst_cycles(cfg_ch);
        if (cycles < 0) {
            return 0;
        }
        *value = cycles;
        *unit = UNIT_CODE_BASE;
        return 1;
    }
    case 52:  // infinite cycles show no count
        // The mode is read only to learn whether the configuration answers; which mode it is makes
        // no difference to the result.
        if (cfg_if_get_burst_cycles_mode(cfg_ch) < 0) {
            return 0;
        }
        *value = 0.0;
        *unit = UNIT_CODE_BASE;
        return 1;
    default:
        // This must stay distinct from 0: ui_lib_if_update_para_from_cfg stops on 0, but carries
        // on with the value 0 for an id without a read.
        return -1;
    }
}

// dBm means nothing at high impedance: the amplitude row is chosen again
// when it shows dBm after a load read.
void check_amp_row_after_load_read()
{
    if (ui_lib_check_curr_load_is_hiz() == 1 && ui_lib_if_get_show_para_id(1) == 5) {
        bswv_ui_show_amp_para();
    }
}

// func and line come from the caller, so the log names the operation that failed and not this
// helper. The answer is passed on unchanged, and callers return it when it is not 1.
int curr_cfg_ch_or_log(const char* func, int line, int* cfg_ch)
{
    const int ret = ui_lib_if_get_curr_cfg_ch(cfg_ch);
    if (ret != 1) {
        ui_if_error_line(func, line, "[ERROR]%s():ret=%d", func, ret);
    }
    return ret;
}

int check_ch_or_log(const char* func, int line, uint16_t ch)
{
    const int ret = ui_lib_if_check_ch_id(ch);
    if (ret != 1) {
        ui_if_error_line(func, line, "[ERROR]%s():ret=%d", func, ret);
    }
    return ret;
}

// The answers of op are dropped. A failure on channel 0 does not keep channel 1 from being
// processed, and the 1 returned does not say that both succeeded.
int for_both_chs(int (*op)(uint16_t))
{
    op(0);
    op(1);
    return 1;
}

}  // namespace

namespace {

// The read of an id on the current configuration channel: 1 with the value
// and unit, 0 when it failed (the outputs untouched), -1 when the id has no
// read (the outputs untouched).
int get_para_value(uint16_t id, double* value, uint8_t* unit)
{
    int cfg_ch = 0;
    if (ui_lib_if_get_curr_cfg_ch(&cfg_ch) != 1) {
        console_line("[ERROR][UI_LIB]%s()cfg_ch=%d\n", "ui_lib_get_para_value_from_cfg", cfg_ch);
        return 0;
    }
    // The read goes into locals first, so that the caller's outputs stay untouched unless it
    // succeeds.
    double v = 0.0;
    int u = UNIT_CODE_BASE;
    const int read = read_para(id, cfg_ch, &v, &u);
    if (read != 1) {
        if (read == 0) {
            console_line("[ERROR][UI_LIB]%s()para_id=%d: the configuration could not be read\n",
                         "ui_lib_get_para_value_from_cfg", id);
        }
        return read;
    }
    // Reading the load can change the panel: when the load turns out to be high impedance, an
    // amplitude row in dBm is chosen again. This happens on every successful read of id 105, also
    // when the caller only wanted the value.
    if (id == 105) {
        check_amp_row_after_load_read();
    }
    // Either output may be null when the caller needs just the other one.
    if (value != nullptr) {
        *value = v;
    }
    if (unit != nullptr) {
        *unit = static_cast<uint8_t>(u);
    }
    return 1;
}

}  // namespace

int ui_lib_get_para_value_from_cfg(uint16_t id, double* value, uint8_t* unit)
{
    // Folds "no read" and "read failed" into 0. Code that must tell them apart calls
    // get_para_value instead.
    return get_para_value(id, value, unit) == 1 ? 1 : 0;
}

int ui_lib_set_para_value_to_cfg(uint16_t ch, uint16_t id, double value, uint8_t unit)
{
    if (unit < UI_UNIT_NANO || unit > 16) {
        return 0;
    }
    // These ids succeed without a request, so ui_lib_if_set_para_value still goes on to the
    // preview check. Id 39 lies in 28 to 43 and so redraws the previews while a modulation runs;
    // 55 to 58 lie in neither redraw range.
    if (id == 39 || (id >= 55 && id <= 58)) {
        return 1;
    }
    const int ui_unit = unit;
    int cfg_unit = 0;
    // UI and configuration number their units differently, so the code has to be mapped before the
    // setter sees it.
    ui_lib_unit_ui_to_cfg(&ui_unit, &cfg_unit);
    const int result = ui_lib_set_para_to_cfg(id, ch, value, cfg_unit);
    if (result < 0) {
        return 0;
    }
    // For most ids an answer of 0 from the setter still counts as done. For 102 to 104 it is
    // handed on, so that the caller can tell a clamped value from one taken as given.
    return id >= 102 && id <= 104 ? result : 1;
}

int ui_lib_if_set_para_value(ui_lib_para_id_t id, double value, uint8_t unit)
{
    // Nothing to set counts as success, so a key pressed without a parameter is not reported as a
    // failure.
    if (id == PARA_NOTHING || id >= UI_LIB_PARA_SLOTS) {
        return 1;
    }
    uint16_t ch = 0;
    if (ui_lib_if_get_curr_ch(&ch) != 1) {
        return 0;
    }
    const int result = ui_lib_set_para_value_to_cfg(ch, id, value, unit);
    // The previews are redrawn only after an answer of 1, so a refused value leaves them alone.
    if (result == 1) {
        ui_lib_redraw_preview_after_set(id);
    }
    return result;
}

int ui_lib_check_para_needs_preview_redraw(ui_lib_para_id_t id)
{
    if (id >= 1 && id <= 21) {
        return 1;
    }
    uint16_t mode = 0;
    // Id 30 gives 1 while the channel is in mode 1 (modulation) and 0 in burst, sweep or no mode.
    // If the mode cannot be read the answer is 0 as well.
    return ui_lib_if_get_curr_ch_mode(&mode) == 1 && mode == 1 && id >= 28 && id <= 43 ? 1 : 0;
}

int ui_lib_redraw_preview_after_set(ui_lib_para_id_t id)
{
    if (ui_lib_check_para_needs_preview_redraw(id) != 1) {
        return 0;
    }
    ui_lib_redraw_wave_windows();
    return 1;
}

int ui_lib_if_update_para_from_cfg(ui_lib_para_id_t id)
{
    // Tested before the read, so the configuration is not asked for a value that no record could
    // hold.
    if (id == PARA_NOTHING || ui_lib_data_instance()->para.instance(id) == nullptr) {
        return 0;
    }
    // An id without a read is analysed again with the value 0: its text is a
    // replacement text (the output, the harmonic type, the counter's
    // dashes) that follows the UI's state. Only a failed read keeps the
    // record as it was.
    double value = 0.0;
    uint8_t unit = UNIT_CODE_BASE;
    if (get_para_value(id, &value, &unit) == 0) {
        return 0;
    }
    return ui_lib_if_set_para_show_value(id, value);
}

int ui_lib_if_update_focus_para_from_cfg()
{
    ui_lib_para_id_t id = PARA_NOTHING;
    // The focus getter answers 1 even when nothing has the focus and then gives PARA_NOTHING, so
    // both have to be tested.
    if (ui_lib_if_get_focus_para(&id) != 1 || id == PARA_NOTHING) {
        return 0;
    }
    return ui_lib_if_update_para_from_cfg(id);
}

int ui_lib_if_set_focus_para_value(double value)
{
    ui_lib_para_id_t id = PARA_NOTHING;
    if (ui_lib_if_get_focus_para(&id) != 1 || id == PARA_NOTHING) {
        return 0;
    }
    return ui_lib_if_set_para_show_value(id, value);
}

int ui_lib_if_update_show_para_from_cfg(uint16_t row)
{
    // A row out of range gives PARA_NOTHING, which the re-read answers with 0.
    return ui_lib_if_update_para_from_cfg(ui_lib_if_get_show_para_id(row));
}

const char* ui_lib_if_get_para_show_str(ui_lib_para_id_t id)
{
    ui_lib_para_data_t* record = ui_lib_data_instance()->para.instance(id);
    if (record == nullptr) {
        return nullptr;
    }
    // The answer is ignored on purpose of the text: after a failed read the record still holds its
    // previous text, and that is returned. The pointer leads into the record, so a later re-read
    // changes what it shows.
    ui_lib_if_update_para_from_cfg(id);
    return record->show_str;
}

int ui_lib_get_cfg_ch_of_ui_ch(uint16_t ch, int* cfg_ch)
{
    // Checks the channel and the output before the id map is called, so callers can rely on 0 for
    // a bad channel or a null output.
    if (cfg_ch == nullptr || ui_lib_if_check_ch_id(ch) != 1) {
        return 0;
    }
    const int ui_ch = ch;
    return ui_lib_ch_ui_to_cfg(&ui_ch, cfg_ch);
}

int ui_lib_if_get_curr_cfg_ch(int* cfg_ch)
{
    uint16_t ch = 0;
    if (ui_lib_if_get_curr_ch(&ch) != 1) {
        return 0;
    }
    return ui_lib_get_cfg_ch_of_ui_ch(ch, cfg_ch);
}

int ui_lib_update_curr_ch_from_cfg()
{
    const int cfg_ch = cfg_if_get_current_ch();
    if (cfg_ch < 0) {
        return 0;
    }
    int ui_ch = 0;
    const int ret = ui_lib_ch_cfg_to_ui(&cfg_ch, &ui_ch);
    // The UI's channel moves only when the map knows the configuration's channel. The value
    // returned is the map's answer.
    if (ret == 1) {
        ui_lib_if_set_curr_ch(static_cast<uint16_t>(ui_ch));
    }
    return ret;
}

int ui_lib_update_curr_ch_to_cfg()
{
    int cfg_ch = 0;
    const int ret = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (ret != 1) {
        return ret;
    }
    return cfg_if_set_current_ch(cfg_ch);
}

int ui_lib_update_ch_wave_from_cfg(uint16_t ch)
{
    int cfg_ch = 0;
    if (ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    const int cfg_wave = cfg_if_get_current_bswv(cfg_ch);
    if (cfg_wave < 0) {
        return 0;
    }
    int ui_wave = 0;
    ui_lib_wave_cfg_to_ui(&cfg_wave, &ui_wave);
    // The setter refuses a wave code of 7 or more, and its 0 becomes the answer here.
    return ui_lib_if_set_ch_wave(ch, static_cast<uint16_t>(ui_wave));
}

int ui_lib_update_ch_wave_to_cfg(uint16_t ch)
{
    uint16_t wave = 0;
    int cfg_ch = 0;
    if (ui_lib_if_get_ch_wave(ch, &wave) != 1 || ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    const int ui_wave = wave;
    int cfg_wave = 0;
    ui_lib_wave_ui_to_cfg(&ui_wave, &cfg_wave);
    return cfg_if_set_current_bswv(cfg_ch, cfg_wave);
}

int ui_lib_update_chs_wave_from_cfg() { return for_both_chs(ui_lib_update_ch_wave_from_cfg); }

int ui_lib_get_ch_function_mode_from_cfg(uint16_t ch, uint16_t* mode)
{
    // The channel is tested first, so a bad one is logged even when mode is null.
    if (check_ch_or_log(__func__, __LINE__, ch) != 1 || mode == nullptr) {
        return 0;
    }
    int cfg_ch = 0;
    // The channel was checked above and the output is a local, so the mapping's own two refusals
    // cannot occur here.
    ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch);
    const int cfg_mode = cfg_if_get_wave_switch(cfg_ch);
    if (cfg_mode < 0) {
        return 0;
    }
    int ui_mode = 0;
    ui_lib_function_mode_cfg_to_ui(&cfg_mode, &ui_mode);
    *mode = static_cast<uint16_t>(ui_mode);
    return 1;
}

int ui_lib_set_ch_function_mode_to_cfg(uint16_t ch, uint16_t mode)
{
    if (check_ch_or_log(__func__, __LINE__, ch) != 1) {
        return 0;
    }
    int cfg_ch = 0;
    ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch);
    const int ui_mode = mode;
    int cfg_mode = 0;
    ui_lib_function_mode_ui_to_cfg(&ui_mode, &cfg_mode);
    const int ret = cfg_if_set_wave_switch(cfg_ch, cfg_mode);
    // A negative answer is logged and turned into 0; any other is returned as the configuration
    // gave it.
    if (ret < 0) {
        UI_IF_ERROR("ret = %d", ret);
        return 0;
    }
    return ret;
}

int ui_lib_update_ch_function_mode_from_cfg(uint16_t ch)
{
    uint16_t mode = 0;
    const int ret = ui_lib_get_ch_function_mode_from_cfg(ch, &mode);
    // A failed read sets the mode to 0 (none) instead of keeping the old one. The wave, load and
    // output re-reads differ: they leave the UI's state alone on failure.
    ui_lib_if_set_ch_mode(ch, ret == 1 ? mode : 0);
    return ret;
}

int ui_lib_update_ch_function_mode_to_cfg(uint16_t ch)
{
    uint16_t mode = 0;
    if (ui_lib_if_get_ch_mode(ch, &mode) != 1) {
        return 0;
    }
    return ui_lib_set_ch_function_mode_to_cfg(ch, mode);
}

int ui_lib_update_chs_function_mode_from_cfg() { return for_both_chs(ui_lib_update_ch_function_mode_from_cfg); }

int ui_lib_update_curr_ch_function_mode_from_cfg()
{
    uint16_t ch = 0;
    if (ui_lib_if_get_curr_ch(&ch) != 1) {
        return 0;
    }
    return ui_lib_update_ch_function_mode_from_cfg(ch);
}

// Unlike the plain re-read of both channels, this logs each channel that fails. The answer is 1
// either way.
int ui_lib_init_chs_function_mode_from_cfg()
{
    for (uint16_t ch = 0; ch < 2; ++ch) {
        // Set before the read, so that a channel whose read fails ends up with no run mode.
        ui_lib_if_set_ch_mode(ch, 0);
        uint16_t mode = 0;
        const int ret = ui_lib_get_ch_function_mode_from_cfg(ch, &mode);
        if (ret != 1) {
            UI_IF_ERROR("ui_ch = %d; ui_mode_id = %d; ret = %d", ch, mode, ret);
            // Goes on with the next channel: one failed read must not leave the other channel
            // without its mode.
            continue;
        }
        ui_lib_if_set_ch_mode(ch, mode);
    }
    return 1;
}

// Sends the given mode for the current channel but does not store it in the UI data. The channel
// bar shows the new mode only after a re-read or a separate set.
int ui_lib_update_function_mode_switch_to_cfg(uint16_t mode)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1) {
        return got;
    }
    const int ui_mode = mode;
    int cfg_mode = 0;
    ui_lib_function_mode_ui_to_cfg(&ui_mode, &cfg_mode);
    const int ret = cfg_if_set_wave_switch(cfg_ch, cfg_mode);
    if (ret < 0) {
        console_line("[INFO]set fuction mode fail! %s()ret = %d\n", __func__, ret);
        return 0;
    }
    return ret;
}

// Only reports the mode; the one held in the UI data stays as it is.
int ui_lib_get_curr_function_mode_from_cfg(uint16_t* mode)
{
    uint16_t ch = 0;
    if (ui_lib_if_get_curr_ch(&ch) != 1) {
        return 0;
    }
    return ui_lib_get_ch_function_mode_from_cfg(ch, mode);
}

int ui_lib_update_ch_load_from_cfg(uint16_t ch)
{
    int cfg_ch = 0;
    if (ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    const int ohms = cfg_if_get_input_load(cfg_ch);
    if (ohms < 0) {
        return 0;
    }
    // 1000000 gives type 1, 50 gives type 0, and 75 gives type 2. The ohms are passed along
    // because the text of type 2 is made from them.
    const uint16_t type = ohms == kHighImpedance ? 1 : ohms == 50 ? 0 : 2;
    return ui_lib_if_set_ch_load(ch, type, ohms);
}

// Writes the configuration only. The load type and text in the UI data change with the next load
// re-read.
int ui_lib_update_ch_load_to_cfg(uint16_t ch, double ohms)
{
    int cfg_ch = 0;
    if (ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    return cfg_if_set_input_load(cfg_ch, ui_lib_double_to_int(ohms));
}

int ui_lib_update_curr_ch_load_from_cfg()
{
    uint16_t ch = 0;
    if (ui_lib_if_get_curr_ch(&ch) != 1) {
        return 0;
    }
    return ui_lib_update_ch_load_from_cfg(ch);
}

int ui_lib_update_chs_load_from_cfg() { return for_both_chs(ui_lib_update_ch_load_from_cfg); }

int ui_lib_update_ch_output_from_cfg(uint16_t ch)
{
    int cfg_ch = 0;
    if (ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    // The two sides use opposite codes: 1 in the configuration is on, which is 0 in the UI. Any
    // other answer, such as a failure, keeps the state shown.
    switch (cfg_if_get_ch_switch(cfg_ch)) {
    case 1:
        return ui_lib_if_set_ch_output(ch, 0);
    case 0:
        return ui_lib_if_set_ch_output(ch, 1);
    default:
        return 0;
    }
}

int ui_lib_update_ch_output_to_cfg(uint16_t ch)
{
    uint16_t state = 0;
    int cfg_ch = 0;
    if (ui_lib_if_get_ch_output(ch, &state) != 1 || state > 1 || ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    // The reverse of the mapping in the re-read: UI 0 (on) is sent as 1, and UI 1 (off) as 0.
    return cfg_if_set_ch_switch(cfg_ch, state == 0 ? 1 : 0);
}

int ui_lib_update_chs_output_from_cfg() { return for_both_chs(ui_lib_update_ch_output_from_cfg); }

int ui_lib_update_ch_arb_mode_from_cfg(uint16_t ch)
{
    int cfg_ch = 0;
    if (ui_lib_get_cfg_ch_of_ui_ch(ch, &cfg_ch) != 1) {
        return 0;
    }
    const int mode = cfg_if_get_arb_mode(cfg_ch);
    // Any answer but 0 and 1 leaves the channel's sample-rate state as it was.
    if (mode != 0 && mode != 1) {
        return 0;
    }
    return bswv_ui_set_ch_srate_state(ch, mode == 1 ? 1 : 0);
}

int ui_lib_update_chs_arb_mode_from_cfg() { return for_both_chs(ui_lib_update_ch_arb_mode_from_cfg); }

int ui_lib_set_arb_mode_to_cfg(int mode)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1) {
        return got;
    }
    // Whether the wave load that a switch to Sampex starts runs behind the
    // progress bar is decided before the switch is sent.
    if (mode == 1) {
        store_recall_check_progress_load(cfg_ch, "");
    } else {
        store_recall_set_progress_load(0);
    }
    // Every mode but 1 is sent as 0 (DDS), matching the branch above that clears the progress load
    // for all of them.
    return cfg_if_set_arb_mode(cfg_ch, mode == 1 ? 1 : 0);
}

int ui_lib_get_arb_mode_from_cfg(int* sampex)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    // A channel failure takes precedence over a null output and its own answer is returned; a null
    // output gives 0.
    if (got != 1 || sampex == nullptr) {
        return got != 1 ? got : 0;
    }
    *sampex = cfg_if_get_arb_mode(cfg_ch) == 1 ? 1 : 0;
    return 1;
}

int ui_lib_set_arb_current_wave_to_cfg(int index)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1) {
        return got;
    }
    std::printf("+++++++++arb_wave:%d\n+++++++++cfg_ch:%d\n", index, cfg_ch);
    // Flushed so that the trace is out before the configuration call starts to wait.
    std::fflush(stdout);
    return cfg_if_set_arb_current_wave(cfg_ch, index);
}

int ui_lib_get_arb_current_wave_from_cfg(int* index)
{
    if (index == nullptr) {
        return 0;
    }
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1) {
        return got;
    }
    // Starts as 0, the arbitrary wave. With target 1 the modulating wave is read instead, and the
    // configuration call itself fills in the index.
    int target = 0;
    file_browser_get_arb_target(&target);
    if (target == 1) {
        return cfg_if_get_mod_build_in_arb_wave(cfg_ch, index);
    }
    const int wave = cfg_if_get_arb_current_wave(cfg_ch);
    // The negative answer is returned as it is and the index stays untouched, so callers must test
    // for 1 and not merely for non-zero.
    if (wave < 0) {
        return wave;
    }
    *index = wave;
    return 1;
}

int ui_lib_set_polarity_to_cfg(const int* state)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1 || state == nullptr) {
        return got != 1 ? got : 0;
    }
    // Any state other than 1 is written as 0 (inverted). The configuration's answer is not looked
    // at, so 1 means that the request was made.
    cfg_if_set_polarity(cfg_ch, *state == 1 ? 1 : 0);
    return 1;
}

int ui_lib_get_polarity_from_cfg(int* state)
{
    int cfg_ch = 0;
    const int got = curr_cfg_ch_or_log(__func__, __LINE__, &cfg_ch);
    if (got != 1 || state == nullptr) {
        return got != 1 ? got : 0;
    }
    *state = cfg_if_get_polarity(cfg_ch) == 1 ? 1 : 0;
    return 1;
}

// The feature folders' way to the configuration root: the models of one
// channel and the device-wide models, the current channel, the settings'
// changed mark and the UI notices. Declarations only, so that a feature
// includes the model headers it uses and not the root's. Used in the
// Config task only.
#pragma once

class cfg_wv_main_t;
class cfg_bswv_main_t;
class cfg_mod_main_t;
class cfg_sweep_main_t;
class cfg_burst_main_t;
class cfg_wave_combine_main_t;
class cfg_frq_counter_main_t;
class cfg_sync_main_t;
class cfg_clock_source_main_t;
class cfg_mode_interlock_t;
class cfg_outside_file_instance_t;
class cfg_scrnsvr_t;
class cfg_touch_adjust_t;
class cfg_voltage_overload_t;
class cfg_settings_save_t;
class cfg_board_test_t;
class cfg_beeper_format_t;
class cfg_build_in_wave_map_t;
class cfg_led_t;
class cfg_coupling_main_t;
class cfg_time_base_cali_main_t;
struct cfg_info_record_t;

// The models of channel n (0 or 1); null for another channel.
cfg_wv_main_t* cfg_main_get_channel(int n);
cfg_bswv_main_t* cfg_main_get_bswv(int n);
cfg_mod_main_t* cfg_main_get_mod(int n);
cfg_sweep_main_t* cfg_main_get_sweep(int n);
cfg_burst_main_t* cfg_main_get_burst(int n);
cfg_wave_combine_main_t* cfg_main_get_wave_combine(int n);

// The device-wide models.
cfg_frq_counter_main_t* cfg_main_get_frq_counter();
cfg_sync_main_t* cfg_main_get_sync();
cfg_clock_source_main_t* cfg_main_get_clock_source();
cfg_mode_interlock_t* cfg_main_get_mode_interlock();
cfg_outside_file_instance_t* cfg_main_get_outside_file();
cfg_scrnsvr_t* cfg_main_get_scrnsvr();
cfg_touch_adjust_t* cfg_main_get_touch_adjust();
cfg_voltage_overload_t* cfg_main_get_voltage_overload();
cfg_settings_save_t* cfg_main_get_save();
cfg_board_test_t* cfg_main_get_board_test();
cfg_beeper_format_t* cfg_main_get_beeper_format();
cfg_build_in_wave_map_t* cfg_main_get_build_in_wave();
cfg_led_t* cfg_main_get_led();
cfg_coupling_main_t* cfg_main_get_coupling();
cfg_time_base_cali_main_t* cfg_main_get_time_base_cali();

// The root's own state and operations, as on cfg_zev_main_t.
int cfg_main_get_current_ch();
int cfg_main_set_current_ch(int n);
int cfg_main_copy_ch_parameters(int dst, int src);
void cfg_main_set_equal_phase();
// Marks the settings changed, so that the next save writes them.
void cfg_main_set_settings_changed();
void cfg_main_send_info(int kind, int detail1, int detail2);
void cfg_main_send_ch_info(int channel, int kind, int detail2);
void cfg_main_send_info_msg(const cfg_info_record_t& record);

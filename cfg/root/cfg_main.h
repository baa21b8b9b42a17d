// The configuration root: every setting of the instrument in one object,
// read and changed only in the Config task. It holds both channel objects
// and the device-wide parts by value, fans start-up, save, load and apply
// out over them, keeps the current channel and carries the notices to the
// UI.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/instrument/system/cfg_beeper_format.h"
#include "cfg/instrument/panel/cfg_board_test.h"
#include "cfg/instrument/clock/cfg_clock_source_main.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "cfg/instrument/system/cfg_scrnsvr.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/instrument/panel/cfg_touch_adjust.h"
#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/types/cfg_info.h"
#include "core/message.h"

class cfg_zev_main_t {
public:
    // Notices kept while no handler is registered; one more empties the queue.
    static constexpr size_t INFO_QUEUE_MAX = 10;

    cfg_zev_main_t() = default;
    cfg_zev_main_t(const cfg_zev_main_t&) = delete;
    cfg_zev_main_t& operator=(const cfg_zev_main_t&) = delete;

    // Start-up, once, in the Config task: every part initialised, the
    // power-on settings loaded and applied.
    void init();
    // Every part written to / read from the settings file at the path
    // (relative to the application directory). A load never rewrites the
    // file while it reads; when a read failed, the file is repaired once
    // the whole load is done, from the values then held; the load then
    // answers true.
    // True when the file now holds the whole snapshot.
    bool save_all(const std::string& path);
    bool load_all(const std::string& path);
    // Every part pushed to the hardware again (after a load).
    void apply_all();

    // Stores the UI's handler as the notice hook of the front panel's hook
    // table (platform/ui_hooks.h) and hands it the queued notices, oldest
    // first. A null handler is reported and changes nothing. Notices raised
    // while the table holds no notice hook are queued.
    void register_info_msg(cfg_info_callback_t callback);
    void send_info(int kind, int detail1, int detail2);
    void send_ch_info(int channel, int kind, int detail2);
    void send_info_msg(const cfg_info_record_t& record);
    size_t queued_info_count() const { return info_queue.size(); }

    // The channel the front panel shows: 1, or -13 for a channel other
    // than 0 or 1 (nothing changes).
    int set_current_ch(int n);
    int get_current_ch() const { return current_ch; }

    // Copies channel src's settings onto channel dst: -12 for a channel
    // outside 0..1 or while a coupling switch is on, -13 when the driver
    // cannot load src's arbitrary wave into dst (nothing copied), else 1.
    int copy_ch_parameters(int dst, int src);
    // Both channels take the current channel's phase, unless phase
    // coupling or tracking is on.
    void set_equal_phase();

    cfg_wv_main_t* get_channel(int n);
    cfg_frq_counter_main_t* get_frq_counter() { return &frq_counter; }
    cfg_sync_main_t* get_sync() { return &sync; }
    cfg_clock_source_main_t* get_clock_source() { return &clock_source; }
    cfg_mode_interlock_t* get_mode_interlock() { return &mode_interlock; }
    cfg_outside_file_instance_t* get_outside_file() { return &outside_file; }
    cfg_scrnsvr_t* get_scrnsvr() { return &scrnsvr; }
    cfg_touch_adjust_t* get_touch_adjust() { return &touch_adjust; }
    cfg_voltage_overload_t* get_voltage_overload() { return &voltage_overload; }
    cfg_settings_save_t* get_save() { return &save; }
    cfg_board_test_t* get_board_test() { return &board_test; }
    cfg_beeper_format_t* get_beeper_format() { return &beeper_format; }
    cfg_build_in_wave_map_t* get_build_in_wave() { return &build_in_wave; }
    cfg_led_t* get_led() { return &led; }
    cfg_coupling_main_t* get_coupling() { return &coupling; }
    cfg_time_base_cali_main_t* get_time_base_cali() { return &time_base_cali; }

private:
    cfg_wv_main_t channels[2];
    cfg_frq_counter_main_t frq_counter;
    cfg_sync_main_t sync;
    cfg_clock_source_main_t clock_source;
    cfg_mode_interlock_t mode_interlock;
    cfg_outside_file_instance_t outside_file;
    cfg_scrnsvr_t scrnsvr;
    cfg_touch_adjust_t touch_adjust;
    cfg_voltage_overload_t voltage_overload;
    cfg_settings_save_t save;
    cfg_board_test_t board_test;
    cfg_beeper_format_t beeper_format;
    cfg_build_in_wave_map_t build_in_wave;
    cfg_led_t led;
    cfg_coupling_main_t coupling;
    cfg_time_base_cali_main_t time_base_cali;
    int32_t current_ch = 0;
    std::vector<cfg_info_record_t> info_queue;
};

// The root, built on first use. The accessors (cfg_access.h) answer parts
// of it; the channel argument must be 0 or 1 (any other gives null,
// reported).
cfg_zev_main_t* cfg_main_instance();

// The notice-handler registration: the message and its client (the UI
// task's initialisation calls the client once).
void cfg_info_register_messages(message_receive_t& receiver);
int cfg_if_register_info_msg(cfg_info_callback_t callback);

/*
 * Holds the one configuration root and the plain functions through which other code reaches its
 * parts. Start-up installs the hooks and initialises the parts before the stored settings come in.
 * Save and load visit the same parts in the same order, while apply uses its own order and ends
 * with the LEDs. Notices go straight to the registered handler, or wait in a short queue until a
 * registration message brings one.
 */
#include "cfg/root/cfg_main.h"

#include <glog/logging.h>

#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/err_lib_error.h"
#include "cfg/root/cfg_lib_xml.h"
#include "cfg/channel/arb/scpi_arwv.h"
#include "core/result.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_status.h"

namespace {

// Gives the repair hook a plain function to call; the result of the save is dropped, and the
// repeated read shows whether it helped.
void save_all_of_root(const std::string& path) { cfg_main_instance()->save_all(path); }

}  // namespace

void cfg_zev_main_t::init()
{
    // A read that fails during a later load repairs the file through this.
    cfg_lib_xml_set_save_all_fn(save_all_of_root);
    // Operation complete includes the wave files still being written.
    scpi_set_operation_wait(scpi_arwv_wait_for_uploads);
    current_ch = 0;
    channels[0].init(CFG_CH1);
    channels[1].init(CFG_CH2);
    frq_counter.init();
    time_base_cali.init();
    sync.init();
    clock_source.init();
    scrnsvr.init();
    // Follows the parts' own initialisation, so that their starting values cannot overwrite
    // settings taken from the file.
    save.startup();
    cfg_board_test_init();
    cfg_voltage_overload_init();
    led.update_mode_leds();
}

bool cfg_zev_main_t::save_all(const std::string& path)
{
    // Every key changes in the open document; the file is written once at
    // the end, so it always holds one whole snapshot.
    bool held = dev_if_xml_begin_update(path.c_str()) == 1;
    // These run even when the update could not be opened, but the result is then false.
    channels[0].save(path);
    channels[1].save(path);
    coupling.save(path);
    frq_counter.save(path);
    sync.save(path);
    beeper_format.save(path);
    scrnsvr.save(path);
    clock_source.save(path);
    // The end call is skipped when the begin failed, so an update that was not opened is not
    // closed either.
    if (!held || dev_if_xml_end_update(path.c_str()) != 1) {
        LOG(ERROR) << "settings not saved to " << path;
        return false;
    }
    return true;
}

// True means that a repair was due, whether or not the rewrite then succeeded; an undisturbed load
// answers false.
bool cfg_zev_main_t::load_all(const std::string& path)
{
    // Must come before the first part's load. If a coupling key were missing and the file
    // rewritten at once, the counter's stored values would be replaced by those in force before
    // frq_counter.load() could read them.
    cfg_lib_xml_begin_load();
    channels[0].load(path);
    channels[1].load(path);
    coupling.load(path);
    frq_counter.load(path);
    sync.load(path);
    beeper_format.load(path);
    scrnsvr.load(path);
    clock_source.load(path);
    if (cfg_lib_xml_end_load()) {
        LOG(WARNING) << "settings file " << path << " incomplete, rewritten from the settings held";
        save_all(path);
        return true;
    }
    return false;
}

void cfg_zev_main_t::apply_all()
{
    clock_source.apply();
    channels[0].apply();
    channels[1].apply();
    // A combine switch loaded on reaches the FPGA with its scale.
    for (cfg_wv_main_t& channel : channels) {
        // A channel whose combine switch is off gets no update call here.
        if (channel.get_wave_combine()->get_switch() == 1) {
            channel.get_wave_combine()->update();
        }
    }
    frq_counter.apply();
    sync.apply();
    beeper_format.apply();
    coupling.apply();
    // Comes last, when the parts above have been applied and the modes have settled.
    led.update_mode_leds();
}

void cfg_zev_main_t::register_info_msg(cfg_info_callback_t callback)
{
    // Tested before the hook is touched, so a null leaves both the earlier handler and the queued
    // notices in place.
    if (callback == nullptr) {
        err_lib_pointer_error("cfg_zev_main_t::register_info_msg");
        return;
    }
    ui_hooks_set(&ui_hooks_t::notice, callback);
    // Moved out first: a handler that raises a notice itself gets it
    // delivered at once, after the queued ones it is replaying.
    std::vector<cfg_info_record_t> queued;
    // The loop walks a local vector, which a nested send_info_msg() cannot change or reallocate.
    // The member is left empty, so a later registration does not replay the same notices.
    queued.swap(info_queue);
    for (const cfg_info_record_t& record : queued) {
        callback(record);
    }
}

void cfg_zev_main_t::send_info(int kind, int detail1, int detail2)
{
    // The braces give fields other than the three set below a defined value.
    cfg_info_record_t record{};
    record.kind = kind;
    record.detail1 = detail1;
    record.detail2 = detail2;
    send_info_msg(record);
}

void cfg_zev_main_t::send_ch_info(int channel, int kind, int detail2)
{
    // The channel travels as detail1, which leaves the caller just one free detail.
    send_info(kind, channel, detail2);
}

void cfg_zev_main_t::send_info_msg(const cfg_info_record_t& record)
{
    // The hook is looked up at every notice, so a handler takes effect from the moment it is
    // stored.
    if (cfg_info_callback_t notice = ui_hooks().notice) {
        notice(record);
        return;
    }
    info_queue.push_back(record);
    // The eleventh waiting notice clears the queue, itself included; a twelfth then stands alone.
    // A handler registered late therefore gets the notices since the last clearing, not the newest
    // ten.
    if (info_queue.size() > INFO_QUEUE_MAX) {
        info_queue.clear();
    }
}

int cfg_zev_main_t::set_current_ch(int n)
{
    if (!cfg_valid_channel(n)) {
        return err_lib_invalid_parameter("cfg_zev_main_t::set_current_ch");
    }
    // Stored before the LED refresh, so that a look at the current channel from there finds the
    // new one.
    current_ch = n;
    led.update_mode_leds();
    led.update_wave_leds();
    return RESULT_OK;
}

int cfg_zev_main_t::copy_ch_parameters(int dst, int src)
{
    // Everything is checked before the destination's wave memory is touched.
    if (!cfg_valid_channel(dst) || !cfg_valid_channel(src)) {
        err_lib_pointer_error("copy_ch_parameters");
        return RESULT_REFUSED;
    }
    // Refused while coupled, before the driver or either channel has been changed.
    if (coupling.any_switch_on()) {
        return RESULT_REFUSED;
    }
    cfg_wv_main_t& from = channels[src];
    cfg_wv_main_t& to = channels[dst];
    // For this type the settings alone are not enough: the driver must also load the wave into
    // dst. A stored file name takes precedence over the wave id. Loading comes before the
    // assignment, so a failure returns with dst's settings as they were.
    if (from.get_wave_type() == 6) {
        drv_if_t& drv = drv_if_t::get_instance();
        std::string file = from.get_arb_file();
        int rc = file.empty() ? drv.set_arb_wave_by_id(dst, from.get_arb_current_wave())
                              : drv.set_arb_wave_by_file(dst, file);
        if (rc < 0) {
            return RESULT_INVALID_PARAM;
        }
    }
    to = from;
    // The assignment copies the whole channel object, so the channel number is set again before
    // apply(). Copying 0 onto 1, channels[1] must answer to 1 when its settings go out, or they
    // would be applied under the wrong number.
    to.set_ch(dst);
    to.apply();
    from.apply();
    return RESULT_OK;
}

void cfg_zev_main_t::set_equal_phase()
{
    if (coupling.get_switch(2) || coupling.get_track()) {
        return;
    }
    unit_value_t phase{};
    // Read into a local first: the current channel is one of the two written below, and both must
    // get the same value.
    channels[current_ch].get_phase(&phase);
    channels[0].set_phase(phase);
    channels[1].set_phase(phase);
}

cfg_wv_main_t* cfg_zev_main_t::get_channel(int n)
{
    // Checked before indexing, since the array has just two elements; callers must be ready for
    // null.
    if (!cfg_valid_channel(n)) {
        err_lib_invalid_parameter("cfg_zev_main_t::get_channel");
        return nullptr;
    }
    return &channels[n];
}

// ---------------------------------------------------------------------------
// Singleton and accessors.

cfg_zev_main_t* cfg_main_instance()
{
    // Built on the first call, and by one thread even if several arrive together. Construction
    // does not run init(), so parts reached before that call are not yet initialised.
    static cfg_zev_main_t root;
    return &root;
}

cfg_wv_main_t* cfg_main_get_channel(int n) { return cfg_main_instance()->get_channel(n); }

// A refused channel number comes back as null and is passed on instead of dereferenced; the other
// per-channel accessors below do the same.
cfg_bswv_main_t* cfg_main_get_bswv(int n)
{
    cfg_wv_main_t* ch = cfg_main_get_channel(n);
    return ch ? ch->get_bswv() : nullptr;
}

cfg_mod_main_t* cfg_main_get_mod(int n)
{
    cfg_wv_main_t* ch = cfg_main_get_channel(n);
    return ch ? ch->get_mod() : nullptr;
}

cfg_sweep_main_t* cfg_main_get_sweep(int n)
{
    cfg_wv_main_t* ch = cfg_main_get_channel(n);
    return ch ? ch->get_sweep() : nullptr;
}

cfg_burst_main_t* cfg_main_get_burst(int n)
{
    cfg_wv_main_t* ch = cfg_main_get_channel(n);
    return ch ? ch->get_burst() : nullptr;
}

cfg_wave_combine_main_t* cfg_main_get_wave_combine(int n)
{
    cfg_wv_main_t* ch = cfg_main_get_channel(n);
    return ch ? ch->get_wave_combine() : nullptr;
}

// The device-wide accessors from here on return addresses of members of the static root, so they
// are not null and stay valid as long as the root does.
cfg_frq_counter_main_t* cfg_main_get_frq_counter() { return cfg_main_instance()->get_frq_counter(); }
cfg_sync_main_t* cfg_main_get_sync() { return cfg_main_instance()->get_sync(); }
cfg_clock_source_main_t* cfg_main_get_clock_source() { return cfg_main_instance()->get_clock_source(); }
cfg_mode_interlock_t* cfg_main_get_mode_interlock() { return cfg_main_instance()->get_mode_interlock(); }
cfg_outside_file_instance_t* cfg_main_get_outside_file() { return cfg_main_instance()->get_outside_file(); }
cfg_scrnsvr_t* cfg_main_get_scrnsvr() { return cfg_main_instance()->get_scrnsvr(); }
cfg_touch_adjust_t* cfg_main_get_touch_adjust() { return cfg_main_instance()->get_touch_adjust(); }
cfg_voltage_overload_t* cfg_main_get_voltage_overload() { return cfg_main_instance()->get_voltage_overload(); }
cfg_settings_save_t* cfg_main_get_save() { return cfg_main_instance()->get_save(); }
cfg_board_test_t* cfg_main_get_board_test() { return cfg_main_instance()->get_board_test(); }
cfg_beeper_format_t* cfg_main_get_beeper_format() { return cfg_main_instance()->get_beeper_format(); }
cfg_build_in_wave_map_t* cfg_main_get_build_in_wave() { return cfg_main_instance()->get_build_in_wave(); }
cfg_led_t* cfg_main_get_led() { return cfg_main_instance()->get_led(); }
cfg_coupling_main_t* cfg_main_get_coupling() { return cfg_main_instance()->get_coupling(); }
cfg_time_base_cali_main_t* cfg_main_get_time_base_cali() { return cfg_main_instance()->get_time_base_cali(); }

int cfg_main_get_current_ch() { return cfg_main_instance()->get_current_ch(); }
int cfg_main_set_current_ch(int n) { return cfg_main_instance()->set_current_ch(n); }
int cfg_main_copy_ch_parameters(int dst, int src) { return cfg_main_instance()->copy_ch_parameters(dst, src); }
void cfg_main_set_equal_phase() { cfg_main_instance()->set_equal_phase(); }
void cfg_main_set_settings_changed() { cfg_main_instance()->get_save()->set_changed(); }
void cfg_main_send_info(int kind, int detail1, int detail2) { cfg_main_instance()->send_info(kind, detail1, detail2); }
void cfg_main_send_ch_info(int channel, int kind, int detail2)
{
    cfg_main_instance()->send_ch_info(channel, kind, detail2);
}
void cfg_main_send_info_msg(const cfg_info_record_t& record) { cfg_main_instance()->send_info_msg(record); }

// ---------------------------------------------------------------------------
// Registration of the UI's notice handler.

namespace {

// The store id used at registration and the wait id used by the client both belong to this message
// name.
CFG_MSG_ID_DEFINE(cfg_regeister_info_msg)

// Set: the handler's address travels in the value area.
class cfg_regeister_info_msg_t : public cfg_msg_t {
public:
    // A single static object, so the reference given to the receiver does not dangle.
    static cfg_regeister_info_msg_t& instance()
    {
        static cfg_regeister_info_msg_t handler;
        return handler;
    }
    int deal_set_message(cfg_request_t* request) override
    {
        // Must be taken as the same type that cfg_if_register_info_msg() puts in.
        auto callback = request->value.take<cfg_info_callback_t>();
        cfg_main_instance()->register_info_msg(callback);
        // The root has already reported a null and ignored it; this code lets the sender know as
        // well.
        return callback != nullptr ? RESULT_OK : RESULT_NULL_POINTER;
    }

private:
    cfg_regeister_info_msg_t() = default;
};

}  // namespace

void cfg_info_register_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, cfg_regeister_info_msg_t::instance(), cfg_regeister_info_msg_store_id);
}

int cfg_if_register_info_msg(cfg_info_callback_t callback)
{
    cfg_request_t request{};
    request.value.put(callback);
    // The channel is a mere filler, as the handler reads nothing but the value.
    return cfg_if_send_request(cfg_regeister_info_msg_wait_id, &request, CFG_CH1, CFG_OP_SET);
}

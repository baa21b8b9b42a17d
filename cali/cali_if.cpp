#include "cali/cali_if.h"

#include <cstdio>

#include <glog/logging.h>

#include "cali/cali.h"
#include "cali/data/cali_mirel.h"
#include "cali/output/cali_output.h"
#include "cali/data/cali_tovan.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "core/module.h"
#include "drv/drv_cali_ops.h"
#include "drv/drv_if.h"
#include "platform/ui_hooks.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

// What a synchronous post hands the handler, by address in the request's
// value area: the record (when the message has one) or the step.
struct cali_work_t {
    cali_msg_data_t data;
    int step;
};

// The synchronous calibration messages: a configuration request whose
// value is the address of the sender's cali_work_t. The handler runs the
// work and writes its result (1 done, 0 failed or refused) into the
// request. Calibration work is no setting, so there is no overload bracket
// and no change mark around it: the work switches what it needs itself.
class cali_work_msg_t : public cfg_msg_t {
public:
    using work_t = int (*)(const cali_work_t& record);
    explicit cali_work_msg_t(work_t work) : work_(work) { set_expected_length(static_cast<int>(sizeof(cfg_request_t*))); }
    int deal_message(message_envelope_t* envelope) override
    {
        auto* request = static_cast<cfg_request_t*>(get_payload(envelope));
        if (request == nullptr) {
            return 0;
        }
        const cali_work_t* record = request->value.get_ptr<const cali_work_t>();
        request->result = record != nullptr ? work_(*record) : 0;
        return request->result;
    }

private:
    work_t work_;
};

int take_effect_after(int result)
{
    drv_if_t::get_instance().take_effect();
    return result;
}

int do_save(const cali_work_t&) { return cali_get_cali_data()->save_cali_data() ? 1 : 0; }
int do_clear(const cali_work_t&)
{
    const bool cleared = cali_clear_calibration_data();
    // The tables follow the cleared data at once, as a stored point does.
    for (int ch = 0; ch < 2; ++ch) {
        hw().reload_freq_resp_table(ch);
    }
    return take_effect_after(cleared ? 1 : 0);
}
int do_feedback(const cali_work_t& r) { return cali_get_cali_data()->cali_fb_step(r.step) ? 1 : 0; }

int do_dc_output(const cali_work_t& r)
{
    if (!cfg_valid_channel(r.data.ch)) {
        LOG(WARNING) << "cali_dc_output_msg_t: channel " << r.data.ch << " refused";
        return 0;
    }
    hw().set_dc_zero(r.data.ch);
    return hw().set_dc_output(r.data.ch, r.data.offset) == 1 ? 1 : 0;
}

int do_freq_output(const cali_work_t& r)
{
    if (!cfg_valid_channel(r.data.ch)) {
        return 0;
    }
    const bool set = cali_freq_output(r.data.ch, r.data.frq, r.data.ampl, r.data.offset);
    return take_effect_after(set ? 1 : 0);
}

int do_freq_output_compensate(const cali_work_t& r)
{
    if (!cfg_valid_channel(r.data.ch)) {
        return 0;
    }
    const bool set = cali_freq_output_ampl_compensate(r.data.ch, r.data.ampl, r.data.offset, r.data.comp);
    return take_effect_after(set ? 1 : 0);
}

bool tovan() { return hw().is_tovan(); }

// The sheet as 8 bits and the index as index_bits bits lie inside the
// series' table: the only writes that stay inside its arrays.
bool point_in_table(const cali_work_t& r, int sheets, int points, int index_bits, const char* who)
{
    const int sheet = r.data.sheet & 0xFF;
    const int index = r.data.index & ((1 << index_bits) - 1);
    if (cfg_valid_channel(r.data.ch) && sheet < sheets && index < points) {
        return true;
    }
    LOG(WARNING) << who << ": point outside the series' table refused";
    return false;
}

int do_high_freq_resp_comp(const cali_work_t& r)
{
    if (!point_in_table(r, tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS,
                        tovan() ? CALI_TOVAN_FRQ_SLOTS : CALI_MIREL_FRQ_POINTS, 16, "cali_high_freq_resp_comp_msg_t")) {
        return 0;
    }
    cali_get_cali_data()->cali_set_frq_data(static_cast<uint8_t>(r.data.ch), static_cast<uint8_t>(r.data.sheet),
                                            static_cast<uint16_t>(r.data.index), r.data.frq, r.data.comp);
    // The point counts at once: the channel's table holds it.
    hw().reload_freq_resp_table(r.data.ch);
    return take_effect_after(1);
}

int do_low_freq_resp_comp(const cali_work_t& r)
{
    if (!point_in_table(r, tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_LOW_STATES,
                        tovan() ? CALI_TOVAN_LOW_POINTS : CALI_MIREL_LOW_POINTS, 8, "cali_low_freq_resp_comp_msg_t")) {
        return 0;
    }
    cali_get_cali_data()->cali_set_low_freq_response(static_cast<uint8_t>(r.data.ch), static_cast<uint8_t>(r.data.sheet),
                                                     static_cast<uint8_t>(r.data.index), r.data.comp);
    return take_effect_after(1);
}

int do_duty_output(const cali_work_t& r)
{
    if (!cfg_valid_channel(r.data.ch)) {
        return 0;
    }
    const uint8_t ch = static_cast<uint8_t>(r.data.ch);
    if (r.data.wave == 1) {
        cali_get_cali_data()->cali_square_duty_output(ch, r.data.duty);
    } else if (r.data.wave == 3) {
        cali_get_cali_data()->cali_pulse_duty_output(ch, r.data.duty);
    } else {
        console_line(CONSOLE_ERROR " wave=%d error!\n", err_lib_current_module_name(), "deal_message", 122,
                     r.data.wave);
        return 0;
    }
    return 1;
}

// The self calibration inside its bracket: protection and both outputs
// off, and back to what they were.
// Posted as a copy without data.
class cali_self_adjust_msg_t : public cfg_msg_t {
public:
    cali_self_adjust_msg_t() { set_expected_length(0); }
    int deal_message(message_envelope_t*) override
    {
        const int protection = cfg_voltage_overload_get_switch_flag();
        cfg_voltage_overload_set_switch_flag(0);
        int outputs[2] = {0, 0};
        for (int ch = 0; ch < 2; ++ch) {
            cfg_wv_main_t* wv = cfg_main_get_channel(ch);
            outputs[ch] = wv->get_ch_switch();
            wv->set_ch_switch(0);
        }
        cali_get_cali_data()->self_cali();
        for (int ch = 0; ch < 2; ++ch) {
            cfg_main_get_channel(ch)->set_ch_switch(outputs[ch]);
        }
        cfg_voltage_overload_set_switch_flag(protection);
        return 1;
    }
};

// Posted as a copy of the four callbacks.
class cali_progress_bar_msg_t : public cfg_msg_t {
public:
    cali_progress_bar_msg_t() { set_expected_length(static_cast<int>(sizeof(cali_progress_funcs_t))); }
    int deal_message(message_envelope_t* envelope) override
    {
        const auto* funcs = static_cast<const cali_progress_funcs_t*>(get_payload(envelope));
        if (funcs == nullptr) {
            return 0;
        }
        cali_save_progress_bar_percent_func(funcs->percent);
        cali_save_progress_bar_info_func(funcs->info);
        cali_save_get_progress_bar_begin_info_func(funcs->begin_info);
        cali_save_get_progress_bar_finish_info_func(funcs->finish_info);
        return 1;
    }
};

// The handler of each message class, made on first use.
cali_self_adjust_msg_t& self_adjust_msg() { static cali_self_adjust_msg_t m; return m; }
cali_work_msg_t& save_msg() { static cali_work_msg_t m(do_save); return m; }
cali_work_msg_t& clear_msg() { static cali_work_msg_t m(do_clear); return m; }
cali_work_msg_t& feedback_msg() { static cali_work_msg_t m(do_feedback); return m; }
cali_work_msg_t& dc_output_msg() { static cali_work_msg_t m(do_dc_output); return m; }
cali_work_msg_t& freq_output_msg() { static cali_work_msg_t m(do_freq_output); return m; }
cali_work_msg_t& freq_output_compensate_msg() { static cali_work_msg_t m(do_freq_output_compensate); return m; }
cali_work_msg_t& high_freq_resp_comp_msg() { static cali_work_msg_t m(do_high_freq_resp_comp); return m; }
cali_work_msg_t& low_freq_resp_comp_msg() { static cali_work_msg_t m(do_low_freq_resp_comp); return m; }
cali_work_msg_t& duty_output_msg() { static cali_work_msg_t m(do_duty_output); return m; }
cali_progress_bar_msg_t& progress_bar_msg() { static cali_progress_bar_msg_t m; return m; }

// A synchronous post through the request helper: the handler's result, or
// 0 when the request did not reach it (no id, not delivered, or sent from
// the Config task itself).
int post_work(cfg_id_getter_t wait_id, cali_work_t& record)
{
    const int result = cfg_if_set_ptr(wait_id, &record, CFG_CH_NONE);
    return result < 0 ? 0 : result;
}

int post_record(cfg_id_getter_t wait_id, const cali_msg_data_t& data)
{
    cali_work_t record{};
    record.data = data;
    return post_work(wait_id, record);
}

// An asynchronous post of a copy: 1 when sent, 0 without an id or when the
// send failed (send_async answers 0 only for a queued message).
int post_copy(cfg_id_getter_t wait_id, const void* payload, unsigned size)
{
    const int id = wait_id();
    if (id <= 0) {
        return 0;
    }
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_async(id, payload, size) == 0 ? 1 : 0;
}

// The four callbacks are members of the front panel's hook table.
template <class F>
int save_func(F ui_hooks_t::*slot, F func, const char* name)
{
    if (func == nullptr) {
        console_line("[ERROR]:%s(NULL).\n", name);
        return 0;
    }
    ui_hooks_set(slot, func);
    return 1;
}

}  // namespace

CFG_MSG_ID_DEFINE(cali_self_adjust_msg)
CFG_MSG_ID_DEFINE(cali_save_msg)
CFG_MSG_ID_DEFINE(cali_clear_msg)
CFG_MSG_ID_DEFINE(cali_feedback_msg)
CFG_MSG_ID_DEFINE(cali_dc_output_msg)
CFG_MSG_ID_DEFINE(cali_freq_output_msg)
CFG_MSG_ID_DEFINE(cali_freq_output_compensate_msg)
CFG_MSG_ID_DEFINE(cali_high_freq_resp_comp_msg)
CFG_MSG_ID_DEFINE(cali_low_freq_resp_comp_msg)
CFG_MSG_ID_DEFINE(cali_duty_output_msg)
CFG_MSG_ID_DEFINE(cali_progress_bar_msg)

cali_if_t& cali_if_t::get_instance()
{
    static cali_if_t instance;
    return instance;
}

int cali_if_t::register_messages(message_receive_t* receiver)
{
    message_receive_t& r = *receiver;
    cfg_register_message(r, self_adjust_msg(), cali_self_adjust_msg_store_id);
    cfg_register_message(r, save_msg(), cali_save_msg_store_id);
    cfg_register_message(r, clear_msg(), cali_clear_msg_store_id);
    cfg_register_message(r, feedback_msg(), cali_feedback_msg_store_id);
    cfg_register_message(r, dc_output_msg(), cali_dc_output_msg_store_id);
    cfg_register_message(r, freq_output_msg(), cali_freq_output_msg_store_id);
    cfg_register_message(r, freq_output_compensate_msg(), cali_freq_output_compensate_msg_store_id);
    cfg_register_message(r, high_freq_resp_comp_msg(), cali_high_freq_resp_comp_msg_store_id);
    cfg_register_message(r, low_freq_resp_comp_msg(), cali_low_freq_resp_comp_msg_store_id);
    cfg_register_message(r, duty_output_msg(), cali_duty_output_msg_store_id);
    return 1;
}

int cali_if_t::register_progress_bar_message(message_receive_t* receiver)
{
    cfg_register_message(*receiver, progress_bar_msg(), cali_progress_bar_msg_store_id);
    return 1;
}

int cali_if_t::post_self_adjust()
{
    static const char none = 0;  // the message carries no payload
    // A controller polls the complete flag as soon as the run is posted, so
    // the previous run's flag drops now, not when the Config task takes the
    // message; it comes back when nothing was sent.
    cali_t* cali = cali_get_cali_data();
    const uint8_t before = cali->cali_get_self_cali_complete();
    cali->cali_set_self_cali_complete(0);
    const int r = post_copy(cali_self_adjust_msg_wait_id, &none, 0);
    if (r != 1) {
        cali->cali_set_self_cali_complete(before);
    }
    return r;
}
int cali_if_t::post_save_cali_data()
{
    cali_work_t r{};
    return post_work(cali_save_msg_wait_id, r);
}
int cali_if_t::post_clear_cali_data()
{
    cali_work_t r{};
    return post_work(cali_clear_msg_wait_id, r);
}
int cali_if_t::post_feedback_step(int step)
{
    cali_work_t r{};
    r.step = step;
    return post_work(cali_feedback_msg_wait_id, r);
}
int cali_if_t::post_dc_output(cali_msg_data_t data) { return post_record(cali_dc_output_msg_wait_id, data); }
int cali_if_t::post_freq_output(cali_msg_data_t data) { return post_record(cali_freq_output_msg_wait_id, data); }
int cali_if_t::post_freq_output_compensate(cali_msg_data_t data)
{
    return post_record(cali_freq_output_compensate_msg_wait_id, data);
}
int cali_if_t::post_high_freq_resp_comp(cali_msg_data_t data)
{
    return post_record(cali_high_freq_resp_comp_msg_wait_id, data);
}
int cali_if_t::post_low_freq_resp_comp(cali_msg_data_t data)
{
    return post_record(cali_low_freq_resp_comp_msg_wait_id, data);
}
int cali_if_t::post_duty_output(cali_msg_data_t data) { return post_record(cali_duty_output_msg_wait_id, data); }
int cali_if_t::post_progress_bar_funcs(const cali_progress_funcs_t& funcs)
{
    return post_copy(cali_progress_bar_msg_wait_id, &funcs, sizeof(funcs));
}

void cali_if_register_all(message_receive_t& receiver)
{
    cali_if_t& c = cali_if_t::get_instance();
    c.register_progress_bar_message(&receiver);
    c.register_messages(&receiver);
}

int cali_update_progress_bar_percent(unsigned percent)
{
    int (*f)(unsigned) = ui_hooks().cali_percent;
    if (f == nullptr) {
        console_line("[WARNING]:%s()line=%d:Please register the progress bar function to update UI!\n",
                     "cali_update_progress_bar_percent", 108);
        return 0;
    }
    return f(percent);
}

int cali_save_progress_bar_percent_func(int (*func)(unsigned))
{
    return save_func(&ui_hooks_t::cali_percent, func, "cali_save_progress_bar_percent_func");
}
int cali_save_progress_bar_info_func(int (*func)(const char*))
{
    return save_func(&ui_hooks_t::cali_info, func, "cali_save_progress_bar_info_func");
}
int cali_save_get_progress_bar_begin_info_func(int (*func)(const char*))
{
    return save_func(&ui_hooks_t::cali_begin_info, func, "cali_save_get_progress_bar_begin_info_func");
}
int cali_save_get_progress_bar_finish_info_func(int (*func)(const char*))
{
    return save_func(&ui_hooks_t::cali_finish_info, func, "cali_save_get_progress_bar_finish_info_func");
}

void cali_reset_progress_bar_funcs()
{
    ui_hooks_edit(
        [](ui_hooks_t& hooks, const void*) {
            hooks.cali_percent = nullptr;
            hooks.cali_info = nullptr;
            hooks.cali_begin_info = nullptr;
            hooks.cali_finish_info = nullptr;
        },
        nullptr);
}

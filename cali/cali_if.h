// The calibration messages: other tasks start calibration work by posting
// one of them to the Config task through cali_if_t, whose handlers run it
// there, one at a time, between configuration requests. They are
// configuration messages (cfg/task/cfg_msg.h): the waited-for ones travel
// as requests (cfg/task/cfg_request.h), the others as copies. Also the
// registry of the four progress callbacks through which the calibration
// reports to the user interface.
#pragma once

#include <stdint.h>

#include "core/message.h"

// The payload of the output and point messages; each message reads only
// the members it needs.
struct cali_msg_data_t {
    int32_t ch;
    uint8_t reserved_4[4];
    double frq;     // Hz
    double ampl;    // V peak-to-peak
    double offset;  // V; the level of the DC output
    double duty;    // percent
    double comp;    // dB
    int32_t sheet;  // frequency-response sheet or low-frequency state
    int32_t index;  // point index
    int32_t wave;   // 1 square, 3 pulse
    uint8_t reserved_60[4];
};
static_assert(sizeof(cali_msg_data_t) == 64, "calibration message record layout");

// The progress callbacks of the user interface: a percentage, a text, and
// the texts of the begin and the end.
struct cali_progress_funcs_t {
    int (*percent)(unsigned percent);
    int (*info)(const char* text);
    int (*begin_info)(const char* text);
    int (*finish_info)(const char* text);
};

class cali_if_t {
public:
    static cali_if_t& get_instance();

    // Registers the calibration messages with the receiver (the Config
    // task's), each id into its class's holder: 1.
    int register_messages(message_receive_t* receiver);
    // Registers the progress message the same way: 1.
    int register_progress_bar_message(message_receive_t* receiver);

    // Posts to the Config task. The self calibration and the progress
    // callbacks are copied and not waited for: 1 when sent. The others wait
    // for their handler and answer its result: 1 done, 0 failed or
    // refused. Every post answers 0 when the message has no id.
    int post_self_adjust();
    int post_save_cali_data();
    int post_clear_cali_data();
    int post_feedback_step(int step);
    int post_dc_output(cali_msg_data_t data);
    int post_freq_output(cali_msg_data_t data);
    int post_freq_output_compensate(cali_msg_data_t data);
    int post_high_freq_resp_comp(cali_msg_data_t data);
    int post_low_freq_resp_comp(cali_msg_data_t data);
    int post_duty_output(cali_msg_data_t data);
    int post_progress_bar_funcs(const cali_progress_funcs_t& funcs);

private:
    cali_if_t() = default;
};

// Both registrations in the Config task's order: progress first.
void cali_if_register_all(message_receive_t& receiver);

// The percent callback's result; 0 with a warning while none is set.
int cali_update_progress_bar_percent(unsigned percent);
// The setters behind the progress message; the callbacks are members of the
// front panel's hook table (platform/ui_hooks.h). 1, or 0 for a null
// callback (logged; the previous one stays).
int cali_save_progress_bar_percent_func(int (*func)(unsigned));
int cali_save_progress_bar_info_func(int (*func)(const char*));
int cali_save_get_progress_bar_begin_info_func(int (*func)(const char*));
int cali_save_get_progress_bar_finish_info_func(int (*func)(const char*));
// All four back to none (a new run of the Config task).
void cali_reset_progress_bar_funcs();

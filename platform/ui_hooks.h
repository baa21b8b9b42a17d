// The front panel's hooks: every call that a lower library makes for the
// front panel (the UI task) goes through one member of this table. main.cpp
// fills the table once at start-up and installs it; a member left null means
// "no front panel for this", and each caller says what it then does.
//
// The rule for every hook: it only posts a message to the UI task and
// returns; the work happens in the UI task. A hook is called in the
// caller's task (key, SCPI, Config, device), so it never does the UI's work
// there and never waits for the UI task. Until the UI is built, main.cpp
// installs the stand-ins of ui/, which do their stand-in work (a record,
// the key click) in the caller's task as before.
//
// The records two hooks carry are defined by their owners
// (cfg/types/cfg_info.h, remote/scpi_lib.h); the table only names them.
#pragma once

#include <type_traits>

struct cfg_info_record_t;
struct scpi_update_window_t;

struct ui_hooks_t {
    // Keys: the key map's defaults, filled by the key task's start before
    // its first scan (a plain table fill in the key task, no post); a raw
    // key code of the key scanner as a short or a long press (the key task,
    // the remote virtual-key command), sent synchronously as the key
    // messages are: the send's result, 0 for a code that is no key.
    void (*register_key_map)() = nullptr;
    int (*send_key_by_raw_code)(int raw_code) = nullptr;
    int (*send_long_key_by_raw_code)(int raw_code) = nullptr;

    // A raw touch reading, 12 bits an axis (the touch task).
    void (*touch)(int x, int y) = nullptr;

    // A notice of the configuration (Config task).
    void (*notice)(cfg_info_record_t record) = nullptr;

    // Progress of a long operation (Config and device tasks): a fraction
    // (0.0 to 1.0) and a state: 0 and 1 progress, 1000 settings reloaded,
    // -1 a failed step.
    void (*progress)(float fraction, int state) = nullptr;

    // Progress of a CSV or DAT conversion (Config task): a fraction and the
    // step's result; and of a wave download to the FPGA (Config task): a
    // fraction and the result of the last transfer.
    int (*convert_progress)(float fraction, int value) = nullptr;
    void (*download_progress)(float fraction, int state) = nullptr;

    // Calibration progress (Config task): a percentage, a text, the texts
    // of the begin and of the end.
    int (*cali_percent)(unsigned percent) = nullptr;
    int (*cali_info)(const char* text) = nullptr;
    int (*cali_begin_info)(const char* text) = nullptr;
    int (*cali_finish_info)(const char* text) = nullptr;

    // SCPI (SCPI task): refresh after a remote change, and the refresh of
    // the windows and the menu a remote change names.
    void (*scpi_update_ui)() = nullptr;
    int (*scpi_update_window)(scpi_update_window_t* record) = nullptr;

    // Remote/local state: called before every remote command with the
    // command's flag (SCPI task).
    void (*remote_state)(int flag) = nullptr;
};

// Installs the table (a copy): main.cpp, once, before the tasks start.
void ui_hooks_install(const ui_hooks_t& hooks);

// The table in force (a copy; all null until one is installed).
ui_hooks_t ui_hooks();

// Replaces one member, leaving the others: for the registrars that keep
// their own names (a hook handed over through its library's interface).
template <typename F>
void ui_hooks_set(F ui_hooks_t::*member, std::common_type_t<F> hook);

// The edit behind ui_hooks_set: runs edit on the table under its lock.
void ui_hooks_edit(void (*edit)(ui_hooks_t& hooks, const void* arg), const void* arg);

template <typename F>
void ui_hooks_set(F ui_hooks_t::*member, std::common_type_t<F> hook)
{
    struct change_t {
        F ui_hooks_t::*member;
        F hook;
    };
    const change_t change{member, hook};
    ui_hooks_edit(
        [](ui_hooks_t& hooks, const void* arg) {
            const change_t* c = static_cast<const change_t*>(arg);
            hooks.*(c->member) = c->hook;
        },
        &change);
}

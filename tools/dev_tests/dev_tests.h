// The developer self-tests: plain calls that exercise the configuration
// client functions, the limit file, the waveform conversion, the flash,
// some drivers and the touch panel through the graphics kit, printing
// their progress on standard output. They are built into a developer-only
// library (vek_dev_tests); the instrument neither links nor registers them.
//
// Each test returns its result: 1 when what it checked held (a value read
// back equal, a call that succeeded), 0 otherwise. Tests that would wait or
// loop for ever return after their work; the loops take an iteration limit
// and wait through dev_test_set_sleeper, so a test program can run them
// bounded and without real waits. Configuration tests must run in a task
// other than the Config task.
#pragma once

#include <string>

struct WM_MESSAGE;

// The wait of every self-test, in whole seconds (gos_sleep until changed).
using dev_test_sleep_fn = void (*)(unsigned seconds);
void dev_test_set_sleeper(dev_test_sleep_fn sleeper);
void dev_test_sleep(unsigned seconds);

// --- configuration --------------------------------------------------------
int cfg_test_bswv_current_ch();
int cfg_test_bswv_run();
int cfg_test_bswv_type(int ch);
int cfg_test_bswv_frq(int ch);
int cfg_test_bswv_prd(int ch);
int cfg_test_bswv_amp_offset(int ch);
int cfg_test_bswv_amp_vrms_dbm(int ch);
int cfg_test_bswv_hlevel_llevel(int ch);
int cfg_test_bswv_phase(int ch);
int cfg_test_bswv_square_duty(int ch);
int cfg_test_bswv_ramp_sym(int ch);
int cfg_test_bswv_pulse_duty(int ch);
int cfg_test_bswv_pulse_width(int ch);
int cfg_test_bswv_pulse_edges(int ch);
int cfg_test_bswv_pulse_rise(int ch);
int cfg_test_bswv_pulse_fall(int ch);
int cfg_test_bswv_pulse_delay(int ch);
int cfg_test_bswv_noise_stdev_mean(int ch);
int cfg_test_bswv_arb_mode(int ch);
int cfg_test_bswv_arb_current_wave(int ch);
int cfg_test_bswv_arb_sample_rate(int ch);
int cfg_test_modwv();
int cfg_test_modwv_am(int ch);
// Reads the sweep centre frequency of both channels: 1 when both are above 0.
int cfg_test_sweepwv();
// Asks for the conversion of folder + "LUM00001.CSV" into folder (a path
// ending in '/') for channel 0: 1 when the request was sent.
int cfg_test_csv(const std::string& folder);
int cfg_test_board_test();
int cfg_test_limit_data();
// Feeds a statistics accumulator once a second with pseudo-random whole
// numbers 0 to 99, iterations times: 1 when every sample was taken.
int cfg_test_measure_stats(int iterations);
// Searches a fixed sample text with the CSV column pattern: 1 on a match,
// 0 when the pattern does not compile or does not match.
int cfg_test_regex();

// --- flash soak ------------------------------------------------------------
// The block test done directly on the driver: 1 when the whole block
// compares equal.
int cfg_write_read_flash_block(int block_id, int value);
// For iterations passes over blocks 2, 3, ... 7, 2, ...: clear, block test,
// wait 2 s; the value grows by 10 (0 again past 254). Never blocks 0 and 1.
// The number of good passes.
int cfg_test_write_read_flash_block(int iterations);
// The same through the flash messages, the value from 23 growing by 5.
int cfg_if_test_write_read_flash_block(int iterations);

// --- drivers ---------------------------------------------------------------
int drv_test_run();
int drv_test_main();
// Both channels' DDS at 1 MHz, then 1 kHz, phase 0; then iterations
// 10-second waits.
int drv_test_ramp(int iterations);
int drv_test_dc();
// The key click every 3 s, iterations times.
int drv_test_beeper(int iterations);
// The backlight off and on once a second each, iterations times.
int drv_test_gpio115_toggle(int iterations);
int _drv_test_fpga_wave_data_load();
int drv_test_fpga_wave_data_load_loop(int iterations);
// Starts the graphics kit on the frame buffer with the stored touch
// calibration (or the defaults) and two full-screen windows that share
// drv_test_window_call_back, prints the first one's handle, then runs
// iterations steps of the kit with the copy to the screen, selecting the
// first window after each. Before every step but the first it waits for
// the touch panel's next reading (a pen-down or a pen-up) and hands it to
// the kit; it reads the panel itself, so the touch task must not run
// beside it. The number of messages the windows received.
int drv_if_test_touch(int iterations);
// The windows' callback: selects the window and prints the message's
// source window and id and the kit's touch position (-1 while released).
void drv_test_window_call_back(WM_MESSAGE* pMsg);

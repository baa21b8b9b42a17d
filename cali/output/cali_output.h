// Calibration output, compensation and the frequency-response table: the
// operations of the calibration core that make a channel output a sine
// for a measurement from outside, build the channel's compensation table
// for the amplitude path, and clear the data.
#pragma once

#include "dev/dev_files.h"
#include "drv/drv_cali_if.h"

// The channel's carrier frequency through the driver facade (phase 0): 1.
int cali_set_frequency(int ch, double freq);
// The channel's output load in ohms (1000000: high impedance) from its
// basic-wave model: 1.
int cali_get_load(int ch, int* load);
// Drives the channel's amplitude path for an amplitude (V peak-to-peak at
// the load) raised by comp dB. The offset chooses the route only; the
// offset path is set for 0 V. A load of 0 ohms or less is taken as high
// impedance (logged). True when the path was set.
bool cali_freq_output_ampl_compensate(int ch, double ampl, double offset, double comp);
// Frequency and amplitude for a calibration output, inside the coupling's
// change bracket, then take effect. True when the amplitude path was set.
bool cali_freq_output(int ch, double freq, double ampl, double offset);
// Builds the channel's table for the sheet from its 13 points: true, or
// false for a channel or sheet the series has not. Codes saturate at
// 0xFFFF.
bool cali_get_freq_resp_comp_table(int ch, int sheet, drv_freq_resp_table_t* record);
// 20 log10(|output| / |input|); infinite for a zero input.
double cali_gain_db(double output, double input);
// Stores cali_gain_db into *stored only when it is finite: true when it
// stored, false (the previous value kept, logged) otherwise.
bool cali_store_gain_db(double* stored, double output, double input);
// True when -precision <= value <= precision; otherwise excess := value -
// precision (positive value) or value + precision (negative), false.
bool cali_check_precision(double* excess, double value, double precision);
// Keeps the record image as read from the flash in "usr/config/
// cali_backup.bin" (replaced atomically), then sets the defaults and
// saves them: true when the save succeeded. Nothing is cleared when the
// image cannot be read or the backup cannot be written.
bool cali_clear_calibration_data();
// The backup file, relative to the application directory.
constexpr const char* CALI_BACKUP_FILE = VEK_FILE_CALI_BACKUP;

// The calibration reader of the amplitude-path drivers (installed by
// cali_install_driver_hooks).
const drv_amp_cali_reader_t* cali_amp_reader();

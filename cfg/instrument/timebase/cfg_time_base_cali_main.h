// The reference-oscillator trim: the code of the DAC that trims the larger
// series' internal reference, held in the configuration root and kept in
// the calibration flash's time-base record. Every set drives the DAC at
// once; only a save writes the code to flash, and it is read back only at
// start-up. On the smaller series the code is kept but reaches neither DAC
// nor flash. The model lives in the Config task; other tasks use the
// client functions below.
#pragma once

#include "core/message.h"
#include "core/unit_value.h"

class cfg_time_base_cali_main_t {
public:
    static constexpr int MIN_CODE = 1;
    static constexpr int MAX_CODE = 32767;
    // The code when no intact time-base record exists.
    static constexpr int DEFAULT_CODE = 18022;

    // Start-up: the stored code, clamped into range (flash keeps what it
    // holds) and applied; without one the default is stored and applied.
    void init();
    // -11 below the range, -10 above it, else 1.
    int check_dac_code(int code) const;
    // The code clamped into range and applied: the range check's answer.
    int set_dac_code(int code);
    // Stores the code and writes it to the trim DAC.
    void apply_dac_code(int code);
    int get_dac_code() const { return code_; }
    // Writes the current code to the time-base record: 1 when the flash
    // holds it, 0 otherwise (always 0 on the smaller series).
    int save();

private:
    int code_ = DEFAULT_CODE;
};

// Client functions (any task but Config; channel 0).
// The code converted to the base unit and set: 1, or -10 / -11 when it was
// clamped; an error of the message layer otherwise.
int cfg_if_set_time_base_dac_code(unit_value_t code);
// The code in force as the number of a unit value (base unit).
unit_value_t cfg_if_get_time_base_dac_code();
// Saves the code in force: the save's result, 1 when the flash holds it, 0
// when not; an error of the message layer otherwise.
int cfg_if_save_time_base_dac_code();

// Registers the trim's two messages (the code, its save) with the Config
// task's receiver.
void cfg_time_base_cali_register_messages(message_receive_t& receiver);

// The small checks the configuration's parts share: the channel check, the
// bit check, the unit base and the refusal of a value read from a settings
// file. One copy of each, so every part means the same by them.
#pragma once

#include <string>

#include "core/result.h"
#include "core/unit_value.h"

// True for a channel of the instrument, CFG_CH1 (0) or CFG_CH2 (1); false for
// every other number, CFG_CH_NONE among them.
inline bool cfg_valid_channel(int ch) { return ch == CFG_CH1 || ch == CFG_CH2; }

// True for a value that is a bit, 0 or 1: a switch, a flag or a choice of two.
inline bool cfg_is_bit(int v) { return v == 0 || v == 1; }

// The number v in the base unit (unit code 14).
inline unit_value_t cfg_base(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

// The number of v once converted to the base unit.
inline double cfg_to_base(const unit_value_t& v)
{
    unit_value_t out{};
    return unit_value_to_base(out, v).value;
}

// A value read from the settings file at path under key lies outside its
// domain: logs it by its text as read and has the file repaired (after the
// load, while one runs); the caller stores nothing, so the value in force
// stays.
void cfg_refuse_loaded(const std::string& path, const std::string& key, const std::string& value_text);

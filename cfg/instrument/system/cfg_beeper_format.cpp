/*
 * Keeps three device-wide settings and puts the beeper setting into effect at the driver. One row
 * table serves the defaults, the save and the load, and each of them lists the fields in row
 * order, so an added or moved row must be matched in all three lists. A load changes only the
 * fields; apply() has to follow for the driver to agree with them.
 */
#include "cfg/instrument/system/cfg_beeper_format.h"

#include <array>

#include "cfg/root/cfg_settings_keys.h"
#include "drv/panel/drv_panel.h"

namespace {

// Below the root, in field order; any integer is taken, as the setters take it.
const cfg_key_row_t kRows[] = {
    cfg_key_int_digits9("beeper:switch:", 1),
    cfg_key_int_digits9("number_format:point:", 1),
    cfg_key_int_digits9("number_format:seperator:", 2),
};

}  // namespace

cfg_beeper_format_t::cfg_beeper_format_t()
{
    cfg_keys_set_defaults(kRows, std::array<cfg_key_field_t, 3>{&beeper, &point, &separator});
}

void cfg_beeper_format_t::set_beeper(int on)
{
    beeper = on;
    drv_beeper_get_instance()->set_enable(on);
}

void cfg_beeper_format_t::beep(int kind)
{
    // Tests the field, not the driver, so a 0 that was just loaded silences requests even before
    // apply() has run.
    if (beeper == 0) {
        return;
    }
    if (kind == 0) {
        drv_beeper_get_instance()->beep();
    } else {
        drv_beeper_get_instance()->tone();
    }
}

void cfg_beeper_format_t::save(const std::string& path)
{
    cfg_keys_save(path, "", kRows, std::array<cfg_key_field_t, 3>{&beeper, &point, &separator});
}

void cfg_beeper_format_t::load(const std::string& path)
{
    cfg_keys_load(path, "", kRows, std::array<cfg_key_field_t, 3>{&beeper, &point, &separator});
}

void cfg_beeper_format_t::apply() { drv_beeper_get_instance()->set_enable(beeper); }

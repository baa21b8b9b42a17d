/*
 * Registers a SCPI command that resets the wave DAC directly through the driver, without a Config
 * message.
 */
#include "cfg/instrument/panel/scpi_resetadc.h"

#include "drv/drv_if.h"
#include "remote/scpi_main.h"

namespace {

int scpi_resetadc_set(scpi_context_t*)
{
    drv_if_t::get_instance().reset_wave_dac();
    return 1;
}

}  // namespace

void scpi_resetadc_register() { scpi_if_register_command("RESETADC", scpi_resetadc_set, 1); }

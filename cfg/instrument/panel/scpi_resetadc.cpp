#include "cfg/instrument/panel/scpi_resetadc.h"

#include "drv/amp/drv_ad9122.h"
#include "remote/scpi_main.h"

namespace {

int scpi_resetadc_set(scpi_context_t*)
{
    ad9122_get_instance().reset();
    return 1;
}

}  // namespace

void scpi_resetadc_register() { scpi_if_register_command("RESETADC", scpi_resetadc_set, 1); }

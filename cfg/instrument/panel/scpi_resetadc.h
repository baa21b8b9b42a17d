// "RESETADC": resets the output DAC (a board service command, like the
// board test).
#pragma once

void scpi_resetadc_register();

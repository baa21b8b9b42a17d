// Registration of every instrument command group with the SCPI task, in
// their fixed order. Each group keeps its number; the groups that have no
// commands here (channel modes, instrument settings, calibration) are marked
// at their place and register nothing.
#include "cfg/scpi/scpi_register_all.h"
#include "cfg/channel/arb/scpi_arwv.h"
#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/channel/scpi_outp.h"
#include "cfg/instrument/scpi_fcnt.h"
#include "cfg/instrument/scpi_rosc.h"
#include "cfg/instrument/scpi_voltprt.h"
#include "cfg/mode/scpi_coupling.h"
#include "cfg/mode/scpi_mdwv.h"
#include "cfg/mode/scpi_swwv.h"

void scpi_register_all_commands()
{
    scpi_bswv_register();  // 1
    scpi_mdwv_register();  // 2
    scpi_swwv_register();  // 3
    // 4: burst wave.
    scpi_arwv_register();  // 5
    scpi_prod_register();  // 6
    // 7-15: parameter copy, sync, number format, language, system
    // configuration, buzzer, virtual keys, sample rate, combine.
    scpi_mode_register();    // 16
    scpi_output_register();  // 17
    scpi_invert_register();  // 18
    scpi_fcnt_register();     // 19
    scpi_rosc_register();     // 20
    scpi_voltprt_register();  // 21
    // 22-24: screen saver, board test, ADC reset.
    scpi_coupling_register();  // 25
    // 26-27: DAC codes, calibration.
}

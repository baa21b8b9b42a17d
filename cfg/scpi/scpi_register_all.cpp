// Registration of every instrument command group with the SCPI task, in
// their fixed order. Each group keeps its number; the groups that have no
// commands here (channel modes, instrument settings, calibration) are marked
// at their place and register nothing.
#include "cfg/scpi/scpi_register_all.h"

#include <atomic>

#include "cfg/channel/arb/scpi_arwv.h"
#include "cfg/channel/arb/scpi_srate.h"
#include "cfg/channel/bswv/scpi_bswv.h"
#include "cfg/channel/scpi_outp.h"
#include "cfg/channel/scpi_pacp.h"
#include "cfg/instrument/clock/scpi_rosc.h"
#include "cfg/instrument/counter/scpi_fcnt.h"
#include "cfg/instrument/overload/scpi_voltprt.h"
#include "cfg/instrument/panel/scpi_board_test.h"
#include "cfg/instrument/panel/scpi_resetadc.h"
#include "cfg/instrument/panel/scpi_vkey.h"
#include "cfg/instrument/system/scpi_nbfm.h"
#include "cfg/instrument/system/scpi_scsv.h"
#include "cfg/instrument/system/scpi_system.h"
#include "cfg/instrument/timebase/scpi_dacc.h"
#include "cfg/mode/burst/scpi_btwv.h"
#include "cfg/mode/coupling/scpi_coupling.h"
#include "cfg/mode/mod/scpi_mdwv.h"
#include "cfg/mode/sweep/scpi_swwv.h"
#include "cfg/mode/sync/scpi_sync.h"

namespace {

std::atomic<void (*)()> g_cali_registrar{nullptr};

}  // namespace

void scpi_set_cali_registrar(void (*registrar)())
{
    g_cali_registrar = registrar;
}

void scpi_register_all_commands()
{
    scpi_bswv_register();  // 1
    scpi_mdwv_register();  // 2
    scpi_swwv_register();  // 3
    scpi_btwv_register();  // 4
    scpi_arwv_register();  // 5
    scpi_prod_register();  // 6
    scpi_pacp_register();   // 7
    scpi_sync_register();   // 8
    scpi_nbfm_register();   // 9
    scpi_lagg_register();   // 10
    scpi_scfg_register();   // 11
    scpi_buzz_register();   // 12
    scpi_vkey_register();   // 13
    scpi_srate_register();  // 14
    // 15: combine.
    scpi_mode_register();    // 16
    scpi_output_register();  // 17
    scpi_invert_register();  // 18
    scpi_fcnt_register();     // 19
    scpi_rosc_register();     // 20
    scpi_voltprt_register();  // 21
    scpi_scsv_register();        // 22
    scpi_board_test_register();  // 23
    scpi_resetadc_register();    // 24
    scpi_coupling_register();  // 25
    scpi_dacc_register();  // 26: DAC codes
    // 27: the calibration commands with the flash service commands, from
    // the calibration library above (none until it installs them).
    if (auto cali = g_cali_registrar.load()) {
        cali();
    }
}

// Refused (-1) while the channels track each other; another list queues
// -224 and copies nothing.
#include "cfg/channel/scpi_pacp.h"

#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_status.h"

namespace {

constexpr int kRefused = -1;

// The UI's parameter-copy menu.
constexpr int kPacpMenu = 44;

int scpi_pacp_set(scpi_context_t* ctx)
{
    // The tracking check runs before the list is compared, so a refused command queues no error
    // here and leaves the menu alone.
    std::string list = scpi_keys::read_list(ctx);
    if (cfg_if_get_coupling_track() == 1) {
        return kRefused;
    }
    if (list == "C2,C1") {
        cfg_if_copy_ch_parameters(1, 0);
    } else if (list == "C1,C2") {
        // Arguments are source then destination, counted from 0, so "C1,C2" becomes (0, 1).
        cfg_if_copy_ch_parameters(0, 1);
    } else if (!list.empty()) {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 1;
    }
    // An empty list matches no branch and still gets here: nothing is copied, but the menu is
    // updated and the command succeeds.
    scpi_lib_update_window_menu(kPacpMenu, -1);
    return 1;
}

}  // namespace

void scpi_pacp_register() { scpi_keys::register_named(scpi_lib_copy_name, "PAraCoPy", scpi_pacp_set); }

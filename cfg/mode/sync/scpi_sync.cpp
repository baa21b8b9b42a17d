// Setting a channel's sync moves the sync output to that channel and, with
// ON or OFF, switches it. A word other than ON or OFF queues -224 and
// changes nothing. C2:SYNC is refused (-1) while the channels track each
// other. The query answers ON only for the channel the output is on.
#include "cfg/mode/sync/scpi_sync.h"

#include <string>
#include <vector>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/sync/cfg_sync_msg.h"
#include "cfg/scpi/scpi_keys.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"

namespace {

constexpr int kRefused = -1;

// The UI's sync menu.
constexpr int kSyncMenu = 40;

int sync_set(scpi_context_t* ctx, int ch)
{
    std::vector<std::string> words = scpi_keys::split_list(scpi_keys::read_list(ctx));
    if (ch == 1 && cfg_if_get_coupling_track() == 1) {
        return kRefused;
    }
    if (!scpi_keys::check_words(ctx, words, scpi_keys::on_off_words)) {
        return 1;
    }
    cfg_if_set_sync_ch(ch);
    if (scpi_keys::has_word(words, "ON")) {
        cfg_if_set_sync_state(1);
    } else if (scpi_keys::has_word(words, "OFF")) {
        cfg_if_set_sync_state(0);
    }
    scpi_lib_update_window_menu(kSyncMenu, -1);
    return 1;
}

int sync_query(scpi_context_t* ctx, int ch)
{
    const bool on = cfg_if_get_sync_ch() == ch && cfg_if_get_sync_state() == 1;
    std::string answer = ch == 0 ? "C1:SYNC " : "C2:SYNC ";
    answer += on ? "ON" : "OFF";
    scpi_result_string(ctx, answer.c_str());
    return 1;
}

int scpi_ch1_sync_set(scpi_context_t* ctx) { return sync_set(ctx, 0); }
int scpi_ch2_sync_set(scpi_context_t* ctx) { return sync_set(ctx, 1); }
int scpi_ch1_sync_query(scpi_context_t* ctx) { return sync_query(ctx, 0); }
int scpi_ch2_sync_query(scpi_context_t* ctx) { return sync_query(ctx, 1); }

}  // namespace

void scpi_sync_register()
{
    scpi_keys::register_channel_command("SYNC", scpi_ch1_sync_set, scpi_ch2_sync_set, scpi_ch1_sync_query,
                                        scpi_ch2_sync_query);
}

// Stand-in: the message boxes (ui_lib_message_box.h).
#include "ui/ui_lib/ui_lib_message_box.h"

#include <atomic>
#include <string>

#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/types/cfg_info.h"
#include "core/timer_main.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

std::atomic<int> g_message_box{0};
std::atomic<int> g_dialog_timer{-1};

void note_value_message(const char* group, int para_id, int text1, int text2)
{
    ui_lib_stand_in_note(std::string("show_") + group + "_value_message " + std::to_string(para_id) + " " +
                         std::to_string(text1) + " " + std::to_string(text2));
}

int dialog_timer_cb(timer_entry_t*)
{
    ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(int32_t{0});
    return 1;
}

}  // namespace

int ui_lib_get_message_box_flag() { return g_message_box; }
void ui_lib_set_message_box_flag(int flag) { g_message_box = flag; }

void ui_lib_wake_screen_saver()
{
    if (g_message_box != 1) {
        cfg_if_reset_scrnsvr();
    }
}

int ui_lib_get_screen_saver_flag() { return cfg_if_get_scrnsvr_flag(); }

void ui_lib_show_utility_message(int text1, int text2)
{
    ui_lib_stand_in_note("show_utility_message " + std::to_string(text1) + " " + std::to_string(text2));
}

void ui_lib_show_store_recall_message(int text1, int text2)
{
    ui_lib_stand_in_note("show_store_recall_message " + std::to_string(text1) + " " + std::to_string(text2));
}

void ui_lib_show_basic_wave_value_message(int para_id, int text1, int text2)
{
    note_value_message("basic_wave", para_id, text1, text2);
}
void ui_lib_show_mod_value_message(int para_id, int text1, int text2)
{
    note_value_message("mod", para_id, text1, text2);
}
void ui_lib_show_sweep_value_message(int para_id, int text1, int text2)
{
    note_value_message("sweep", para_id, text1, text2);
}
void ui_lib_show_burst_value_message(int para_id, int text1, int text2)
{
    note_value_message("burst", para_id, text1, text2);
}
void ui_lib_show_frq_counter_value_message(int para_id, int text1, int text2)
{
    note_value_message("frq_counter", para_id, text1, text2);
}

void ui_lib_deal_cfg_dialog_msg(const cfg_info_record_t& record)
{
    ui_lib_stand_in_note("deal_cfg_dialog_msg " + std::to_string(record.kind) + " " + std::to_string(record.detail1) +
                         " " + std::to_string(record.detail2));
}

void ui_lib_message_dialog_timer_register() { g_dialog_timer = timer_register(dialog_timer_cb); }

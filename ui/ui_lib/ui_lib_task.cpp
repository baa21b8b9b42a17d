// The UI task's start-up and loop (ui_lib_task.h).
#include "ui/ui_lib/ui_lib_task.h"

#include <glog/logging.h>
#include <sys/msg.h>

#include <cstdio>
#include <string>

#include "cali/cali_if.h"
#include "cfg/instrument/files/cfg_outside_file_msg.h"
#include "cfg/instrument/system/cfg_update_ui.h"
#include "cfg/root/cfg_main.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "drv/panel/drv_lcd.h"
#include "platform/plat.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_key.h"
#include "ui/ui_lib/ui_lib_message_box.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_para_table.h"
#include "ui/ui_lib/ui_lib_touch.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

// The panel's two bitmaps: their pixels after the 54 header bytes, read
// once at start-up and kept.
constexpr size_t kPanelBitmapBytes = 40000;
// Sits in static storage, so both entries start zeroed and loaded stays false until a read
// succeeds.
struct panel_bitmap_t {
    unsigned char pixels[kPanelBitmapBytes];
    bool loaded;
};
panel_bitmap_t panel_bitmaps[2];

void load_panel_bitmap(const char* name, panel_bitmap_t& bitmap)
{
    // The name is appended to the directory as it stands, so plat_app_dir() has to end with its
    // separator. A file that cannot be opened leaves loaded false and start-up goes on.
    FILE* f = std::fopen((plat_app_dir() + name).c_str(), "rb");
    if (f == nullptr) {
        return;
    }
    std::fseek(f, 54, SEEK_SET);
    // One byte read is enough to count as loaded. The rest of the buffer keeps its zeros when the
    // file is shorter.
    if (std::fread(bitmap.pixels, 1, kPanelBitmapBytes, f) > 0) {
        bitmap.loaded = true;
    }
    std::fclose(f);
}

void ui_load_panel_bitmaps()
{
    load_panel_bitmap("button.bmp", panel_bitmaps[0]);
    load_panel_bitmap("title.bmp", panel_bitmaps[1]);
}

}  // namespace

// Nothing is registered here: the callback runs later, when ui_if_task_main works through the
// start-up list.
int ui_task_init(int)
{
    ui_if_task_add_init_cb(ui_lib_ui_init_cb);
    return 1;
}

void ui_lib_ui_init_cb(message_receive_t& receiver)
{
    for (int id : {MOD_ID_TOUCH, MOD_ID_TIMER, MOD_ID_CONFIG, MOD_ID_SCPI}) {
        ui_if_task_add_source_module(id);
    }
    // The USB-stick and LAN watcher posts its notices from its own task.
    ui_if_task_add_source_module(MOD_ID_DEV_INTERPRETER);
    // The opposite direction to the calls above: SCPI is told to accept the UI as a source before
    // the command below is posted to it.
    scpi_if_add_source_module(MOD_ID_UI);
    receiver.set_module_id(MOD_ID_UI);
    ui_lib_register_input_messages(receiver);
    ui_lib_register_ui_messages(receiver);
    // Posted: a remote key already on its way to the UI keeps the SCPI task
    // waiting for the UI, which must not wait for the SCPI task in turn.
    scpi_if_post_command("$$SY_FP", ui_scpi_fp_key_handler, 1);
    // The hooks are handed out after the message classes are registered, so a notice sent through
    // one finds its class with an id.
    cfg_if_register_info_msg(ui_lib_cfg_notice_send);
    dev_if_register_alert_func(ui_usb_alert);
    cfg_if_set_update_ui(update_ui_msg_send);
    cfg_if_set_outfile2bin_progress_cb(outfile2bin_ui_progress_bar_send);
    cfg_if_set_bin2fpga_progress_cb(bin2fpga_ui_progress_bar_send);
    ui_lib_message_dialog_timer_register();
    ui_lib_eth_update_timer_register();
    // Static because its address is handed over and must stay valid after this function returns.
    static const scpi_ui_func_t update_ui{ui_lib_update_msg_send};
    scpi_lib_register_update_ui(&update_ui);
    ui_lib_init_ui_data();
    pui_if_init();
    // These four functions only post to the UI task, so a calibration can report from its own task
    // without touching a window.
    cali_if_t::get_instance().post_progress_bar_funcs(cali_progress_funcs_t{
        ui_lib_if_do_update_ui_progress_bar_percent, ui_progress_bar_info_msg_send_text, ui_lib_cali_begin_info,
        ui_lib_cali_finish_info});
    scpi_lib_register_update_window(ui_lib_update_window_msg_send);
}

void ui_if_task_ui_init()
{
    ui_load_panel_bitmaps();
    int language = 0;
    dev_if_get_language(&language);
    // The language is set before the windows are created and the texts loaded, so both steps run
    // with it in force. It is 0 if the call above writes nothing.
    ui_if_take_stored_language(static_cast<ui_lang_id>(language));
    ui_if_menu_wm_creat_init();
    dev_scpi_register_virtual_key(ui_virtual_key_to_focus);
    ui_if_run_widget_inits();
    ui_if_load_all_text_info();
}

void* ui_if_task_main(void*)
{
    ui_if_gui_init();
    ui_if_gui_set_aa_factor(6);
    for (int id : {MOD_ID_MAIN, MOD_ID_SCPI, MOD_ID_KEY, MOD_ID_CONFIG, MOD_ID_DEV}) {
        ui_if_task_add_source_module(id);
    }
    dev_if_add_source_module(MOD_ID_UI);
    message_receive_t& receiver = ui_if_task_receiver();
    receiver.set_module_id(MOD_ID_UI);
    ui_if_task_add_init_cb(ui_key_to_focus_msg_register);
    // Runs before the windows are built, so the message classes and hooks are in place by then.
    ui_if_task_run_init_cbs();
    ui_if_task_ui_init();
    drv_init_lcd_driver();
    // Needs the LCD driver started above, because the calibration is scaled by lcd_get_width() and
    // lcd_get_height().
    ui_touch_calibration_init();
    ui_screen_bmp_config();
    LOG(INFO) << "\n" << std::string(55, ' ') << "$Task start:: UI\n ";
    for (;;) {
        // Painting comes before receiving, so the first pass draws the start-up screen and each
        // later pass draws what the last message changed before the task waits again.
        ui_if_wm_exec();
        receiver.receive_message(MSG_NOERROR, 0);
    }
    return nullptr;
}

bool ui_panel_bitmap_loaded(int which)
{
    // The range is tested first, so an index other than 0 (button) or 1 (title) answers false
    // without reading the array.
    return which >= 0 && which < 2 && panel_bitmaps[which].loaded;
}

// The UI task as it starts, without the frame buffer (the tests' panels
// have none) and accepting the test program's main thread and key task:
// run as module 9's task (cfg_env_options::ui_task); ui_task_ready() turns
// true once it handles messages.
#pragma once

#include <sys/msg.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/module.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace ui_test {

inline std::atomic<bool>& ui_task_ready()
{
    static std::atomic<bool> ready{false};
    return ready;
}

inline void* ui_without_screen(void*)
{
    ui_if_gui_init();
    message_receive_t& receiver = ui_if_task_receiver();
    ui_if_task_add_source_module(MOD_ID_MAIN);
    ui_if_task_add_source_module(MOD_ID_KEY);
    receiver.set_module_id(MOD_ID_UI);
    ui_lib_ui_init_cb(receiver);
    ui_if_task_ui_init();
    ui_task_ready().store(true);
    for (;;) {
        ui_if_wm_exec();
        receiver.receive_message(MSG_NOERROR, 0);
    }
    return nullptr;
}

// Waits until the task handles messages: true then.
inline bool wait_for_ui_task()
{
    for (int i = 0; i < 60000 && !ui_task_ready().load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ui_task_ready().load();
}

}  // namespace ui_test

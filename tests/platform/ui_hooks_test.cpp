// The front panel's hook table as the lower libraries use it: the remote
// virtual-key command, the SCPI refresh hooks, the remote/local state, the
// configuration's progress and the calibration's progress each reach the
// front panel through their member of the installed table. A table whose
// hooks post to a UI task shows that every caller returns while that task
// is busy and that the work then happens in the UI task, in the order
// posted; an empty table leaves each caller as it is without a front
// panel; a registrar replaces only its own member.
#include "platform/ui_hooks.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cali/cali_if.h"
#include "cfg/instrument/panel/scpi_vkey.h"
#include "cfg/instrument/system/cfg_update_ui.h"
#include "remote/scpi_lib.h"
#include "tests/remote/scpi_harness.h"

namespace {

// A UI task of its own thread: posts queue up, and once it is let go it
// handles them one at a time, noting for each whether it ran in its thread.
class ui_task_t {
public:
    ui_task_t() : thread_([this] { run(); }) {}
    ~ui_task_t()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void post(const std::string& message)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            posted_.push_back(message);
        }
        changed_.notify_all();
    }
    std::vector<std::string> posted()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return posted_;
    }
    std::vector<std::string> handled()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return handled_;
    }
    void let_go()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits until everything posted so far was handled.
    std::vector<std::string> wait_until_all_handled()
    {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return handled_.size() == posted_.size(); });
        return handled_;
    }

private:
    void run()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return stop_ || (open_ && handled_.size() < posted_.size()); });
            if (stop_) {
                return;
            }
            const std::string& message = posted_[handled_.size()];
            handled_.push_back(message + (std::this_thread::get_id() == self ? "" : " (not in the UI task)"));
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> posted_;
    std::vector<std::string> handled_;
    bool open_ = false;
    bool stop_ = false;
    std::thread thread_;
};

ui_task_t* g_ui = nullptr;

// Hooks as the rule wants them: a post and a return.
int post_key(int raw_code)
{
    g_ui->post("key " + std::to_string(raw_code));
    return 1;
}
int post_window(scpi_update_window_t* record)
{
    g_ui->post("window " + std::to_string(record->update_id) + " " + std::to_string(record->menu_id));
    return 1;
}
void post_update() { g_ui->post("update"); }
void post_remote(int flag) { g_ui->post("remote " + std::to_string(flag)); }
void post_progress(float fraction, int state)
{
    g_ui->post("progress " + std::to_string(static_cast<int>(fraction * 100)) + " " + std::to_string(state));
}
int post_cali_percent(unsigned percent)
{
    g_ui->post("cali " + std::to_string(percent));
    return 1;
}

ui_hooks_t posting_hooks()
{
    ui_hooks_t hooks;
    hooks.send_key_by_raw_code = post_key;
    hooks.scpi_update_window = post_window;
    hooks.scpi_update_ui = post_update;
    hooks.remote_state = post_remote;
    hooks.progress = post_progress;
    hooks.cali_percent = post_cali_percent;
    return hooks;
}

// The parser over the harness's commands and the virtual-key command, as
// the SCPI task runs it.
struct vkey_harness_t : scpi_harness_t {
    vkey_harness_t()
    {
        table.insert(table.end() - 1, {"VirtualKEY", scpi_vkey_set, 3});
        table.insert(table.end() - 1, {"VKEY", scpi_vkey_set, 3});
        ctx.cmdlist = table.data();
    }
};

class UiHooks : public ::testing::Test {
protected:
    ~UiHooks() override
    {
        ui_hooks_install(ui_hooks_t{});
        g_ui = nullptr;
    }
};

TEST_F(UiHooks, EveryCallerPostsThroughTheTableAndTheWorkRunsInTheUiTask)
{
    ui_task_t ui;
    g_ui = &ui;
    ui_hooks_install(posting_hooks());

    // The UI task is held: each call below returns all the same.
    vkey_harness_t h;
    h.run("VKEY VALUE,KB_MOD,STATE,1;VKEY VALUE,KB_MOD,STATE,0;VirtualKEY VALUE,177,STATE,1");
    EXPECT_EQ(scpi_lib_update_window_menu(0x10015, 4), 1);
    scpi_lib_update_ui();
    EXPECT_EQ(cfg_call_update_ui(0.5f, 1), post_progress);
    EXPECT_EQ(cali_update_progress_bar_percent(40), 1);
    EXPECT_TRUE(h.drain().empty());

    const std::vector<std::string> expected = {
        "remote 3", "key 28", "remote 3", "remote 3", "key 14",  // a release presses nothing
        "window 0 21",  // the menu code cut to 16 bits
        "update", "progress 50 1", "cali 40",
    };
    EXPECT_EQ(ui.posted(), expected);
    EXPECT_TRUE(ui.handled().empty());

    ui.let_go();
    EXPECT_EQ(ui.wait_until_all_handled(), expected);
}

TEST_F(UiHooks, WithoutHooksEachCallerActsAsWithoutAFrontPanel)
{
    ui_hooks_install(ui_hooks_t{});
    vkey_harness_t h;
    h.run("VKEY VALUE,KB_MOD,STATE,1;VKEY VALUE,KB_NOPE,STATE,1");
    // The key is looked up and refused as before; nothing is pressed.
    EXPECT_EQ(h.drain(), (std::vector<std::string>{"-224,Illegal parameter value,VKEY "}));
    EXPECT_EQ(scpi_lib_update_window_menu(21, 0), 0);
    scpi_lib_update_ui();
    EXPECT_EQ(cfg_get_update_ui(), nullptr);
    EXPECT_EQ(cfg_call_update_ui(0.5f, 1), nullptr);
    EXPECT_EQ(cali_update_progress_bar_percent(40), 0);
}

TEST_F(UiHooks, ARegistrarReplacesOnlyItsOwnMember)
{
    ui_task_t ui;
    g_ui = &ui;
    ui_hooks_install(posting_hooks());
    EXPECT_EQ(scpi_lib_register_update_window(nullptr), 0);  // refused: the hook stays
    const scpi_ui_func_t none{nullptr};
    scpi_lib_register_update_ui(&none);
    EXPECT_EQ(cali_save_progress_bar_info_func(nullptr), 0);

    const ui_hooks_t hooks = ui_hooks();
    EXPECT_EQ(hooks.scpi_update_window, post_window);
    EXPECT_EQ(hooks.scpi_update_ui, nullptr);
    EXPECT_EQ(hooks.send_key_by_raw_code, post_key);
    EXPECT_EQ(hooks.remote_state, post_remote);
    EXPECT_EQ(hooks.progress, post_progress);
    EXPECT_EQ(hooks.cali_percent, post_cali_percent);
    EXPECT_EQ(hooks.cali_info, nullptr);
}

}  // namespace

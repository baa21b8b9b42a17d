// The USB stick and the LAN link as the front panel sees them: the watcher
// task over the stick folder and eth0's carrier, its notices posted to the
// running UI task, and what the UI does with them: the file browser's
// stand-in's notes and the message dialog's lines.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dev/dev_if.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_task_without_screen.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// The stand-ins' notes since the mark that start with one of the prefixes,
// once at least n of them are there (the watcher looks every 500 ms).
std::vector<std::string> notes_after(size_t mark, size_t n)
{
    std::vector<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(ui_long_key_message_send(0), 0);  // what was posted before it is handled
        const std::vector<std::string> all = ui_lib_stand_in_notes();
        seen.clear();
        for (size_t k = std::min(mark, all.size()); k < all.size(); ++k) {
            const std::string& note = all[k];
            if (note.rfind("file_browser_", 0) == 0) {
                seen.push_back(note);
            }
        }
        if (seen.size() >= n) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The handler that wrote the last of them may still be running (its
    // notice came after the key above): once this key is handled, it is done.
    EXPECT_EQ(ui_long_key_message_send(0), 0);
    return seen;
}

TEST(UiWatcher, AStickPutInAndTakenOutReachesTheUiWithItsBox)
{
    namespace fs = std::filesystem;
    vek_test::cfg_env_options o;
    o.with_watcher = true;  // no Timer task: a message stays up until the next
    o.ui_task = ui_test::ui_without_screen;
    const size_t start = ui_lib_stand_in_notes().size();
    vek_test::start_config_task(o);
    ASSERT_TRUE(ui_test::wait_for_ui_task()) << "the UI task did not start";

    // The state at start, without a box: no stick.
    EXPECT_EQ(notes_after(start, 2), (std::vector<std::string>{"file_browser_set_usb_present 0", "file_browser_init"}));
    EXPECT_TRUE(pui_message_dialog_lines().empty());
    EXPECT_EQ(dev_if_get_status(UI_USB_KIND_STICK), 0);

    const std::string stick = plat_product_path(VEK_USB_MOUNT);
    size_t m = ui_lib_stand_in_notes().size();
    fs::create_directories(stick);
    EXPECT_EQ(notes_after(m, 2),
              (std::vector<std::string>{"file_browser_set_usb_present 1", "file_browser_update_drives"}));
    EXPECT_EQ(pui_message_dialog_lines(), (std::vector<std::string>{"USB stick inserted", ""}));
    m = ui_lib_stand_in_notes().size();
    fs::remove_all(stick);
    EXPECT_EQ(notes_after(m, 2), (std::vector<std::string>{"file_browser_set_usb_present 0", "file_browser_init"}));
    EXPECT_EQ(pui_message_dialog_lines(), (std::vector<std::string>{"USB stick removed", ""}));
}

}  // namespace

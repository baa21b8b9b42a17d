// The two hand-overs to the Config task when its messages have no id (the
// task never registered them): each reports that nothing was sent, and the
// progress hook stays unset.
#include <gtest/gtest.h>

#include "cfg/instrument/system/cfg_update_ui.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/message.h"
#include "core/result.h"

namespace {

void hook(float, int) {}

TEST(UiHandOversWithoutIds, EachReportsTheFailedSend)
{
    message_set_startup_done(true);  // no id will come: the waits end at once
    EXPECT_EQ(cfg_if_set_update_ui(hook), 0);
    EXPECT_EQ(cfg_get_update_ui(), nullptr);
    EXPECT_EQ(cfg_if_inform_update("usr/config/VEK_config.xml"), RESULT_INVALID_PARAM);
}

}  // namespace

// The executions in a process whose SCPI task never registered its
// messages: once start-up is done the id wait gives up at once, and each
// execution answers that nothing was sent.
#include <string>

#include <gtest/gtest.h>

#include "core/message.h"
#include "remote/scpi_main.h"

namespace {

TEST(ScpiWithoutIds, ExecutionsAnswerNoId)
{
    message_set_startup_done(true);
    std::string in = "*OPC?";
    std::string out = "untouched";
    EXPECT_EQ(scpi_if_execute_sync(&in, &out), MESSAGE_NO_ID);
    EXPECT_EQ(scpi_if_execute(&in, &out, scpi_if_execute_kind_sync), MESSAGE_NO_ID);
    EXPECT_EQ(scpi_if_execute_async(&in, &out), MESSAGE_NO_ID);
    EXPECT_EQ(out, "untouched");
}

}  // namespace

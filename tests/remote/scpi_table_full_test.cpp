// The command table fills up from the Config task: the last free entry is
// the 3072nd, after it registration answers 0 and the table still serves.
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "core/module.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_status.h"
#include "tests/support/scpi_task_env.h"

namespace {

// Serves both the last entry and the refused ones.
int answer_last(scpi_context_t* ctx)
{
    scpi_result_string(ctx, "LAST");
    return 1;
}

int do_nothing(scpi_context_t*)
{
    return 1;
}

TEST(ScpiTableFull, LastEntryThenZero)
{
    vek_test::start_scpi_task();
    std::deque<std::string> patterns;  // the table keeps the addresses
    // -1 differs from the 0 that a full table answers, so a registration that was never reached
    // cannot pass as a refused one.
    int last_index = -1;
    int full_index = -1;
    int helper_index = -1;
    testing::internal::CaptureStdout();
    vek_test::run_in_task(MOD_ID_CONFIG, [&] {
        // Starts behind the built-in commands and leaves exactly one entry free, index
        // SCPI_TABLE_SIZE - 1, for LAST?. A failed ASSERT leaves only this lambda, not the test.
        for (int i = SCPI_BUILTIN_COMMAND_COUNT; i < SCPI_TABLE_SIZE - 1; ++i) {
            // A deque does not move its elements when it grows at the end. In a vector, short
            // strings would be relocated and the registered addresses would dangle.
            patterns.push_back("FILL" + std::to_string(i));
            ASSERT_EQ(scpi_if_register_command(patterns.back().c_str(), do_nothing, 1), i);
        }
        last_index = scpi_if_register_command("LAST?", answer_last, 1);
        full_index = scpi_if_register_command("MORE?", answer_last, 1);
        helper_index = scpi_lib_register_scpi_command("MORe:COMmand", do_nothing);
    });
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(last_index, SCPI_TABLE_SIZE - 1);
    EXPECT_EQ(full_index, 0);
    EXPECT_EQ(helper_index, 0);
    EXPECT_NE(printed.find("[ERROR]:scpi_lib_register_scpi_command():line=214:register scpi command fail!"),
              std::string::npos);
    EXPECT_NE(printed.find("line=226:register scpi command fail!"), std::string::npos);

    std::string out;
    vek_test::run_in_task(MOD_ID_USBTMC, [&] {
        std::string in = "LAST?;*OPC?";
        // Synchronous, so the local text outlives its use and out is filled on return: LAST, then
        // 1, then one line feed.
        scpi_if_execute(&in, &out, scpi_if_execute_kind_sync);
    });
    EXPECT_EQ(out, "LAST1\n");
}

}  // namespace

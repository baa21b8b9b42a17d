// A calibration message that its handler refuses prints the red error line
// of the console, byte for byte, from the Config task.
#include <string>

#include <gtest/gtest.h>

#include "cali/cali_if.h"
#include "tests/cali/cali_fixture.h"

namespace {

TEST(CaliConsole, DutyOutputOfAnotherWavePrintsTheRedErrorLine)
{
    cali_test::cali_config_task();
    cali_msg_data_t d{};
    d.ch = 0;
    d.wave = 2;  // neither square nor pulse
    d.duty = 50.0;
    testing::internal::CaptureStdout();
    const int result = cali_if_t::get_instance().post_duty_output(d);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "\33[31mError[module:\33[0mConfig\33[31m func:\33[0mdeal_message\33[31m line:\33[0m00122\33[31m]:: "
                   "\33[0m wave=2 error!\n");
}

}  // namespace

// The reference-oscillator trim through the Config task running in this
// process (the larger series): sets clamped at both ends with their
// results, the save answering what the flash did, and a restart that finds
// only the saved code.
#include <gtest/gtest.h>

#include "cali/cali.h"
#include "cali/record/cali_record.h"
#include "cfg/instrument/flash/cfg_flash_service.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_fpga.h"
#include "tests/cfg/instrument/time_base_record.h"
#include "tests/support/cfg_task_env.h"

namespace {

class TimeBaseCali : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const std::string dir = [] {
            cali_install_driver_hooks();
            return vek_test::start_config_task(vek_test::cfg_env_options());
        }();
        sim_flash_reset_faults();
    }
    void TearDown() override
    {
        sim_flash_reset_faults();
        cali_set_flash_io(nullptr);
    }
    static int flash_code()
    {
        int32_t code = -1;
        return trim_test::stored_code(sim_flash_image(), code) ? code : -1;
    }
    static int set(int code) { return cfg_if_set_time_base_dac_code(unit_value_t{static_cast<double>(code), 14}); }
};

TEST_F(TimeBaseCali, SetsAreClampedAtBothEndsAndDriveTheDac)
{
    struct case_t {
        unit_value_t value;
        int result;
        int code;
    };
    const case_t cases[] = {
        {{0, 14}, RESULT_BELOW_MIN, 1},         {{1, 14}, RESULT_OK, 1},
        {{-5, 14}, RESULT_BELOW_MIN, 1},        {{32767, 14}, RESULT_OK, 32767},
        {{32768, 14}, RESULT_ABOVE_MAX, 32767}, {{1e12, 14}, RESULT_ABOVE_MAX, 32767},
        {{1234.9, 14}, RESULT_OK, 1234},        {{2.5, 15}, RESULT_OK, 2500},  // kilo
        {{0.5, 14}, RESULT_BELOW_MIN, 1},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(cfg_if_set_time_base_dac_code(c.value), c.result) << c.value.value;
        EXPECT_EQ(cfg_if_get_time_base_dac_code().value, c.code) << c.value.value;
        EXPECT_EQ(sim_fpga().reg(DRV_REG_TIME_BASE_DAC), c.code) << c.value.value;
    }
}

// A flash whose reads fail.
int failing_read(uint8_t*, int) { return 0; }
int real_write(const uint8_t* buffer, int length) { return cfg_flash_write_cali_data(buffer, length); }

TEST_F(TimeBaseCali, SaveAnswersWhatTheFlashDidAndARestartFindsOnlyTheSavedCode)
{
    ASSERT_EQ(set(1234), RESULT_OK);
    EXPECT_EQ(cfg_if_save_time_base_dac_code(), RESULT_OK);
    EXPECT_EQ(flash_code(), 1234);

    // Not saved, or saved without success: the flash keeps 1234.
    ASSERT_EQ(set(2000), RESULT_OK);
    sim_flash_set_erase_fail_mask(0x01);
    EXPECT_EQ(cfg_if_save_time_base_dac_code(), RESULT_FAIL);
    sim_flash_reset_faults();
    const std::vector<uint8_t> before = sim_flash_image();
    const cali_flash_io_t no_reads = {failing_read, real_write};
    cali_set_flash_io(&no_reads);
    EXPECT_EQ(cfg_if_save_time_base_dac_code(), RESULT_FAIL);
    EXPECT_EQ(sim_flash_counts().programs, 0);
    EXPECT_EQ(sim_flash_counts().erases_started[0], 0);
    cali_set_flash_io(nullptr);
    EXPECT_EQ(sim_flash_image(), before);
    EXPECT_EQ(cfg_if_get_time_base_dac_code().value, 2000);

    // What the next start finds, and it writes nothing back.
    cfg_time_base_cali_main_t restarted;
    restarted.init();
    EXPECT_EQ(restarted.get_dac_code(), 1234);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_TIME_BASE_DAC), 1234);
    EXPECT_EQ(sim_flash_image(), before);
}

}  // namespace

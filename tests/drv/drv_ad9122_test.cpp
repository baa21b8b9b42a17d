// The wave DAC's reset through the FPGA's serial port against the simulated
// AD9122: the reset pulse with its 10 ms wait, the fixed set-up, the FIFO
// alignment that succeeds at once, and one that never does.
#include <utility>
#include <vector>

#include "drv/amp/drv_ad9122.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_ad9122.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

using write_t = std::pair<int, uint8_t>;

const std::vector<write_t> kSetUp = {{0x00, 0x20}, {0x00, 0x00}, {0x03, 0x80}, {0x1E, 0x01},
                                     {0x0D, 0xD3}, {0x0A, 0xCF}, {0x0A, 0xA0}};

TEST_P(drv_series_fixture, DacResetSetsUpTheChipAndAlignsItsFifo)
{
    const double before = sim_fpga().virtual_time_ms();
    ad9122_get_instance().reset();
    EXPECT_GE(sim_fpga().virtual_time_ms() - before, 10.0);
    std::vector<write_t> expected = kSetUp;
    expected.push_back({AD9122_REG_FIFO_STATUS1, AD9122_FIFO_SOFT_ALIGN});
    expected.push_back({AD9122_REG_FIFO_STATUS1, 0x00});
    EXPECT_EQ(sim_ad9122_write_log(), expected);
    EXPECT_EQ(ad9122_get_instance().fifo_aligned(), 1);
    EXPECT_EQ(sim_ad9122_reg(0x0A), 0xA0);
    EXPECT_EQ(sim_ad9122_reg(0x0D), 0xD3);
    EXPECT_EQ(&ad9122_get_instance(), &ad9122_get_instance());
}

TEST_P(drv_series_fixture, DacFifoThatNeverAlignsIsTriedAHundredTimes)
{
    drv_test::log_capture logs;
    sim_ad9122_set_fifo_fail(true);
    ad9122_get_instance().reset();
    std::vector<write_t> log = sim_ad9122_write_log();
    ASSERT_EQ(log.size(), kSetUp.size() + 200);
    EXPECT_EQ(std::vector<write_t>(log.begin(), log.begin() + static_cast<long>(kSetUp.size())), kSetUp);
    EXPECT_EQ(ad9122_get_instance().fifo_aligned(), 0);
    EXPECT_TRUE(logs.contains("FIFO not aligned"));
    // The next reset, with the chip healthy again, aligns it.
    sim_ad9122_set_fifo_fail(false);
    ad9122_get_instance().reset();
    EXPECT_EQ(ad9122_get_instance().fifo_aligned(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothSeries, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace

// The calibration record's flash access under the simulated flash's faults:
// the blocks cleared for a length, nothing written after a failed clear, a
// silent write failure reported, and a stop between erase and write.
#include <gtest/gtest.h>

#include <vector>

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "drv/flash/drv_flash_ops.h"
#include "platform/sim/sim_flash.h"
#include "tests/drv/drv_fixture.h"

namespace {

// Works on a flash of 512 KiB in eight blocks of 64 KiB. Each test starts from a fresh bring-up,
// old bytes everywhere and no faults set.
class FlashCaliRecord : public drv_test::drv_fixture {
protected:
    void SetUp() override
    {
        bring_up(DRV_SERIES_TOVAN);
        // Old bytes everywhere, so a missing clear shows.
        sim_flash_write_image(std::vector<uint8_t>(512 * 1024, 0x0F));
        // Comes after the image is laid down. The reset also restarts the erase and program counts
        // the tests rely on.
        sim_flash_reset_faults();
    }
    void TearDown() override
    {
        sim_flash_reset_faults();
        drv_fixture::TearDown();
    }
    static std::vector<uint8_t> record(int length)
    {
        std::vector<uint8_t> r(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
            // The bytes run 7, 38, 69 and so on, and take all 256 values before repeating, so
            // shifted or partly written data does not compare equal.
            r[i] = static_cast<uint8_t>(i * 31 + 7);
        }
        return r;
    }
    static std::vector<int> erased_blocks()
    {
        const sim_flash_counts_t c = sim_flash_counts();
        std::vector<int> blocks;
        for (int b = 0; b < 8; ++b) {
            // A block appears once per completed erase. Erasing block 0 twice would give {0, 0}
            // and fail the comparison with {0}.
            for (int k = 0; k < c.erases_done[b]; ++k) {
                blocks.push_back(b);
            }
        }
        return blocks;
    }
};

TEST_F(FlashCaliRecord, ClearsTheBlocksTheLengthCoversAndReadsBack)
{
    struct case_t {
        int length;
        std::vector<int> blocks;
    };
    // 65536 bytes fill block 0 exactly and must not clear block 1. One byte more reaches into
    // block 1, so both are cleared.
    for (const case_t& c : {case_t{35928, {0}}, case_t{65536, {0}}, case_t{65537, {0, 1}}}) {
        sim_flash_reset_faults();
        const std::vector<uint8_t> rec = record(c.length);
        ASSERT_EQ(cfg_flash_write_cali_data(rec.data(), c.length), 1) << c.length;
        EXPECT_EQ(erased_blocks(), c.blocks) << c.length;
        std::vector<uint8_t> back(rec.size());
        ASSERT_EQ(cfg_flash_read_cali_data(back.data(), c.length), 1);
        EXPECT_EQ(back, rec);
        // Read-back alone would miss a wrong address used by both directions, so the raw image is
        // compared from its start.
        const std::vector<uint8_t> image = sim_flash_image();
        EXPECT_TRUE(std::equal(rec.begin(), rec.end(), image.begin())) << c.length;
        EXPECT_EQ(image[2 * 65536], 0x0F);  // block 2 untouched
    }
}

TEST_F(FlashCaliRecord, RefusedRequestsTouchNothing)
{
    const std::vector<uint8_t> rec = record(16);
    const std::vector<uint8_t> before = sim_flash_image();
    EXPECT_EQ(cfg_flash_write_cali_data(nullptr, 16), 0);
    EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), 0), 0);
    EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), -1), 0);
    // One byte more than the whole flash holds.
    EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), 512 * 1024 + 1), 0);
    EXPECT_EQ(cfg_flash_read_cali_data(nullptr, 16), 0);
    std::vector<uint8_t> big(512 * 1024 + 1, 0x22);
    EXPECT_EQ(cfg_flash_read_cali_data(big.data(), static_cast<int>(big.size())), 0);
    // The refused read left the caller's buffer as it was.
    EXPECT_EQ(big[0], 0x22);
    // Blocks run from 0 to 7, so 8 is the first number outside.
    EXPECT_EQ(cfg_flash_clear_block(8), 0);
    EXPECT_EQ(sim_flash_image(), before);
    EXPECT_TRUE(erased_blocks().empty());
    EXPECT_EQ(sim_flash_counts().programs, 0);
}

TEST_F(FlashCaliRecord, NothingIsWrittenAfterAnyFailedClear)
{
    // The first or the last of the two clears fails.
    for (const uint8_t mask : {uint8_t(1u << 0), uint8_t(1u << 1)}) {
        sim_flash_reset_faults();
        // Bit b of the mask makes the erase of block b fail. The record needs blocks 0 and 1, so
        // each pass fails one of its two clears.
        sim_flash_set_erase_fail_mask(mask);
        const std::vector<uint8_t> rec = record(65537);
        EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), 65537), 0) << int(mask);
        // With the second mask block 0 clears normally, and still nothing may be programmed: all
        // clears have to succeed before the first write.
        EXPECT_EQ(sim_flash_counts().programs, 0) << int(mask);
    }
}

TEST_F(FlashCaliRecord, ASilentWriteFailureIsReportedAsFailure)
{
    sim_flash_set_silent_write_fail(true);
    const std::vector<uint8_t> rec = record(1000);
    EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), 1000), 0);
    // Shows that the write was attempted. The 0 answered above therefore comes from noticing the
    // failed write, not from an early refusal.
    EXPECT_GT(sim_flash_counts().programs, 0);
    EXPECT_EQ(sim_flash_image()[0], 0xFF);  // cleared, never programmed
}

TEST_F(FlashCaliRecord, ClearingABlockErasesItOnly)
{
    EXPECT_EQ(cfg_flash_clear_block(5), 1);
    const std::vector<uint8_t> image = sim_flash_image();
    // Block 5 covers bytes 327680 to 393215. Its first and last byte must be erased, and the
    // nearest byte on each side must keep its old value.
    EXPECT_EQ(image[5 * 65536], 0xFF);
    EXPECT_EQ(image[6 * 65536 - 1], 0xFF);
    EXPECT_EQ(image[6 * 65536], 0x0F);
    EXPECT_EQ(image[5 * 65536 - 1], 0x0F);
}

TEST_F(FlashCaliRecord, AStopBetweenEraseAndWriteLeavesTheBlocksErased)
{
    // Freeze keeps the process running, so the test can look at the image as it stood between the
    // two steps.
    sim_flash_set_stop_after_erase(sim_flash_stop_t::freeze);
    const std::vector<uint8_t> rec = record(65537);
    EXPECT_EQ(cfg_flash_write_cali_data(rec.data(), 65537), 0);
    EXPECT_TRUE(sim_flash_stopped());
    const std::vector<uint8_t> image = sim_flash_image();
    // Both blocks are erased over their full length, not just where the record would have gone.
    // The old record is lost at this point and the new one not yet there.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 2 * 65536),
              std::vector<uint8_t>(2 * 65536, 0xFF));
}

TEST_F(FlashCaliRecord, TheFaultsFileStopsTheProcessBetweenEraseAndWrite)
{
    // Same stop, but requested through the simulator's file, and this time it ends the process.
    vek_test::write_file(file("sim/flash/faults.txt"), "stop_after_erase=1\n");
    const std::vector<uint8_t> rec = record(100);
    // Forked here, so the child works on this test's image.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The exit happens in the forked child, so the checks below still run in this process.
    EXPECT_EXIT(cfg_flash_write_cali_data(rec.data(), 100), ::testing::ExitedWithCode(137), "");
    // The child's erase reached the file; its write did not.
    EXPECT_EQ(sim_flash_image()[0], 0xFF);
    EXPECT_EQ(sim_flash_image()[65535], 0xFF);
    // 100 bytes need only block 0, so the erase ends exactly at its border.
    EXPECT_EQ(sim_flash_image()[65536], 0x0F);
}

}  // namespace

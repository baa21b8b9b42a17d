// The flash drivers over the simulated flash: the image file under the
// simulation root, programming by AND without an erase, erase to 0xFF with
// its busy waits, and requests the drivers refuse without touching the flash.
#include <gtest/gtest.h>

#include <vector>

#include "drv/flash/drv_flash_ops.h"
#include "drv/fpga/drv_fpga.h"
#include "platform/sim/sim_flash.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_fixture;

class DrvFlash : public drv_fixture {
protected:
    void SetUp() override
    {
        // The flash tests run on one series only, since nothing below depends on the series.
        bring_up(DRV_SERIES_MIREL);
        sim_flash_reset_faults();
    }
    void TearDown() override
    {
        // Busy readings and erase failures are global to the simulation, so they are dropped even
        // when a test ends early through a failed ASSERT.
        sim_flash_reset_faults();
        drv_fixture::TearDown();
    }
};

std::vector<uint8_t> filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

TEST_F(DrvFlash, ProgramsByAndWithoutEraseAndTheImageFileHoldsTheBytes)
{
    // An address off the piece grid, across three pieces.
    const int addr = 3 * 65536 + 100;
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(drv_write_flash(addr, 600, data.data()), 1);
    std::vector<uint8_t> back(600, 0);
    ASSERT_EQ(drv_read_flash(addr, 600, back.data()), 1);
    EXPECT_EQ(back, data);

    // A second write without an erase keeps the bits the first cleared.
    ASSERT_EQ(drv_write_flash(addr, 600, filled(600, 0xF0).data()), 1);
    std::vector<uint8_t> image = sim_flash_image();
    for (size_t i = 0; i < data.size(); ++i) {
        // Programming can only turn ones into zeros. Byte 5 holds 35, or 0x23, and after 0xF0 is
        // programmed over it 0x20 is left, not 0xF0.
        ASSERT_EQ(image[addr + i], data[i] & 0xF0) << i;
    }
    // Around it the image is still erased, and it is the file on disk.
    EXPECT_EQ(image[addr - 1], 0xFF);
    EXPECT_EQ(image[addr + 600], 0xFF);
    // The file has the full size of 8 blocks of 64 KiB, although only 600 bytes were programmed.
    EXPECT_EQ(vek_test::read_file(file("sim/flash/fpga_flash.bin")).size(), 512u * 1024u);

    EXPECT_EQ(drv_clear_flash_sector(3), 1);
    image = sim_flash_image();
    // The whole block is checked, so an erase that covered only the programmed bytes or stopped
    // short would fail.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 3 * 65536, image.begin() + 4 * 65536), filled(65536, 0xFF));
}

TEST_F(DrvFlash, TheLastBytesOfTheFlashAreReachable)
{
    // 0x7FFF0 + 16 is exactly the flash size, 0x80000. A bounds check that is off by one would
    // refuse this request.
    ASSERT_EQ(drv_write_flash(0x7FFF0, 16, filled(16, 0x5A).data()), 1);
    std::vector<uint8_t> back(16);
    ASSERT_EQ(drv_read_flash(0x7FFF0, 16, back.data()), 1);
    EXPECT_EQ(back, filled(16, 0x5A));
}

TEST_F(DrvFlash, RefusedRequestsAnswerZeroAndTouchNothing)
{
    // Leaves zeros in block 0 so that an unwanted erase would be visible; on an erased flash it
    // would change nothing.
    ASSERT_EQ(drv_write_flash(0, 4, filled(4, 0).data()), 1);
    const std::vector<uint8_t> before = sim_flash_image();
    // Sets the counters back to 0, so the write above does not count as a program below.
    sim_flash_reset_faults();
    std::vector<uint8_t> buf(300, 0x11);
    struct range_t {
        int addr, count;
    };
    // The ranges are a negative address, an end one byte past the flash, a count larger than the
    // flash, a start just behind it, and a negative count.
    for (const range_t r : {range_t{-1, 10}, range_t{0x7FFFF, 2}, range_t{0, 0x80001}, range_t{0x80000, 1},
                            range_t{0, -1}}) {
        EXPECT_EQ(drv_write_flash(r.addr, r.count, buf.data()), 0) << r.addr << " " << r.count;
        EXPECT_EQ(drv_read_flash(r.addr, r.count, buf.data()), 0) << r.addr << " " << r.count;
    }
    EXPECT_EQ(buf, filled(300, 0x11));  // nothing read into the buffer
    EXPECT_EQ(drv_write_flash(0, 4, nullptr), 0);
    EXPECT_EQ(drv_read_flash(0, 4, nullptr), 0);
    for (int block : {-1, 8, 100}) {
        EXPECT_EQ(drv_clear_flash_sector(block), 0) << block;
    }
    EXPECT_EQ(sim_flash_image(), before);
    const sim_flash_counts_t counts = sim_flash_counts();
    EXPECT_EQ(counts.programs, 0);
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(counts.erases_started[b], 0);
    }
}

TEST_F(DrvFlash, AnEraseWaitsHalfASecondPerBusyReadingAndGivesUpAfterTheEleventh)
{
    struct case_t {
        int busy_polls;
        uint8_t fail_mask;
        int result;
        double waited_ms;
    };
    // Ten busy readings cost 10 * 500 = 5000 ms and still succeed, while the eleventh brings 5500
    // ms and failure. In the last case bit 2 of the mask makes block 2 fail, and the full wait
    // passes despite a single busy reading.
    for (const case_t c : {case_t{0, 0, 1, 0}, case_t{10, 0, 1, 5000}, case_t{11, 0, 0, 5500},
                           case_t{1, 1u << 2, 0, 5500}}) {
        // Programs zeros anew for each case, so the first byte tells the outcomes apart: 0xFF
        // after an erase, 0x00 when it failed.
        ASSERT_EQ(drv_write_flash(2 * 65536, 4, filled(4, 0).data()), 1);
        sim_flash_set_busy_polls(c.busy_polls);
        sim_flash_set_erase_fail_mask(c.fail_mask);
        // The waits pass on the simulated clock, which keeps running from case to case, so only
        // the difference is compared.
        const double t0 = sim_fpga().virtual_time_ms();
        EXPECT_EQ(drv_clear_flash_sector(2), c.result) << c.busy_polls;
        EXPECT_DOUBLE_EQ(sim_fpga().virtual_time_ms() - t0, c.waited_ms) << c.busy_polls;
        EXPECT_EQ(sim_flash_image()[2 * 65536], c.result ? 0xFF : 0x00) << c.busy_polls;
        sim_flash_reset_faults();
    }
}

TEST_F(DrvFlash, BlockGeometry)
{
    drv_fpga_t& fpga = *drv_get_fpga();
    int addr = -5;
    EXPECT_EQ(fpga.fpga_get_flash_block_addr(7, addr), 1);
    EXPECT_EQ(addr, 7 * 65536);
    EXPECT_EQ(fpga.fpga_get_flash_block_addr(8, addr), 0);
    // A refused block leaves the output argument as the previous call set it.
    EXPECT_EQ(addr, 7 * 65536);
    struct case_t {
        int start, length, first, count;
    };
    // The count follows from the last byte touched, not from the length alone: two bytes from
    // 65535 lie in blocks 0 and 1 and count as 2, while a full 65536 from 0 stays within one
    // block.
    for (const case_t c : {case_t{0, 35928, 0, 1}, case_t{0, 65536, 0, 1}, case_t{0, 65537, 0, 2},
                           case_t{65535, 2, 0, 2}, case_t{0x7FFFF, 1, 7, 1}}) {
        int first = -1, count = -1;
        EXPECT_EQ(fpga.fpga_get_flash_block_range(c.start, c.length, first, count), 1) << c.start;
        EXPECT_EQ(first, c.first) << c.start << " " << c.length;
        EXPECT_EQ(count, c.count) << c.start << " " << c.length;
    }
    int first = -1, count = -1;
    EXPECT_EQ(fpga.fpga_get_flash_block_range(0x80000, 1, first, count), 0);
    EXPECT_EQ(fpga.fpga_get_flash_block_range(-1, 1, first, count), 0);
}

}  // namespace

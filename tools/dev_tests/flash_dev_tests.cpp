// The flash soak self-tests: block after block from block 2 on (the
// calibration records in blocks 0 and 1 are never touched), cleared and
// then written and compared, directly on the driver or through the flash
// messages.
#include <cstdio>

#include "cfg/instrument/flash/cfg_flash_service.h"
#include "core/console_line.h"
#include "drv/flash/drv_flash_ops.h"
#include "platform/fpga_regs.h"
#include "tools/dev_tests/dev_tests.h"

namespace {

constexpr int kFirstSoakBlock = 2;
constexpr int kFailureReportSeconds = 120;

int drv_write(cfg_flash_data_t* d) { return drv_write_flash(d->address, d->length, d->p_buff); }
int drv_read(cfg_flash_data_t* d) { return drv_read_flash(d->address, d->length, d->p_buff); }

struct soak_t {
    const char* name;
    int first_value;
    int step;
    int (*block_test)(int block, int value);
    const char* pass_line;     // per good pass: the pass count and the block
    const char* failed_line;   // every 120 s after a failure: the count
};

// Passes over blocks 2 ... 7, 2 ...; after a failure the count is reported
// every 120 s for the passes that remain. The number of good passes.
int soak(const soak_t& s, int iterations)
{
    console_line(CONSOLE_INFO "++++++++++++++++++++++\n", s.name, __LINE__);
    int good = 0;
    int value = s.first_value;
    int block = kFirstSoakBlock;
    for (int i = 0; i < iterations; ++i) {
        cfg_flash_clear_block(block);
        const int ret = s.block_test(block, value);
        if (ret == 1) {
            ++good;
            std::printf(s.pass_line, i, block);
            std::printf("\n");
            dev_test_sleep(2);
        } else {
            std::printf("value = 0x%x = %d; ret =%d\n", value, value, ret);
            for (++i; i < iterations; ++i) {
                dev_test_sleep(kFailureReportSeconds);
                std::printf(s.failed_line, i);
                std::printf("\n");
            }
            break;
        }
        block = block + 1 < DRV_FLASH_BLOCKS ? block + 1 : kFirstSoakBlock;
        value = value + s.step > 254 ? 0 : value + s.step;
    }
    return good;
}

}  // namespace

int cfg_write_read_flash_block(int block_id, int value)
{
    return cfg_flash_block_test("cfg_write_read_flash_block", "write_data", block_id, value, drv_write, drv_read);
}

int cfg_test_write_read_flash_block(int iterations)
{
    return soak(soak_t{"cfg_test_write_read_flash_block", 0, 10, cfg_write_read_flash_block,
                       "************ i = %d; block_id = %d;", "#################i = %d"},
                iterations);
}

int cfg_if_test_write_read_flash_block(int iterations)
{
    return soak(soak_t{"cfg_if_test_write_read_flash_block", 23, 5, cfg_if_write_read_flash_block,
                       "@@@@@@@ i = %d; block_id = %d;", "##########  !=  #######i = %d"},
                iterations);
}

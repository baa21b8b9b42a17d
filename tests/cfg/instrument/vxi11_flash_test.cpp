// The flash service commands on the built instrument over VXI-11, checked
// against the simulated flash's image file: whole-block replies, programming
// without an implicit erase, refused keys, values, addresses and blocks, the
// calibration blocks behind the service unlock, and the image across a
// restart. The port mapper is machine-wide: these tests run under the
// "rpcbind" resource lock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"
#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";
constexpr int kFlashSize = 512 * 1024;
constexpr int kBlock = 65536;

class Vxi11Flash : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<vek_test::temp_app_dir>(true);
        // Old bytes everywhere, so that an erase shows.
        std::string image(kFlashSize, '\0');
        for (int i = 0; i < kFlashSize; ++i) {
            image[i] = static_cast<char>(i % 251);
        }
        vek_test::write_file(dir->file("sim/flash/fpga_flash.bin"), image);
        start_over_old_bytes();
    }
    // The old bytes lie over the calibration record too: each start reports
    // it lost, once.
    void start_over_old_bytes()
    {
        start();
        EXPECT_EQ(q("SYST:ERR?").rfind("-313,Calibration memory lost", 0), 0u);
    }
    void TearDown() override { stop(); }

    std::vector<uint8_t> image() const
    {
        const std::string text = vek_test::read_file(dir->file("sim/flash/fpga_flash.bin"));
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    void restart_with_unlock(const std::string& value)
    {
        stop();
        vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                             "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Flash_Service_Unlock>" + value +
                                 "</Flash_Service_Unlock></Device></VEK_usr_system_info>\n");
        start_over_old_bytes();
    }
    // The command answers -1 through the error queue, and nothing else.
    void expect_refused(const std::string& command)
    {
        w(command);
        EXPECT_EQ(q("SYST:ERR?").rfind("-1,", 0), 0u) << command;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << command;
    }
};

// "head,<bytes as decimals>" for bytes [from, from + n) of the image.
std::string decimal_items(const std::vector<uint8_t>& bytes, int from, int n)
{
    std::string out;
    for (int i = from; i < from + n; ++i) {
        out += "," + std::to_string(bytes[i]);
    }
    return out;
}

TEST_F(Vxi11Flash, ReadsAnswerTheImageWholeAndBlockRepliesComeInPieces)
{
    const std::vector<uint8_t> img = image();
    EXPECT_EQ(q("RFLASH ADDR,16"), "ReadFLASH,ADDR,0x10" + decimal_items(img, 16, 256) + "\n");
    EXPECT_EQ(q("ReadFLASH ADDR,524032"), "ReadFLASH,ADDR,0x7ff00" + decimal_items(img, 524032, 256) + "\n");
    const std::string block = "ReadFLASHBLocK,BLOCK,VALUE" + decimal_items(img, 6 * kBlock, kBlock) + ",...\n";
    EXPECT_EQ(q("RFLASHBLK BLOCK,6"), block);
    // A controller that reads in small pieces gets the same whole reply.
    EXPECT_EQ(client.query("RFLASHBLK BLOCK,6", 4096), block);
    // Reads of the calibration blocks are never refused.
    EXPECT_EQ(q("RFLASH ADDR,0"), "ReadFLASH,ADDR,0x0" + decimal_items(img, 0, 256) + "\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_EQ(image(), img);
}

TEST_F(Vxi11Flash, WritesProgramWithoutAnEraseAndClearsEraseOneBlock)
{
    const std::vector<uint8_t> before = image();
    const int a = 3 * kBlock + 1000;
    w("CFLASH BLOCK,3");
    std::vector<uint8_t> img = image();
    EXPECT_EQ(std::vector<uint8_t>(img.begin() + 3 * kBlock, img.begin() + 4 * kBlock),
              std::vector<uint8_t>(kBlock, 0xFF));
    EXPECT_EQ(img[2 * kBlock + kBlock - 1], before[3 * kBlock - 1]);
    EXPECT_EQ(img[4 * kBlock], before[4 * kBlock]);

    w("WFLASH ADDR," + std::to_string(a) + ",VALUE,240");
    w("WriteFLASH ADDR," + std::to_string(a + 128) + ",VALUE,60");  // no erase: 0xF0 AND 0x3C
    w("WFLASH ADDR," + std::to_string(a + 3000));                     // no VALUE: 0
    img = image();
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(img[a + i], 240) << i;
        ASSERT_EQ(img[a + 128 + i], 240 & 60) << i;
        ASSERT_EQ(img[a + 256 + i], 60) << i;
        ASSERT_EQ(img[a + 3000 + i], 0) << i;
    }
    EXPECT_EQ(img[a - 1], 0xFF);
    EXPECT_EQ(img[a + 384], 0xFF);

    // A whole block over old bytes keeps their cleared bits; cleared first,
    // it holds the value alone.
    w("WFLASHBLK BLOCK,4,VALUE,85");
    img = image();
    for (int i = 0; i < kBlock; i += 997) {
        ASSERT_EQ(img[4 * kBlock + i], before[4 * kBlock + i] & 85) << i;
    }
    w("CFLASH BLOCK,4;:WFLASHBLK BLOCK,4,VALUE,85");
    EXPECT_EQ(q("RFLASHBLK BLOCK,4"), "ReadFLASHBLocK,BLOCK,VALUE" + decimal_items(std::vector<uint8_t>(kBlock, 85), 0,
                                                                                   kBlock) + ",...\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Flash, TheBlockTestPassesOnAClearedBlockAndFailsOverOldBits)
{
    w("CFLASH BLOCK,5");
    w("WRFLASHBLK BLOCK,5,VALUE,23,NUM,1");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    std::vector<uint8_t> img = image();
    EXPECT_EQ(img[5 * kBlock], 23);
    EXPECT_EQ(img[6 * kBlock - 1], 23);
    // 255 over 23 without a clear: the bits cleared stay cleared.
    expect_refused("WriteReadFLASHBLocK BLOCK,5,VALUE,255");
    EXPECT_TRUE(proc->wait_for_output("##################", 5000));
}

TEST_F(Vxi11Flash, MissingKeysBadValuesAndPlacesOutsideTheFlashAreRefused)
{
    const std::vector<uint8_t> before = image();
    for (const char* command : {
             "WFLASH VALUE,1", "RFLASH", "CFLASH", "WFLASHBLK VALUE,1", "RFLASHBLK", "WRFLASHBLK NUM,1",
             "WFLASH ADDR", "CFLASH BLOCK",
             // Past the end: the 256 bytes of an address must fit.
             "WFLASH ADDR,524033", "RFLASH ADDR,524033", "RFLASH ADDR,99999999999",
             "CFLASH BLOCK,8", "WFLASHBLK BLOCK,8", "RFLASHBLK BLOCK,8", "WRFLASHBLK BLOCK,8",
             // Only plain unsigned decimals.
             "RFLASH ADDR,0x10", "WFLASH ADDR,-196608", "CFLASH BLOCK,-3", "CFLASH BLOCK,+3",
             "WFLASH ADDR,196608,VALUE,-1", "WFLASH ADDR,196608,VALUE,0x10", "WFLASHBLK BLOCK,3,VALUE,1.5",
             "WRFLASHBLK BLOCK,3,NUM,-1", "RFLASH ADDR,16HZ",
             // No byte holds more than 255.
             "WFLASH ADDR,196608,VALUE,256", "WFLASH ADDR,196608,VALUE,300", "WFLASHBLK BLOCK,3,VALUE,256",
             "WRFLASHBLK BLOCK,3,VALUE,4096",
         }) {
        expect_refused(command);
    }
    EXPECT_EQ(image(), before);
}

TEST_F(Vxi11Flash, TheCalibrationBlocksChangeOnlyWhileTheServiceUnlockIsOn)
{
    const std::vector<uint8_t> before = image();
    const char* const guarded[] = {
        "WFLASH ADDR,0,VALUE,7", "WFLASH ADDR,131071,VALUE,7", "CFLASH BLOCK,0", "CFLASH BLOCK,1",
        "WFLASHBLK BLOCK,1,VALUE,7", "WRFLASHBLK BLOCK,0,VALUE,7",
    };
    for (const char* command : guarded) {
        expect_refused(command);
    }
    // The first address after them is free.
    w("WFLASH ADDR,131072,VALUE,0");
    std::vector<uint8_t> img = image();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2 * kBlock, img.begin()));
    EXPECT_EQ(img[2 * kBlock], 0);

    // Anything but "1" keeps them locked.
    restart_with_unlock("on");
    expect_refused("CFLASH BLOCK,0");

    restart_with_unlock("1");
    w("CFLASH BLOCK,0;:WFLASH ADDR,256,VALUE,7");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    img = image();
    EXPECT_EQ(img[0], 0xFF);
    EXPECT_EQ(img[256], 7);
    EXPECT_EQ(img[511], 7);
    EXPECT_EQ(img[512], 0xFF);
    EXPECT_EQ(img[kBlock], before[kBlock]);  // block 1 untouched
}

TEST_F(Vxi11Flash, AClearThatDoesNotCompleteIsRefused)
{
    const std::vector<uint8_t> before = image();
    vek_test::write_file(dir->file("sim/flash/faults.txt"), "fail_erase_blocks=8\n");  // block 3
    expect_refused("CFLASH BLOCK,3");
    EXPECT_EQ(image(), before);
    w("CFLASH BLOCK,4");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_EQ(image()[4 * kBlock], 0xFF);
}

TEST_F(Vxi11Flash, TheImageSurvivesARestart)
{
    w("CFLASH BLOCK,7;:WFLASH ADDR,458752,VALUE,165");
    const std::string answer = q("RFLASH ADDR,458752");
    ASSERT_EQ(answer, "ReadFLASH,ADDR,0x70000" + decimal_items(std::vector<uint8_t>(256, 165), 0, 256) + "\n");
    stop();
    start();
    EXPECT_EQ(q("RFLASH ADDR,458752"), answer);
}

}  // namespace

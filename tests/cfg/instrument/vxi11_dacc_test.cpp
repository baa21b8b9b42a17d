// "DACC" and "DAC_CODE" on the built instrument over VXI-11, against the
// simulated FPGA's trim DAC (register 144) and the simulated flash's
// time-base record: a blank flash at start-up, every form with its exact
// reply and its clamps, no short forms, sets that never reach flash, a
// stored code across restarts, and the smaller series, which has no trim.
// The port mapper is machine-wide: these tests run under the "rpcbind"
// resource lock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drv/fpga/drv_instance_manage.h"
#include "tests/cfg/instrument/time_base_record.h"
#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";

class Vxi11Dacc : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { dir = std::make_unique<vek_test::temp_app_dir>(true); }
    void TearDown() override { stop(); }

    std::string flash_path() const { return dir->file("sim/flash/fpga_flash.bin"); }
    std::vector<uint8_t> flash() const
    {
        const std::string text = vek_test::read_file(flash_path());
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // The trim DAC as "sim/fpga/registers.txt" shows it (0 until written).
    int trim_dac() const
    {
        for (const std::string& line : vek_test::split_lines(vek_test::read_file(dir->file("sim/fpga/registers.txt")))) {
            if (line.rfind("144 ", 0) == 0) {
                return static_cast<int>(std::stoul(line.substr(4), nullptr, 16));
            }
        }
        return -1;
    }
    // The code as both queries answer it, and the DAC.
    void expect_code(const std::string& what, int code)
    {
        EXPECT_EQ(q("DACC?"), std::to_string(code) + "\n") << what;
        EXPECT_EQ(q("DAC_CODE?"), std::to_string(code) + "\n") << what;
        EXPECT_EQ(trim_dac(), code) << what;
    }
};

TEST_F(Vxi11Dacc, ABlankFlashStartsOnTheDefaultAndStoresIt)
{
    // No record; the image's last 4 bytes, behind both records, hold a mark.
    std::string blank(512 * 1024, '\xFF');
    const size_t tail = trim_test::kRecordAt + trim_test::kRecordBytes;
    blank.replace(tail, 4, "mark");
    vek_test::write_file(flash_path(), blank);
    start();
    expect_code("blank", 18022);
    const std::vector<uint8_t> image = flash();
    int32_t stored = 0;
    ASSERT_TRUE(trim_test::stored_code(image, stored));
    EXPECT_EQ(stored, 18022);
    // The rest of the image is written back as it was read.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + trim_test::kRecordAt),
              std::vector<uint8_t>(trim_test::kRecordAt, 0xFF));
    EXPECT_EQ(std::string(image.begin() + tail, image.begin() + tail + 4), "mark");
}

TEST_F(Vxi11Dacc, SetsTakeTheIntegerPartClampedAndNeverReachFlash)
{
    start();
    const std::vector<uint8_t> before = flash();
    struct case_t {
        const char* command;
        int code;
    };
    const case_t cases[] = {
        {"DACC 40000", 32767}, {"DACC -5", 1},       {"DACC 1234.9", 1234},
        {"DACC 32767", 32767}, {"DAC_CODE 40000", 32767}, {"DAC_CODE -5", 1}, {"DAC_CODE 1234.9", 1234},
        {"dac_code 77", 77},   {"DACC 1", 1},        {"DACC 0", 1},
        // A number beyond the integer range saturates, then clamps.
        {"DACC 99999999999", 32767}, {"DACC 500", 500}, {"DACC -99999999999", 1},
    };
    for (const case_t& c : cases) {
        const size_t updates = menu_updates();
        w(c.command);
        expect_code(c.command, c.code);
        EXPECT_EQ(menu_updates(), updates + 1) << c.command;  // the time-base menu asked for
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.command;
    }
    // The parameter ends at the command's own ';'.
    EXPECT_EQ(q("DACC 500;DAC_CODE?"), "500\n");
    // What is no decimal number alone changes nothing and asks for no menu.
    for (const char* refused : {"DACC abc", "DAC_CODE abc", "DACC NAN", "DACC 5MS", "DACC 0X10", "DACC 1,2", "DACC"}) {
        const size_t updates = menu_updates();
        w(refused);
        expect_errors(refused, -224, 1);
        EXPECT_EQ(q("DACC?"), "500\n") << refused;
        EXPECT_EQ(menu_updates(), updates) << refused;
    }
    // No short forms: "DACCODE" is no command and changes nothing.
    w("DACCODE 9");
    expect_errors("DACCODE", -113, 1);
    EXPECT_EQ(q("DACC?"), "500\n");
    EXPECT_EQ(flash(), before);
}

TEST_F(Vxi11Dacc, AStoredCodeIsUsedClampedAndARestartDropsUnsavedSets)
{
    struct case_t {
        int stored;
        int code;
    };
    for (const case_t& c : {case_t{0, 1}, case_t{40000, 32767}, case_t{4321, 4321}}) {
        const std::string image = trim_test::image_with_code(c.stored);
        vek_test::write_file(flash_path(), image);
        const std::string what = std::to_string(c.stored);
        start();
        expect_code(what, c.code);
        w("DACC 1234");
        expect_code(what, 1234);
        stop();
        start();
        expect_code(what + " after a restart", c.code);
        stop();
        EXPECT_EQ(vek_test::read_file(flash_path()), image) << what;
    }
}

TEST_F(Vxi11Dacc, TheSmallerSeriesHasNoTrim)
{
    ASSERT_TRUE(vek_test::set_product_id(*dir, drv_test::product_id(DRV_SERIES_MIREL)));
    start();
    const size_t updates = menu_updates();
    for (const char* command : {"DACC 1234", "DAC_CODE 5", "DACC"}) {
        w(command);
        EXPECT_EQ(q("DACC?"), "") << command;
        EXPECT_EQ(q("DAC_CODE?"), "") << command;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << command;
    }
    EXPECT_EQ(menu_updates(), updates);
    EXPECT_EQ(trim_dac(), 0);
    // Nothing stored at start-up either.
    const std::vector<uint8_t> image = flash();
    EXPECT_EQ(image, std::vector<uint8_t>(image.size(), 0xFF));
}

}  // namespace

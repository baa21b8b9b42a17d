// The calibration record on the built instrument, for a unit of each
// series (its product id): a record in the simulated flash is applied at
// start-up and survives a restart; a blank flash leaves the defaults with
// the load reported failed. The smaller series shows its wave-DAC offsets
// in registers 44 / 76, the larger its counter line in the trigger DAC
// code (register 140).
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "cali/cali_mirel.h"
#include "cali/cali_tovan.h"
#include "drv/drv_instance_manage.h"
#include "tests/cali/cali_fixture.h"
#include "tests/support/vxi11_instrument.h"

namespace {

using vek_test::read_file;
using vek_test::read_file_when;

class Vxi11Cali : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<vek_test::temp_app_dir>(true);
        const std::string info = dir->file("firmdata0/VEK_system_info.xml");
        std::string text = read_file(info);
        ASSERT_TRUE(vek_test::replace_after(text, {}, "Product_Id", drv_test::product_id(GetParam())));
        vek_test::write_file(info, text);
    }
    void TearDown() override { stop(); }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }

    // The flash image with a record at address 0 (the rest erased).
    void put_record(const std::vector<uint8_t>& rec)
    {
        std::string image(512 * 1024, '\xFF');
        std::memcpy(&image[0], rec.data(), rec.size());
        ::mkdir(dir->file("sim").c_str(), 0755);
        ::mkdir(dir->file("sim/flash").c_str(), 0755);
        vek_test::write_file(dir->file("sim/flash/fpga_flash.bin"), image);
    }
    std::string flash_head(size_t n) { return read_file(dir->file("sim/flash/fpga_flash.bin")).substr(0, n); }

    // A register as "sim/fpga/registers.txt" shows it once it holds want
    // (or after the wait); with no want, as it shows it now.
    unsigned reg_when(int reg, unsigned want, bool any = false)
    {
        unsigned value = ~0u;
        read_file_when(dir->file("sim/fpga/registers.txt"), [&](const std::string& text) {
            for (const std::string& line : vek_test::split_lines(text)) {
                if (line.compare(0, std::to_string(reg).size() + 1, std::to_string(reg) + " ") == 0) {
                    value = static_cast<unsigned>(std::stoul(line.substr(line.find(' ') + 1), nullptr, 16));
                }
            }
            return any || value == want;
        });
        return value;
    }
    // What the unit shows of its calibration: the smaller series' offsets,
    // the larger series' trigger code for 0.5 V.
    void expect_applied(unsigned dac0, unsigned dac1, unsigned trigger)
    {
        if (tovan()) {
            w("FCNT TRG,0.5");
            EXPECT_EQ(q("*OPC?"), "1\n");
            EXPECT_EQ(reg_when(140, trigger), trigger);
        } else {
            EXPECT_EQ(reg_when(44, dac0), dac0);
            EXPECT_EQ(reg_when(76, dac1), dac1);
        }
    }
};

std::vector<uint8_t> sealed(const void* payload, size_t payload_len)
{
    std::vector<uint8_t> rec(24 + payload_len, 0);
    cali_test::put_u32(rec, 4, static_cast<uint32_t>(rec.size()));
    std::memcpy(&rec[8], "new forever", 12);
    std::memcpy(&rec[24], payload, payload_len);
    cali_test::reseal(rec);
    return rec;
}

TEST_P(Vxi11Cali, StoredRecordIsAppliedAndSurvivesARestart)
{
    std::vector<uint8_t> rec;
    if (tovan()) {
        std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
        data->cali_set_freq_counter_line(1000, 2000);
        std::unique_ptr<cali_tovan_payload_t> p(new cali_tovan_payload_t(data->payload()));
        rec = sealed(p.get(), sizeof(*p));
    } else {
        cali_data_mirel_t data;
        data.cali_set_dac_delta(0, 1234);
        data.cali_set_dac_delta(1, -5);
        cali_mirel_payload_t p = data.payload();
        rec = sealed(&p, sizeof(p));
    }
    put_record(rec);
    const std::string stored(rec.begin(), rec.end());
    for (int run = 0; run < 2; ++run) {
        start();
        expect_applied(1234, 0xFFFB, 2000 * 0.5 + 1000 - 1);
        EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos) << run;
        stop();
        EXPECT_EQ(flash_head(stored.size()), stored) << run;
    }
}

TEST_P(Vxi11Cali, BlankFlashRunsOnTheDefaults)
{
    start();
    // The default offsets; the default counter line 10922.67 x 0.5 + 13107.2 - 1.
    expect_applied(100, 100, 18567);
    EXPECT_TRUE(proc->wait_for_output("load_cali_data failed !!!!", 5000));
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11Cali, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

// A self calibration against the simulated board's feedback plant, whose
// wave-DAC offsets sit away from the defaults; after a restart the unit
// runs on the record it saved.
class Vxi11SelfCali : public Vxi11Cali {};

TEST_P(Vxi11SelfCali, ARestartAfterASelfCalibrationLoadsTheNewRecord)
{
    ::mkdir(dir->file("sim").c_str(), 0755);
    ::mkdir(dir->file("sim/input").c_str(), 0755);
    vek_test::write_file(dir->file("sim/input/fb_adc.txt"),
                         "series=" + std::to_string(GetParam()) + "\nch1.dac_zero=321\nch2.dac_zero=57\n");
    start();
    w("SLFCALI");
    if (q("SYST:ERR?").rfind("-113,", 0) == 0) {
        GTEST_SKIP() << "no self-calibration command registered in this build";
    }
    bool complete = false;
    for (int i = 0; i < 600 && !complete; ++i) {
        complete = q("SLFCALI?") == "SLFCALI,complete\n";
        if (!complete) {
            ::usleep(50000);
        }
    }
    ASSERT_TRUE(complete);
    const unsigned dac0 = reg_when(44, 0, true), dac1 = reg_when(76, 0, true);
    EXPECT_NEAR(static_cast<int16_t>(dac0), 321, 10);
    EXPECT_NEAR(static_cast<int16_t>(dac1), 57, 10);
    stop();
    start();
    expect_applied(dac0, dac1, 0);
    EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11SelfCali, ::testing::Values(DRV_SERIES_MIREL), drv_test::series_name);

}  // namespace

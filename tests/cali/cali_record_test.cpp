// The calibration flash records of both series on the simulated flash:
// blank, intact, hand-built, corrupted and length-variant records; save and
// load round trips byte for byte; on the larger series each of the two
// records kept by the other's save; failed reads and writes, and a stop
// between the erase and the write.
#include <cstring>
#include <functional>

#include "cali/record/cali_record.h"
#include "cfg/instrument/flash/cfg_flash_service.h"
#include "platform/sim/sim_flash.h"
#include "tests/cali/cali_fixture.h"

namespace {

using cali_test::cali_object_t;
using cali_test::hand_record;
using cali_test::put_u32;
using cali_test::reseal;

// The records on the simulated flash behind the FPGA, a file of the
// application directory, reached through the configuration's calibration
// flash functions.
class cali_record : public cali_test::cali_series_fixture {
protected:
    void SetUp() override
    {
        cali_series_fixture::SetUp();
        sim_flash_reset_faults();
    }
    void TearDown() override
    {
        sim_flash_reset_faults();
        cali_set_flash_io(nullptr);
        cali_series_fixture::TearDown();
    }
    void put(uint32_t at, const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> image = sim_flash_image();
        std::copy(bytes.begin(), bytes.end(), image.begin() + at);
        ASSERT_TRUE(sim_flash_write_image(image));
    }
    std::vector<uint8_t> at(uint32_t from, uint32_t length)
    {
        std::vector<uint8_t> image = sim_flash_image();
        return std::vector<uint8_t>(image.begin() + from, image.begin() + from + length);
    }
    // Where the first channel's dac_delta lies in the main record.
    uint32_t dac_delta_at() const { return 24 + (tovan() ? 48 : 40); }
    int programs() const { return sim_flash_counts().programs; }
};

TEST_P(cali_record, BlankFlashFailsAndTheDefaultsStay)
{
    cali_object_t obj(GetParam());
    const std::vector<uint8_t> defaults = obj.payload();
    EXPECT_FALSE(obj->load_cali_data());
    EXPECT_EQ(obj.payload(), defaults);
    EXPECT_EQ(obj->cali_get_dac_delta(0), tovan() ? 0 : 100);
}

TEST_P(cali_record, HandBuiltRecordLoadsAndSavesByteForByte)
{
    cali_object_t obj(GetParam());
    const std::vector<uint8_t> rec = hand_record(obj.record_bytes(), 7);
    put(0, rec);
    ASSERT_TRUE(obj->load_cali_data());
    // Padding and reserved bytes included.
    EXPECT_EQ(obj.payload(), std::vector<uint8_t>(rec.begin() + 24, rec.end()));

    obj->cali_set_dac_delta(0, 4321);
    ASSERT_TRUE(obj->save_cali_data());
    std::vector<uint8_t> want = rec;  // bytes 20 to 23 of the name as flash held them
    put_u32(want, dac_delta_at(), 4321);
    reseal(want);
    EXPECT_EQ(at(0, obj.record_bytes()), want);

    cali_object_t again(GetParam());
    ASSERT_TRUE(again->load_cali_data());
    EXPECT_EQ(again.payload(), obj.payload());
    EXPECT_EQ(again->cali_get_dac_delta(0), 4321);
}

TEST_P(cali_record, DamagedAndVariantRecords)
{
    struct variant {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool loads;
    };
    const variant variants[] = {
        {"intact", [](std::vector<uint8_t>&) {}, true},
        {"a payload byte changed", [](std::vector<uint8_t>& r) { r[100] ^= 0x01; }, false},
        {"the checksum changed", [](std::vector<uint8_t>& r) { r[0] ^= 0x80; }, false},
        {"name bytes 12 to 15 changed", [](std::vector<uint8_t>& r) { std::memset(&r[20], 'x', 4), reseal(r); }, true},
        {"another name", [](std::vector<uint8_t>& r) { r[8] = 'N', reseal(r); }, false},
        {"the name without its NUL", [](std::vector<uint8_t>& r) { r[19] = ' ', reseal(r); }, false},
        {"length + 65536",
         [](std::vector<uint8_t>& r) { put_u32(r, 4, static_cast<uint32_t>(r.size()) + 65536), reseal(r); }, true},
        {"length + 1", [](std::vector<uint8_t>& r) { put_u32(r, 4, static_cast<uint32_t>(r.size()) + 1), reseal(r); },
         false},
        {"length 0", [](std::vector<uint8_t>& r) { put_u32(r, 4, 0), reseal(r); }, false},
        {"all zero", [](std::vector<uint8_t>& r) { std::fill(r.begin(), r.end(), 0); }, false},
    };
    for (const variant& v : variants) {
        cali_object_t obj(GetParam());
        const std::vector<uint8_t> defaults = obj.payload();
        std::vector<uint8_t> rec = hand_record(obj.record_bytes(), 11);
        v.change(rec);
        put(0, rec);
        EXPECT_EQ(obj->load_cali_data(), v.loads) << v.what;
        EXPECT_EQ(obj.payload(), v.loads ? std::vector<uint8_t>(rec.begin() + 24, rec.end()) : defaults) << v.what;
    }
}

// A flash whose reads fail: a save then writes nothing.
int failing_read(uint8_t*, int) { return 0; }
int real_write(const uint8_t* buffer, int length) { return cfg_flash_write_cali_data(buffer, length); }

TEST_P(cali_record, FailedReadLoadsNothingAndSavesNothing)
{
    cali_object_t obj(GetParam());
    put(0, hand_record(obj.record_bytes(), 3));
    const std::vector<uint8_t> before = sim_flash_image();
    const std::vector<uint8_t> defaults = obj.payload();
    const cali_flash_io_t no_reads = {failing_read, real_write};
    cali_set_flash_io(&no_reads);
    EXPECT_FALSE(obj->load_cali_data());
    EXPECT_EQ(obj.payload(), defaults);
    EXPECT_FALSE(obj->save_cali_data());
    EXPECT_EQ(programs(), 0);
    EXPECT_EQ(sim_flash_counts().erases_started[0], 0);
    EXPECT_EQ(sim_flash_image(), before);
}

TEST_P(cali_record, FailedOrUnverifiedWriteAnswersFalse)
{
    cali_object_t obj(GetParam());
    sim_flash_set_silent_write_fail(true);
    EXPECT_FALSE(obj->save_cali_data());
    EXPECT_GT(programs(), 0);
    sim_flash_reset_faults();
    sim_flash_set_erase_fail_mask(0x01);
    EXPECT_FALSE(obj->save_cali_data());
    sim_flash_reset_faults();
    EXPECT_TRUE(obj->save_cali_data());
    EXPECT_TRUE(cali_object_t(GetParam())->load_cali_data());
}

TEST_P(cali_record, StopBetweenEraseAndWriteLeavesTheDefaults)
{
    cali_object_t obj(GetParam());
    put(0, hand_record(obj.record_bytes(), 5));
    ASSERT_TRUE(obj->load_cali_data());
    sim_flash_set_stop_after_erase(sim_flash_stop_t::freeze);
    obj->save_cali_data();
    ASSERT_TRUE(sim_flash_stopped());
    sim_flash_reset_faults();
    // What the next start finds: an erased record, refused; the defaults stay.
    cali_object_t next(GetParam());
    const std::vector<uint8_t> defaults = next.payload();
    EXPECT_FALSE(next->load_cali_data());
    EXPECT_EQ(next.payload(), defaults);
    if (tovan()) {
        int code = 0;
        EXPECT_FALSE(next->load_time_base_dac_code(&code));  // the shared block went with it
    }
}

TEST_P(cali_record, LargerSeriesKeepsEachRecordOnTheOthersSave)
{
    if (!tovan()) {
        GTEST_SKIP() << "one record on the smaller series";
    }
    cali_object_t obj(GetParam());
    const uint32_t main = cali_data_tovan_t::RECORD_BYTES;
    const uint32_t time_base = cali_data_tovan_t::TIME_BASE_BYTES;
    ASSERT_EQ(main, 34616u);
    ASSERT_EQ(time_base, 1308u);
    const std::vector<uint8_t> main_rec = hand_record(main, 21);
    std::vector<uint8_t> time_rec = hand_record(time_base, 22);
    put(0, main_rec);
    put(main, time_rec);

    ASSERT_TRUE(obj->load_cali_data());
    int code = 0;
    ASSERT_TRUE(obj->load_time_base_dac_code(&code));
    int32_t stored;
    std::memcpy(&stored, &time_rec[24], 4);
    EXPECT_EQ(code, stored);

    // The main record saved: the time-base record stays as it was.
    ASSERT_TRUE(obj->save_cali_data());
    EXPECT_EQ(at(main, time_base), time_rec);
    // The time-base record saved: the main record stays as it was.
    ASSERT_TRUE(obj->save_time_base_dac_code(18022));
    EXPECT_EQ(at(0, main), main_rec);
    put_u32(time_rec, 24, 18022);
    reseal(time_rec);
    EXPECT_EQ(at(main, time_base), time_rec);  // its reserved bytes carried

    // A damaged time-base record: no code, the out value kept.
    std::vector<uint8_t> damaged = at(main, time_base);
    damaged[30] ^= 0xFF;
    put(main, damaged);
    code = 5;
    EXPECT_FALSE(obj->load_time_base_dac_code(&code));
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(obj->load_cali_data());  // the main record is unharmed
}

INSTANTIATE_TEST_SUITE_P(series, cali_record, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace

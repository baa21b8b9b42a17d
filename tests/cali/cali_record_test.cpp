// The calibration flash records of both series on the simulated flash:
// blank, intact, hand-built, corrupted and length-variant records; save and
// load round trips byte for byte; on the larger series each of the two
// records kept by the other's save; failed reads and writes, and a stop
// between the erase and the write; the image kept before each erase, what
// a start puts back from it and reports, and a failed write that leaves
// the records as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "cali/record/cali_record.h"
#include "cfg/instrument/flash/cfg_flash_service.h"
#include "dev/dev_files.h"
#include "platform/plat.h"
#include "platform/sim/sim_flash.h"
#include "tests/cali/cali_fixture.h"
#include "tests/remote/scpi_harness.h"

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

    std::string kept_path() const { return file(VEK_FILE_CALI_BACKUP); }
    std::vector<uint8_t> kept() const
    {
        const std::string text = vek_test::read_file(kept_path());
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    void put_kept(const std::vector<uint8_t>& image) const
    {
        vek_test::write_file(kept_path(), std::string(image.begin(), image.end()));
    }
    // The errors a controller's "SYSTem:ERRor?" reads now, start-up ones
    // included.
    static std::vector<std::string> errors() { return scpi_harness_t().drain(); }
    static std::vector<std::string> lost() { return {"-313,Calibration memory lost,"}; }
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
    // What a load finds then: an erased record, refused; the defaults stay
    // (a start puts the kept image back first, as the tests below show).
    cali_object_t next(GetParam());
    const std::vector<uint8_t> defaults = next.payload();
    EXPECT_FALSE(next->load_cali_data());
    EXPECT_EQ(next.payload(), defaults);
    if (tovan()) {
        int code = 0;
        EXPECT_FALSE(next->load_time_base_dac_code(&code));  // the shared block went with it
    }
}

// What a start finds and does: it puts back from the kept image each record
// that is damaged in the flash and intact there, loads, and reports a
// restore or a record lost once; a unit never saved reports nothing.
TEST_P(cali_record, StartRestoresDamagedRecordsFromTheKeptImageAndReportsIt)
{
    cali_object_t probe(GetParam());
    const uint32_t image_len = probe.image_bytes();
    const uint32_t main_len = probe.record_bytes();
    const std::vector<uint8_t> blank(image_len, 0xFF);
    auto image_with = [&](const std::vector<uint8_t>& main_rec, unsigned time_seed) {
        std::vector<uint8_t> image = blank;
        std::copy(main_rec.begin(), main_rec.end(), image.begin());
        if (tovan() && time_seed != 0) {
            const std::vector<uint8_t> t = hand_record(cali_data_tovan_t::TIME_BASE_BYTES, time_seed);
            std::copy(t.begin(), t.end(), image.begin() + cali_data_tovan_t::TIME_BASE_OFFSET);
        }
        return image;
    };
    const std::vector<uint8_t> a = hand_record(main_len, 31), b = hand_record(main_len, 32);
    std::vector<uint8_t> damaged = b;
    damaged[200] ^= 0x10;
    std::vector<uint8_t> half = blank;
    std::copy(b.begin(), b.begin() + main_len / 2, half.begin());

    struct start_case {
        const char* what;
        std::vector<uint8_t> flash;
        std::vector<uint8_t> kept;  // empty: nothing kept
        std::vector<uint8_t> flash_after;
        std::vector<uint8_t> loaded;  // the main record loaded; empty: the defaults
        bool reported;
    };
    std::vector<start_case> cases = {
        {"blank flash, nothing kept", blank, {}, blank, {}, false},
        {"blank flash, a blank image kept", blank, blank, blank, {}, false},
        {"damaged record, nothing kept", image_with(damaged, 0), {}, image_with(damaged, 0), {}, true},
        {"damaged record, a damaged one kept", image_with(damaged, 0), image_with(damaged, 0),
         image_with(damaged, 0), {}, true},
        {"erased record, an intact one kept", blank, image_with(a, 41), image_with(a, 41), a, true},
        {"half-written record, an intact one kept", half, image_with(a, 0), image_with(a, 0), a, true},
        {"intact record, another kept", image_with(b, 0), image_with(a, 0), image_with(b, 0), b, false},
    };
    if (tovan()) {
        // A cut save of the time-base record behind an intact main record.
        std::vector<uint8_t> torn_time = image_with(b, 42);
        torn_time[cali_data_tovan_t::TIME_BASE_OFFSET + 40] ^= 0x01;
        cases.push_back({"main intact, time base damaged, both kept", torn_time, image_with(a, 42),
                         image_with(b, 42), b, true});
    }
    for (const start_case& c : cases) {
        ::unlink(kept_path().c_str());
        if (!c.kept.empty()) {
            put_kept(c.kept);
        }
        ASSERT_TRUE(sim_flash_write_image(c.flash));
        errors();
        cali_object_t obj(GetParam());
        const std::vector<uint8_t> defaults = obj.payload();
        obj->cali_init();
        EXPECT_EQ(at(0, image_len), c.flash_after) << c.what;
        EXPECT_EQ(obj.payload(), c.loaded.empty() ? defaults : std::vector<uint8_t>(c.loaded.begin() + 24, c.loaded.end()))
            << c.what;
        EXPECT_EQ(errors(), c.reported ? lost() : std::vector<std::string>()) << c.what;
        // The start writes no kept image of its own.
        EXPECT_EQ(kept(), c.kept) << c.what;
    }
}

TEST_P(cali_record, StopBetweenEraseAndWriteIsPutBackAtTheNextStart)
{
    cali_object_t obj(GetParam());
    const std::vector<uint8_t> rec = hand_record(obj.record_bytes(), 5);
    put(0, rec);
    const std::vector<uint8_t> before = at(0, obj.image_bytes());
    ASSERT_TRUE(obj->load_cali_data());
    obj->cali_set_dac_delta(0, 77);
    sim_flash_set_stop_after_erase(sim_flash_stop_t::freeze);
    EXPECT_FALSE(obj->save_cali_data());
    ASSERT_TRUE(sim_flash_stopped());
    sim_flash_reset_faults();
    ASSERT_EQ(at(0, obj.record_bytes()), std::vector<uint8_t>(obj.record_bytes(), 0xFF));
    EXPECT_EQ(kept(), before);

    errors();
    for (int start = 0; start < 2; ++start) {
        cali_object_t next(GetParam());
        next->cali_init();
        EXPECT_EQ(next.payload(), std::vector<uint8_t>(rec.begin() + 24, rec.end())) << start;
        EXPECT_EQ(at(0, obj.image_bytes()), before) << start;
        // Reported by the start that put it back, and by no later one.
        EXPECT_EQ(errors(), start == 0 ? lost() : std::vector<std::string>()) << start;
    }
}

TEST_P(cali_record, FailedWriteLeavesTheRecordsAsTheyWere)
{
    struct fault {
        const char* what;
        std::function<void()> arm;
    };
    const fault faults[] = {
        {"the first piece written silently fails", [] { sim_flash_fail_next_programs(1); }},
        {"every piece written silently fails", [this] {
             sim_flash_fail_next_programs(static_cast<int>((cali_object_t(GetParam()).image_bytes() + 255) / 256));
         }},
        {"the erase never completes", [] { sim_flash_set_erase_fail_mask(0x01); }},
    };
    for (const fault& f : faults) {
        cali_object_t obj(GetParam());
        const std::vector<uint8_t> rec = hand_record(obj.record_bytes(), 9);
        put(0, rec);
        if (tovan()) {
            put(cali_data_tovan_t::TIME_BASE_OFFSET, hand_record(cali_data_tovan_t::TIME_BASE_BYTES, 10));
        }
        const std::vector<uint8_t> before = sim_flash_image();
        ASSERT_TRUE(obj->load_cali_data());
        obj->cali_set_dac_delta(0, 4321);
        f.arm();
        EXPECT_FALSE(obj->save_cali_data()) << f.what;
        sim_flash_reset_faults();
        EXPECT_EQ(sim_flash_image(), before) << f.what;
        cali_object_t next(GetParam());
        EXPECT_TRUE(next->load_cali_data()) << f.what;
        EXPECT_EQ(next.payload(), std::vector<uint8_t>(rec.begin() + 24, rec.end())) << f.what;
    }
}

TEST_P(cali_record, NothingIsErasedWhenTheImageCannotBeKept)
{
    cali_object_t obj(GetParam());
    put(0, hand_record(obj.record_bytes(), 12));
    const std::vector<uint8_t> before = sim_flash_image();
    ::unlink(kept_path().c_str());
    ASSERT_TRUE(plat_make_dirs(kept_path()));  // a folder in the copy's place
    EXPECT_FALSE(obj->save_cali_data());
    EXPECT_EQ(sim_flash_counts().erases_started[0], 0);
    EXPECT_EQ(sim_flash_image(), before);
    ::rmdir(kept_path().c_str());
    EXPECT_TRUE(obj->save_cali_data());
    EXPECT_EQ(kept(), std::vector<uint8_t>(before.begin(), before.begin() + obj.image_bytes()));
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

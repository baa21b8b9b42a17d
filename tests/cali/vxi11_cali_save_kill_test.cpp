// The calibration record across ends of the whole process during a save,
// on a unit of each series. Each round sets a new calibration value, sends
// "SVAJTDT" over VXI-11 and ends the instrument: with SIGKILL at once, with
// SIGKILL where the simulated flash holds after the erase (before the
// write, or with part of the image written), with SIGKILL once the save
// has answered, or by the simulated flash's power cut between the erase
// and the write. After every restart the unit holds the value of the last
// acknowledged save (or of the save in flight, when its write got
// through), never the defaults; its records are intact again, and a start
// that found one damaged reports it once as -313. Each round is a case of
// its own on a unit that holds one acknowledged save.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "cali/record/cali_record.h"
#include "tests/cali/cali_fixture.h"
#include "tests/support/instrument_files.h"
#include "tests/support/kill_rounds.h"
#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";

// How a round ends the instrument during its save.
enum class end_t { killed_at_once, killed_after_erase, killed_mid_write, killed_once_answered, power_cut };

constexpr int kRounds = 10;  // they go round the ends
const end_t kEnds[] = {end_t::killed_after_erase, end_t::killed_mid_write, end_t::power_cut,
                       end_t::killed_once_answered, end_t::killed_at_once};

end_t end_of(int round) { return kEnds[round % 5]; }

std::string end_text(int round)
{
    switch (end_of(round)) {
    case end_t::killed_after_erase:
        return "killed after the erase";
    case end_t::killed_mid_write:
        return round < 5 ? "killed after the first piece of the write" : "killed before the last two pieces";
    case end_t::power_cut:
        return "power cut after the erase";
    case end_t::killed_once_answered:
        return "killed once the save answered";
    case end_t::killed_at_once:
        break;
    }
    return "killed at once";
}

// The parameter: the series and the round. One case a round, each on a
// fresh unit in a folder of its own.
class Vxi11CaliSaveKill : public vek_test::vxi11_instrument_test<::testing::TestWithParam<std::tuple<int, int>>> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<vek_test::temp_app_dir>(true);
        ASSERT_TRUE(vek_test::set_product_id(*dir, drv_test::product_id(std::get<0>(GetParam()))));
    }
    void TearDown() override { stop(); }
    bool tovan() const { return std::get<0>(GetParam()) == DRV_SERIES_TOVAN; }

    // The value this test calibrates: the counter line's delta on the larger
    // series, channel 1's duty line delta on the smaller.
    std::string set_command(int value) const
    {
        return tovan() ? "FCNTCALI DELTA," + std::to_string(value) + ",SLOPE,2"
                       : "C1:DUTYCALI DELTA," + std::to_string(value);
    }
    std::string value_now()
    {
        const std::string answer = q(tovan() ? "FCNTCALI?" : "C1:DUTYCALI?");
        const size_t at = answer.find("DELTA,");
        const size_t end = answer.find(',', at + 6);
        return at == std::string::npos ? answer : answer.substr(at + 6, end - at - 6);
    }

    // The first n bytes of the flash image file as they are now.
    std::vector<uint8_t> flash_head(size_t n) const
    {
        std::vector<uint8_t> bytes(n, 0);
        const int fd = ::open(dir->file("sim/flash/fpga_flash.bin").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bytes.resize(static_cast<size_t>(std::max<ssize_t>(::pread(fd, bytes.data(), n, 0), 0)));
            ::close(fd);
        }
        return bytes;
    }
    uint32_t image_bytes() const { return tovan() ? cali_data_tovan_t::IMAGE_BYTES : cali_data_mirel_t::IMAGE_BYTES; }
    // Whether every record of the series' image in the flash file is intact.
    bool records_intact() const
    {
        const uint32_t main = tovan() ? cali_data_tovan_t::RECORD_BYTES : cali_data_mirel_t::RECORD_BYTES;
        const std::vector<uint8_t> image = flash_head(image_bytes());
        if (image.size() < main || !cali_record_check(image.data(), main).intact()) {
            return false;
        }
        return !tovan() || cali_record_check(image.data() + cali_data_tovan_t::TIME_BASE_OFFSET,
                                             cali_data_tovan_t::TIME_BASE_BYTES)
                               .intact();
    }

    // Sends "SVAJTDT" and ends the instrument as the round says (a hold
    // after pieces program commands of the write); whether the save was
    // acknowledged (answered with no error) before the end.
    bool save_and_end(end_t how, int pieces)
    {
        const std::string faults = dir->file("sim/flash/faults.txt");
        const std::string held = dir->file("sim/flash/held");
        if (how == end_t::power_cut) {
            vek_test::write_file(faults, "stop_after_erase=1\n");
        } else if (how == end_t::killed_after_erase || how == end_t::killed_mid_write) {
            vek_test::write_file(faults, "hold_after_erase_programs=" + std::to_string(pieces) + "\n");
        }
        std::atomic<bool> done{false};
        bool acknowledged = false;
        std::thread saver([&] {
            acknowledged = client.write("SVAJTDT") == 0 && client.query("SYST:ERR?") == kNoError;
            done = true;
        });
        if (how == end_t::power_cut) {
            const int status = proc->wait_exit(120000);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 137) << status;
        } else {
            if (how == end_t::killed_after_erase || how == end_t::killed_mid_write) {
                while (::access(held.c_str(), F_OK) != 0 && proc->running()) {
                    ::usleep(1000);
                }
            } else if (how == end_t::killed_once_answered) {
                while (!done) {
                    ::usleep(1000);
                }
            }
            const int status = proc->stop(SIGKILL);
            EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status)) << status;
        }
        saver.join();
        client.disconnect();
        proc.reset();
        port = 0;
        std::remove(faults.c_str());
        std::remove(held.c_str());
        return acknowledged;
    }
};

TEST_P(Vxi11CaliSaveKill, EveryRestartHoldsTheLastAcknowledgedCalibration)
{
    const int round = std::get<1>(GetParam());
    const std::string name = vek_test::round_text(static_cast<size_t>(round), end_text(round));
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    start();
    const std::string defaults = value_now();
    w(set_command(1000));
    w("SVAJTDT");
    ASSERT_EQ(q("SYST:ERR?"), kNoError);
    const std::string acknowledged = "1000";
    ASSERT_NE(acknowledged, defaults);

    const int pieces = static_cast<int>((image_bytes() + 255) / 256);  // program commands of a write
    const std::string next = std::to_string(1001 + round);
    w(set_command(1001 + round));
    ASSERT_EQ(q("SYST:ERR?"), kNoError) << name;
    const end_t how = end_of(round);
    // Mid-write: once the first pieces, then most of the image.
    const bool acked = save_and_end(how, how == end_t::killed_mid_write ? (round < 5 ? 1 : pieces - 2) : 0);
    const bool damaged = !records_intact();
    if (how == end_t::killed_once_answered) {
        EXPECT_TRUE(acked) << name;
    } else if (how != end_t::killed_at_once) {
        EXPECT_FALSE(acked) << name;
        EXPECT_TRUE(damaged) << name;
    }

    start();
    const std::string held = value_now();
    EXPECT_NE(held, defaults) << name;
    if (acked) {
        EXPECT_EQ(held, next) << name;
    } else {
        EXPECT_TRUE(held == acknowledged || held == next) << name << ": " << held;
    }
    EXPECT_TRUE(records_intact()) << name;
    if (damaged) {
        EXPECT_EQ(q("SYST:ERR?").rfind("-313,Calibration memory lost", 0), 0u) << name;
    }
    EXPECT_EQ(q("SYST:ERR?"), kNoError) << name;
}

std::string round_name(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    const int series = std::get<0>(info.param);
    const int round = std::get<1>(info.param);
    return drv_test::series_name(::testing::TestParamInfo<int>(series, info.index)) + "_" +
           vek_test::round_case_name(static_cast<size_t>(round), end_text(round));
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, Vxi11CaliSaveKill,
                         ::testing::Combine(::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                                            ::testing::Range(0, kRounds)),
                         round_name);

}  // namespace

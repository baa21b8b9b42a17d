// The simulated FPGA on its own: configuration port, register port, load
// strobes and DMA, take-effect latching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "platform/fpga_regs.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"

namespace {

// The tests drive their own fpga_ directly, without the driver, so registers and strobes are
// written by hand here. Dumps are off until a test turns them on.
class SimFpga : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_set_app_dir(dir_.path());
        fpga_.set_dump_enabled(false);
    }
    void TearDown() override { plat_set_app_dir(""); }

    bool configure(const std::vector<uint8_t>& image)
    {
        fpga_.fpga_config_begin();
        fpga_.fpga_config_write(image.data(), image.size());
        return fpga_.fpga_config_end() == 1;
    }

    // Declared before fpga_, so destroyed after it: the directory is still there while the
    // simulator, which writes its dumps below it, goes away.
    vek_test::temp_app_dir dir_{false};
    sim_fpga_t fpga_;
};

TEST_F(SimFpga, RunsOnlyABitstreamWithTheSyncWord)
{
    EXPECT_EQ(fpga_.fpga_reg_read(0), 0xFFFF) << "no design yet";
    EXPECT_LT(fpga_.fpga_reg_write(36, 1), 0);
    EXPECT_FALSE(configure({0xFF, 0xFF, 0x00, 0x01, 0x02}));
    // The sync word is AA 99 55 66 and two version bytes must follow it; here there is only one.
    EXPECT_FALSE(configure({0xFF, 0xAA, 0x99, 0x55, 0x66, 0x01}));  // version word cut off
    EXPECT_FALSE(fpga_.configured());

    // Bytes before the sync word are skipped. The version is high byte first: 0x43, 0x21 reads as
    // 0x4321, and the trailing byte has no effect on it.
    EXPECT_TRUE(configure({0xFF, 0xAA, 0x99, 0x55, 0x66, 0x43, 0x21, 0x00}));
    EXPECT_EQ(fpga_.fpga_reg_read(0), 0x4321);
    fpga_.set_version(0x0105);
    EXPECT_EQ(fpga_.fpga_reg_read(0), 0x0105);
    EXPECT_EQ(fpga_.fpga_reg_write(36, 7), 1);
    EXPECT_EQ(fpga_.fpga_reg_read(36), 7);

    // Loading again clears the running design's registers.
    EXPECT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    EXPECT_EQ(fpga_.fpga_reg_read(36), 0);
    // A version set with set_version outlives the reload: the new image carries 0x0000, yet 0x0105
    // stays.
    EXPECT_EQ(fpga_.fpga_reg_read(0), 0x0105);
    EXPECT_EQ(fpga_.config_loads(), 2);
}

TEST_F(SimFpga, DownloadsStartAtTheLoadStrobeAndTakeEffectLatches)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    // Low byte first these are 0x0001, 0xFFFF and 0x8000, that is 1, -1 and -32768.
    const uint8_t data[] = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80};
    EXPECT_LT(fpga_.fpga_block_write(data, sizeof(data)), 0) << "no memory strobed";

    // The strobe is the load bit going from 0 to 1, so the register is written 0 first. Register
    // 68 belongs to channel 1, whose memory takes the transfers from then on.
    fpga_.fpga_reg_write(68, 0);
    fpga_.fpga_reg_write(68, DRV_CH_CTRL_WAVE_LOAD);
    EXPECT_EQ(fpga_.fpga_block_write(data, sizeof(data)), 1);
    EXPECT_EQ(fpga_.wave_memory(1, 0).samples, (std::vector<int16_t>{1, -1, -32768}));
    EXPECT_TRUE(fpga_.wave_memory(0, 0).samples.empty());

    fpga_.fpga_reg_write(10, DRV_GLOBAL_TAKE_EFFECT);
    fpga_.fpga_reg_write(10, 0);
    EXPECT_EQ(fpga_.take_effect_count(), 1);
    EXPECT_EQ(fpga_.channel_state(1).samples.size(), 3u);

    // More samples after the take effect show only in the next one.
    fpga_.fpga_block_write(data, 2);
    // channel_state shows what the last take effect latched, 3 samples; decode_channel shows the
    // memory as it stands, 3 + 1 = 4.
    EXPECT_EQ(fpga_.channel_state(1).samples.size(), 3u);
    EXPECT_EQ(fpga_.decode_channel(1).samples.size(), 4u);

    // A strobe of the modulating memory sends the next transfers there.
    fpga_.fpga_reg_write(68, DRV_CH_CTRL_WAVE_LOAD | DRV_CH_CTRL_MOD_WAVE_LOAD);
    fpga_.fpga_block_write(data, 4);
    EXPECT_EQ(fpga_.wave_memory(1, 1).samples.size(), 2u);
    // The wave load bit was already set, so only the modulating bit rose: the wave memory is not
    // restarted and keeps its 4 samples.
    EXPECT_EQ(fpga_.wave_memory(1, 0).samples.size(), 4u);

    fpga_.fail_block_transfer_at(2);
    // The count starts at fail_block_transfer_at and the failure happens once: the second transfer
    // is refused, the third goes through.
    EXPECT_EQ(fpga_.fpga_block_write(data, 2), 1);
    EXPECT_LT(fpga_.fpga_block_write(data, 2), 0);
    EXPECT_EQ(fpga_.fpga_block_write(data, 2), 1);
    // data is just 6 bytes long, so this call relies on the size being refused before anything is
    // read.
    EXPECT_LT(fpga_.fpga_block_write(data, DRV_DMA_TRANSFER_BYTES + 2), 0) << "larger than one transfer";
}

// The wave type comes from the generator bits and what the memory holds,
// never from the name of the operation that wrote them.
TEST_F(SimFpga, WaveTypeIsReadFromTheRegistersAndTheMemory)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    const int n = 4096;
    // Strobes channel 0's memory, sends the samples in transfers of the permitted size, latches
    // them and returns the type the latched state shows. The last transfer may be shorter, hence
    // the min.
    auto play = [&](std::vector<int16_t> samples) {
        fpga_.fpga_reg_write(36, 0);
        fpga_.fpga_reg_write(36, DRV_CH_CTRL_WAVE_LOAD);
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        for (size_t at = 0; at < samples.size() * 2; at += DRV_DMA_TRANSFER_BYTES) {
            fpga_.fpga_block_write(bytes + at, std::min<size_t>(DRV_DMA_TRANSFER_BYTES, samples.size() * 2 - at));
        }
        fpga_.fpga_reg_write(10, DRV_GLOBAL_TAKE_EFFECT);
        fpga_.fpga_reg_write(10, 0);
        return fpga_.channel_state(0).wave_type;
    };
    // One period of f in n samples. f must stay within -1 and 1 so that a scale of 32767 fits into
    // 16 bits; floor rounds negative values away from zero.
    auto wave = [n](const std::function<double(double)>& f, double scale) {
        std::vector<int16_t> v(n);
        for (int i = 0; i < n; ++i) {
            v[i] = static_cast<int16_t>(std::floor(scale * f(static_cast<double>(i) / n)));
        }
        return v;
    };
    const double pi = 3.14159265358979323846;
    auto sine = [pi](double x) { return std::sin(2 * pi * x); };
    // From 0 up to 1 at a quarter, down to -1 at three quarters and back to 0; x = 0.5 gives 2 - 4
    // * 0.5 = 0.
    auto triangle = [](double x) { return x < 0.25 ? 4 * x : (x < 0.75 ? 2 - 4 * x : 4 * x - 4); };
    auto sawtooth = [](double x) { return 1 - 2 * x; };
    auto gauss = [](double x) { return std::exp(-40 * (x - 0.5) * (x - 0.5)); };

    EXPECT_EQ(fpga_.channel_state(0).wave_type, "") << "nothing loaded";
    fpga_.op_begin("output_sine", 0, "");
    EXPECT_EQ(play(wave([](double x) { return x < 0.3 ? 1.0 : -1.0; }, 32767)), "square");
    fpga_.op_end();
    for (double scale : {32767.0, 8191.0}) {  // at both DAC widths
        EXPECT_EQ(play(wave(sine, scale)), "sine") << scale;
        EXPECT_EQ(play(wave(triangle, scale)), "ramp") << scale;
    }
    EXPECT_EQ(play(wave(sawtooth, 32767)), "ramp");
    EXPECT_EQ(play(wave(gauss, 32767)), "arb");
    EXPECT_EQ(play(wave([&](double x) { return sine(x) + 0.1 * sine(3 * x); }, 30000)), "arb") << "harmonics";
    EXPECT_EQ(play(std::vector<int16_t>(n, 0)), "dc");

    // The generator bits come before the memory: with the pulse bit set a sine in the memory is
    // reported as pulse, and the noise bit works alike. Each is cleared again before the next
    // check.
    fpga_.fpga_reg_write(196, DRV_PULSE_CTRL_MODE);
    EXPECT_EQ(play(wave(sine, 32767)), "pulse");
    fpga_.fpga_reg_write(196, 0);
    fpga_.fpga_reg_write(DRV_REG_NOISE, drv_ch_regs(0).noise_bit);
    EXPECT_EQ(play(wave(sine, 32767)), "noise");
    fpga_.fpga_reg_write(DRV_REG_NOISE, 0);
    EXPECT_EQ(play(wave(sine, 32767)), "sine");
    EXPECT_EQ(fpga_.channel_state(1).wave_type, "");
}

// A memory is named anew after every change of its samples, however they
// came: appended without a strobe, streamed and taken at the take effect,
// or written while a latched state still shows the samples before.
TEST_F(SimFpga, EachTakeEffectNamesWhatTheMemoryHoldsThen)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    const int n = 4096;
    std::vector<int16_t> sine(n);
    for (int i = 0; i < n; ++i) {
        sine[i] = static_cast<int16_t>(std::floor(32767 * std::sin(2 * 3.14159265358979323846 * i / n)));
    }
    const std::vector<int16_t> zero(n, 0);
    // Sends the first count samples without a strobe, so they are appended to what the memory
    // already holds.
    auto send = [&](const std::vector<int16_t>& samples, size_t count) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        for (size_t at = 0; at < count * 2; at += DRV_DMA_TRANSFER_BYTES) {
            fpga_.fpga_block_write(bytes + at, std::min<size_t>(DRV_DMA_TRANSFER_BYTES, count * 2 - at));
        }
    };
    auto strobe = [&] {
        fpga_.fpga_reg_write(36, 0);
        fpga_.fpga_reg_write(36, DRV_CH_CTRL_WAVE_LOAD);
    };
    auto take_effect = [&] {
        fpga_.fpga_reg_write(10, DRV_GLOBAL_TAKE_EFFECT);
        fpga_.fpga_reg_write(10, 0);
        return fpga_.channel_state(0).wave_type;
    };
    strobe();
    send(sine, n);
    EXPECT_EQ(take_effect(), "sine");
    EXPECT_EQ(take_effect(), "sine") << "unchanged";
    send(zero, 1);  // one sample more, the latched state still showing the sine
    EXPECT_EQ(fpga_.channel_state(0).wave_type, "sine");
    // The memory now holds 4097 samples, the sine and a zero behind it, which no longer counts as
    // a sine.
    EXPECT_EQ(take_effect(), "arb");
    EXPECT_EQ(fpga_.decode_channel(0).wave_type, "arb");

    strobe();
    // The stream is left open across the take effect; zero must stay unchanged until the stream
    // ends.
    fpga_.fpga_block_stream_begin();
    send(zero, n);
    EXPECT_EQ(take_effect(), "dc") << "a stream's transfers are in the memory at the take effect";
    fpga_.fpga_block_stream_end();
    strobe();
    send(sine, n);
    EXPECT_EQ(take_effect(), "sine");
}

TEST_F(SimFpga, WriteLogNamesTheRunningOperation)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    // Writes inside nested operations are logged under the outermost one, and ending the inner
    // leaves the outer running, as the write to 82 shows. The journal gets one entry, also for the
    // outermost.
    fpga_.op_begin("outer", 0, "a=1");
    fpga_.op_begin("inner", 1, "");
    fpga_.fpga_reg_write(80, 8);
    fpga_.op_end();
    fpga_.fpga_reg_write(82, 1);
    fpga_.op_end();
    fpga_.fpga_reg_write(84, 3);
    std::vector<sim_fpga_write_t> log = fpga_.write_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].op, "outer");
    EXPECT_EQ(log[1].op, "outer");
    EXPECT_EQ(log[2].op, "");
    EXPECT_EQ(log[2].seq, log[0].seq + 2);
    ASSERT_EQ(fpga_.journal().size(), 1u);
    EXPECT_EQ(fpga_.journal()[0].args, "a=1");
}

TEST_F(SimFpga, TransfersOfAnySizeAndAlignmentArriveWhole)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    fpga_.fpga_reg_write(68, DRV_CH_CTRL_WAVE_LOAD);
    std::vector<uint8_t> bytes(3 * DRV_DMA_TRANSFER_BYTES + 200);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // i * 7 repeats every 256 bytes; adding i >> 8 makes neighbouring blocks of 256 differ, so
        // a misplaced piece shows.
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    // Whole transfers, then one that leaves the memory's end unaligned, then
    // whole ones again from there, then a tail shorter than a cache line.
    const size_t pieces[] = {DRV_DMA_TRANSFER_BYTES, 6, DRV_DMA_TRANSFER_BYTES, DRV_DMA_TRANSFER_BYTES - 6, 150, 50};
    size_t at = 0;
    for (size_t n : pieces) {
        ASSERT_EQ(fpga_.fpga_block_write(bytes.data() + at, n), 1) << at;
        at += n;
    }
    ASSERT_EQ(at, bytes.size());
    std::vector<int16_t> memory = fpga_.wave_memory(1, 0).samples;
    ASSERT_EQ(memory.size(), bytes.size() / 2);
    for (size_t i = 0; i < memory.size(); ++i) {
        ASSERT_EQ(static_cast<uint16_t>(memory[i]), bytes[2 * i] | (bytes[2 * i + 1] << 8)) << i;
    }
}

// Within a stream the board may take the transfers late (the data stay put
// until its end), but no observer may tell: an entry from another thread in
// the middle sees every transfer so far, a transfer from another thread,
// which promised nothing, is taken at once, a take effect latches what came
// before it, and at its end a stream long enough to be copied by four
// threads, into a memory that grew under the waiting transfers, holds every
// byte.
TEST_F(SimFpga, AStreamsTransfersAreInTheMemoryForEveryEntryAndAtItsEnd)
{
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    fpga_.fpga_reg_write(68, DRV_CH_CTRL_WAVE_LOAD);
    std::vector<uint8_t> bytes(7u * 1024 * 1024 + 4 * DRV_DMA_TRANSFER_BYTES + 10);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The extra i >> 16 sets apart blocks that lie 64 KiB from each other, which the two other
        // terms would repeat.
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + (i >> 16));
    }
    const std::vector<uint8_t> sent = bytes;
    auto expect_prefix = [&](const std::vector<int16_t>& memory, size_t samples) {
        ASSERT_EQ(memory.size(), samples);
        for (size_t i = 0; i < samples; ++i) {
            ASSERT_EQ(static_cast<uint16_t>(memory[i]), sent[2 * i] | (sent[2 * i + 1] << 8)) << i;
        }
    };
    fpga_.fpga_block_stream_begin();
    size_t at = 0;
    auto send = [&](size_t n) {
        const int r = fpga_.fpga_block_write(bytes.data() + at, n);
        at += n;
        return r == 1;
    };
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(send(DRV_DMA_TRANSFER_BYTES)) << at;
    }
    std::vector<int16_t> seen;
    // The join comes before the next transfer, so seen is complete and the two threads do not use
    // the board at once.
    std::thread([&] { seen = fpga_.wave_memory(1, 0).samples; }).join();
    expect_prefix(seen, at / 2);
    std::thread([&] {
        // The other thread sends the next bytes of the same pattern from a buffer of its own,
        // spoils it right after the call and lets it go. Had the transfer been left waiting, 0xEE
        // would turn up in the memory.
        std::vector<uint8_t> own(bytes.begin() + at, bytes.begin() + at + DRV_DMA_TRANSFER_BYTES);
        EXPECT_EQ(fpga_.fpga_block_write(own.data(), own.size()), 1);
        std::fill(own.begin(), own.end(), 0xEE);
    }).join();
    at += DRV_DMA_TRANSFER_BYTES;
    ASSERT_TRUE(send(6));  // the memory's end is unaligned from here
    // Taken with the stream still open: 101 whole transfers and 6 bytes are latched, and nothing
    // sent later may appear in channel_state.
    fpga_.fpga_reg_write(10, DRV_GLOBAL_TAKE_EFFECT);
    fpga_.fpga_reg_write(10, 0);
    const size_t latched = at / 2;
    while (bytes.size() - at >= DRV_DMA_TRANSFER_BYTES) {
        ASSERT_TRUE(send(DRV_DMA_TRANSFER_BYTES)) << at;
    }
    ASSERT_TRUE(send(bytes.size() - at));
    fpga_.fpga_block_stream_end();
    std::fill(bytes.begin(), bytes.end(), 0xEE);  // the sender may reuse its data now

    expect_prefix(fpga_.wave_memory(1, 0).samples, bytes.size() / 2);
    expect_prefix(fpga_.channel_state(1).samples, latched);
}

TEST_F(SimFpga, TheWaveDumpFollowsItsFileWhenRemovedOrReplaced)
{
    fpga_.set_dump_enabled(true);
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    const std::string path = plat_sim_root() + "fpga/ch0_wave.bin";
    const int ctrl = drv_ch_regs(0).ctrl;
    // A dump may still be under way when the operation ends, so wait_dumps comes before the file
    // is read.
    auto download = [&](const std::string& bytes) {
        fpga_.op_begin("download", 0, "");
        fpga_.fpga_reg_write(ctrl, 0);
        fpga_.fpga_reg_write(ctrl, DRV_CH_CTRL_WAVE_LOAD);
        fpga_.fpga_block_write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        fpga_.op_end();
        fpga_.wait_dumps();
    };
    download(std::string(64, 'a'));
    EXPECT_EQ(vek_test::read_file(path), std::string(64, 'a'));

    const struct {
        const char* what;
        void (*change)(const std::string& path);
        std::string next;
    } cases[] = {
        {"removed", [](const std::string& p) { std::filesystem::remove(p); }, std::string(64, 'b')},
        {"replaced",
         [](const std::string& p) {
             {
                 // The inner block closes the file before it is renamed over the dump, which
                 // leaves a different file under the old name.
                 std::ofstream other(p + ".new");
                 other << "someone else's";
             }
             std::filesystem::rename(p + ".new", p);
         },
         std::string(64, 'c')},
        {"kept, shorter wave", [](const std::string&) {}, std::string(32, 'd')},
    };
    // In the last case the file is left alone and the wave shrinks from 64 to 32 bytes: the old
    // tail must not remain.
    for (const auto& c : cases) {
        c.change(path);
        download(c.next);
        EXPECT_EQ(vek_test::read_file(path), c.next) << c.what;
    }
}

TEST_F(SimFpga, StateFilesFollowTheOperationsWhateverHappensToTheirFolder)
{
    fpga_.set_dump_enabled(true);
    ASSERT_TRUE(configure({0xAA, 0x99, 0x55, 0x66, 0x00, 0x00}));
    const std::string dir = plat_sim_root() + "fpga/";
    fpga_.op_begin("first", 0, "a=1");
    fpga_.fpga_reg_write(80, 8);
    fpga_.op_end();
    // The leading newline makes this match a whole line: 180 0x0008 would not do. The file is read
    // straight after op_end, so it must be written by then.
    EXPECT_NE(vek_test::read_file(dir + "registers.txt").find("\n80 0x0008\n"), std::string::npos);
    EXPECT_NE(vek_test::read_file(dir + "state.txt").find("configured=1\n"), std::string::npos);

    // The version shows in the state as soon as it changes.
    fpga_.poke(DRV_REG_VERSION, 0x0102);
    fpga_.op_begin("version", -1, "");
    fpga_.op_end();
    EXPECT_NE(vek_test::read_file(dir + "state.txt").find("version=258\n"), std::string::npos);

    // Whatever happens to the folder, the next operation, which changes
    // nothing, writes every file again in the folder of that name.
    const struct {
        const char* what;
        void (*change)(const std::string& dir);
    } cases[] = {
        {"removed", [](const std::string& d) { std::filesystem::remove_all(d); }},
        {"removed and made again",
         [](const std::string& d) {
             std::filesystem::remove_all(d);
             std::filesystem::create_directory(d);
         }},
        {"moved away",
         [](const std::string& d) {
             // d ends in a slash, which is cut off before .old is added: fpga/ becomes fpga.old.
             // An earlier fpga.old is removed first, as a rename cannot replace a folder with
             // files in it.
             std::filesystem::remove_all(d.substr(0, d.size() - 1) + ".old");
             std::filesystem::rename(d, d.substr(0, d.size() - 1) + ".old");
         }},
    };
    for (const auto& c : cases) {
        // A dump still under way could write into the folder while it is being removed or moved.
        fpga_.wait_dumps();
        c.change(dir);
        fpga_.op_begin("next", 1, "");
        fpga_.op_end();
        EXPECT_NE(vek_test::read_file(dir + "registers.txt").find("\n80 0x0008\n"), std::string::npos) << c.what;
        EXPECT_NE(vek_test::read_file(dir + "state.txt").find("version=258\n"), std::string::npos) << c.what;
        // Registers and state come back in full, but the journal starts anew with just this
        // operation: name, channel and the empty arguments, which leave the space at the end.
        EXPECT_EQ(vek_test::split_lines(vek_test::read_file(dir + "journal.log")),
                  (std::vector<std::string>{"next ch=1 "}))
            << c.what;
    }
}

}  // namespace

// The arbitrary-wave catalogue and selection over the device task and the
// simulated FPGA: name map and display names, plain wave names, the upload
// data rule, the user wave scan and loader, and the selection members of
// the arbitrary object with the copy from the USB stick.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/channel/arb/scpi_arwv.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// Filled by arb_env before the first test and only read afterwards. The tests append "config/..."
// straight to it, so it has to end in a slash.
std::string g_app;

// googletest runs this set-up once, ahead of all the tests, so they share one device task, one
// simulated FPGA and one user wave folder: a file that one test leaves there is seen by those
// after it.
class arb_env : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_app = vek_test::start_device_task();
        sim_fpga().reset();
        cfg_build_in_wave_gen_install();  // as the Config task's start-up does
        drv_instance_manage_t::get_instance().select_series(drv_test::product_id(DRV_SERIES_TOVAN));
        // 1 is success here. A fatal failure at this point leaves SetUp before the wave folder is
        // made, and googletest then runs none of the tests.
        ASSERT_EQ(drv_if_t::get_instance().init_hardware(), 1);
        plat_make_dirs(cfg_user_wave_dir());
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new arb_env);

void put(const std::string& path, const std::string& bytes) { vek_test::write_file(path, bytes); }
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST(ArbCatalogue, NamesMapToDriverIndicesAndDisplayNames)
{
    cfg_build_in_wave_map_t map;
    EXPECT_EQ(map.size(), 197u);
    // The driver index is not the number in the name: up to M28 it is the number plus 2 (28 gives
    // 30), from M29 on the number plus 5 (29 gives 34, 196 gives 201). 0 is the answer for an
    // unknown name, and case and leading zeros count, so "m0" and "M05" are unknown.
    const std::pair<const char*, int> rows[] = {{"M0", 2},   {"M28", 30}, {"M29", 34}, {"M196", 201},
                                                {"M197", 0}, {"m0", 0},   {"M05", 0},  {"", 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(map.get_index(r.first), r.second) << r.first;
    }
    scpi_build_in_wave_catalog_t& cat = scpi_build_in_wave_catalog_t::instance();
    EXPECT_EQ(cat.size(), 197);
    // Display names are not unique: M36 and M135 are both "Bartlett", so a display name alone
    // can't be turned back into one key.
    const std::pair<const char*, const char*> names[] = {
        {"M0", "StairUp"}, {"M29", "Hamming"}, {"M36", "Bartlett"}, {"M135", "Bartlett"}, {"M196", "demo2_16kpts"}};
    for (const auto& n : names) {
        std::string name;
        EXPECT_EQ(cat.get_name(n.first, name), 0);
        EXPECT_EQ(name, n.second) << n.first;
    }
    std::string untouched = "kept";
    cat.get_name("M197", untouched);
    EXPECT_EQ(untouched, "kept");
    for (int n : {0, 196}) {
        EXPECT_TRUE(cat.is_valid_index(n)) << n;
    }
    // 65536 and -65536 both become 0 when cut to 16 bits, so the range has to be checked on the
    // full int.
    for (int n : {-1, 197, 65536, -65536}) {
        EXPECT_FALSE(cat.is_valid_index(n)) << n;
    }
}

TEST(ArbCatalogue, OnlyPlainNamesInsideTheUserWaveFolder)
{
    for (const char* ok : {"wave1", "a.b", "Ünïcode", "x y"}) {
        EXPECT_TRUE(cfg_is_plain_wave_name(ok)) << ok;
    }
    // The explicit length of 3 keeps the NUL inside the string; built from the bare literal it
    // would end at "a" and be a plain name.
    const std::string bad[] = {"", "..", "../x", "a/b", "a\\b", "a\nb", std::string("a\0b", 3), "a\tb",
                               std::string(65, 'n')};
    for (const std::string& b : bad) {
        EXPECT_FALSE(cfg_is_plain_wave_name(b)) << b;
    }
    const std::string dir = cfg_user_wave_dir();
    EXPECT_TRUE(cfg_is_user_wave_path(dir + "w.bin"));
    // This path and the next begin with the right folder, so comparing the prefix alone would let
    // them through; what follows it must be a bare file name.
    EXPECT_FALSE(cfg_is_user_wave_path(dir + "../config/x.bin"));
    EXPECT_FALSE(cfg_is_user_wave_path(dir + "sub/x.bin"));
    EXPECT_FALSE(cfg_is_user_wave_path("/tmp/usr/usr/x.bin"));
}

TEST(ArbCatalogue, UploadDataRawOrAsAMatchingBlock)
{
    struct row_t {
        std::string text;
        int rc;
        std::string data;
    };
    // Four bytes with a NUL and a final LF in them, so the data has to be measured by length and
    // not by a terminator.
    const std::string nul("a\0b\n", 4);
    // In a block header the first digit tells how many length digits follow: "#14" is one digit, a
    // length of 4. "#19" announces 9 bytes where 4 follow and gives -161. "#12" announces 2, and
    // as more than a final LF is left over, the header itself counts as data.
    const row_t rows[] = {
        {"WVNM,x,WAVEDATA," + nul, 1, nul},                      // raw to the end
        {"WVNM,x,WAVEDATA,#14" + nul, 1, nul},                   // exact block
        {"WVNM,x,WAVEDATA,#14" + nul + "\n", 1, nul},            // block and final LF
        {"WVNM,x,WAVEDATA,#12" + nul, 1, "#12" + nul},           // shorter: raw bytes
        {"WVNM,x,WAVEDATA,#19" + nul, -161, ""},                 // longer than given
        {"WVNM,x,WAVEDATA,ab WAVEDATA,cd", 1, "ab WAVEDATA,cd"}, // the first occurrence
        {"WVNM,x", 0, ""},
    };
    for (const row_t& r : rows) {
        size_t off = 0;
        size_t len = 0;
        ASSERT_EQ(scpi_wvdt_locate_data(r.text, &off, &len), r.rc) << r.text;
        if (r.rc == 1) {
            EXPECT_EQ(r.text.substr(off, len), r.data) << r.text;
        }
    }
}

TEST(ArbCatalogue, ScanListsBinFilesLongerThanTheExtension)
{
    const std::string dir_saved = cfg_user_wave_dir();
    for (const char* f : {"a.bin", "b.BIN", "c.Bin", "d.txt", "bin", ".bin"}) {
        put(dir_saved + f, "xx");
    }
    // The scan leaves its result in the global scpi_user_wave_list. It covers the whole folder, so
    // this test has to run before the ones further down, which leave small.bin, one.bin and x.bin
    // there.
    scpi_scan_user_waves();
    std::vector<std::string> list = scpi_user_wave_list;
    std::sort(list.begin(), list.end());
    for (const char* f : {"a.bin", "b.BIN", "c.Bin", "d.txt", "bin", ".bin"}) {
        ::unlink((dir_saved + f).c_str());
    }
    EXPECT_EQ(list, (std::vector<std::string>{"a.bin", "b.BIN"}));
}

TEST(ArbCatalogue, LoaderReadsLittleEndianUpToTheWaveMemory)
{
    const std::string dir = cfg_user_wave_dir();
    // The 7 is a marker: a refused load must leave the caller's vector as it was.
    std::vector<int16_t> v{7};
    EXPECT_EQ(cfg_get_user_define_wave(g_app + "config/VEK_limit_data.xml", &v), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_get_user_define_wave(dir + "../../config/VEK_limit_data.xml", &v), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_get_user_define_wave(dir + "missing.bin", &v), RESULT_INVALID_PARAM);
    EXPECT_EQ(v, std::vector<int16_t>{7});

    // The low byte comes first: 01 80 is 0x8001, or -32767, and ff 7f is 0x7FFF, or 32767.
    put(dir + "small.bin", std::string("\x01\x80\xff\x7f\x05", 5));  // odd byte ignored
    ASSERT_EQ(cfg_get_user_define_wave(dir + "small.bin", &v), RESULT_OK);
    EXPECT_EQ(v, (std::vector<int16_t>{-32767, 32767}));

    put(dir + "full.bin", std::string(2 * CFG_USER_WAVE_MAX_SAMPLES + 1, '\x01'));
    ASSERT_EQ(cfg_get_user_define_wave(dir + "full.bin", &v), RESULT_OK);
    EXPECT_EQ(v.size(), static_cast<size_t>(CFG_USER_WAVE_MAX_SAMPLES));
    // One byte more than the last file makes a whole sample beyond the limit, so the file is
    // refused rather than cut short, and the vector keeps the samples of the load before.
    put(dir + "full.bin", std::string(2 * CFG_USER_WAVE_MAX_SAMPLES + 2, '\x01'));
    EXPECT_EQ(cfg_get_user_define_wave(dir + "full.bin", &v), RESULT_INVALID_PARAM);
    EXPECT_EQ(v.size(), static_cast<size_t>(CFG_USER_WAVE_MAX_SAMPLES));
    ::unlink((dir + "full.bin").c_str());
}

TEST(ArbSelection, BuiltInAndUserWavesAndTheirFailures)
{
    cfg_bswv_arb_t arb;
    arb.init(0);
    // 2 is the driver index of M0 in the name map.
    EXPECT_EQ(arb.get_built_in_wave(), 2);
    EXPECT_EQ(arb.get_user_wave(), "");
    const std::string dir = cfg_user_wave_dir();
    put(dir + "one.bin", std::string(64, '\x11'));

    EXPECT_GE(arb.set_user_wave(dir + "one.bin"), 0);
    EXPECT_EQ(arb.get_user_wave(), dir + "one.bin");
    // A refused built-in index and a failed user wave keep the user wave.
    EXPECT_LT(arb.set_built_in_wave(-5), 0);
    EXPECT_LT(arb.set_user_wave(dir + "none.bin"), 0);
    EXPECT_LT(arb.set_user_wave(g_app + "config/VEK_limit_data.xml"), 0);
    EXPECT_EQ(arb.get_user_wave(), dir + "one.bin");
    EXPECT_EQ(arb.get_built_in_wave(), 2);

    // Choosing a built-in wave clears the user wave's path, whereas choosing a user wave left the
    // built-in index at 2.
    EXPECT_GE(arb.set_built_in_wave(34), 0);
    EXPECT_EQ(arb.get_built_in_wave(), 34);
    EXPECT_EQ(arb.get_user_wave(), "");
    arb.store_built_in_wave(40);
    EXPECT_EQ(arb.get_built_in_wave(), 40);

    put(dir + "one.info", "<bin_info_root/>");
    // The result is the length of the path without its ".bin", the stem that the .info file shares
    // with the wave.
    EXPECT_EQ(arb.delete_info_file(dir + "one.bin"), static_cast<int>((dir + "one").size()));
    EXPECT_FALSE(exists(dir + "one.info"));
    EXPECT_EQ(arb.delete_info_file(dir + "one.txt"), -1);
}

TEST(ArbSelection, AWaveOnTheUsbStickIsCopiedIntoTheUserWaveFolder)
{
    const std::string usb = plat_app_path("usr/mass_storage/U-disk0/");
    plat_make_dirs(usb);
    const std::string dir = cfg_user_wave_dir();
    const std::string bytes("\x01\x02\x00\x0a", 4);
    put(usb + "x.bin", bytes);
    // An older wave of the same name and its .info file are put in place first: the copy has to
    // replace the one and remove the other, which belonged to the old data.
    put(dir + "x.bin", "old wave");
    put(dir + "x.info", "<bin_info_root/>");

    cfg_bswv_arb_t arb;
    arb.init(1);
    // The stick's file was written through plat_app_path but is selected by an absolute path below
    // /usr/bin, so the copy succeeds only if both lead to the same file.
    const std::string usb_path = "/usr/bin/valdora/usr/mass_storage/U-disk0/x.bin";
    EXPECT_GE(arb.set_user_wave(usb_path), 0);
    EXPECT_EQ(arb.get_user_wave(), usb_path);  // the stick's path stays selected
    EXPECT_EQ(vek_test::read_file(dir + "x.bin"), bytes);
    EXPECT_FALSE(exists(dir + "x.info"));
    struct stat st {};
    ASSERT_EQ(::stat((dir + "x.bin").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write the copy,
    // others may only read it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Nothing below a sub-folder or outside the stick is copied.
    plat_make_dirs(usb + "sub");
    put(usb + "sub/y.bin", bytes);
    arb.copy_from_usb(usb + "sub/y.bin");
    arb.copy_from_usb(usb + "../U-disk0/x.bin");
    arb.copy_from_usb(g_app + "config/wave/0_sine_ram.bin");
    EXPECT_FALSE(exists(dir + "y.bin"));
    EXPECT_FALSE(exists(dir + "0_sine_ram.bin"));
}

}  // namespace

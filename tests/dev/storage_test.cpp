// The unit's storage: the data file system and the data partition's remounts
// go through the platform command seam.
#include "dev/dev_storage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"

namespace {

// Each journal entry is matched from a tab onwards, so the text after the tab has to begin with
// the command itself. The erase must come before the write, because NAND pages can only be
// programmed after their block has been erased.
TEST(FormatFs, GoesThroughThePlatformSeam)
{
    plat_clear_command_journal();
    testing::internal::CaptureStdout();
    format_fs("/dev/mtd5", "/usr/bin/valdora/upgrade/datafs.img", "0x0000", "100");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "format_fs++\nformat_fs--\n");
    std::vector<std::string> j = plat_command_journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_NE(j[0].find("\tflash_erase /dev/mtd5 0x0000 100"), std::string::npos);
    EXPECT_NE(j[1].find("\tnandwrite -m -p -s 0x0000 /dev/mtd5 /usr/bin/valdora/upgrade/datafs.img"),
              std::string::npos);
}

TEST(MountNewRootfs, FormatsAndRebootsWhenTheMountFails)
{
    vek_test::temp_app_dir dir(false);
    plat_set_app_dir(dir.path());
    // The sizes fix the block count expected further down: 0x08000000 bytes divided by the erase
    // size 0x00020000 is 1024, the last argument of the flash_erase command.
    vek_test::write_file(dir.file("sim/proc/mtd"), "dev:    size   erasesize  name\nmtd5: 08000000 00020000 \"datafs\"\n");
    vek_test::write_file(dir.file("sim/proc/partitions"), "major minor  #blocks  name\n  31  5  131072 mtdblock5\n");
    vek_test::write_file(dir.file("sim/dev/mtd5"), "");
    plat_clear_command_journal();
    // Every platform command now reports 255, so the attempt after the format fails as well and
    // the sequence runs through to the reboot.
    plat_set_command_status(255);
    testing::internal::CaptureStdout();
    mount_new_rootfs();
    std::string out = testing::internal::GetCapturedStdout();
    // The status is global to the simulated platform and would make commands in later tests fail
    // if it stayed set.
    plat_set_command_status(0);
    EXPECT_NE(out.find("ubi mout error, format and mount again!"), std::string::npos);
    EXPECT_NE(out.find("mod_mount_new_datafs-- = "), std::string::npos);
    std::vector<std::string> j = plat_command_journal();
    // The checks below go by position, so a command added to or dropped from the sequence needs
    // new indexes here.
    ASSERT_EQ(j.size(), 6u);
    EXPECT_NE(j[0].find("ubiattach /dev/ubi_ctrl -m 5 -O 2048"), std::string::npos);
    EXPECT_NE(j[2].find("flash_erase /dev/mtd5 0x0000 1024"), std::string::npos);
    EXPECT_NE(j[5].find("\treboot"), std::string::npos);

    // Already attached: nothing but the time stamp.
    vek_test::write_file(dir.file("sim/dev/ubi1_0"), "");
    plat_clear_command_journal();
    testing::internal::CaptureStdout();
    mount_new_rootfs();
    // Finding the text at offset 0 proves that no error message was printed before it.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("mod_mount_new_datafs-- = ", 0), 0u);
    EXPECT_TRUE(plat_command_journal().empty());
    plat_set_app_dir("");
}

}  // namespace

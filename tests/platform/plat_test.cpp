/*
 * Checks the platform layer's path mapping, command journal and directory creation against
 * directories the tests choose. The application directory is state shared across the process, so
 * the tests that set it put the empty string back at their end. The command journal is shared too,
 * so both command tests clear it before running anything and then compare its entries in memory
 * with the file kept under that directory.
 */
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

namespace {

TEST(PlatPaths, InstrumentPathsMapIntoTheApplicationDirectory)
{
    plat_set_app_dir("/tmp/appdir");
    // The instrument's own root is replaced by the application directory, and a relative path is
    // appended to it. Device, sysfs and proc paths keep their full form below sim, while an
    // absolute path with no mapping of its own, such as /etc/passwd, lands below sim/root.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/valdora/firmdata0/VEK_system_info.xml", "/tmp/appdir/firmdata0/VEK_system_info.xml"},
        {"/usr/bin/valdora", "/tmp/appdir/"},
        {"/dev/spidev1.1", "/tmp/appdir/sim/dev/spidev1.1"},
        {"/sys/class/gpio/gpio117/value", "/tmp/appdir/sim/sys/class/gpio/gpio117/value"},
        {"/proc/cpuinfo", "/tmp/appdir/sim/proc/cpuinfo"},
        {"/usr/lib/valdoralib.sh", "/tmp/appdir/sim/lib/valdoralib.sh"},
        {"usr/config/VEK_config.xml", "/tmp/appdir/usr/config/VEK_config.xml"},
        {"/etc/passwd", "/tmp/appdir/sim/root/etc/passwd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat_product_path(c.first), c.second) << c.first;
    }
    EXPECT_EQ(plat_app_path("/usr/log"), "/tmp/appdir/usr/log");
    plat_set_app_dir("");
}

TEST(PlatCommand, RecordedAndNeverRun)
{
    vek_test::temp_app_dir dir(false);
    plat_set_app_dir(dir.path());
    plat_clear_command_journal();
    std::string marker = dir.file("made_by_shell");

    EXPECT_EQ(plat_command({"touch", marker}), 0);
    EXPECT_EQ(plat_command({"sh", "-c", "touch " + marker + "; reboot"}), 0);
    // The mount below must return this status and still be journalled, which makes it the third
    // entry.
    plat_set_command_status(255);
    EXPECT_EQ(plat_command({"mount", "-t", "ubifs", "ubi1_0", "/usr/bin/valdora/usr"}), 255);
    plat_set_command_status(0);

    // Both touch commands returned 0, yet a nonzero result here shows that neither created the
    // marker.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    std::vector<std::string> journal = plat_command_journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "null\ttouch " + marker);
    EXPECT_EQ(journal[2], "null\tmount -t ubifs ubi1_0 /usr/bin/valdora/usr");
    EXPECT_EQ(vek_test::split_lines(vek_test::read_file(dir.file("sim/command_journal.log"))), journal);
    plat_set_app_dir("");
}

// The journal keeps the newest commands only, in memory and in its file.
TEST(PlatCommand, JournalKeepsABoundedRing)
{
    vek_test::temp_app_dir dir(false);
    plat_set_app_dir(dir.path());
    plat_clear_command_journal();
    // Overfills the ring more than three times and stops off a multiple of its size. Were the size
    // 100, n would be 307 and the journal would hold 207 to 306.
    const size_t n = 3 * PLAT_COMMAND_JOURNAL_SIZE + 7;
    for (size_t i = 0; i < n; ++i) {
        plat_command({"insmod", std::to_string(i)});
    }
    std::vector<std::string> journal = plat_command_journal();
    ASSERT_EQ(journal.size(), PLAT_COMMAND_JOURNAL_SIZE);
    EXPECT_EQ(journal.front(), "null\tinsmod " + std::to_string(n - PLAT_COMMAND_JOURNAL_SIZE));
    EXPECT_EQ(journal.back(), "null\tinsmod " + std::to_string(n - 1));

    std::vector<std::string> file =
        vek_test::split_lines(vek_test::read_file(dir.file("sim/command_journal.log")));
    // The file may hold more lines than the ring, but fewer than twice as many.
    ASSERT_GE(file.size(), PLAT_COMMAND_JOURNAL_SIZE);
    EXPECT_LT(file.size(), 2 * PLAT_COMMAND_JOURNAL_SIZE);
    // The file's lines are the newest commands in order, its last the latest.
    std::vector<std::string> tail(file.end() - PLAT_COMMAND_JOURNAL_SIZE, file.end());
    EXPECT_EQ(tail, journal);
    EXPECT_EQ(file.front(), "null\tinsmod " + std::to_string(n - file.size()));
    plat_set_app_dir("");
}

TEST(PlatMakeDirs, CreatesParents)
{
    vek_test::temp_app_dir dir(false);
    EXPECT_TRUE(plat_make_dirs(dir.file("a/b/c")));
    // Directories that already exist count as success.
    EXPECT_TRUE(plat_make_dirs(dir.file("a/b/c")));
    vek_test::write_file(dir.file("f"), "x");
    // A regular file cannot serve as a parent, so this fails.
    EXPECT_FALSE(plat_make_dirs(dir.file("f/g")));
}

}  // namespace

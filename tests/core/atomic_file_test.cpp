// The atomic file writer: the file is the old one or the new one, never a
// part, nothing of a failed write is left in the folder, and a process cut
// at any step of the write leaves the old or the new file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "platform/plat.h"
#include "platform/sim/sim_fault.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"

namespace {

using vek_test::list_dir;
using vek_test::read_file;

TEST(AtomicFile, WritesTheContentWithItsMode)
{
    vek_test::temp_app_dir dir(false);
    struct row {
        const char* name;
        mode_t mode;
        bool streamed;
    };
    const row rows[] = {
        {"default.bin", 0644, false},
        {"private.bin", 0600, false},
        {"streamed.bin", 0644, true},
    };
    for (const row& r : rows) {
        const std::string path = dir.file(r.name);
        vek_test::write_file(path, "old content, longer than the new");
        struct stat placed {};
        atomic_file_options_t options;
        options.mode = r.mode;
        options.sync_dir = true;
        options.result = &placed;
        const std::string text = std::string("new\0bytes", 9);
        bool ok = r.streamed ? atomic_file_write_with(path, [&](int fd) {
                                   return plat_write_all(fd, text.data(), 4) &&
                                          plat_write_all(fd, text.data() + 4, text.size() - 4);
                               }, options)
                             : atomic_file_write(path, text.data(), text.size(), options);
        ASSERT_TRUE(ok) << r.name;
        EXPECT_EQ(read_file(path), text) << r.name;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, r.mode) << r.name;
        EXPECT_EQ(placed.st_ino, st.st_ino) << r.name;
        EXPECT_EQ(placed.st_size, 9) << r.name;
    }
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"default.bin", "private.bin", "streamed.bin"}));
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    vek_test::temp_app_dir dir(false);
    const std::string path = dir.file("kept.xml");
    vek_test::write_file(path, "old");
    plat_set_rename_fault(true);
    EXPECT_FALSE(atomic_file_write(path, "new", 3));
    plat_set_rename_fault(false);
    // A writer that fails after a part.
    EXPECT_FALSE(atomic_file_write_with(path, [](int fd) {
        plat_write_all(fd, "part", 4);
        return false;
    }));
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"kept.xml"});

    EXPECT_FALSE(atomic_file_write(dir.file("no/such/folder/x.bin"), "x", 1));
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"kept.xml"});
}

// A child writes the file three times and is cut at the second write of
// it, at each step: before the rename the target still holds the first
// write and the temporary file stays (a start removes it); from the rename
// on it holds the second. A write of another file passes the same steps
// without counting.
TEST(AtomicFile, ACutAtEachStepLeavesTheOldOrTheNewFile)
{
    struct row {
        const char* step;
        bool renamed;
    };
    const row rows[] = {
        {"atomic.created", false}, {"atomic.written", false},   {"atomic.synced", false},
        {"atomic.renamed", true},  {"atomic.dir_synced", true},
    };
    for (const row& r : rows) {
        vek_test::temp_app_dir dir(false);
        const std::string path = dir.file("cut.xml");
        vek_test::write_file(path, "old");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            plat_set_app_dir(dir.path());
            sim_fault_stop_at(r.step, 2, "cut.xml");
            atomic_file_options_t options;
            options.sync_dir = true;
            atomic_file_write(dir.file("other.xml"), "other", 5, options);
            atomic_file_write(path, "first", 5, options);
            atomic_file_write(path, "second", 6, options);
            atomic_file_write(path, "third", 5, options);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << r.step << ": not cut, " << status;
        EXPECT_EQ(read_file(dir.file(SIM_FAULT_RECORD_FILE)),
                  sim_fault_stop_text(r.step, 2, "cut.xml") + "cut=" + path + "\n")
            << r.step;
        EXPECT_EQ(read_file(path), r.renamed ? "second" : "first") << r.step;
        EXPECT_EQ(read_file(dir.file("other.xml")), "other") << r.step;
        EXPECT_EQ(atomic_file_leftovers(dir.path()).size(), r.renamed ? 0u : 1u) << r.step;
    }
}

}  // namespace

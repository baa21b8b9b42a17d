// Files written behind their writer: reads see the newest bytes at once,
// the disk gets them whole, and nothing stale or still in use is served.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_store.h"
#include "tests/support/app_dir.h"

namespace {

// Builds a view that skips the first offset bytes: "HEADER:first" with offset 7 gives size 5 and
// the text "first". The offset must not exceed the text length, or the unsigned size wraps around.
// The view owns the buffer, so the bytes live as long as any copy of it.
shared_bytes_t bytes_of(const std::string& text, size_t offset = 0)
{
    std::shared_ptr<std::string> buffer = file_store_buffer();
    // A buffer may have served an earlier write, so it has to arrive without old content.
    EXPECT_TRUE(buffer->empty());
    *buffer = text;
    shared_bytes_t b;
    b.offset = offset;
    b.size = text.size() - offset;
    b.owner = std::move(buffer);
    return b;
}

std::string text_of(const shared_bytes_t& b)
{
    return std::string(b.data(), b.size);
}

class FileStore : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    vek_test::temp_app_dir dir{false};
};

TEST_F(FileStore, ReadsSeeTheNewestBytesAndTheDiskGetsThemWhole)
{
    const std::string p = path("wave.bin");
    file_store_write(p, bytes_of("HEADER:first", 7));
    file_store_write(p, bytes_of("HEADER:second", 7));  // replaces the waiting bytes
    shared_bytes_t got;
    ASSERT_TRUE(file_store_read(p, &got));
    EXPECT_EQ(text_of(got), "second");
    EXPECT_TRUE(file_store_exists(p));

    // The file may be looked at directly only after this wait; until then the bytes may exist in
    // memory alone.
    file_store_wait(p);
    EXPECT_EQ(vek_test::read_file(p), "second");
    std::vector<std::string> named;  // no temporary file left beside it
    // A leftover with a suffix added to the target's name would share its prefix, so the prefix
    // search finds it as well as the file itself.
    for (const std::string& n : vek_test::list_dir(dir.path())) {
        if (n.rfind("wave.bin", 0) == 0) {
            named.push_back(n);
        }
    }
    EXPECT_EQ(named, std::vector<std::string>{"wave.bin"});
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Still served from memory while the file is the one written.
    ASSERT_TRUE(file_store_read(p, &got));
    EXPECT_EQ(text_of(got), "second");
}

TEST_F(FileStore, AFileChangedOnDiskSinceIsReadFromDisk)
{
    const std::string p = path("changed.bin");
    file_store_write(p, bytes_of("mine"));
    file_store_wait(p);
    // Renaming a second file over the path puts a different file there, instead of altering the
    // one the store wrote.
    vek_test::write_file(p + ".other", "theirs");
    ASSERT_EQ(::rename((p + ".other").c_str(), p.c_str()), 0);
    // False means that the store no longer offers its copy "mine"; the path still exists because
    // the other file is there. A null target is accepted when only the answer matters.
    EXPECT_FALSE(file_store_read(p, nullptr));
    EXPECT_TRUE(file_store_exists(p));
}

TEST_F(FileStore, AFailedWriteLeavesNothingBehind)
{
    // The parent folders don't exist, so the write can't succeed. The failure happens behind the
    // caller, hence the wait before asking; afterwards the bytes must not be served from memory
    // either.
    const std::string p = path("no/such/folder/x.bin");
    file_store_write(p, bytes_of("lost"));
    file_store_wait_all();
    EXPECT_FALSE(file_store_read(p, nullptr));
    EXPECT_FALSE(file_store_exists(p));
}

TEST_F(FileStore, ABufferStillReadIsNeverHandedOutAgain)
{
    // Readers keep the bytes they got while newer versions replace them.
    const std::string p = path("held.bin");
    file_store_write(p, bytes_of("v1"));
    shared_bytes_t held;
    ASSERT_TRUE(file_store_read(p, &held));
    for (int i = 2; i < 8; ++i) {
        file_store_write(p, bytes_of("v" + std::to_string(i)));
        // Writes to other paths ask for more buffers while held is alive, giving the store more
        // chances to reuse one.
        file_store_write(path("other" + std::to_string(i) + ".bin"), bytes_of("o"));
    }
    file_store_wait_all();
    for (int i = 0; i < 8; ++i) {
        std::shared_ptr<std::string> fresh = file_store_buffer();
        // Comparing addresses is sound because held still owns its buffer: that memory can't be
        // freed and allocated again, so an equal address could only be the same buffer.
        EXPECT_NE(static_cast<const void*>(fresh.get()), static_cast<const void*>(held.owner.get()));
    }
    EXPECT_EQ(text_of(held), "v1");
    // The loop's last version is i = 7, so the newest of the queued writes must be the one on
    // disk.
    EXPECT_EQ(vek_test::read_file(p), "v7");
}

}  // namespace

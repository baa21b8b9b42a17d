/*
 * Checks the gos_ wrappers through what a caller can observe: return values, errno, bytes in
 * buffers, counters and log lines. The table tests loop over rows of input and expected output and
 * print the input when a row fails. The queue tests each make their own queue and destroy it at
 * the end, so no message passes from one test to another. Date format, file counter, log sink,
 * application folder and processor affinity belong to the whole process or thread, so a test that
 * changes one resets it before it ends.
 */
#include "core/vek_os.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <limits.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <thread>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "platform/board_name.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"

namespace {

// value is what the out parameter must hold afterwards; digits is the return value, the number of
// characters taken as digits.
struct str_to_int_case {
    const char* text;
    int base;
    int value;
    int digits;
};

TEST(GosStrToInt, DigitsOfEachBase)
{
    // Parsing stops at the first character that is no digit of the base. "129" in base 8 takes 1
    // and 2, so 1*8+2 = 10 with 2 digits; "0x1F" takes only the 0, as no prefix is recognised; a
    // minus sign gives no digits at all. Base 2 yields 0 and no digits even for "101". Large
    // values wrap at 32 bits while their digits still count: 4294967297 is 2^32 + 1, so the result
    // is 1 with 10 digits.
    const str_to_int_case cases[] = {
        {"1A", 16, 26, 2},         {"0x1F", 16, 0, 1},     {"129", 8, 10, 2},
        {"101", 2, 0, 0},          {"", 10, 0, 0},         {"-5", 10, 0, 0},
        {"42abc", 10, 42, 2},      {"ff", 16, 255, 2},     {"4294967297", 10, 1, 10},
        {"2147483648", 10, INT_MIN, 10},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a call that leaves the output untouched fails, also in the rows
        // without digits, where 0 has to be stored.
        int value = -1;
        EXPECT_EQ(gos_str_to_int(c.text, c.base, &value), c.digits) << c.text << " base " << c.base;
        EXPECT_EQ(value, c.value) << c.text << " base " << c.base;
    }
}

// The terminator is extra: it is written only where written is smaller than size.
struct itoa_case {
    int value;
    int size;
    const char* text;  // the bytes written
    int written;
    bool terminated;
};

TEST(GosItoa, WritesAtMostSizeCharacters)
{
    // Size 3 keeps the leading digits of 12345, and size 1 leaves only the sign of -7. INT_MIN has
    // no positive counterpart in an int, so a conversion that simply negates its input would break
    // on that row.
    const itoa_case cases[] = {
        {-45, 10, "-45", 3, true},
        {12345, 3, "123", 3, false},
        {0, 5, "0", 1, true},
        {0, 0, "", 0, false},
        {INT_MIN, 20, "-2147483648", 11, true},
        {INT_MAX, 20, "2147483647", 10, true},
        {1000000000, 20, "1000000000", 10, true},
        {-7, 1, "-", 1, false},
    };
    for (const auto& c : cases) {
        char buf[32];
        // The filling makes the byte after the text tell something: an 'x' there means that no
        // terminator was written, and with size 0 that the buffer was not touched.
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(gos_itoa(c.value, buf, c.size), c.written) << c.value;
        // Built from the count because a result that fills its size has no terminator to stop at.
        EXPECT_EQ(std::string(buf, static_cast<size_t>(c.written)), c.text) << c.value;
        EXPECT_EQ(buf[c.written], c.terminated ? '\0' : 'x') << c.value;
    }
}

TEST(GosStrings, UpperCaseAndSkipChar)
{
    char text[] = "c1:bswv frq,10";
    // The conversion works in place, so text has to be a writable array; the return value is its
    // length, and digits, spaces and punctuation stay as they are.
    EXPECT_EQ(gos_strtoupper(text), strlen("c1:bswv frq,10"));
    EXPECT_STREQ(text, "C1:BSWV FRQ,10");

    char dst[8];
    // The three spaces are dropped, so four characters and the terminator take 5 of the 8 bytes.
    gos_strcpy_skip_char("a b c d", dst, sizeof(dst), ' ');
    EXPECT_STREQ(dst, "abcd");
}

TEST(GosStringsDeathTest, FatalErrors)
{
    // This style runs the test program afresh for each death check instead of going on from a bare
    // fork, which could inherit a lock held by another thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char dst[4];
    // Nothing is skipped in this text, so it needs 5 bytes with its terminator, one more than dst
    // has.
    EXPECT_DEATH(gos_strcpy_skip_char("abcd", dst, sizeof(dst), ' '),
                 "copy error!!!: strlen\\(buff\\) > sizeof\\(dst\\)");
    EXPECT_DEATH(gos_strlen(nullptr), "the pointer is NULL");
    EXPECT_DEATH(gos_memcpy(dst, nullptr, 1), "the pointer is NULL");
}

TEST(GosAtof, SignFractionAndExponent)
{
    // Empty text counts as 0, and a character that fits no number ends the parsing, so "7x" is 7.
    // The exponent takes either sign: "2E-2" is 2 / 100 = 0.02.
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {"-3", -3.0}, {"+0.25", 0.25}, {"1.5E+3", 1500.0},
        {"2E-2", 0.02}, {"", 0.0},    {"7x", 7.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(gos_atof(c.first), c.second) << c.first;
    }
}

TEST(GosDate, FormatFollowsSelector)
{
    // Selector 7 gets the same year-first form as 0. The patterns of 1 and 2 are identical, so
    // this table cannot tell month from day; the comparison further down does.
    const std::pair<int, const char*> cases[] = {
        {0, "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"},
        {1, "^[0-9]{2}-[0-9]{2}-[0-9]{4}$"},
        {2, "^[0-9]{2}-[0-9]{2}-[0-9]{4}$"},
        {7, "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"},
    };
    for (const auto& c : cases) {
        gos_set_date_format(c.first);
        char text[11];
        gos_get_date_string(text, sizeof(text));
        EXPECT_TRUE(std::regex_match(text, std::regex(c.second))) << c.first << ": " << text;
    }
    gos_set_date_format(0);

    // Selector 1 puts the month first, 2 the day first.
    char ymd[11], mdy[11], dmy[11];
    gos_get_date_string(ymd, sizeof(ymd));
    gos_set_date_format(1);
    gos_get_date_string(mdy, sizeof(mdy));
    gos_set_date_format(2);
    gos_get_date_string(dmy, sizeof(dmy));
    gos_set_date_format(0);
    // In the year-first text the year starts at 0, the month at 5 and the day at 8. Putting these
    // parts together in the other orders gives the expected texts without fixing a date.
    std::string y(ymd, 4), m(ymd + 5, 2), d(ymd + 8, 2);
    EXPECT_EQ(std::string(mdy), m + "-" + d + "-" + y);
    EXPECT_EQ(std::string(dmy), d + "-" + m + "-" + y);

    char small[5];
    gos_get_date_string(small, sizeof(small));
    EXPECT_EQ(strlen(small), 4u);  // bounded by the caller's size

    char clock[9];
    gos_get_time_string(clock, sizeof(clock));
    EXPECT_TRUE(std::regex_match(clock, std::regex("^[0-9]{2}:[0-9]{2}:[0-9]{2}$"))) << clock;
}

TEST(GosExeDir, DirectoryOfTheExecutable)
{
    char link[4096] = {0};
    // readlink adds no terminator; the zeroed array and the byte held back make sure that link
    // ends in a zero.
    ASSERT_GT(readlink("/proc/self/exe", link, sizeof(link) - 1), 0);
    std::string expected(link);
    // The slash stays: for /a/b/prog the expected text is /a/b/.
    expected = expected.substr(0, expected.rfind('/') + 1);

    char buf[4096];
    ASSERT_EQ(gos_get_exe_dir(buf, sizeof(buf)), 1);
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(gos_get_exe_dir(buf, expected.size()), 0);  // no room for the terminator
}

// Collects glog warnings for the counter tests.
class warning_sink : public google::LogSink {
public:
    // Keeps the newest warning only. Messages of other severities are passed over, so an
    // information line logged in between cannot replace it.
    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*,
              const char* message, size_t length) override
    {
        if (severity == google::GLOG_WARNING) {
            last = std::string(message, length);
        }
    }
    // Empty until a warning arrives, which is how the test shows that none was logged up to the
    // threshold.
    std::string last;
};

TEST(GosCounters, LeakWarningsFromTheThreshold)
{
    warning_sink sink;
    // glog keeps the bare pointer, and the sink is a local variable, so it has to be removed
    // before the test returns.
    google::AddLogSink(&sink);

    // Earlier code in the process may hold blocks already, so the end is compared with this value
    // and not with 0.
    int start = gos_malloc_counter;
    std::vector<void*> blocks;
    // Stops at exactly 5000, which must still be silent; the allocation after the loop makes it
    // 5001 and brings the first warning.
    while (gos_malloc_counter < 5000) {
        blocks.push_back(gos_malloc(1));
    }
    EXPECT_EQ(sink.last, "");
    blocks.push_back(gos_malloc(1));
    EXPECT_EQ(sink.last, "gos_malloc: mem_leak_counter = 5001");
    for (void* b : blocks) {
        gos_free(b);
    }
    EXPECT_EQ(gos_malloc_counter, start);

    // A failed open still counts.
    sink.last.clear();
    int files_before = gos_file_counter;
    // Set by hand so that a single call crosses the threshold without 1000 files being opened.
    gos_file_counter = 1000;
    EXPECT_EQ(gos_fopen("/nonexistent/dir/file", "r"), nullptr);
    EXPECT_EQ(sink.last, "file leak happened::counter = 1001");
    gos_file_counter = files_before;

    google::RemoveLogSink(&sink);
}

TEST(GosOpen, CreateGivesAReadWriteFileOfMode0644)
{
    vek_test::temp_app_dir dir(false);
    std::string path = dir.file("created");
    // The caller passes no permission bits, yet the file has to end up as 0644. A usual umask of
    // 022 takes nothing away from that mode.
    int fd = gos_open(path.c_str(), O_CREAT | O_RDWR, O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(gos_write(fd, "ab", 2), 2);
    // Reads and writes share one file position, which stands at 2 after the write.
    EXPECT_EQ(gos_lseek(fd, 0, SEEK_SET), 0);
    char back[2];
    EXPECT_EQ(gos_read(fd, back, 2), 2);
    gos_close(fd);
    struct stat st;
    ASSERT_EQ(gos_stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode carries as well.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Without O_CREAT the third argument is the open flags and nothing is made.
    EXPECT_LT(gos_open(dir.file("missing").c_str(), 0, O_RDWR), 0);
    fd = gos_open(path.c_str(), 0, O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(gos_write(fd, "c", 1), 1);
    gos_close(fd);
}

TEST(GosHardwareName, FromCpuinfoText)
{
    // The name is the text between the Hardware label and the Revision line after it. Where
    // Revision is absent, comes first or follows on the same line, the result is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Processor\t: ARMv7\nHardware\t: am335xevm\nRevision\t: 0000\n", "am335xevm"},
        {"Hardware\t: Xilinx Zynq Platform\nRevision\t: 0003\n", "Xilinx Zynq Platform"},
        {"processor\t: 0\nmodel name\t: x86\n", ""},
        {"Hardware\t: am335xevm\n", ""},
        {"Revision\t: 1\nHardware\t: am335xevm\n", ""},
        {"Hardware\t: Revision\t: 1\n", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so the rows without a name show that the buffer is emptied and not
        // just left alone.
        char name[64] = "junk";
        get_hardware_name_from_text(c.first, name, sizeof(name));
        EXPECT_STREQ(name, c.second) << c.first;
    }
}

TEST(GosHardwareName, ReadsTheSimulatedCpuinfo)
{
    vek_test::temp_app_dir dir(false);
    plat_set_app_dir(dir.path());
    // This empty answer must not be remembered, or the second call would miss the file written in
    // between.
    EXPECT_STREQ(get_hardware_name(), "");  // no file: no name
    vek_test::write_file(dir.file("sim/proc/cpuinfo"),
                         "Hardware\t: am335xevm\nRevision\t: 0000\nSerial\t\t: 0\n");
    EXPECT_STREQ(get_hardware_name(), hardware_name_am335x);
    plat_set_app_dir("");
}

// The queue semantics the tasks depend on: type selection, no-wait
// receives, a buffer too small, and removal waking a waiting receiver.
struct test_msg {
    // A System V message starts with its type; the sizes given to send and receive count only the
    // bytes behind it.
    long type;
    char text[16];
};

TEST(GosMsgQueue, SystemVSemantics)
{
    int q = gos_msgget(IPC_PRIVATE, 0777);
    ASSERT_GE(q, 0);
    test_msg m{};
    // The types are sent out of numeric order, so choosing by type and choosing by age give
    // different messages. The size 3 is two characters and the terminator.
    for (long t : {5L, 3L, 7L}) {
        m.type = t;
        snprintf(m.text, sizeof(m.text), "t%ld", t);
        ASSERT_EQ(gos_msgsnd(q, &m, 3, 0), 0);
    }
    test_msg r{};
    // A positive type takes a message of just that type, past the two older ones.
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 7, 0), 2 + 1);
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), -6, 0), 3);  // lowest type up to 6
    EXPECT_EQ(r.type, 3);
    // Type 0 asks for the oldest message, here the 3 bytes of type 5. It does not fit into 1 byte
    // and stays queued, as the next receive shows.
    EXPECT_EQ(gos_msgrcv(q, &r, 1, 0, 0), -1);  // longer than the buffer
    EXPECT_EQ(errno, E2BIG);
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 0, 0), 3);
    EXPECT_EQ(r.type, 5);
    // The queue is empty now; without IPC_NOWAIT this call would block the test.
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 0, IPC_NOWAIT), -1);
    EXPECT_EQ(errno, ENOMSG);
    m.type = 0;
    EXPECT_EQ(gos_msgsnd(q, &m, 1, 0), -1);  // types start at 1

    std::thread waiter([&] {
        test_msg w{};
        EXPECT_EQ(gos_msgrcv(q, &w, sizeof(w.text), 0, 0), -1);
        EXPECT_EQ(errno, EIDRM);
    });
    // The removal has to find the receiver asleep, otherwise the test would check a receive on a
    // queue already gone instead of the waking.
    while (gos_msgq_sleepers(q) < 1) {  // the receiver waits on the queue
        std::this_thread::yield();
    }
    EXPECT_EQ(gos_msgq_destroy(q), 0);
    waiter.join();
    EXPECT_EQ(gos_msgsnd(q, &m, 1, 0), -1);
}

// Short messages may be handed over beside the queue's list; with a
// receiver taking them as they come, the order stays the order of sending
// whatever the mix of short and long ones.
TEST(GosMsgQueue, ShortAndLongMessagesKeepTheirOrder)
{
    int q = gos_msgget(IPC_PRIVATE, 0777);
    ASSERT_GE(q, 0);
    // A short message carries just seq; a long one reaches into rest as well.
    struct seq_msg {
        long type;
        unsigned seq;
        char rest[96];
    };
    constexpr unsigned kCount = 20000;
    // The product divides by 3 just when seq does, so messages 0, 3, 6 and so on have 96 bytes and
    // the others 4. Both sides compute the size from the number, so the receiver knows what to
    // expect.
    auto size_of = [](unsigned seq) -> size_t { return (seq * 7919u) % 3 == 0 ? 96 : 4; };
    std::thread sender([&] {
        seq_msg m{};
        for (unsigned i = 0; i < kCount; ++i) {
            m.type = 1 + i % 2;
            m.seq = i;
            // With flags 0 a full queue makes the sender wait, so 20000 messages can pass through
            // a queue that holds far fewer.
            ASSERT_EQ(gos_msgsnd(q, &m, size_of(i), 0), 0);
        }
    });
    seq_msg r{};
    for (unsigned i = 0; i < kCount; ++i) {
        ASSERT_EQ(gos_msgrcv(q, &r, sizeof(r) - sizeof(long), 0, 0),
                  static_cast<ssize_t>(size_of(i)));
        ASSERT_EQ(r.seq, i);
        // Types alternate between 1 and 2, so a receive of any type that sorted by type would show
        // up here.
        ASSERT_EQ(r.type, static_cast<long>(1 + i % 2));
    }
    sender.join();
    EXPECT_EQ(gos_msgq_destroy(q), 0);
}

// A request sent with GOS_MSG_HOLD keeps the slot until its sender has the
// receiver's answer; what is sent meanwhile queues behind it, and a receive
// that cannot answer answers GOS_MSG_UNANSWERED.
TEST(GosMsgQueue, HeldRequestsAreAnsweredInTheirSlot)
{
    int q = gos_msgget(IPC_PRIVATE, 0777);
    ASSERT_GE(q, 0);
    test_msg m{};
    test_msg r{};
    bool held = false;
    m.type = 4;
    // 1 means that the message took the slot and an answer can be waited for; 0 means that it was
    // only queued.
    ASSERT_EQ(gos_msgsnd(q, &m, 2, GOS_MSG_HOLD), 1);
    EXPECT_EQ(gos_msg_answer(q, 9), -1);  // not taken yet
    ASSERT_EQ(gos_msgrcv_until(q, &r, sizeof(r.text), 0, 0, nullptr, &held), 2);
    EXPECT_TRUE(held);
    m.type = 5;
    EXPECT_EQ(gos_msgsnd(q, &m, 2, GOS_MSG_HOLD), 0);  // the slot is still held: queued
    m.type = 6;
    EXPECT_EQ(gos_msgsnd(q, &m, 2, 0), 0);
    // Queued messages can be taken while the earlier request is still open. The flag was true
    // before this call and has to be written false, so that the receiver does not take the open
    // answer for this message's.
    EXPECT_EQ(gos_msgrcv_until(q, &r, sizeof(r.text), 0, 0, nullptr, &held), 2);
    EXPECT_FALSE(held);
    EXPECT_EQ(r.type, 5);
    // The answer belongs to the request of type 4 in the slot, although type 5 was received since.
    EXPECT_EQ(gos_msg_answer(q, 42), 0);
    EXPECT_EQ(gos_msg_wait_answer(q), 42);
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 0, IPC_NOWAIT), 2);
    EXPECT_EQ(r.type, 6);

    m.type = 7;
    ASSERT_EQ(gos_msgsnd(q, &m, 2, GOS_MSG_HOLD), 1);  // the slot is free again
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 0, 0), 2);
    EXPECT_EQ(gos_msg_wait_answer(q), GOS_MSG_UNANSWERED);
    EXPECT_EQ(gos_msgq_destroy(q), 0);
}

// Sender and receiver on one processor: the sender's wait for each answer
// lets the processor go to the receiver it would otherwise keep from
// running, and every answer comes to its own request.
TEST(GosMsgQueue, HeldRequestsAreAnsweredWithBothSidesOnOneProcessor)
{
    int q = gos_msgget(IPC_PRIVATE, 0777);
    ASSERT_GE(q, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Both threads are tied to the processor this one is running on now.
    CPU_SET(sched_getcpu(), &one);
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    constexpr int kRounds = 2000;
    std::thread receiver([q, one] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        test_msg r{};
        for (int i = 0; i < kRounds; ++i) {
            bool held = false;
            if (gos_msgrcv_until(q, &r, sizeof(r.text), 0, 0, nullptr, &held) != 2 || !held) {
                return;
            }
            // The answer repeats the request's own first byte, so the sender can match it to its
            // round.
            gos_msg_answer(q, static_cast<unsigned>(r.text[0]));
        }
    });
    test_msg m{};
    m.type = 3;
    int answered = 0;
    for (int i = 0; i < kRounds; ++i) {
        // The value stays within 0 to 99, which fits a char, signed or not. Neighbouring rounds
        // differ, also at the wrap from 99 in round 199 to 0 in round 200, so an answer left over
        // from the round before is noticed.
        m.text[0] = static_cast<char>(i % 100);
        // The wait is reached only after a send that returned 1, since a message that was merely
        // queued has no answer coming.
        if (gos_msgsnd(q, &m, 2, GOS_MSG_HOLD) != 1 || gos_msg_wait_answer(q) != i % 100) {
            break;
        }
        ++answered;
    }
    receiver.join();
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    // A round that fails leaves the loop early, so this one count covers them all.
    EXPECT_EQ(answered, kRounds);
    EXPECT_EQ(gos_msgq_destroy(q), 0);
}

// Every way of receiving a held request keeps it when it does not fit,
// answers it once, and frees the slot only when its sender has the answer;
// a receive without the held flag answers it unanswered.
TEST(GosMsgQueue, HeldRequestsTakenAnyWayAreAnsweredOnce)
{
    struct wide_msg {
        long type;
        char text[64];
    };
    struct receive_case {
        const char* name;
        long type;
        int flags;
        size_t buffer;
        bool ask_held;
    };
    // The request has type 9 and 40 bytes: a buffer of 40 just fits, and -9 accepts type 9 as the
    // highest allowed. MSG_NOERROR would permit cutting, but no buffer here is below 40, so the
    // full length is expected in each row.
    const receive_case cases[] = {
        {"any type, cut allowed", 0, MSG_NOERROR, 40, true},
        {"any type, room for any slot message", 0, 0, 64, true},
        {"any type, exact room", 0, 0, 40, true},
        {"its type", 9, 0, 40, true},
        {"types up to it", -9, 0, 40, true},
        {"any type, not asking for the held flag", 0, MSG_NOERROR, 64, false},
        {"its type, not asking for the held flag", 9, 0, 40, false},
    };
    for (const receive_case& c : cases) {
        SCOPED_TRACE(c.name);
        int q = gos_msgget(IPC_PRIVATE, 0777);
        ASSERT_GE(q, 0);
        wide_msg m{};
        m.type = 9;
        for (int i = 0; i < 40; ++i) {
            m.text[i] = static_cast<char>('a' + i % 26);
        }
        ASSERT_EQ(gos_msgsnd(q, &m, 40, GOS_MSG_HOLD), 1);
        wide_msg r{};
        // One byte short. This receive and the next must leave the request in place, or the row's
        // own receive would find nothing.
        EXPECT_EQ(gos_msgrcv(q, &r, 39, 0, 0), -1);  // does not fit: stays
        EXPECT_EQ(errno, E2BIG);
        EXPECT_EQ(gos_msgrcv(q, &r, 40, 8, IPC_NOWAIT), -1);  // another type: stays
        EXPECT_EQ(errno, ENOMSG);
        EXPECT_EQ(gos_msg_answer(q, 3), -1);  // not taken yet

        bool held = false;
        ssize_t n = c.ask_held ? gos_msgrcv_until(q, &r, c.buffer, c.type, c.flags, nullptr, &held)
                               : gos_msgrcv(q, &r, c.buffer, c.type, c.flags);
        ASSERT_EQ(n, 40);
        EXPECT_EQ(r.type, 9);
        EXPECT_EQ(std::memcmp(r.text, m.text, 40), 0);
        EXPECT_EQ(held, c.ask_held);
        if (c.ask_held) {
            EXPECT_EQ(gos_msgsnd(q, &m, 40, GOS_MSG_HOLD), 0);  // the slot is held: queued
            EXPECT_EQ(gos_msg_answer(q, 42), 0);
            EXPECT_EQ(gos_msg_answer(q, 43), -1);  // answered already
            EXPECT_EQ(gos_msg_wait_answer(q), 42);
            EXPECT_EQ(gos_msgrcv_until(q, &r, 40, 0, 0, nullptr, &held), 40);
            EXPECT_FALSE(held);  // the queued one was never held
        } else {
            EXPECT_EQ(gos_msg_answer(q, 42), -1);  // answered at the receive
            EXPECT_EQ(gos_msg_wait_answer(q), GOS_MSG_UNANSWERED);
        }
        EXPECT_EQ(gos_msgsnd(q, &m, 40, GOS_MSG_HOLD), 1);  // the slot is free again
        EXPECT_EQ(gos_msgq_destroy(q), 0);
    }
}

// A queue holds 1024 messages, however they were handed over.
TEST(GosMsgQueue, HoldsAtMost1024Messages)
{
    int q = gos_msgget(IPC_PRIVATE, 0777);
    ASSERT_GE(q, 0);
    test_msg m{};
    m.type = 1;
    // IPC_NOWAIT turns a full queue into an error instead of a wait, as nobody is receiving here.
    for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(gos_msgsnd(q, &m, 1, IPC_NOWAIT), 0) << i;
    }
    EXPECT_EQ(gos_msgsnd(q, &m, 1, IPC_NOWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
    test_msg r{};
    // Taking one message makes room for the one sent next.
    EXPECT_EQ(gos_msgrcv(q, &r, sizeof(r.text), 0, 0), 1);
    EXPECT_EQ(gos_msgsnd(q, &m, 1, IPC_NOWAIT), 0);
    EXPECT_EQ(gos_msgq_destroy(q), 0);
}

TEST(GosMsgQueue, SameKeySameQueue)
{
    key_t key = gos_ftok(".", 200);
    // The first call makes the queue although no creation flag is passed, and the second finds it
    // through the key.
    int a = gos_msgget(key, 0777);
    int b = gos_msgget(key, 0777);
    EXPECT_EQ(a, b);
    EXPECT_EQ(gos_msgq_destroy(a), 0);
    // After the removal the key must not lead to the old id again.
    EXPECT_NE(gos_msgget(key, 0777), a);
}

}  // namespace

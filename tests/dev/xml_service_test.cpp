// The device task's XML file service, reached by messages as the other
// tasks reach it, on real files in a temporary application directory.
#include <malloc.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_lib_xml.h"
#include "core/result.h"
#include "dev/dev_if.h"
#include "dev/dev_xml_class.h"
#include "dev/lib_xml.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

using vek_test::read_file;
using vek_test::write_file;

// Every test asks for the device task first and works in the directory it returns; file() turns a
// path as the service takes it into the real one.
class XmlService : public ::testing::Test {
protected:
    void SetUp() override { app = vek_test::start_device_task(); }
    std::string file(const std::string& rel) const { return app + rel; }
    std::string app;
};

TEST_F(XmlService, KeyWritesGiveTheExpectedFile)
{
    // A key is a path of element names, each closed by a colon, below the root element.
    lib_xml_t x("usr/config/writes.xml", "vek_config");
    EXPECT_EQ(x.set_node_and_content("ch_0:bswv:frq:", "1000.000000"), 1);
    EXPECT_EQ(x.set_node_double("ch_0:bswv:amp:", 4), 1);
    EXPECT_EQ(x.set_node_and_content("ch_1:bswv:frq:", "2"), 1);
    // This value and the next pin how doubles are written as text, for very small numbers and for
    // many digits.
    EXPECT_EQ(x.set_node_double("ch_0:bswv:ofst:", 1e-7), 1);
    EXPECT_EQ(x.set_node_double("ch_0:bswv:phse:", 123.456789012), 1);
    EXPECT_EQ(x.set_node_and_content("ch_0:bswv:frq:", "2500.000000"), 1);  // replaced, not added
    // The characters < and & have to be escaped in the file, or it could not be parsed again.
    EXPECT_EQ(x.set_node_and_content("ch_0:name:", "a<b & c"), 1);
    // The whole file is compared, so element order, indentation and number format all count. A
    // deliberate change to any of them needs a new fixture.
    EXPECT_EQ(read_file(file("usr/config/writes.xml")),
              read_file(std::string(VEK_SOURCE_DIR) + "/tests/dev/fixtures/key_writes.xml"));
}

// Replacing a file's content and reloading it, again and again: the open
// document takes each content in place, so memory stays flat, a node handle
// taken before keeps naming its key in the live document, and the handle of
// an element that went stays readable.
TEST_F(XmlService, ReloadsKeepHandlesAndLeaveMemoryFlat)
{
    const char* rel = "usr/config/recall.xml";
    // Builds 200 keys whose text is the value and the index, such as <key_7>a7</key_7> for the
    // value "a".
    auto content = [](const std::string& value, const char* extra) {
        std::string text = "<vek_config>";
        for (int i = 0; i < 200; ++i) {
            std::string key = "key_" + std::to_string(i);
            text += "<" + key + ">" + value + std::to_string(i) + "</" + key + ">";
        }
        return text + extra + "</vek_config>";
    };
    // Each content has an element the other lacks, so every switch between them both removes and
    // adds one.
    const std::string a = content("a", "<gone>old</gone>");
    const std::string b = content("b", "<added><inner>1</inner></added>");
    write_file(file(rel), a);
    ASSERT_EQ(dev_xml_open_file(rel, "vek_config"), 1);
    xmlNodePtr root = dev_xml_root_node(rel);
    xmlNodePtr key_7 = dev_xml_child_node(root, "key_7");
    xmlNodePtr gone = dev_xml_child_node(root, "gone");
    ASSERT_NE(key_7, nullptr);
    ASSERT_NE(gone, nullptr);

    auto recall = [&](int times) {
        for (int i = 0; i < times; ++i) {
            // Even rounds write b and odd rounds write a, so an even number of rounds ends with a.
            write_file(file(rel), i % 2 ? a : b);
            // ASSERT returns from the lambda only; the test itself would go on after a failure
            // here.
            ASSERT_EQ(dev_xml_reload_file(rel), 1);
        }
    };
    // Warm-up rounds, so that what the first reloads allocate once is not counted as growth.
    recall(20);
    const size_t before = mallinfo2().uordblks;
    recall(200);  // ends with the content of a
    const size_t after = mallinfo2().uordblks;
    // One document of this file takes some 50 KB: 200 of them kept would
    // be some 10 MB.
    EXPECT_LT(after, before + 256 * 1024) << before << " -> " << after;

    // The text belongs to the caller and has to be given back through dev_xml_free_content.
    char* text = dev_xml_node_content(key_7);
    // The handle was taken before 220 reloads and still gives the current text.
    EXPECT_STREQ(text, "a7");
    dev_xml_free_content(text);
    // The root element keeps its address too, as the reload fills the open document instead of
    // replacing it.
    EXPECT_EQ(dev_xml_root_node(rel), root);
    write_file(file(rel), b);
    ASSERT_EQ(dev_xml_reload_file(rel), 1);
    text = dev_xml_node_content(gone);  // taken out of the document, still readable
    EXPECT_STREQ(text, "old");
    dev_xml_free_content(text);
    // Writing through the old handle must reach the saved file, which proves that the handle names
    // a node of the live document and not a detached copy.
    ASSERT_EQ(dev_xml_set_content(rel, key_7, "z"), 1);
    std::string saved = read_file(file(rel));
    EXPECT_NE(saved.find("<key_7>z</key_7>"), std::string::npos);
    EXPECT_NE(saved.find("<added>"), std::string::npos);
    EXPECT_EQ(saved.find("<gone>"), std::string::npos);
}

TEST_F(XmlService, TypedReads)
{
    write_file(file("usr/config/reads.xml"),
               "<?xml version=\"1.0\"?>\n<r><a> 2.5e3 </a><b>letters</b><c>42x</c>"
               "<d>99999999999</d><e/><f><g>-7</g></f></r>\n");
    lib_xml_t x("usr/config/reads.xml", "r");
    double d = -1;
    // Spaces around the number and an exponent are accepted.
    EXPECT_EQ(x.get_double("a:", d), RESULT_OK);
    EXPECT_DOUBLE_EQ(d, 2500);
    d = -1;
    // The two failures differ: INVALID_PARAM means the element is there but its text is no usable
    // number, REFUSED means there is no such element.
    EXPECT_EQ(x.get_double("b:", d), RESULT_INVALID_PARAM);
    EXPECT_EQ(d, -1);  // unchanged
    EXPECT_EQ(x.get_double("missing:", d), RESULT_REFUSED);
    EXPECT_EQ(x.get_double("a:deeper:", d), RESULT_REFUSED);
    int i = 0;
    // Integers are read from the leading digits, so "42x" gives 42 and the rest is ignored.
    EXPECT_EQ(x.get_int("c:", i), RESULT_OK);
    EXPECT_EQ(i, 42);
    // 99999999999 is above 2147483647, the largest 32-bit int, and is reported rather than cut
    // down to fit.
    EXPECT_EQ(x.get_int("d:", i), RESULT_INVALID_PARAM);
    EXPECT_EQ(x.get_int("f:g:", i), RESULT_OK);
    EXPECT_EQ(i, -7);
    std::string s = "x";
    // An empty element is a valid empty string, and it replaces the earlier "x".
    EXPECT_EQ(x.get_string("e:", s), RESULT_OK);
    EXPECT_EQ(s, "");
    unit_value_t u{0, 0};
    EXPECT_EQ(x.get_unit_value("a:", u), RESULT_OK);
    // Text without a unit still sets the unit field, to 14 in place of the 0 it started with.
    EXPECT_EQ(u.unit, 14);
    EXPECT_DOUBLE_EQ(u.value, 2500);
    EXPECT_EQ(x.node_exists("f:g:"), 1);
    // An empty path names nothing, and neither does a path with an empty step between two colons.
    EXPECT_EQ(x.node_exists(""), 0);
    EXPECT_EQ(x.node_exists("f::"), 0);
}

TEST_F(XmlService, MissingElementsAreCreatedInOrder)
{
    // With an empty root name the root is called after the file, here <nested>.
    lib_xml_t x("usr/config/nested.xml", "");
    EXPECT_EQ(x.set_node_and_content("a:b:c:", "1"), 1);
    // The existing <a> is used again and <d> goes after <b>, so elements keep the order in which
    // they were first written.
    EXPECT_EQ(x.set_node_and_content("a:d:", "2"), 1);
    EXPECT_EQ(read_file(file("usr/config/nested.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nested>\n  <a>\n    <b>\n      <c>1</c>\n"
              "    </b>\n    <d>2</d>\n  </a>\n</nested>\n");
    // set_content never creates.
    testing::internal::CaptureStdout();
    // The failure is noticed through the message printed to standard output.
    x.set_content("x:y:", "3");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("lib_xml_t::set_content"), std::string::npos);
    // Not even the first element of the path may be left behind.
    EXPECT_EQ(x.node_exists("x:"), 0);
}

TEST_F(XmlService, MissingOrUnparsableFilesAreCreatedWithTheirRoot)
{
    // Constructing the object is enough to create the file; no key has to be written.
    lib_xml_t fresh("usr/usr/state1.xml", "");
    EXPECT_EQ(read_file(file("usr/usr/state1.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state1/>\n");

    // The text breaks off inside a tag, like a file whose writing was interrupted.
    write_file(file("usr/config/torn.xml"), "<?xml version=\"1.0\"?>\n<vek_config><ch_0><bswv><fr");
    // Opening the torn file moves its bytes to a .bad file unchanged, then starts a new document
    // with just the root.
    lib_xml_t torn("usr/config/torn.xml", "vek_config");
    EXPECT_EQ(read_file(file("usr/config/torn.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vek_config/>\n");
    EXPECT_EQ(read_file(file("usr/config/torn.xml.bad")),
              "<?xml version=\"1.0\"?>\n<vek_config><ch_0><bswv><fr");

    // Already open: the root name given later changes nothing.
    lib_xml_t again("usr/usr/state1.xml", "other");
    EXPECT_EQ(again.set_node_and_content("k:", "v"), 1);
    EXPECT_NE(read_file(file("usr/usr/state1.xml")).find("<state1>"), std::string::npos);
}

TEST_F(XmlService, RefusedPathsAndNullHandles)
{
    // An absolute path, two that climb out of the application directory and an empty one. The
    // third does so only once its ".." steps are resolved.
    for (const char* bad : {"/etc/passwd", "../outside.xml", "usr/../../x.xml", ""}) {
        EXPECT_EQ(dev_if_xml_init_file(bad, "r"), 0) << bad;
    }
    EXPECT_EQ(access((app + "../outside.xml").c_str(), F_OK), -1);
    // Asking for the root of a file that was never opened gives null; it does not open the file.
    EXPECT_EQ(dev_if_xml_get_root_node("usr/config/never_opened.xml"), nullptr);
    EXPECT_EQ(dev_if_xml_get_child_node(nullptr, "a"), nullptr);
    EXPECT_EQ(dev_if_xml_get_node_content(nullptr), nullptr);
    EXPECT_EQ(dev_if_xml_set_node_content("usr/config/x.xml", nullptr, "t"), 0);
    EXPECT_EQ(dev_if_xml_create_child_node("usr/config/x.xml", nullptr, "a"), nullptr);
    lib_xml_t x("usr/config/dup.xml", "r");
    void* root = dev_if_xml_get_root_node("usr/config/dup.xml");
    ASSERT_NE(root, nullptr);
    // Creating a child returns the new node once; a second child of the same name is refused with
    // null, so the result has to be checked.
    EXPECT_NE(dev_if_xml_create_child_node("usr/config/dup.xml", root, "a"), nullptr);
    EXPECT_EQ(dev_if_xml_create_child_node("usr/config/dup.xml", root, "a"), nullptr);  // exists
}

TEST_F(XmlService, FailedSaveKeepsTheOldFileAndReportsFailure)
{
    lib_xml_t x("usr/config/atomic.xml", "vek_config");
    ASSERT_EQ(x.set_node_and_content("ch_0:frq:", "1"), 1);
    std::string before = read_file(file("usr/config/atomic.xml"));

    // Saving ends in a rename, so this fault strikes after the new content has been written
    // elsewhere and before it takes the old file's place.
    plat_set_rename_fault(true);
    EXPECT_EQ(x.set_node_and_content("ch_0:frq:", "2"), 0);
    plat_set_rename_fault(false);

    EXPECT_EQ(read_file(file("usr/config/atomic.xml")), before);
    // The failed save also has to clean up: no temporary file may stay in the folder.
    for (const auto& name : vek_test::list_dir(file("usr/config"))) {
        EXPECT_EQ(name.find("atomic.xml.tmp"), std::string::npos) << name;
    }
}

TEST_F(XmlService, DataPartitionIsRemountedAroundWrites)
{
    plat_clear_command_journal();
    lib_xml_t x("firmdata0/VEK_system_info.xml", "");
    EXPECT_EQ(x.set_node_and_content("device:Serial_Number:", "SN1"), 1);
    std::vector<std::string> j = plat_command_journal();
    // Opening the file may add commands of its own, so only the last two are looked at: the
    // remount for writing and then the one back to read-only, which must come last.
    ASSERT_GE(j.size(), 2u);
    EXPECT_NE(j[j.size() - 2].find("mount -o rw,remount -t ubifs ubi2_0 /usr/bin/valdora/firmdata0"),
              std::string::npos);
    EXPECT_NE(j.back().find("mount -o ro,remount -t ubifs ubi2_0 /usr/bin/valdora/firmdata0"),
              std::string::npos);
}

TEST_F(XmlService, ParallelRequestsAreServedOneAtATime)
{
    lib_xml_t shared("usr/config/shared.xml", "root");
    for (int w = 0; w < 4; ++w) {
        // The worker number is captured by value, because the job may run after the loop has moved
        // on.
        vek_test::run_in_worker(w, [w] {
            lib_xml_t own("usr/config/own" + std::to_string(w) + ".xml", "root");
            lib_xml_t common("usr/config/shared.xml", "root");
            for (int k = 0; k < 15; ++k) {
                std::string key = "w" + std::to_string(w) + ":k" + std::to_string(k) + ":";
                own.set_node_and_content(key, std::to_string(w * 100 + k));
                // All workers write to one file under their own key prefix, so a request that
                // overwrote another's work would show up as a missing key among the 60.
                common.set_node_and_content(key, std::to_string(w * 100 + k));
            }
        });
    }
    // The reads below need all writes to be finished.
    vek_test::wait_for_workers();

    for (int w = 0; w < 4; ++w) {
        lib_xml_t own("usr/config/own" + std::to_string(w) + ".xml", "root");
        for (int k = 0; k < 15; ++k) {
            std::string key = "w" + std::to_string(w) + ":k" + std::to_string(k) + ":";
            int v = -1;
            EXPECT_EQ(own.get_int(key, v), RESULT_OK) << key;
            EXPECT_EQ(v, w * 100 + k);
            // Reset, so that the value just read from the worker's own file cannot pass for the
            // shared one.
            v = -1;
            EXPECT_EQ(shared.get_int(key, v), RESULT_OK) << key;
            EXPECT_EQ(v, w * 100 + k);
        }
    }
    // The file on disk holds every key too.
    std::string text = read_file(file("usr/config/shared.xml"));
    for (int w = 0; w < 4; ++w) {
        EXPECT_NE(text.find("<k14>" + std::to_string(w * 100 + 14) + "</k14>"), std::string::npos);
    }
}

// The settings file repairs a failed read from the settings in force, but
// never while it is still being loaded.
std::vector<std::string> g_saved_paths;
// Takes the place of the function that saves the settings in force: it notes the path and writes
// known values, among them an amp of 4.
void fake_save_all(const std::string& rel)
{
    g_saved_paths.push_back(rel);
    lib_xml_t f(rel, "vek_config");
    f.set_node_and_content("ch_0:frq:", "1000.000000");
    f.set_node_and_content("ch_0:amp:", "4.000000");
    f.set_node_and_content("ch_0:ofst:", "0.000000");
}

TEST_F(XmlService, SettingsFileRepair)
{
    cfg_lib_xml_set_save_all_fn(fake_save_all);
    // The text of amp is no number and phse is absent, while frq and ofst are good, so both kinds
    // of failed read occur during one load.
    write_file(file("usr/config/VEK_config.xml"),
               "<?xml version=\"1.0\"?>\n<vek_config><ch_0><frq>5</frq><amp>abc</amp>"
               "<ofst>0.5</ofst></ch_0></vek_config>\n");
    std::string original = read_file(file("usr/config/VEK_config.xml"));
    {
        // A load: the bad and the missing key are noted, nothing is rewritten.
        cfg_lib_xml_begin_load();
        cfg_lib_xml_t cfg("usr/config/VEK_config.xml", "vek_config");
        double frq = 0, amp = -1, ofst = 0, phase = -1;
        EXPECT_EQ(cfg.get_double("ch_0:frq:", frq), RESULT_OK);
        EXPECT_EQ(cfg.get_double("ch_0:amp:", amp), RESULT_INVALID_PARAM);
        EXPECT_EQ(cfg.get_double("ch_0:phse:", phase), RESULT_REFUSED);
        EXPECT_EQ(cfg.get_double("ch_0:ofst:", ofst), RESULT_OK);
        EXPECT_DOUBLE_EQ(frq, 5);
        EXPECT_DOUBLE_EQ(ofst, 0.5);
        EXPECT_EQ(amp, -1);
        EXPECT_TRUE(g_saved_paths.empty());
        EXPECT_EQ(read_file(file("usr/config/VEK_config.xml")), original);
        // The first call reports that a read failed during the load; the second returns false
        // because the first has used up that note.
        EXPECT_TRUE(cfg_lib_xml_end_load());
        EXPECT_FALSE(cfg_lib_xml_end_load());
    }
    {
        // Outside a load a bad value is rewritten and read once more.
        cfg_lib_xml_t cfg("usr/config/VEK_config.xml", "vek_config");
        double amp = -1;
        // The read meets "abc", has the settings saved over the file and reads again, which gives
        // the 4 written by fake_save_all.
        EXPECT_EQ(cfg.get_double("ch_0:amp:", amp), RESULT_OK);
        EXPECT_DOUBLE_EQ(amp, 4);
        ASSERT_FALSE(g_saved_paths.empty());
        EXPECT_EQ(g_saved_paths.back(), "usr/config/VEK_config.xml");
    }
    {
        // Any other file never repairs.
        g_saved_paths.clear();
        cfg_lib_xml_t user("usr/config/VEK_user.xml", "vek_config");
        double v = 0;
        // The same failed read on another file returns its error straight away, and the save
        // function is not called.
        EXPECT_EQ(user.get_double("ch_0:frq:", v), RESULT_REFUSED);
        EXPECT_TRUE(g_saved_paths.empty());
    }
    // The function is registered globally, so it is taken out again to keep reads in later tests
    // from calling it.
    cfg_lib_xml_set_save_all_fn(nullptr);
}

}  // namespace

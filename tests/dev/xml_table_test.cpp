// The table of open XML files holds at most 30 files; the device task opens
// three of its own at set-up.
#include <string>

#include <gtest/gtest.h>

#include "dev/dev_if.h"
#include "dev/dev_xml_class.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

TEST(XmlTable, TheThirtyFirstFileIsRefused)
{
    const std::string& app = vek_test::start_device_task();
    for (int i = 0; i < DEV_XML_MAX_FILES - 3; ++i) {
        EXPECT_EQ(dev_if_xml_init_file(("usr/usr/f" + std::to_string(i) + ".xml").c_str(), "r"), 1) << i;
    }
    EXPECT_EQ(dev_if_xml_init_file("usr/usr/one_too_many.xml", "r"), 0);
    EXPECT_EQ(vek_test::read_file(app + "usr/usr/one_too_many.xml"), "");
    EXPECT_EQ(dev_if_xml_get_root_node("usr/usr/one_too_many.xml"), nullptr);
    // A file already open is still served.
    EXPECT_EQ(dev_if_xml_init_file("usr/usr/f0.xml", "r"), 1);
    EXPECT_NE(dev_if_xml_get_root_node("usr/usr/f0.xml"), nullptr);
}

}  // namespace

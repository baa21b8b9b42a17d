// Version items published by the Config task's start-up.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_version.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/fpga/drv_version.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Version items are checked both as start-up left them and as they are published. The suite starts
// the Config task with a chosen FPGA version, and the first test reads the stored items back. The
// other two put recording functions in place that append to g_items, then call the version object
// directly and compare the list.
std::vector<std::pair<int, std::string>> g_items;

int record_item(dev_info_record_t record)
{
    EXPECT_EQ(record.index, 0);
    g_items.emplace_back(record.item, record.value);
    return 1;
}

int record_series(int item, int index, const char* value)
{
    EXPECT_EQ(index, 0);
    g_items.emplace_back(item, value);
    return 1;
}

class Versions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        // Split by digits from the low end: 34 is the low field, 2 the middle one and 1 the high
        // one, giving "34", "02" and "01".
        options.fpga_version = 0x1234;
        vek_test::start_config_task(options);
    }
    static std::string item(int n)
    {
        dev_info_record_t record{};
        record.item = n;
        EXPECT_EQ(dev_if_get_device_info(&record), 1) << n;
        return record.value;
    }
};

TEST_F(Versions, StartUpPublishesSeriesSoftwareAndFpgaFields)
{
    // The shipped unit is of the larger series.
    EXPECT_EQ(item(DEV_INFO_SERIES_NAME), "TOVANX");
    EXPECT_EQ(item(DEV_INFO_SOFTWARE_VERSION), "2.01.01.21R2");
    EXPECT_EQ(item(DEV_INFO_FPGA_VERSION_LOW), "34");
    EXPECT_EQ(item(DEV_INFO_FPGA_VERSION_MID), "02");
    EXPECT_EQ(item(DEV_INFO_FPGA_VERSION_HIGH), "01");
}

TEST_F(Versions, ItemsInTheirOrder)
{
    g_items.clear();
    // Both recorders append to the same list, so the order is checked across the driver's writer
    // and the publisher together.
    drv_set_device_info_writer(record_series);
    cfg_version_t::set_publisher(record_item);
    cfg_version_t::get_instance().init_versions();
    cfg_version_t::set_publisher(nullptr);
    EXPECT_EQ(g_items, (std::vector<std::pair<int, std::string>>{
                           {14, "TOVANX"}, {1, "2.01.01.21R2"}, {3, "34"}, {4, "02"}, {5, "01"}}));
}

TEST_F(Versions, FieldsAreLowerCaseHexOfAtLeastTwoDigits)
{
    cfg_version_t::set_publisher(record_item);
    // 10 shows the padding and the lower case; 0x1234 shows that two digits are a minimum and
    // longer values are not cut.
    const std::pair<int, const char*> cases[] = {{0, "00"}, {10, "0a"}, {255, "ff"}, {0x1234, "1234"}};
    for (const auto& c : cases) {
        g_items.clear();
        cfg_version_t::get_instance().set_hard_version_item(4, c.first);
        ASSERT_EQ(g_items.size(), 1u);
        EXPECT_EQ(g_items[0], std::make_pair(4, std::string(c.second)));
    }
    cfg_version_t::set_publisher(nullptr);
}

}  // namespace

/*
 * Formats the software version and the FPGA version fields as text and hands each one as a
 * device-information record to a replaceable sink. The start-up sequence sends the series name
 * through the driver first, then the texts built here, which meet in one helper. That helper picks
 * the sink at the moment of the call, so a replacement has to be set before the items are sent. It
 * copies without a bound of its own, so its callers check the length first.
 */
#include "cfg/root/cfg_version.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"

const char* const CFG_SOFTWARE_VERSION = "2.01.01.21R2";

namespace {

std::atomic<cfg_version_t::publish_fn> g_publisher{nullptr};

void publish(int item, const std::string& text)
{
    dev_info_record_t record{};
    record.item = item;
    record.index = 0;
    std::memcpy(record.value, text.c_str(), text.size() + 1);
    // Read once into a local, so the null test and the call see the same pointer.
    cfg_version_t::publish_fn fn = g_publisher;
    (fn != nullptr ? fn : dev_if_set_device_info)(record);
}

}  // namespace

cfg_version_t& cfg_version_t::get_instance()
{
    static cfg_version_t instance;
    return instance;
}

void cfg_version_t::set_publisher(publish_fn fn)
{
    g_publisher = fn;
}

void cfg_version_t::init_versions()
{
    drv_if_t::get_instance().publish_series_name();
    _init_soft_version();
    init_hard_version();
}

void cfg_version_t::_init_soft_version()
{
    const std::string version = CFG_SOFTWARE_VERSION;
    if (version.size() >= sizeof(dev_info_record_t::value)) {
        console_line("vertion.size() = %zu\n", version.size());
        console_line("sizeof(system_soft_version.ver_name) = %zu\n", sizeof(dev_info_record_t::value));
        err_lib_pointer_error("_init_soft_version");
        return;
    }
    publish(DEV_INFO_SOFTWARE_VERSION, version);
}

void cfg_version_t::init_hard_version()
{
    drv_if_t& drv = drv_if_t::get_instance();
    set_hard_version_item(DEV_INFO_FPGA_VERSION_LOW, drv.get_fpga_version_low());
    set_hard_version_item(DEV_INFO_FPGA_VERSION_MID, drv.get_fpga_version_mid());
    set_hard_version_item(DEV_INFO_FPGA_VERSION_HIGH, drv.get_fpga_version_high());
}

void cfg_version_t::set_hard_version_item(int item, int value)
{
    // The width is a minimum that pads but does not cut: 5 gives "05", 26 gives "1a" and 300 gives
    // "12c".
    std::ostringstream text;
    text.width(2);
    text.fill('0');
    text << std::hex << value;
    if (text.str().size() >= sizeof(dev_info_record_t::value)) {
        err_lib_print_error("string version length too long");
        return;
    }
    publish(item, text.str());
}

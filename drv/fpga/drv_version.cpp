/*
 * Hands the unit's series name to a writer kept in an atomic pointer, which must be installed
 * before publishing.
 */
#include "drv/fpga/drv_version.h"

#include <atomic>

#include <glog/logging.h>

namespace {
std::atomic<drv_device_info_writer_t> g_writer{nullptr};
}

void drv_set_device_info_writer(drv_device_info_writer_t writer)
{
    g_writer.store(writer);
}

void drv_version_t::publish_series_name()
{
    // One load, so the pointer tested is the one called.
    drv_device_info_writer_t writer = g_writer.load();
    if (!writer) {
        LOG(WARNING) << "series name " << get_series_name() << " not published: no device-information store";
        return;
    }
    writer(DRV_DEVICE_INFO_SERIES_NAME, 0, get_series_name());
}

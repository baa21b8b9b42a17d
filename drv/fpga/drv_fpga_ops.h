// Operations of the FPGA area that callers above the drivers use without
// reaching a driver object: the series of the unit, the device-information
// writer the version driver publishes through, and the progress callback of
// the wave download.
#pragma once

#include <string>

enum {
    DRV_SERIES_TOVAN = 0,  // the larger series
    DRV_SERIES_MIREL = 1,  // the smaller series
};

// The series of a unit whose product id was never given or is not known.
constexpr int DRV_SERIES_DEFAULT = DRV_SERIES_MIREL;

// Chooses the series from the product id, once at start-up before the
// hardware bring-up: ids beginning with "MIREL" or "TOVAN" (any case) name
// their series; any other id gives the default series, with a warning.
// Answers the series chosen.
int drv_select_series(const std::string& product_id);
// The chosen series: 1 smaller (mirel), 0 larger (tovan).
int drv_get_series();

// Device-information item of the series name.
constexpr int DRV_DEVICE_INFO_SERIES_NAME = 14;

// Stores a device-information item (item, index, value text); the device
// services install theirs at start-up. Answers 1 when stored.
using drv_device_info_writer_t = int (*)(int item, int index, const char* value);
void drv_set_device_info_writer(drv_device_info_writer_t writer);

// The wave download's progress (drv_fpga.h, reg_write_fpga_block_buff):
// fraction reached and the result of the last transfer. Null for none. The
// callback is a member of the front panel's hook table (platform/ui_hooks.h).
using drv_block_progress_cb_t = void (*)(float fraction, int state);
void drv_set_block_transfer_progress_cb(drv_block_progress_cb_t cb);

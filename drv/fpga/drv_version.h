// The version driver family: the series name that the unit publishes as a
// device-information item, through the writer installed with
// drv_set_device_info_writer (drv_fpga_ops.h). One class per series.
#pragma once

#include "drv/fpga/drv_fpga_ops.h"

class drv_version_t {
public:
    virtual ~drv_version_t() = default;
    virtual const char* get_series_name() const = 0;
    // Stores the series name as item 14 (index 0); without a writer it is
    // logged only.
    void publish_series_name();
};

class drv_version_mirel_t : public drv_version_t {
public:
    const char* get_series_name() const override { return "MIRELX"; }
};

class drv_version_tovan_t : public drv_version_t {
public:
    const char* get_series_name() const override { return "TOVANX"; }
};

// The version driver family: the series name that the unit publishes as a
// device-information item. One class per series.
#pragma once

// Device-information item of the series name.
constexpr int DRV_DEVICE_INFO_SERIES_NAME = 14;

// Stores a device-information item (item, index, value text); the device
// services install theirs at start-up. Answers 1 when stored.
using drv_device_info_writer_t = int (*)(int item, int index, const char* value);
void drv_set_device_info_writer(drv_device_info_writer_t writer);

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

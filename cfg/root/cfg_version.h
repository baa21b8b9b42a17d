// Publishing of the unit's versions as device-information items at the
// Config task's start-up: the series name (item 14), the software version
// (item 1) and the three FPGA version fields (items 3, 4 and 5).
#pragma once

#include "dev/dev_types.h"

// The software version of this program.
extern const char* const CFG_SOFTWARE_VERSION;  // "2.01.01.21R2"

class cfg_version_t {
public:
    // Stores one item; dev_if_set_device_info unless replaced.
    using publish_fn = int (*)(dev_info_record_t record);

    static cfg_version_t& get_instance();

    // All items in order: series name, software version, FPGA fields.
    void init_versions();
    // Items 3, 4 and 5 from the FPGA's version register.
    void init_hard_version();
    // The value as lower-case hexadecimal text of at least two digits.
    void set_hard_version_item(int item, int value);

    // Where items 1, 3, 4 and 5 go (null restores the device services);
    // the series name goes through the driver's writer. For tests.
    static void set_publisher(publish_fn fn);

private:
    cfg_version_t() = default;
    // Item 1; a text of 300 characters or more is reported, not published.
    void _init_soft_version();
};

// Records exchanged with the device services.
#pragma once

#include <stdint.h>

// One device-information item: number, index (0 everywhere) and its text.
struct dev_info_record_t {
    int32_t item;
    int32_t index;
    char value[300];
};
static_assert(sizeof(dev_info_record_t) == 308, "the record is 308 bytes");

// Device-information and customisation items.
enum dev_info_item_t {
    DEV_INFO_SOFTWARE_VERSION = 1,
    DEV_INFO_FPGA_VERSION_LOW = 3,   // bits 0-7 of the FPGA version
    DEV_INFO_FPGA_VERSION_MID = 4,   // bits 8-11
    DEV_INFO_FPGA_VERSION_HIGH = 5,  // bits 12-15
    DEV_INFO_SERIAL_NUMBER = 6,
    DEV_INFO_STARTUP_COUNT = 7,
    DEV_INFO_PRODUCT_TYPE = 8,
    DEV_INFO_USB_VID = 9,
    DEV_INFO_USB_PID = 10,
    DEV_INFO_MANUFACTURER = 13,
    DEV_INFO_SERIES_NAME = 14,
};

// The GPIB address, read or written directly in the caller's task.
struct gpib_addr_record_t {
    int write;    // 1 store the address, 0 read it
    int address;
    int ok;       // 1 done, 0 the file could not be opened
};

// The touch calibration exchanged with the touch-adjust service and filled
// by the calibration screen: after a calibration the four raw fields hold
// the readings at the screen's edges (coordinate 0 and size - 1).
struct ui_touch_adjust_record_t {
    int32_t operation;  // 0 read, 1 store (set by the service call)
    int32_t screen_x_a, screen_x_b, screen_y_a, screen_y_b;
    int32_t xMin, xMax, yMin, yMax;  // raw X at A and B, raw Y at A and B
    int32_t result;                  // after a read: non-zero when stored values exist
};
static_assert(sizeof(ui_touch_adjust_record_t) == 40, "the record is ten 32-bit ints");

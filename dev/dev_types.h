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

// What the built-in SCPI commands need of the device services: identity
// items for "*IDN?", the self-test for "*TST?", and settings loads for "*RST"
// and "STATus:PRESet". main.cpp installs the device services' hooks once at
// start-up (dev_install_scpi_hooks), before any SCPI input is run; each hook
// must answer promptly (from a cache, never waiting seconds), because it
// runs in the SCPI task.
//
// A hook left null behaves as a device that has nothing: an identity item
// stays empty, the self-test answers -1, the loads do nothing.
#pragma once

#include <cstddef>

struct scpi_device_hooks_t {
    // Copies the value of device-information item `item` (index 0) into
    // value, zero-terminated within size bytes. 1, or 0 on failure (value
    // unchanged). Items used: 1 software version, 6 serial number, 8 model.
    int (*get_device_info)(int item, char* value, size_t size);
    // The same for an item of the customisation file; item 13 manufacturer.
    int (*get_glemma_info)(int item, char* value, size_t size);
    // Runs the registered self-test in the calling task; -1 when none.
    int (*run_selftest)();
    // Loads a settings file: kind 0 the default settings ("*RST").
    int (*load_settings_file)(int kind, const char* name);
    // Loads the preset settings ("STATus:PRESet").
    int (*preset_settings)();
};

// A count that changes whenever an identity item changes: "*IDN?" answers
// its cached text while the count stays. Null (the default): rebuilt each
// time. scpi_set_device_hooks leaves it as it is.
void scpi_set_identity_version_hook(unsigned (*version)());
unsigned (*scpi_get_identity_version_hook())();

// Installs a copy of the hooks; null clears all of them.
void scpi_set_device_hooks(const scpi_device_hooks_t* hooks);
const scpi_device_hooks_t& scpi_get_device_hooks();
// Changes with every scpi_set_device_hooks.
unsigned scpi_device_hooks_generation();

// Installs the device services' identity, self-test and settings functions
// as the hooks. Run in the main thread before the tasks start.
void dev_install_scpi_hooks();

// Device-information and customisation items used by "*IDN?".
enum {
    SCPI_IDN_ITEM_SOFTWARE_VERSION = 1,
    SCPI_IDN_ITEM_SERIAL_NUMBER = 6,
    SCPI_IDN_ITEM_MODEL = 8,
    SCPI_IDN_ITEM_MANUFACTURER = 13,
    SCPI_IDN_VALUE_SIZE = 300,
};

/*
 * Keeps one table of device callbacks and a separate identity-version function, both replaceable
 * at run time. Each setter raises a shared generation counter, so a caller that remembers the
 * number can tell that the hooks were set again. The installer at the end fills both from the
 * device interface.
 */
#include "remote/scpi_device_hooks.h"

#include <cstdio>

#include "dev/dev_if.h"
#include "dev/dev_types.h"

namespace {

scpi_device_hooks_t g_hooks = {};
unsigned g_hooks_generation = 0;
unsigned (*g_identity_version)() = nullptr;

}  // namespace

void scpi_set_device_hooks(const scpi_device_hooks_t* hooks)
{
    // The table is copied, so the caller's may be a local; null leaves every hook null.
    g_hooks = hooks != nullptr ? *hooks : scpi_device_hooks_t{};
    ++g_hooks_generation;
}

void scpi_set_identity_version_hook(unsigned (*version)())
{
    g_identity_version = version;
    ++g_hooks_generation;
}

unsigned (*scpi_get_identity_version_hook())()
{
    return g_identity_version;
}

unsigned scpi_device_hooks_generation()
{
    return g_hooks_generation;
}

const scpi_device_hooks_t& scpi_get_device_hooks()
{
    // A reference to the live table: a later set shows through it.
    return g_hooks;
}

namespace {

int hook_item(int (*get)(dev_info_record_t*), int item, char* value, size_t size)
{
    dev_info_record_t rec{};
    rec.item = item;
    // Any result but 1 leaves value untouched.
    if (get(&rec) != 1) {
        return 0;
    }
    // Text longer than size - 1 characters is cut.
    snprintf(value, size, "%s", rec.value);
    return 1;
}

int hook_device_info(int item, char* value, size_t size)
{
    return hook_item(dev_if_get_device_info, item, value, size);
}

int hook_glemma_info(int item, char* value, size_t size)
{
    return hook_item(dev_if_get_glemma_info, item, value, size);
}

}  // namespace

void dev_install_scpi_hooks()
{
    scpi_device_hooks_t hooks{};
    hooks.get_device_info = hook_device_info;
    hooks.get_glemma_info = hook_glemma_info;
    hooks.run_selftest = dev_if_run_selftest;
    hooks.load_settings_file = dev_if_load_settings_file;
    hooks.preset_settings = dev_if_preset_settings;
    scpi_set_device_hooks(&hooks);
    scpi_set_identity_version_hook(dev_if_identity_version);
}

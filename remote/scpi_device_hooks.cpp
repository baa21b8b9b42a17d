#include "remote/scpi_device_hooks.h"

namespace {

scpi_device_hooks_t g_hooks = {};

}  // namespace

void scpi_set_device_hooks(const scpi_device_hooks_t* hooks)
{
    g_hooks = hooks != nullptr ? *hooks : scpi_device_hooks_t{};
}

const scpi_device_hooks_t& scpi_get_device_hooks()
{
    return g_hooks;
}

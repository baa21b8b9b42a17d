/*
 * Keeps an atomic pointer to the installed panel, read afresh by each panel_io() call; the object
 * stays its owner's and must outlive its use.
 */
#include "platform/panel_io.h"

#include <atomic>
#include <string>

namespace {
std::atomic<panel_io_t*> g_installed{nullptr};
}

panel_io_t& panel_io()
{
    panel_io_t* io = g_installed.load();
    return io ? *io : panel_io_default();
}

void panel_io_install(panel_io_t* io)
{
    g_installed.store(io);
}

std::string panel_gpio_file(int gpio, const char* name)
{
    return std::string(PANEL_GPIO_DIR) + "gpio" + std::to_string(gpio) + "/" + name;
}

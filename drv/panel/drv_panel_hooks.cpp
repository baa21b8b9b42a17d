/*
 * Keeps one process-wide function table behind a mutex; readers get a copy and call its functions
 * without the lock.
 */
#include "drv/panel/drv_panel_hooks.h"

#include <mutex>

namespace {

std::mutex g_lock;
drv_panel_hooks_t g_hooks;

}  // namespace

void drv_panel_hooks_install(const drv_panel_hooks_t& hooks)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_hooks = hooks;
}

drv_panel_hooks_t drv_panel_hooks()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_hooks;
}

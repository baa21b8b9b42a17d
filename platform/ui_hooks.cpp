/*
 * Keeps one process-wide hook table behind a mutex; readers get a copy, so a hook they call runs
 * after the lock is released.
 */
#include "platform/ui_hooks.h"

#include <mutex>

namespace {

struct table_t {
    std::mutex lock;
    ui_hooks_t hooks;
};

table_t& table()
{
    static table_t* t = new table_t;  // kept until the process ends
    return *t;
}

}  // namespace

void ui_hooks_install(const ui_hooks_t& hooks)
{
    table_t& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.hooks = hooks;
}

ui_hooks_t ui_hooks()
{
    table_t& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.hooks;
}

void ui_hooks_edit(void (*edit)(ui_hooks_t& hooks, const void* arg), const void* arg)
{
    table_t& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The mutex is not recursive, so edit must not call these functions.
    edit(t.hooks, arg);
}

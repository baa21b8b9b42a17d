// The screenshot description handed over by the UI (dev_if.h).
#include <mutex>

#include "dev/dev_if.h"

namespace {

std::mutex& lcd_info_lock()
{
    static std::mutex lock;
    return lock;
}

dev_lcd_info_t& lcd_info()
{
    // Static storage is zeroed before use, so plain fields read as zero until the first set.
    static dev_lcd_info_t info;
    return info;
}

}  // namespace

void dev_if_set_lcd_info(const dev_lcd_info_t* info)
{
    if (info == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lcd_info_lock());
    lcd_info() = *info;
}

dev_lcd_info_t dev_if_get_lcd_info()
{
    // The return value is copied while the guard is held, so no caller gets a half-replaced
    // description.
    std::lock_guard<std::mutex> guard(lcd_info_lock());
    return lcd_info();
}

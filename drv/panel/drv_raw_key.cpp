// Stand-in: the key input path records each raw key code (drv_raw_key.h).
#include "drv/panel/drv_raw_key.h"

#include <atomic>
#include <mutex>

#include "platform/panel_io.h"

namespace {

const size_t kKeptKeys = 1000;

struct keys_t {
    std::mutex lock;
    std::vector<int> codes;
};

keys_t& keys()
{
    static keys_t* k = new keys_t;  // kept until the process ends
    return *k;
}

std::atomic<void (*)()> g_click_request{nullptr};

void record(int raw_code)
{
    keys_t& k = keys();
    std::lock_guard<std::mutex> guard(k.lock);
    k.codes.push_back(raw_code);
    if (k.codes.size() > kKeptKeys) {
        k.codes.erase(k.codes.begin(), k.codes.begin() + static_cast<long>(k.codes.size() - kKeptKeys));
    }
    panel_io().raw_key_taken(raw_code);
}

}  // namespace

void ui_send_key_msg_by_raw_code(int raw_code)
{
    if (raw_code < 0) {
        return;
    }
    if (void (*request)() = g_click_request.load()) {
        request();  // the click comes before the key, as for a real press
    }
    record(raw_code);
}

void drv_raw_key_set_click_request(void (*request)()) { g_click_request.store(request); }

std::vector<int> drv_raw_keys()
{
    keys_t& k = keys();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.codes;
}

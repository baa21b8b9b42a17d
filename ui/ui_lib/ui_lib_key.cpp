// Stand-in: the raw-code key sender records each press (ui_lib_key.h).
#include "ui/ui_lib/ui_lib_key.h"

#include <mutex>

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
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

int ui_send_key_msg_by_raw_code(int raw_code)
{
    if (raw_code < 0) {
        return 0;
    }
    cfg_if_set_beeping(0);  // the click comes before the key, as for a real press
    record(raw_code);
    return 1;
}

std::vector<int> ui_lib_raw_keys()
{
    keys_t& k = keys();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.codes;
}

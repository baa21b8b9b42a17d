// The UI task's receiver, start-up list, key-to-focus message, screenshot
// description, text copy and key-sequence matchers (ui_if_task.h).
#include "ui/ui_if/ui_if_task.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "drv/panel/drv_lcd.h"
#include "ui/ui_if/ui_if_msg_class.h"
#include "ui/ui_if/ui_if_wm.h"

namespace {

// The task runs until the process ends, past the static clean-up: what it
// reads is made once and never destroyed.

std::mutex& init_cbs_lock()
{
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::vector<ui_if_task_init_cb_t>& init_cbs()
{
    static std::vector<ui_if_task_init_cb_t>& cbs = *new std::vector<ui_if_task_init_cb_t>;
    return cbs;
}

std::mutex& source_lock()
{
    static std::mutex& lock = *new std::mutex;
    return lock;
}

// The key and its state as the remote front-panel key gives them, and the
// handler's answer.
struct key_pair_t {
    int key;
    int state;
};
struct key_to_focus_record_t {
    const key_pair_t* pair;
    int result;
};

// The key goes to the focused window as the kit's key message, the key
// value as it came.
int send_message_to_focus_wm(const key_pair_t* pair)
{
    if (pair == nullptr) {
        return -1;
    }
    const ui_hwnd_t focus = ui_if_get_focus_wm();
    if (focus != 0) {
        ui_if_send_key_msg_to_focus_wm(focus, ui_if_key_info_t{pair->key, pair->state});
    } else {
        UI_IF_ERROR("the focus hwnd is 0");
    }
    return 0;
}

class ui_key_to_focus_msg : public ui_msg_class_t<ui_key_to_focus_msg> {
    friend class ui_msg_class_t<ui_key_to_focus_msg>;

public:
    int deal_message(message_envelope_t* envelope) override
    {
        key_to_focus_record_t* record = static_cast<key_to_focus_record_t*>(get_payload(envelope));
        if (record == nullptr) {
            return 0;
        }
        record->result = send_message_to_focus_wm(record->pair);
        return 0;
    }

private:
    ui_key_to_focus_msg() { set_expected_length(static_cast<int>(sizeof(void*))); }
};

MultThreadMutex& virtual_key_lock()
{
    static MultThreadMutex& lock = *new MultThreadMutex;
    return lock;
}

// A send the UI refused (not yet registered, dropped) is tried again this
// many times in all before the caller hears of the failure.
constexpr int kVirtualKeyTries = 3;

uint8_t key_patterns[2][6];
uint8_t key_history[7];

}  // namespace

message_receive_t& ui_if_task_receiver()
{
    static message_receive_t& receiver = *new message_receive_t;
    return receiver;
}

void ui_if_task_add_init_cb(ui_if_task_init_cb_t cb)
{
    std::lock_guard<std::mutex> guard(init_cbs_lock());
    init_cbs().push_back(cb);
}

void ui_if_task_run_init_cbs()
{
    std::vector<ui_if_task_init_cb_t> cbs;
    {
        std::lock_guard<std::mutex> guard(init_cbs_lock());
        cbs = init_cbs();
    }
    for (ui_if_task_init_cb_t cb : cbs) {
        if (cb != nullptr) {
            cb(ui_if_task_receiver());
        }
    }
}

void ui_if_task_add_source_module(int module_id)
{
    std::lock_guard<std::mutex> guard(source_lock());
    ui_if_task_receiver().add_source_module(module_id);
}

void ui_key_to_focus_msg_register(message_receive_t& receiver)
{
    ui_key_to_focus_msg::register_with(receiver);
}

int ui_virtual_key_to_focus(int key, int state)
{
    virtual_key_lock().lock();
    const key_pair_t pair{key, state};
    key_to_focus_record_t record{&pair, 1};
    message_send_t sender(MOD_ID_UI);
    for (int tries = 0; record.result != 0 && tries < kVirtualKeyTries; ++tries) {
        sender.send_sync(message_wait_for_id(&ui_key_to_focus_msg::id()), &record, sizeof(record));
    }
    virtual_key_lock().unlock();
    return record.result == 0 ? 0 : -1;
}

void ui_screen_bmp_config()
{
    dev_lcd_info_t info;
    info.width = static_cast<uint32_t>(lcd_get_width());
    info.height = static_cast<uint32_t>(lcd_get_height());
    info.bits_per_pixel = 24;
    info.bytes_per_pixel = 4;
    info.frame_buffer = reinterpret_cast<uintptr_t>(lcd_get_screen_address());
    info.back_buffer = reinterpret_cast<uintptr_t>(lcd_get_back_buffer_address());
    info.size = info.width * info.height * 24;
    dev_if_set_lcd_info(&info);
}

char* ui_if_strdup(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(gos_malloc(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

void ui_key_sequence_set(int slot, const uint8_t pattern[6])
{
    if (slot < 0 || slot > 1 || pattern == nullptr) {
        return;
    }
    std::memcpy(key_patterns[slot], pattern, 6);
}

void ui_key_sequence_push(uint8_t byte)
{
    std::memmove(key_history + 1, key_history, sizeof(key_history) - 1);
    key_history[0] = byte;
}

int ui_key_sequence_match()
{
    for (int p = 0; p < 2; ++p) {
        bool equal = true;
        for (int i = 0; i < 6 && equal; ++i) {
            equal = key_history[i] == 0 || key_history[i] == key_patterns[p][i];
        }
        if (equal) {
            std::memset(key_history, 0, 6);
            return p;
        }
    }
    return 2;
}

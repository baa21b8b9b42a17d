// The settings-changed flag of the configuration root, the save of the
// current settings file and its messages.
#pragma once

#include <atomic>

#include "core/message.h"

// The current settings file, rewritten by every save.
extern const char* const CFG_CURRENT_SETTINGS_FILE;  // "usr/config/VEK_config.xml"

class cfg_settings_save_t {
public:
    // Start-up, run by the root's init: hands the device layer the refresh
    // callback, writes the built-in defaults to the defaults file, loads and
    // applies the power-on settings file, then clears the flag.
    void startup();
    // Writes the current settings file when the flag is set or force is
    // true, then clears the flag and flushes the file system.
    void save(bool force);
    // Set by the dispatcher after every set request.
    void set_changed() { changed_ = true; }
    bool is_changed() const { return changed_; }

private:
    // Written only in the Config task; atomic so that other threads may
    // look at it.
    std::atomic<bool> changed_{false};
};

// The root's save-all into the settings file at the path.
void cfg_settings_save_to_file(const char* path);

// Posts the save-if-changed request to the Config task and returns the
// send result (-13 when there is no message id); it does not wait.
int cfg_if_save();
// The device layer's refresh callback: posts the reload of the settings
// file at the path (a constant name) to the Config task and returns.
void cfg_if_inform_update(const char* path);

// Registers the settings messages with the Config task's receiver.
void cfg_save_register_messages(message_receive_t& receiver);

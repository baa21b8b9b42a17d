// The settings-changed flag of the configuration root, the save of the
// current settings file and its messages. The steps pass the platform's
// fault points (platform/plat.h): "settings.defaults_written" and
// "settings.completed" at start-up, "settings.written" and
// "settings.synced" in a save, "settings.save_as.read" and
// "settings.save_as.copied" in a save-as, besides the file writer's own.
#pragma once

#include <atomic>
#include <string>

#include "core/message.h"

// The current settings file, rewritten by every save.
extern const char* const CFG_CURRENT_SETTINGS_FILE;  // "usr/config/VEK_config.xml"

class cfg_settings_save_t {
public:
    // Start-up, run by the root's init: hands the device layer the refresh
    // callback, has it write the built-in defaults to the defaults file,
    // loads and applies the settings file the power-on type names, then
    // clears the flag.
    void startup();
    // Writes the current settings file when the flag is set or force is
    // true, then clears the flag and flushes the file system.
    void save(bool force);
    // Saves, then copies the current settings file to the path: a plain
    // ".xml" name in a folder inside the local store ("usr/usr") or on the
    // USB stick, written as a temporary file renamed into place. 1, or -13
    // with nothing written for any other path or a failed copy.
    int save_as(const std::string& path);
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

// Posts the power-on type's change (stored by the device layer, then a
// forced save) and returns the send result; it does not wait.
int cfg_if_save_power_on(int type);
// Stores the current settings under the path (see save_as); the request's
// result.
int cfg_if_save_as_current_config(std::string* path);

// Posts the save-if-changed request to the Config task and returns the
// send result (-13 when there is no message id); it does not wait.
int cfg_if_save();
// The device layer's refresh callback: posts the reload of the settings
// file at the path (a constant name) to the Config task and returns the
// send result (-13 when there is no message id); it does not wait.
int cfg_if_inform_update(const char* path);

// Registers the settings messages with the Config task's receiver.
void cfg_save_register_messages(message_receive_t& receiver);

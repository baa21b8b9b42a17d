// The settings files of the configuration and their root elements. Every
// settings file has the same layout: the channel keys below "ch_0:" and
// "ch_1:" (sections "bswv:", "wv_main:" and those of the channel modes),
// then the device-wide sections directly below the root.
#pragma once

extern const char* const CFG_DEFAULT_SETTINGS_FILE;  // "usr/config/VEK_default.xml"
extern const char* const CFG_DEFAULT_SETTINGS_ROOT;  // "vek_default_root"
extern const char* const CFG_SETTINGS_ROOT;          // "vek_config", the current settings file

// The root element of a settings file: the defaults file's own, "vek_config"
// for every other.
const char* cfg_settings_root_of(const char* path);
// The file a Last power-on loads: the current settings file, opened with its
// root element (a missing or unreadable file starts empty and is completed
// from the settings in force after the load). Reset, when given, tells
// whether a file that was there could not be read and was kept aside.
const char* cfg_settings_power_on_file(bool* reset = nullptr);

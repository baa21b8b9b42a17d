// The instrument's own files, relative to the application directory, each
// named once here. Which settings live where:
// - the current settings (every channel, mode and instrument setting the
//   configuration keeps) in VEK_FILE_SETTINGS, rewritten by every save; the
//   built-in defaults, the power-on choice "default", in
//   VEK_FILE_DEFAULT_SETTINGS; a user's saved settings wherever save-as put
//   them;
// - the user's system settings (power-on choice, language, start-up count,
//   GPIB address, the overload-protection flag, the flash-service switch)
//   in VEK_FILE_USER_SYSTEM_INFO;
// - the factory's identity (serial number, product type and id) in
//   VEK_FILE_FACTORY_SYSTEM_INFO, and the upgrade information beside it;
// - the series' ranges in VEK_FILE_LIMITS, copied at start-up from the
//   series' shipped file;
// - the calibration records as they were before the last clear or save in
//   VEK_FILE_CALI_BACKUP (the records themselves live in the flash).
#pragma once

inline constexpr char VEK_FILE_SETTINGS[] = "usr/config/VEK_config.xml";
inline constexpr char VEK_FILE_DEFAULT_SETTINGS[] = "usr/config/VEK_default.xml";
inline constexpr char VEK_FILE_USER_SYSTEM_INFO[] = "usr/config/VEK_usr_system_info.xml";
inline constexpr char VEK_FILE_FACTORY_SYSTEM_INFO[] = "firmdata0/VEK_system_info.xml";
inline constexpr char VEK_FILE_UPGRADE_INFO[] = "firmdata0/VEK_glemma_config_info.xml";
inline constexpr char VEK_FILE_LIMITS[] = "config/VEK_limit_data.xml";
inline constexpr char VEK_FILE_CALI_BACKUP[] = "usr/config/cali_backup.bin";

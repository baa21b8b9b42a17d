// Storage of the unit: the data file system (erase and write its image, or
// attach and mount it) and the remounts of the calibration-data partition
// around writes into it.
#pragma once

#include <string>

void format_fs(const std::string& device, const std::string& image, const std::string& start,
               const std::string& count);
int mount_new_rootfs();

int firmdata_remount_rw();
int firmdata_remount_ro();

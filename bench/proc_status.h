// A field of a process's /proc/<pid>/status in KiB or as a count
// ("VmRSS:", "RssAnon:", "Threads:"); -1 when it is not there.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <fstream>
#include <string>

inline long proc_status_field(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    return -1;
}

/*
 * Extracts the board name from the cpuinfo text: the reader fills a zeroed buffer for the parser,
 * so a failed open or read yields an empty name.
 */
#include "platform/board_name.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <glog/logging.h>

#include <string>

#include "platform/plat.h"

void get_hardware_name_from_text(const char* cpuinfo, char* name, size_t size)
{
    if (cpuinfo == nullptr || name == nullptr) {
        LOG(FATAL) << "the pointer is NULL";
    }
    if (size == 0) {
        return;
    }
    name[0] = '\0';
    const char* start = strstr(cpuinfo, "Hardware\t: ");
    if (start == nullptr) {
        return;
    }
    start += strlen("Hardware\t: ");
    const char* end = strstr(start, "Revision\t: ");
    // With equal pointers the unsigned length below would wrap around from 0 - 1.
    if (end == nullptr || end == start) {
        return;
    }
    size_t len = static_cast<size_t>(end - start) - 1;  // less the line break
    // With size 4, a 6-character name keeps 3 characters plus the terminator.
    if (len >= size) {
        len = size - 1;
    }
    memcpy(name, start, len);
    name[len] = '\0';
}

const char* get_hardware_name()
{
    // Static, so the returned pointer outlives the call; the next call rewrites the same buffer.
    static char name[256];
    char text[2001] = {0};
    std::string path = plat_product_path("/proc/cpuinfo");
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ssize_t n = ::read(fd, text, 2000);
        if (n > 0) {
            text[n] = '\0';
        }
        ::close(fd);
    }
    get_hardware_name_from_text(text, name, sizeof(name));
    return name;
}

// Writes a file so that it is always either the old or the new one: the
// bytes go to a temporary file of a unique name in the same folder, which is
// flushed, given its mode and renamed over the target. On any failure the
// temporary file is removed and the target is left as it was.
#pragma once

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

struct atomic_file_options_t {
    mode_t mode = 0644;
    // Flushes the folder after the rename, so the new name survives a power cut.
    bool sync_dir = false;
    // When set, receives the stat of the file once it is in place.
    struct stat* result = nullptr;
};

// Writes size bytes of data as path. True when the file is in place.
bool atomic_file_write(const std::string& path, const void* data, size_t size,
                       const atomic_file_options_t& options = atomic_file_options_t());

// Streaming form: write gets the temporary file's descriptor and answers
// whether it wrote everything.
bool atomic_file_write_with(const std::string& path, const std::function<bool(int fd)>& write,
                            const atomic_file_options_t& options = atomic_file_options_t());

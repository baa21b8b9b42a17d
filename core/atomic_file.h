// Writes a file so that it is always either the old or the new one: the
// bytes go to a temporary file of a unique name in the same folder, which is
// flushed, given its mode and renamed over the target. On any failure the
// temporary file is removed and the target is left as it was. The steps
// pass the platform's fault points "atomic.created", "atomic.written",
// "atomic.synced" (with sync_file), "atomic.renamed" and "atomic.dir_synced"
// (with sync_dir), each with the target's path.
#pragma once

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct atomic_file_options_t {
    mode_t mode = 0644;
    // Flushes the file before the rename, so its bytes survive a power cut.
    // A file that only readers of the running process look at may skip it:
    // the rename alone keeps every reader on the old or the new text.
    bool sync_file = true;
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

// True when name is a non-empty name, then before, then six letters or
// digits (the unique part mkostemp gives a temporary file).
bool atomic_file_has_unique_suffix(const std::string& name, const std::string& before);
// The full paths of the regular files of dir whose names match.
std::vector<std::string> atomic_file_matching(const std::string& dir,
                                              const std::function<bool(const std::string&)>& match);

// True for a name this writer gives its temporary files ("<name>.tmpXXXXXX").
bool atomic_file_is_temporary_name(const std::string& name);

// The full paths of the temporary files this writer left in dir (a process
// that ended between writing one and putting it in place). Only a start,
// before any writer runs, may remove them.
std::vector<std::string> atomic_file_leftovers(const std::string& dir);

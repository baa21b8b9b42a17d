// Large files written behind their writer.
//
// A wave upload hands its bytes over and goes on: a background thread
// writes each file at once and atomically (a temporary file in the same
// folder, fsync, rename, mode 0644), in the order handed over; of bytes
// handed over for a path that is still waiting, only the newest are
// written. Until then, and afterwards while the file on disk is the one it
// wrote, the store answers reads of that path from memory, so a selection
// right after an upload does not wait for the disk nor read the file back.
//
// Whoever looks at the folder itself (a listing, a delete, a copy into it)
// waits for the pending writes first. The process waits for all of them in
// its clean-up, so an upload survives a regular stop.
#pragma once

#include <stddef.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Bytes owned elsewhere and shared: a part of one buffer.
struct shared_bytes_t {
    std::shared_ptr<const std::string> owner;
    size_t offset = 0;
    size_t size = 0;

    const char* data() const { return owner ? owner->data() + offset : nullptr; }
};

// An empty buffer for bytes to hand over: one the store let go of and
// nobody holds any more (its memory is already in use), or a new one.
// Bytes handed over must lie in such a buffer.
std::shared_ptr<std::string> file_store_buffer();

// Hands bytes over to be written as path. Waits only while the bytes
// already waiting exceed the store's bound.
void file_store_write(const std::string& path, shared_bytes_t bytes);

// True with the bytes of path when a handed-over write of it is waiting or
// running, or when the file on disk is still the one the store wrote.
bool file_store_read(const std::string& path, shared_bytes_t* out);

// True when path is a regular file on disk or a write of it is waiting.
bool file_store_exists(const std::string& path);

// Waits until no write of path is waiting or running.
void file_store_wait(const std::string& path);

// Waits until every handed-over write is done.
void file_store_wait_all();

// A handed-over write that failed (nothing newer was handed over for its
// path): the path and the errno of the failure. Its temporary file is gone.
struct file_store_failure_t {
    std::string path;
    int error = 0;
};
// The failures since the last call, oldest first; taking them forgets them.
// The newest FILE_STORE_MAX_FAILURES are kept.
constexpr size_t FILE_STORE_MAX_FAILURES = 20;
std::vector<file_store_failure_t> file_store_take_failures();

// The sizes of the writes waiting or running for files directly in dir, by
// file name.
std::map<std::string, size_t> file_store_waiting_in(const std::string& dir);

// The temporary files of uploads left in dir by a process that ended before
// putting them in place: the atomic writer's, and those of earlier builds
// ("<wave>.bin.XXXXXX"). Only a start, before any upload, may remove them.
std::vector<std::string> file_store_leftovers(const std::string& dir);

// The file-system calls the output writer makes, gathered in one table so that a test can
// make any of them fail at a chosen call without a failing disk.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace korvelin {

struct OutputSystemCalls {
    int (*OpenAt)(int directory, const char* name, int flags, mode_t mode);
    ssize_t (*Write)(int fd, const void* bytes, std::size_t size);
    int (*Fsync)(int fd);
    int (*Close)(int fd);
    int (*LinkAt)(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
    int (*RenameAt)(int fromDirectory, const char* from, int toDirectory, const char* to);
    int (*UnlinkAt)(int directory, const char* name, int flags);
    int (*Fchmod)(int fd, mode_t mode);
};

// The calls of the system itself.
const OutputSystemCalls& SystemOutputCalls();

// The calls the writer makes now: the system's unless a test put others in their place.
const OutputSystemCalls& OutputCalls();

// Test support: makes the writer use `calls` until RestoreOutputCalls.
void ReplaceOutputCalls(const OutputSystemCalls& calls);
void RestoreOutputCalls();

} // namespace korvelin

// The output writer's file-system calls: the system's own, or a test's in their place.
#include "output/output_system_calls.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvelin {
namespace {

const OutputSystemCalls systemCalls = {
    // openat takes its mode through "...", so it cannot be named as a pointer itself.
    [](int directory, const char* name, int flags, mode_t mode) {
        return ::openat(directory, name, flags, mode);
    },
    ::write,
    ::fsync,
    ::close,
    ::linkat,
    ::renameat,
    ::unlinkat,
    ::fchmod,
};

OutputSystemCalls currentCalls = systemCalls;

} // namespace

const OutputSystemCalls& SystemOutputCalls() {
    return systemCalls;
}

const OutputSystemCalls& OutputCalls() {
    return currentCalls;
}

void ReplaceOutputCalls(const OutputSystemCalls& calls) {
    currentCalls = calls;
}

void RestoreOutputCalls() {
    currentCalls = systemCalls;
}

} // namespace korvelin

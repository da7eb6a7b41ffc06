// Making the output writer's file-system calls fail at a chosen call, in-process: a test
// names the call, which of its calls fails (counted from 1) and the error it gives.
// Header-only and free of Qt, so that core and tool tests can use it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>

#include "output/output_system_calls.h"

namespace korvelin::testing {

enum class OutputCall { OpenAt, Write, Fsync, Close, LinkAt, RenameAt, UnlinkAt, Fchmod };

struct OutputFault {
    OutputCall Call;
    int Nth;             // 1 for the first call of that kind; 0 for none
    int Error;           // errno of the failing call
    int Signal = 0;      // when set, this signal is raised at that call instead, which then goes on
    bool Onward = false; // the calls after the Nth fail too
};

// Installs a fault for its lifetime; writes are cut to 4096 bytes a call. `unnamedFiles` false
// makes O_TMPFILE unsupported, as on file systems without it, so that named temporary files are
// used.
class InjectedOutputFault {
public:
    explicit InjectedOutputFault(OutputFault fault, bool unnamedFiles = true) {
        State() = {fault, unnamedFiles, {}};
        ReplaceOutputCalls({
            [](int d, const char* n, int f, mode_t m) {
                if ((f & O_TMPFILE) == O_TMPFILE && !State().UnnamedFiles) {
                    return Failed<int>(EOPNOTSUPP);
                }
                return Fails(OutputCall::OpenAt) ? Failed<int>()
                                                 : SystemOutputCalls().OpenAt(d, n, f, m);
            },
            [](int fd, const void* b, std::size_t s) {
                // Short writes, as a slow or nearly full disk gives them.
                return Fails(OutputCall::Write)
                           ? Failed<ssize_t>()
                           : SystemOutputCalls().Write(fd, b, std::min<std::size_t>(s, 4096));
            },
            [](int fd) {
                return Fails(OutputCall::Fsync) ? Failed<int>() : SystemOutputCalls().Fsync(fd);
            },
            [](int fd) {
                // A failing close still closes, as the system's does.
                const int closed = SystemOutputCalls().Close(fd);
                return Fails(OutputCall::Close) ? Failed<int>() : closed;
            },
            [](int fd, const char* f, int td, const char* t, int fl) {
                return Fails(OutputCall::LinkAt) ? Failed<int>()
                                                 : SystemOutputCalls().LinkAt(fd, f, td, t, fl);
            },
            [](int fd, const char* f, int td, const char* t) {
                return Fails(OutputCall::RenameAt) ? Failed<int>()
                                                   : SystemOutputCalls().RenameAt(fd, f, td, t);
            },
            [](int d, const char* n, int f) {
                return Fails(OutputCall::UnlinkAt) ? Failed<int>()
                                                   : SystemOutputCalls().UnlinkAt(d, n, f);
            },
            [](int fd, mode_t m) {
                return Fails(OutputCall::Fchmod) ? Failed<int>()
                                                 : SystemOutputCalls().Fchmod(fd, m);
            },
        });
    }
    ~InjectedOutputFault() { RestoreOutputCalls(); }
    InjectedOutputFault(const InjectedOutputFault&) = delete;
    InjectedOutputFault& operator=(const InjectedOutputFault&) = delete;

    // How many calls of `call` were made.
    static int Count(OutputCall call) { return State().Counts[static_cast<int>(call)]; }

private:
    struct Faults {
        OutputFault Fault;
        bool UnnamedFiles;
        int Counts[8];
    };
    static Faults& State() {
        static Faults state;
        return state;
    }
    static bool Fails(OutputCall call) {
        const int count = ++State().Counts[static_cast<int>(call)];
        const OutputFault& fault = State().Fault;
        if (fault.Call != call || fault.Nth == 0 || count < fault.Nth ||
            (count > fault.Nth && !fault.Onward)) {
            return false;
        }
        if (State().Fault.Signal != 0) {
            std::raise(State().Fault.Signal);
            return false;
        }
        return true;
    }
    template <typename Result> static Result Failed(int error = State().Fault.Error) {
        errno = error;
        return -1;
    }
};

} // namespace korvelin::testing

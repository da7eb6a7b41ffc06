// Output files staged under temporary names; an interrupting signal removes them as well.
#include "staged_outputs.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace korvelin::batch {
namespace {

// The temporary files of the running process, for the signal handler, which may only call
// async-signal-safe functions and so cannot walk a std::vector.
constexpr int MaxStaged = 8;
constexpr std::size_t MaxPathBytes = 4096;
std::array<std::array<char, MaxPathBytes>, MaxStaged> pendingPaths;
volatile std::sig_atomic_t pendingCount = 0;

void RemovePendingAndDie(int signal) {
    for (int i = 0; i < pendingCount; ++i) {
        if (pendingPaths[static_cast<std::size_t>(i)][0] != '\0') {
            ::unlink(pendingPaths[static_cast<std::size_t>(i)].data());
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        std::signal(signal, RemovePendingAndDie);
    }
}

void Forget(const std::filesystem::path& temporary) {
    for (int i = 0; i < pendingCount; ++i) {
        auto& slot = pendingPaths[static_cast<std::size_t>(i)];
        if (temporary.native() == slot.data()) {
            slot[0] = '\0';
        }
    }
}

std::string Describe(const std::filesystem::path& target, int error) {
    return "Cannot write " + target.string() + ": " + std::generic_category().message(error);
}

} // namespace

StagedOutputs::StagedOutputs() {
    InstallHandlers();
}

StagedOutputs::~StagedOutputs() {
    for (const Entry& entry : entries_) {
        if (!entry.Temporary.empty()) {
            Forget(entry.Temporary);
            ::unlink(entry.Temporary.c_str());
        }
    }
}

bool StagedOutputs::Stage(const std::filesystem::path& target, std::filesystem::path& temporary,
                          std::string& error) {
    // Found now rather than when the temporary file cannot replace it, after other outputs
    // of the run may already be in place.
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) {
        error = Describe(target, EISDIR);
        return false;
    }
    const std::filesystem::path directory = target.parent_path();
    std::string name = ((directory.empty() ? std::filesystem::path(".") : directory) /
                        ("." + target.filename().string() + ".partial-XXXXXX"))
                           .string();
    if (pendingCount >= MaxStaged || name.size() >= MaxPathBytes) {
        error = Describe(target, ENAMETOOLONG);
        return false;
    }
    // Registered before the file exists, so that a signal between the two leaves nothing.
    auto& slot = pendingPaths[static_cast<std::size_t>(pendingCount)];
    std::memcpy(slot.data(), name.c_str(), name.size() + 1);
    pendingCount = pendingCount + 1;
    const int fd = ::mkstemp(slot.data());
    if (fd < 0) {
        slot[0] = '\0';
        error = Describe(target, errno);
        return false;
    }
    ::close(fd);
    name = slot.data();
    entries_.push_back({target, name});
    temporary = name;
    return true;
}

bool StagedOutputs::Commit(std::string& error) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (Entry& entry : entries_) {
        ::chmod(entry.Temporary.c_str(), 0666 & ~mask);
        if (::rename(entry.Temporary.c_str(), entry.Target.c_str()) != 0) {
            error = Describe(entry.Target, errno);
            return false;
        }
        Forget(entry.Temporary);
        entry.Temporary.clear();
    }
    return true;
}

} // namespace korvelin::batch

// The plain steps of writing an output: following links, writing every byte, and writing a
// device, FIFO or socket in place. All system calls go through OutputCalls().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvelin {

// The name that is finally written when `path` is a chain of symbolic links; it need not
// exist. False with the system's error for a loop or an unreadable link.
bool FollowLinks(std::filesystem::path path, std::filesystem::path& final, int& error);

// Writes every byte, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes, int& error);

// Opens `path` (a device, FIFO or socket) and writes `bytes` to it straight through. A
// reader that has gone gives EPIPE, never SIGPIPE.
bool WriteInPlace(const std::filesystem::path& path, std::string_view bytes, std::string& reason);

} // namespace korvelin

// The plain steps of writing an output: following links, writing every byte, and writing a
// device, FIFO or socket in place. All system calls go through OutputCalls().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvelin {

// Who chose an output's name. A name the user gave is followed through links to the file it
// finally names. A name the program makes up itself (a settings record beside a table, the
// parts of a split) is predictable, so anyone who may write into its folder could plant a
// link there: such a name is never followed. A link standing under it is replaced itself,
// its target neither read nor written; a device, FIFO or socket there is refused.
enum class NamedBy {
    User,
    Program,
    ProgramAndFolder // the folder the file goes into is the program's too: not followed either
};

// The name that is finally written when `path` is a chain of symbolic links; it need not
// exist. False with the system's error for a loop or an unreadable link.
bool FollowLinks(std::filesystem::path path, std::filesystem::path& final, int& error);

// True when the writer writes `path` in place: it names (links followed) a device, FIFO or
// socket. A missing name, a file or a folder is not written in place.
bool IsWrittenInPlace(const std::filesystem::path& path);

// The folder of `final`, the name a file is finally written under: "." for a bare name.
std::filesystem::path FolderOfFinalName(const std::filesystem::path& final);

// The folder in which the file that `path` names is finally replaced, links followed.
std::filesystem::path FolderWritten(const std::filesystem::path& path);

// Writes every byte, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes, int& error);

// Reads up to `size` bytes into `bytes`, going on after short reads and interruptions, until
// the end of the file; `got` is the count read. False with errno set when a read fails.
bool ReadUpTo(int fd, void* bytes, std::size_t size, std::size_t& got);

// Opens `path` (a device, FIFO or socket) and writes `bytes` to it straight through. A
// reader that has gone gives EPIPE, never SIGPIPE.
bool WriteInPlace(const std::filesystem::path& path, std::string_view bytes, std::string& reason);

} // namespace korvelin

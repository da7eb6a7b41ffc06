// The one way the program writes a file: the bytes are made in memory first and then reach
// their target whole or not at all.
//
// A regular file is replaced through a temporary file in its own folder (unnamed where the
// system allows), flushed to disk before it takes the file's place and the folder after; it
// keeps the mode bits of the file it replaces and, where the runner may set them, its owner
// and group. A symbolic link is followed and its final target replaced; the link stays. A
// device, FIFO or socket is written in place. A folder, or a name that cannot be written,
// is refused and nothing changes. The temporary names are short and independent of the
// target's name, and an interrupting signal can remove them (UndoPendingOutputs).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "output/output_io.h" // NamedBy

namespace korvelin {

// Writes `size` bytes at `bytes` to `path` as above. On failure returns false with the
// system's reason in `error` (the caller names the file) and the target is as it was. A name
// the program chose itself (NamedBy::Program) is not followed: a link there is replaced.
bool WriteFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string& error, NamedBy namedBy = NamedBy::User);

} // namespace korvelin

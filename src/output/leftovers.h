// Hidden files that an earlier run of this program left in a folder when it was killed
// (kill -9, a crash) before it could remove them: ".korvelin-PID-N", staged outputs and kept
// previous versions. A later run that writes into the folder removes them.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvelin {

// True for a name the writer gives its hidden files: ".korvelin-" with a process id, "-" and
// a counter.
bool IsWriterFileName(std::string_view name);

// Removes from `folder` every such file or link that belongs to this user and whose process
// no longer runs. Files of a running process (this one too) and of other users stay.
void RemoveLeftovers(const std::filesystem::path& folder);

// RemoveLeftovers, at most once per folder in the life of this program.
void RemoveLeftoversOnce(const std::filesystem::path& folder);

} // namespace korvelin

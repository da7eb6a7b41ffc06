// The NWB file the window shows: read whole, once, when it is opened, so that every sweep
// shown and the hash its results name come from the same bytes, whatever happens to the file
// later. Its channels are the electrodes of its current-clamp series, and each electrode's
// sweeps are its series in the file's order (by sweep number, then name).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shown_sweeps.h"

namespace korvelin {

// Reads `path` (in a child process, as every NWB file is read); `channel` is its first
// electrode. Null on failure, with `error` saying why in a sentence that names the file.
std::shared_ptr<const SweepFile> OpenNwbSweepFile(const std::filesystem::path& path,
                                                  std::size_t& channel, std::string& error);

} // namespace korvelin

// The ABF recording the window shows: its header, read when it is opened, and its sweeps read
// one at a time through the same reading the tools use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shown_sweeps.h"
#include "files/abf/abf_layout.h"

namespace korvelin {

// The channels in a unit of potential, in the file's order: those the window can show.
std::vector<std::size_t> PotentialAbfChannels(const AbfLayout& layout);

// The channel a file opens at: the first in mV or µV, else the first in V.
std::optional<std::size_t> DefaultAbfChannel(const AbfLayout& layout);

// Reads the header of `path`; `channel` is the default one. Null on failure, with `error`
// saying why: a file that is no ABF recording, or one without a channel of potential (naming
// its channels and units).
std::shared_ptr<const SweepFile> OpenAbfSweepFile(const std::filesystem::path& path,
                                                  std::size_t& channel, std::string& error);

} // namespace korvelin

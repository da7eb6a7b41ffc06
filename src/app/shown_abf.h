// The ABF recording the window shows: its file, the channel and the sweep shown, and the
// measuring current the user gave for it. The samples of one sweep are read at a time, through
// the same reading the tools use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/abf/abf_layout.h"
#include "files/cpt/experiment_file.h"
#include "run/abf_reading.h"

namespace korvelin {

struct ShownAbf {
    std::filesystem::path Path;
    std::string FileName; // UTF-8
    AbfLayout Layout;
    std::size_t Channel = 0; // from 0
    std::size_t Sweep = 0;   // from 0
    // The current the user gave for a sweep whose protocol does not state it; kept for the
    // file's other sweeps.
    std::optional<std::string> GivenCurrent; // UTF-8
    // Where the current of the last Ctrl+click came from: "protocol" or "option" (given).
    std::string CurrentSource;
    // The reading of the sweep shown, for its protocol's current.
    std::shared_ptr<const AbfReading> Reading;

    std::size_t SweepCount() const { return Layout.Sweeps.size(); }
    std::string ChannelName() const;
    // The channel as korvelin-batch's --channel gives it: empty where it is the one that
    // korvelin-batch takes by itself, else its name, or its number where the name would find
    // another.
    std::string ChannelOption() const;
};

// The channels in a unit of potential, in the file's order: those the window can show.
std::vector<std::size_t> PotentialAbfChannels(const AbfLayout& layout);

// The channel a file opens at: the first in mV or µV, else the first in V.
std::optional<std::size_t> DefaultAbfChannel(const AbfLayout& layout);

// Reads the header of `path` and chooses the default channel and sweep 1. On failure `error`
// says why: a file that is no ABF recording, or one without a channel of potential (naming
// its channels and units).
bool OpenShownAbf(const std::filesystem::path& path, ShownAbf& shown, std::string& error);

// The shown sweep of the shown channel as the experiment data file it makes; its reading,
// with the command current's channel where the file records one, goes into Reading.
bool ReadShownSweep(ShownAbf& shown, ExperimentData& data, std::string& error);

// "File_axon_3-s02.txt": the export name Save as proposes for the sweep shown.
std::string ShownAbfExportName(const ShownAbf& shown);

// "File_axon_3.abf, sweep 2 of 5, VmRK": what the caption names.
std::string ShownAbfTitle(const ShownAbf& shown);

} // namespace korvelin

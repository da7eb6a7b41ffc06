// A recording of several sweeps that the window shows one at a time, an ABF or an NWB file:
// the file as it was opened, the channel and the sweep shown, and the measuring current the
// user gave for it. What differs between the formats (which channels there are, how a sweep
// is read, what the file says of the current) is the file's SweepFile; the caption, the export
// name, the moves from sweep to sweep and the results log's rows are the same for both.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/cpt/experiment_file.h"

namespace korvelin {

// What the file says of the measuring current at a sample of the sweep read.
struct FileCurrent {
    enum class Kind {
        InHeader, // the recording read holds it already
        Text,     // Text is to be set
        None,     // the file gives none: Reason says why
    };
    Kind Is = Kind::None;
    std::string Text;   // UTF-8, for Kind::Text
    std::string Source; // "file" or "protocol", where the file gives one
    // For Kind::None, and for a Text that is refused: the sentence before the reason, as in
    // "The protocol of cell.abf gives no measuring current for this sweep".
    std::string Lacking;
    std::string Reason; // for Kind::None
};

// One sweep as it was read, for the current the file gives at a sample of it.
class SweepReading {
public:
    virtual ~SweepReading() = default;
    virtual FileCurrent CurrentAt(std::size_t index) const = 0;
};

// The file's own part: read when it is opened, never changed after.
class SweepFile {
public:
    virtual ~SweepFile() = default;
    // The channels the window can show, in the order the chooser lists them.
    virtual std::vector<std::size_t> Channels() const = 0;
    // The channel as the caption and the results log name it, and as the chooser lists it.
    virtual std::string ChannelName(std::size_t channel) const = 0;
    virtual std::string ChannelLabel(std::size_t channel) const = 0;
    // The channel as korvelin-batch's --channel gives it: empty where korvelin-batch takes it
    // by itself for the sweep.
    virtual std::string ChannelOption(std::size_t channel) const = 0;
    virtual std::size_t SweepCount(std::size_t channel) const = 0;
    // Whether a current the user gave stands for every sweep of the file from then on, the
    // file's own aside; otherwise only for the sweeps whose file gives none.
    virtual bool GivenCurrentFirst() const = 0;
    // Sweep `sweep` of `channel` (from 0) as korvelin-batch's --sweep counts the file's sweeps.
    virtual std::size_t FileSweep(std::size_t sweep, std::size_t channel) const = 0;
    // The hash of the bytes the sweeps come from, when the file was read whole as it was
    // opened; none where the file itself is hashed as each sweep is shown.
    virtual std::optional<std::string> Sha256() const = 0;
    // The sweep as the experiment data file it makes; null with `error` on failure.
    virtual std::shared_ptr<const SweepReading> Read(std::size_t sweep, std::size_t channel,
                                                     ExperimentData& data,
                                                     std::string& error) const = 0;
};

struct ShownSweeps {
    std::filesystem::path Path;
    std::string FileName; // UTF-8
    std::shared_ptr<const SweepFile> File;
    std::size_t Channel = 0; // as the SweepFile numbers them
    std::size_t Sweep = 0;   // of the channel, from 0
    // The current the user gave for a sweep whose file does not state it; kept for the
    // file's other sweeps.
    std::optional<std::string> GivenCurrent; // UTF-8
    // Where the current of the last Ctrl+click came from: "file", "protocol" or "option".
    std::string CurrentSource;
    std::shared_ptr<const SweepReading> Reading; // of the sweep shown

    std::size_t SweepCount() const { return File->SweepCount(Channel); }
    std::string ChannelName() const { return File->ChannelName(Channel); }
    std::size_t FileSweep() const { return File->FileSweep(Sweep, Channel); }
};

// Opens `path` as an ABF or NWB file (by its extension) at its first sweep of the channel it
// opens at. On failure `error` says why, in a sentence that names the file.
bool OpenShownSweeps(const std::filesystem::path& path, ShownSweeps& shown, std::string& error);

// Whether `path` names a file that OpenShownSweeps opens: ".abf" or ".nwb" in any case.
bool HasSweepsExtension(const std::filesystem::path& path);

// The sweep shown as the experiment data file it makes; its reading goes into Reading.
bool ReadShownSweep(ShownSweeps& shown, ExperimentData& data, std::string& error);

// "File_axon_3-s02.txt": the export name Save as proposes for the sweep shown.
std::string ShownSweepsExportName(const ShownSweeps& shown);

// "File_axon_3.abf, sweep 2 of 5, VmRK": what the caption names.
std::string ShownSweepsTitle(const ShownSweeps& shown);

} // namespace korvelin

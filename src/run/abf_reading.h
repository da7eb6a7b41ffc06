// An ABF recording as a run reads it: its header parsed once, then the whole file passed once
// in blocks for its hash, with the samples of the sweeps to be evaluated taken from those same
// bytes and the header's bytes checked against them. A row's samples are thus always those of
// the bytes its hash names, however the file is replaced meanwhile, and only the samples kept
// are held, never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"
#include "files/cpt/experiment_file.h"

namespace korvelin {

struct Recording;
struct RunOptions;

class AbfReading {
public:
    // Reads `sweeps` (from 0) of `path` with the channel and step of `run` (its Sweep aside).
    // A sweep too long for a recording, or beyond the file's, is refused unread; when no sweep
    // is left to read, the file is not hashed either.
    // With `command`, the channel that records the command current, if the file has one, is
    // read too, for the protocol's current to be checked against.
    void Read(const std::filesystem::path& path, const AbfSweepRun& run,
              const std::vector<std::size_t>& sweeps, bool command = false);

    // One of the sweeps read, as the experiment data file it makes; false with the error of
    // the file or of the sweep.
    bool Sweep(std::size_t sweep, ExperimentData& data, std::string& error) const;
    // The measuring current that the protocol gives for sample `index` of a sweep read, as the
    // recording counts its samples (every `Every`-th of the sweep's).
    AbfProtocolCurrent ProtocolCurrent(std::size_t sweep, std::size_t index) const;
    // Empty when the file could not be read through.
    const std::string& Sha256() const { return sha256_; }
    // Empty until the channel is chosen.
    const std::string& ChannelName() const { return channelName_; }

private:
    struct Kept {
        std::vector<std::uint8_t> Raw; // the sweep's kept samples of the channel, as stored
        std::string Error;             // why the sweep is not read
        std::vector<double> Command;   // the command current's channel, in amperes
    };
    bool Open(const std::filesystem::path& path);
    void ChooseSweeps(const std::vector<std::size_t>& sweeps);
    void PassFile();
    void ReadCommand();

    std::string name_;
    AbfSweepRun run_;
    AbfFile file_;
    class RecordedBytes* header_ = nullptr; // owned by file_: what parsing the header read
    std::size_t channel_ = 0;
    std::optional<std::size_t> command_; // the channel of the command current, when read
    std::string channelName_;
    std::string error_; // of the whole file
    std::string sha256_;
    std::map<std::size_t, Kept> sweeps_;
};

// The readings of the ABF files of a run over many, each made once, when the first of its
// sweeps runs, and let go when the last has run.
class SharedAbfReadings {
public:
    SharedAbfReadings(const RunOptions& options, const std::vector<Recording>& recordings);
    // Null for a recording that is no sweep of an ABF file.
    std::shared_ptr<const AbfReading> Take(const Recording& recording);
    void Done(const Recording& recording);

private:
    struct File {
        std::vector<std::size_t> Sweeps;
        std::size_t Left = 0; // sweeps not yet run
        std::mutex Lock;
        std::shared_ptr<const AbfReading> Reading;
    };
    AbfSweepRun run_;
    bool command_ = false;              // whether the protocol's current is to be checked
    std::map<std::string, File> files_; // by path; its shape is fixed once made
};

} // namespace korvelin

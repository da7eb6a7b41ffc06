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
    void Read(const std::filesystem::path& path, const AbfSweepRun& run,
              const std::vector<std::size_t>& sweeps);

    // One of the sweeps read, as the experiment data file it makes; false with the error of
    // the file or of the sweep.
    bool Sweep(std::size_t sweep, ExperimentData& data, std::string& error) const;
    // Empty when the file could not be read through.
    const std::string& Sha256() const { return sha256_; }
    // Empty until the channel is chosen.
    const std::string& ChannelName() const { return channelName_; }

private:
    struct Kept {
        std::vector<std::uint8_t> Raw; // the sweep's kept samples of the channel, as stored
        std::string Error;             // why the sweep is not read
    };
    bool Open(const std::filesystem::path& path);
    void ChooseSweeps(const std::vector<std::size_t>& sweeps);
    void PassFile();

    std::string name_;
    AbfSweepRun run_;
    AbfFile file_;
    class RecordedBytes* header_ = nullptr; // owned by file_: what parsing the header read
    std::size_t channel_ = 0;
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
    std::map<std::string, File> files_; // by path; its shape is fixed once made
};

} // namespace korvelin

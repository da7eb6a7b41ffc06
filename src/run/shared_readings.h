// The readings of the files whose sweeps are recordings of a run over many (ABF and NWB files):
// each file read once, when the first of its sweeps runs, and let go when the last has run.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/abf/abf_recording.h"
#include "run/abf_reading.h"
#include "run/nwb_reading.h"

namespace korvelin {

struct Recording;
struct RunOptions;

// The one reading of a sweep's file: of an ABF or of an NWB file.
struct SharedReading {
    std::shared_ptr<const AbfReading> Abf;
    std::shared_ptr<const NwbReading> Nwb;
};

class SharedReadings {
public:
    SharedReadings(const RunOptions& options, const std::vector<Recording>& recordings);
    // Empty for a recording that is no sweep of a file read once for all its sweeps.
    SharedReading Take(const Recording& recording);
    void Done(const Recording& recording);

private:
    struct File {
        std::vector<std::size_t> Sweeps;
        std::size_t Left = 0; // sweeps not yet run
        std::mutex Lock;
        SharedReading Reading;
    };
    // Reads the file of `recording` as far as it is read under the file's lock; `passing`
    // is the ABF reading whose pass is still to come, outside it.
    SharedReading Read(const Recording& recording, const File& file,
                       std::shared_ptr<AbfReading>& passing) const;

    AbfSweepRun run_;
    bool command_ = false;              // whether the protocol's current is to be checked
    std::map<std::string, File> files_; // by path; its shape is fixed once made
};

} // namespace korvelin

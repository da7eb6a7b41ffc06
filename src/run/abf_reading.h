// An ABF recording as a run reads it: its header parsed once, then the whole file passed once
// in blocks for its hash, with the samples of the sweeps to be evaluated taken from those same
// bytes and the header's bytes checked against them. A row's samples are thus always those of
// the bytes its hash names, however the file is replaced meanwhile, and only the samples kept
// are held, never the whole file. While one thread passes the file, others make each sweep's
// samples as soon as the pass is beyond them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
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

class AbfReading {
public:
    // Reads `sweeps` (from 0) of `path` with the channel and step of `run` (its Sweep aside).
    // A sweep too long for a recording, or beyond the file's, is refused unread; when no sweep
    // is left to read, the file is not hashed either.
    // With `command`, the channel that records the command current, if the file has one, is
    // read too, for the protocol's current to be checked against.
    void Read(const std::filesystem::path& path, const AbfSweepRun& run,
              const std::vector<std::size_t>& sweeps, bool command = false);
    // Read in its two steps, so that other threads can take the sweeps while the file is
    // passed: the header and the choice of the sweeps, then the pass.
    void Prepare(const std::filesystem::path& path, const AbfSweepRun& run,
                 const std::vector<std::size_t>& sweeps, bool command = false);
    void Pass();

    // One of the sweeps read, as the experiment data file it makes; false with the error of
    // the file or of the sweep. Its samples are made as soon as the pass has them, but it
    // returns only when the pass has ended, which may still find the file changed.
    bool Sweep(std::size_t sweep, ExperimentData& data, std::string& error) const;
    // The measuring current that the protocol gives for sample `index` of a sweep read, as the
    // recording counts its samples (every `Every`-th of the sweep's). Waits for the pass to end.
    AbfProtocolCurrent ProtocolCurrent(std::size_t sweep, std::size_t index) const;
    // Empty when the file could not be read through. Waits for the pass to end.
    const std::string& Sha256() const;
    // Empty until the channel is chosen.
    const std::string& ChannelName() const { return channelName_; }

private:
    struct Kept {
        std::size_t At = 0;    // where in kept_ its kept samples of the channel lie, as stored
        std::size_t Bytes = 0; // of them, so far
        std::string Error;     // why the sweep is not read
        bool Ready = false;    // whether kept_ holds them all (under lock_)
        std::vector<double> Command; // the command current's channel, in amperes
    };
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const;
    };
    // Where the kept samples of one sweep lie: sample j at First + j x Step bytes, Count of them.
    struct SampleRun {
        Kept* Into;
        std::uint64_t First;
        std::uint64_t Step;
        std::uint64_t Count;
    };
    bool Open(const std::filesystem::path& path);
    void ChooseSweeps(const std::vector<std::size_t>& sweeps);
    void PlanPass();
    void PassFile();
    // Marks runs[ready] up to runs[next] ready, and `ready` = `next`.
    void Passed(const std::vector<SampleRun>& runs, std::size_t& ready, std::size_t next);
    void Ended(std::exception_ptr failure);
    bool MakeSweep(std::size_t sweep, const Kept& kept, ExperimentData& data,
                   std::string& error) const;
    // Waits until `kept` is ready or the pass has ended; whether it is ready.
    bool WaitForSamples(const Kept& kept) const;
    // Waits until the pass has ended, and throws what stopped it, if anything did.
    void WaitForEnd() const;
    void ReadCommand();

    std::filesystem::path path_;
    std::string name_;
    AbfSweepRun run_;
    AbfFile file_;
    class RecordedBytes* header_ = nullptr; // owned by file_: what parsing the header read
    bool opened_ = false;                   // whether the header was read as an ABF recording
    std::size_t channel_ = 0;
    bool wantCommand_ = false;           // whether the command current's channel is read too
    std::optional<std::size_t> command_; // the channel of the command current, when read
    std::string channelName_;
    std::string error_; // of the whole file
    std::string sha256_;
    std::map<std::size_t, Kept> sweeps_;              // its shape is fixed once prepared
    std::vector<SampleRun> runs_;                     // in the file's order
    std::unique_ptr<std::uint8_t[], FreeBytes> kept_; // the kept samples of every sweep
    mutable std::mutex lock_;
    mutable std::condition_variable progress_;
    bool ended_ = false;         // under lock_
    std::exception_ptr failure_; // under lock_: what ended the pass before its end
};

} // namespace korvelin

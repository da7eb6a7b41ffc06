// NWB images made in helper processes, each with an HDF5 library of its own, so that the
// workers of a run over many build their images at the same time instead of one after
// another under Hdf5Lock(). A helper that dies, answers wrongly or takes far too long is not
// asked again, and the image it was asked for is made in this process instead: the same bytes.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/nwb/nwb_writer.h"

namespace korvelin {

class NwbImageHelpers {
public:
    // Starts `count` helpers (none where the system refuses them) and makes them the
    // process's, for MakeNwbImageOnHelper. Only while the process has a single thread: a
    // child gets every lock as it stands at the fork, and one held by another thread would
    // stay held in the child for ever.
    explicit NwbImageHelpers(int count);
    // Closes the helpers' channels, which ends them, and waits for them.
    ~NwbImageHelpers();
    NwbImageHelpers(const NwbImageHelpers&) = delete;
    NwbImageHelpers& operator=(const NwbImageHelpers&) = delete;

    // The helpers still in service.
    std::vector<pid_t> Processes() const;
    // What MakeNwbImage gave on a helper; nullopt when no helper made it (none is left, or
    // the one asked failed), and `image` and `error` are then as they were.
    std::optional<bool> Make(const NwbRecordingFile& file, std::vector<std::uint8_t>& image,
                             std::string& error);

private:
    struct Helper {
        pid_t Process = -1;
        int Channel = -1; // a socket to the helper, for requests and answers
    };
    bool TakeIdle(std::size_t& helper);
    void GiveBack(std::size_t helper, bool healthy);
    void Retire(Helper& helper);

    mutable std::mutex lock_;
    std::condition_variable idleChanged_;
    std::vector<Helper> helpers_;
    std::vector<std::size_t> idle_;
    std::size_t inService_ = 0;
};

// MakeNwbImage on a helper of the process's NwbImageHelpers, when there is one; otherwise, and
// when a helper fails, in this process.
bool MakeNwbImageOnHelper(const NwbRecordingFile& file, std::vector<std::uint8_t>& image,
                          std::string& error);

} // namespace korvelin

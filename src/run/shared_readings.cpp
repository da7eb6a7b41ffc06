// Sharing one reading of a file among the runs of its sweeps.
#include "run/shared_readings.h"

#include "files/nwb/nwb_reader.h"
#include "run/recording_list.h"
#include "run/run_options.h"

namespace korvelin {

SharedReadings::SharedReadings(const RunOptions& options, const std::vector<Recording>& recordings)
    : run_{options.Channel, 0, options.Every}, command_(!options.Current) {
    for (const Recording& recording : recordings) {
        // An NWB series is read whole: with --every its runs refuse it unread.
        const bool read = HasAbfExtension(recording.Path) ||
                          (HasNwbExtension(recording.Path) && options.Every == 1);
        if (recording.Sweep && recording.Unreadable.empty() && read) {
            File& file = files_[recording.Path];
            file.Sweeps.push_back(*recording.Sweep);
            ++file.Left;
        }
    }
}

SharedReading SharedReadings::Read(const Recording& recording, const File& file,
                                   std::shared_ptr<AbfReading>& passing) const {
    if (HasAbfExtension(recording.Path)) {
        passing = std::make_shared<AbfReading>();
        passing->Prepare(recording.Path, run_, file.Sweeps, command_);
        return {passing, nullptr};
    }
    // Read whole under the lock: the file's other sweeps wait for it.
    auto nwb = std::make_shared<NwbReading>();
    nwb->Read(recording.Path);
    return {nullptr, std::move(nwb)};
}

SharedReading SharedReadings::Take(const Recording& recording) {
    const auto found = files_.find(recording.Path);
    if (!recording.Sweep || found == files_.end()) {
        return {};
    }
    File& file = found->second;
    std::shared_ptr<AbfReading> passing;
    SharedReading reading;
    {
        const std::lock_guard lock(file.Lock);
        if (!file.Reading.Abf && !file.Reading.Nwb) {
            file.Reading = Read(recording, file, passing);
        }
        reading = file.Reading;
    }
    if (passing) {
        passing->Pass(); // the other workers take their sweeps as it goes
    }
    return reading;
}

void SharedReadings::Done(const Recording& recording) {
    const auto found = files_.find(recording.Path);
    if (!recording.Sweep || found == files_.end()) {
        return;
    }
    File& file = found->second;
    const std::lock_guard lock(file.Lock);
    if (--file.Left == 0) {
        file.Reading = {};
    }
}

} // namespace korvelin

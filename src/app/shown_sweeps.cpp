// The recording of several sweeps that the window shows.
#include "app/shown_sweeps.h"

#include "app/shown_abf.h"
#include "app/shown_nwb.h"
#include "files/abf/abf_file.h"
#include "files/nwb/nwb_reader.h"

namespace korvelin {

// Picks the reader by the file's extension and from then on works through the SweepFile interface
// alone. OpenShownSweeps has to succeed first, because ReadShownSweep and the title use
// shown.File.
bool HasSweepsExtension(const std::filesystem::path& path) {
    return HasAbfExtension(path) || HasNwbExtension(path);
}

// Any path without the NWB extension goes to the ABF reader. The result is built in `opened`, so a
// failure leaves `shown` untouched, and a success starts at sweep 0 with no given current.
bool OpenShownSweeps(const std::filesystem::path& path, ShownSweeps& shown, std::string& error) {
    ShownSweeps opened;
    opened.File = HasNwbExtension(path) ? OpenNwbSweepFile(path, opened.Channel, error)
                                        : OpenAbfSweepFile(path, opened.Channel, error);
    if (!opened.File) {
        return false;
    }
    opened.Path = path;
    opened.FileName = path.filename().string();
    shown = std::move(opened);
    return true;
}

bool ReadShownSweep(ShownSweeps& shown, ExperimentData& data, std::string& error) {
    std::shared_ptr<const SweepReading> reading =
        shown.File->Read(shown.Sweep, shown.Channel, data, error);
    if (!reading) {
        return false;
    }
    // Replaced only on success; a failed read keeps the earlier reading.
    shown.Reading = std::move(reading);
    return true;
}

std::string ShownSweepsExportName(const ShownSweeps& shown) {
    // Counted from 1 and padded to two digits: sweep 1 gives "02", sweep 99 gives "100".
    const std::string number = std::to_string(shown.Sweep + 1);
    return shown.Path.stem().string() + "-s" + (number.size() < 2 ? "0" : "") + number + ".txt";
}

std::string ShownSweepsTitle(const ShownSweeps& shown) {
    return shown.FileName + ", sweep " + std::to_string(shown.Sweep + 1) + " of " +
           std::to_string(shown.SweepCount()) + ", " + shown.ChannelName();
}

} // namespace korvelin

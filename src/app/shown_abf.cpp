// The ABF recording the window shows.
#include "app/shown_abf.h"

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"

namespace korvelin {

std::string ShownAbf::ChannelName() const {
    return AbfChannelName(Layout, Channel);
}

std::optional<std::size_t> DefaultAbfChannel(const AbfLayout& layout) {
    std::optional<std::size_t> inVolts;
    for (std::size_t channel = 0; channel < layout.Channels.size(); ++channel) {
        const std::string& unit = layout.Channels[channel].Unit;
        if (!IsPotentialUnit(unit)) {
            continue;
        }
        if (unit != "V") {
            return channel;
        }
        if (!inVolts) {
            inVolts = channel;
        }
    }
    return inVolts;
}

bool OpenShownAbf(const std::filesystem::path& path, ShownAbf& shown, std::string& error) {
    AbfFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    const std::string name = path.filename().string();
    const std::optional<std::size_t> channel = DefaultAbfChannel(file.Layout());
    if (!channel) {
        std::size_t none = 0;
        ChooseAbfChannel(file.Layout(), {}, name, none, error);
        return false;
    }
    if (file.SweepCount() == 0) {
        error = name + " holds no sweep.";
        return false;
    }
    shown = ShownAbf{path, name, file.Layout(), *channel, 0, std::nullopt};
    return true;
}

bool ReadShownSweep(const ShownAbf& shown, ExperimentData& data, std::string& error) {
    const AbfSweepRun run{std::to_string(shown.Channel + 1), shown.Sweep, 1};
    std::string channelName;
    return ReadAbfExperimentData(shown.Path, run, data, channelName, error);
}

std::string ShownAbfTitle(const ShownAbf& shown) {
    return shown.FileName + ", sweep " + std::to_string(shown.Sweep + 1) + " of " +
           std::to_string(shown.SweepCount()) + ", " + shown.ChannelName();
}

} // namespace korvelin

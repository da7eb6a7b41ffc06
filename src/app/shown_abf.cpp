// The ABF recording the window shows.
#include "app/shown_abf.h"

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"

namespace korvelin {

std::string ShownAbf::ChannelName() const {
    return AbfChannelName(Layout, Channel);
}

std::string ShownAbf::ChannelOption() const {
    std::size_t batchDefault = 0;
    std::string error;
    if (ChooseAbfChannel(Layout, {}, FileName, batchDefault, error) && batchDefault == Channel) {
        return {};
    }
    std::size_t named = 0;
    const std::string name = ChannelName();
    if (ChooseAbfChannel(Layout, name, FileName, named, error) && named == Channel) {
        return name;
    }
    return std::to_string(Channel + 1);
}

std::vector<std::size_t> PotentialAbfChannels(const AbfLayout& layout) {
    std::vector<std::size_t> channels;
    for (std::size_t channel = 0; channel < layout.Channels.size(); ++channel) {
        if (IsPotentialUnit(layout.Channels[channel].Unit)) {
            channels.push_back(channel);
        }
    }
    return channels;
}

std::optional<std::size_t> DefaultAbfChannel(const AbfLayout& layout) {
    std::optional<std::size_t> inVolts;
    for (const std::size_t channel : PotentialAbfChannels(layout)) {
        if (layout.Channels[channel].Unit != "V") {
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
    shown = ShownAbf{};
    shown.Path = path;
    shown.FileName = name;
    shown.Layout = file.Layout();
    shown.Channel = *channel;
    return true;
}

bool ReadShownSweep(ShownAbf& shown, ExperimentData& data, std::string& error) {
    const AbfSweepRun run{std::to_string(shown.Channel + 1), shown.Sweep, 1};
    auto reading = std::make_shared<AbfReading>();
    reading->Read(shown.Path, run, {shown.Sweep}, true);
    if (!reading->Sweep(shown.Sweep, data, error)) {
        return false;
    }
    shown.Reading = std::move(reading);
    return true;
}

std::string ShownAbfExportName(const ShownAbf& shown) {
    const std::string number = std::to_string(shown.Sweep + 1);
    return shown.Path.stem().string() + "-s" + (number.size() < 2 ? "0" : "") + number + ".txt";
}

std::string ShownAbfTitle(const ShownAbf& shown) {
    return shown.FileName + ", sweep " + std::to_string(shown.Sweep + 1) + " of " +
           std::to_string(shown.SweepCount()) + ", " + shown.ChannelName();
}

} // namespace korvelin

// The ABF recording the window shows.
#include "app/shown_abf.h"

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"
#include "run/abf_reading.h"

namespace korvelin {

namespace {

// A sweep read with the command current's channel where the file records one, for the
// protocol's current to be checked against.
class AbfSweepReading final : public SweepReading {
public:
    // Reads nothing yet: reading_ stays as constructed until AbfSweepFile::Read fills it through
    // Reading().
    AbfSweepReading(std::string fileName, std::size_t sweep)
        : fileName_(std::move(fileName)), sweep_(sweep) {}
    AbfReading& Reading() { return reading_; }

    FileCurrent CurrentAt(std::size_t index) const override {
        const AbfProtocolCurrent current = reading_.ProtocolCurrent(sweep_, index);
        FileCurrent said;
        // Set before the branch because a Text needs it too: when MainWindow::TakeSweepCurrent
        // finds the text refused, it puts this sentence before the refusal.
        said.Lacking =
            "The protocol of " + fileName_ + " gives no measuring current for this sweep";
        if (current.Amperes) {
            said.Is = FileCurrent::Kind::Text;
            said.Text = current.Text;
            said.Source = "protocol";
        } else {
            said.Reason = current.Why;
        }
        return said;
    }

private:
    std::string fileName_;
    std::size_t sweep_;
    AbfReading reading_;
};

// Keeps the path and the header's layout, not an open file, so each Read goes back to the path.
// That is why Sha256 gives none.
class AbfSweepFile final : public SweepFile {
public:
    // name_ is taken from path_, since the parameter has been moved from by then. This relies on
    // path_ being declared before name_.
    AbfSweepFile(std::filesystem::path path, AbfLayout layout)
        : path_(std::move(path)), name_(path_.filename().string()), layout_(std::move(layout)) {}

    std::vector<std::size_t> Channels() const override { return PotentialAbfChannels(layout_); }
    std::string ChannelName(std::size_t channel) const override {
        return AbfChannelName(layout_, channel);
    }
    std::string ChannelLabel(std::size_t channel) const override {
        return ChannelName(channel) + " (" + layout_.Channels[channel].Unit + ")";
    }
    // Its name where that finds it, else its number.
    std::string ChannelOption(std::size_t channel) const override {
        std::size_t batchDefault = 0;
        std::string error;
        // An empty request asks for the channel that is chosen when none is named. If that is this
        // channel, no option is needed.
        if (ChooseAbfChannel(layout_, {}, name_, batchDefault, error) && batchDefault == channel) {
            return {};
        }
        std::size_t named = 0;
        const std::string name = ChannelName(channel);
        // The name is used only if looking it up leads back to this very channel. If it fails or
        // finds another one, the number stands in its place.
        if (ChooseAbfChannel(layout_, name, name_, named, error) && named == channel) {
            return name;
        }
        // Counted from 1: channel 2 gives "3".
        return std::to_string(channel + 1);
    }
    std::size_t SweepCount(std::size_t) const override { return layout_.Sweeps.size(); }
    bool GivenCurrentFirst() const override { return true; }
    std::size_t FileSweep(std::size_t sweep, std::size_t) const override { return sweep; }
    std::optional<std::string> Sha256() const override { return std::nullopt; }

    std::shared_ptr<const SweepReading> Read(std::size_t sweep, std::size_t channel,
                                             ExperimentData& data,
                                             std::string& error) const override {
        // The run takes the channel as text counted from 1, but the sweep as an index from 0.
        const AbfSweepRun run{std::to_string(channel + 1), sweep, 1};
        auto reading = std::make_shared<AbfSweepReading>(name_, sweep);
        reading->Reading().Read(path_, run, {sweep}, true);
        // Sweep hands over what Read has just taken in, so the order matters. On failure the
        // reading is dropped and the caller gets null with the error.
        if (!reading->Reading().Sweep(sweep, data, error)) {
            return nullptr;
        }
        return reading;
    }

private:
    std::filesystem::path path_;
    std::string name_; // UTF-8
    AbfLayout layout_;
};

} // namespace

// The values are indices into layout.Channels, not positions in the returned list: units pA, mV, V
// give {1, 2}.
std::vector<std::size_t> PotentialAbfChannels(const AbfLayout& layout) {
    std::vector<std::size_t> channels;
    for (std::size_t channel = 0; channel < layout.Channels.size(); ++channel) {
        if (IsPotentialUnit(layout.Channels[channel].Unit)) {
            channels.push_back(channel);
        }
    }
    return channels;
}

// Returns at once at a channel of potential that is not in V, and only remembers the first one in
// V. Units V, pA, mV give 2; V, V give 0; no channel of potential gives no value.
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

// `channel` is written only once all checks have passed, so a failure leaves the caller's value
// alone.
std::shared_ptr<const SweepFile> OpenAbfSweepFile(const std::filesystem::path& path,
                                                  std::size_t& channel, std::string& error) {
    AbfFile file;
    if (!file.Open(path, error)) {
        return nullptr;
    }
    const std::string name = path.filename().string();
    const std::optional<std::size_t> chosen = DefaultAbfChannel(file.Layout());
    if (!chosen) {
        std::size_t none = 0;
        // Called only for the error text it writes; the channel number in `none` is not used.
        ChooseAbfChannel(file.Layout(), {}, name, none, error);
        return nullptr;
    }
    // Refused here because a newly opened recording is shown at sweep 0 straight away.
    if (file.SweepCount() == 0) {
        error = name + " holds no sweep.";
        return nullptr;
    }
    channel = *chosen;
    return std::make_shared<AbfSweepFile>(path, file.Layout());
}

} // namespace korvelin

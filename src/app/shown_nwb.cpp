// The NWB file the window shows.
#include "app/shown_nwb.h"

#include <algorithm>

#include "files/nwb/nwb_reader.h"
#include "run/provenance.h"

namespace korvelin {

namespace {

// Presents the series of an NWB file as sweeps grouped by electrode. OpenNwbSweepFile reads the
// bytes once, parses them and hashes them; NwbSweepFile then answers from the parsed contents and
// does not go back to the path. Its constructor builds the tables that lead from an electrode and
// a sweep to a series, and Read uses them to fill the experiment data. The reading it returns only
// has to remember whether the series stated its current.
class NwbSweepReading final : public SweepReading {
public:
    NwbSweepReading(std::string fileName, std::string seriesName, bool hasCurrent)
        : fileName_(std::move(fileName)), seriesName_(std::move(seriesName)),
          hasCurrent_(hasCurrent) {}

    // The sample index is ignored: one answer holds for the whole series. InHeader tells the
    // caller that the data from Read already carries the current, so there is no text to set.
    FileCurrent CurrentAt(std::size_t) const override {
        FileCurrent said;
        if (hasCurrent_) {
            said.Is = FileCurrent::Kind::InHeader;
            said.Source = "file";
            return said;
        }
        said.Lacking = fileName_ + " gives no measuring current for this sweep";
        said.Reason = "/acquisition/" + seriesName_ + " has no bias_current";
        return said;
    }

private:
    std::string fileName_;
    std::string seriesName_;
    bool hasCurrent_;
};

class NwbSweepFile final : public SweepFile {
public:
    // Groups the series by electrode in one pass. Series on electrodes A, B, A give electrodes_
    // {A, B} and sweeps_ {{0, 2}, {1}}; electrodes_ and sweeps_ grow together, so one channel
    // number indexes both.
    NwbSweepFile(std::string name, NwbContents contents, std::string sha256)
        : name_(std::move(name)), contents_(std::move(contents)), sha256_(std::move(sha256)) {
        for (std::size_t k = 0; k < contents_.Series.size(); ++k) {
            NwbSeries& series = contents_.Series[k];
            const auto known = std::find(electrodes_.begin(), electrodes_.end(), series.Electrode);
            // For a new electrode this distance equals the old size, which is the index its entry
            // gets below. It is taken before push_back, which may invalidate `known`.
            const std::size_t electrode = static_cast<std::size_t>(known - electrodes_.begin());
            if (known == electrodes_.end()) {
                electrodes_.push_back(series.Electrode);
                sweeps_.emplace_back();
            }
            sweeps_[electrode].push_back(k);
            // Must be noted before the missing current is filled in below; afterwards the two
            // cases look alike.
            hasCurrent_.push_back(series.BiasCurrent.has_value());
            // Read as korvelin-batch reads it given --current: the current is the user's.
            if (!series.BiasCurrent) {
                series.BiasCurrent = 0.0;
            }
        }
    }

    // A channel is a position in electrodes_, so the list simply counts up from 0.
    std::vector<std::size_t> Channels() const override {
        std::vector<std::size_t> all(electrodes_.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            all[k] = k;
        }
        return all;
    }
    std::string ChannelName(std::size_t channel) const override { return electrodes_[channel]; }
    std::string ChannelLabel(std::size_t channel) const override { return electrodes_[channel]; }
    // --sweep names the series, and with it its electrode.
    std::string ChannelOption(std::size_t) const override { return {}; }
    std::size_t SweepCount(std::size_t channel) const override { return sweeps_[channel].size(); }
    bool GivenCurrentFirst() const override { return false; }
    // Gives the index into contents_.Series: with series on A, B, A, sweep 1 of channel 0 is
    // series 2.
    std::size_t FileSweep(std::size_t sweep, std::size_t channel) const override {
        return sweeps_[channel][sweep];
    }
    std::optional<std::string> Sha256() const override { return sha256_; }

    std::shared_ptr<const SweepReading> Read(std::size_t sweep, std::size_t channel,
                                             ExperimentData& data,
                                             std::string& error) const override {
        const std::size_t index = FileSweep(sweep, channel);
        const NwbSeries& series = contents_.Series[index];
        if (!NwbExperimentData(contents_, index, data, error)) {
            error = name_ + ": " + error + ".";
            return nullptr;
        }
        // The data was built with the 0.0 the constructor filled in. The text is put back to that
        // of the series' own header, or to the default without one, so that the zero does not pass
        // for a stated current.
        if (!hasCurrent_[index]) {
            data.Header.CurrentText = series.Header ? series.Header->CurrentText
                                                    : ExperimentHeader::Defaults().CurrentText;
        }
        return std::make_shared<NwbSweepReading>(name_, series.Name, hasCurrent_[index]);
    }

private:
    std::string name_; // UTF-8
    NwbContents contents_;
    std::string sha256_;
    std::vector<std::string> electrodes_;          // in the order of their first series
    std::vector<std::vector<std::size_t>> sweeps_; // each electrode's series
    std::vector<bool> hasCurrent_;                 // whether series k has its bias current
};

} // namespace

std::shared_ptr<const SweepFile> OpenNwbSweepFile(const std::filesystem::path& path,
                                                  std::size_t& channel, std::string& error) {
    const std::string name = path.filename().string();
    std::vector<std::uint8_t> image;
    std::string reason;
    // One byte more than the limit is let through so that the size check below can tell a file of
    // exactly the limit, which is accepted, from a larger one.
    if (ReadRegularFileImage(path, MaxNwbFileSize + 1, image, reason) != ReadResult::Ok) {
        error = reason == NotRegularFileReason ? name + " is not a regular file."
                                               : CannotOpenFileMessage(name) + "\n" + reason;
        return nullptr;
    }
    if (image.size() > MaxNwbFileSize) {
        // Shifting by 30 bits turns bytes into whole GiB.
        error = name + " is larger than the " + std::to_string(MaxNwbFileSize >> 30) +
                " GiB that are read of an NWB file.";
        return nullptr;
    }
    NwbContents contents;
    if (!ReadNwbImage(image, contents, reason)) {
        // The reason follows the name as a sentence, or names the object it is about.
        error = name + (reason.starts_with('/') ? ": " : " ") + reason + ".";
        return nullptr;
    }
    channel = 0;
    // The contents are moved, not copied; the hash is taken of the same image that was parsed.
    return std::make_shared<NwbSweepFile>(name, std::move(contents),
                                          Sha256Hex(std::span<const unsigned char>(image)));
}

} // namespace korvelin

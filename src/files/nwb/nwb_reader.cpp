// Reading the current-clamp series of an NWB 2 file.
#include "files/nwb/nwb_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "files/nwb/hdf5_reading.h"
#include "files/nwb/nwb_format.h"

namespace korvelin {
namespace {

// The most objects /acquisition may hold.
constexpr std::size_t MaxAcquired = 100000;
// The most columns of the evaluation's results table, and the largest settings record read.
constexpr std::size_t MaxResultColumns = 1000;
constexpr std::size_t MaxSettingsRecord = std::size_t{1} << 16;
constexpr std::uint8_t Hdf5Signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1A, '\n'};

// The path "/general/intracellular_ephys/e1" gives "e1"; text without a slash comes back whole,
// and text that ends in one gives an empty name.
std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// `count` is the number of potentials already read, so this runs after ReadPotentials. A
// timestamps dataset takes precedence, and starting_time is then not looked at.
bool ReadTimes(hid_t series, const std::string& name, std::size_t count, NwbSeries& read,
               std::string& error) {
    if (HardLinkedType(series, "timestamps") == H5O_TYPE_DATASET) {
        if (!Doubles(series, "timestamps", MaxNwbSeriesSamples, read.Times, error)) {
            error = name + ": " + error;
            return false;
        }
        if (read.Times.size() != count) {
            error = name + " has " + std::to_string(read.Times.size()) + " timestamps for " +
                    std::to_string(count) + " samples";
            return false;
        }
        return true;
    }
    const auto start = DoubleScalar(series, "starting_time");
    // The rate is an attribute of the starting_time dataset, not a dataset beside it. Without a
    // readable start nothing is opened, and the invalid handle leaves the rate empty too.
    Hdf5Handle startSet(start ? H5Dopen2(series, "starting_time", H5P_DEFAULT) : H5I_INVALID_HID);
    const auto rate = startSet.Valid() ? DoubleAttribute(startSet.Id(), "rate") : std::nullopt;
    if (!start || !rate) {
        error = name + " has neither timestamps nor a starting time with a rate";
        return false;
    }
    // The finiteness test is needed beside the sign test: a NaN rate compares false with `<= 0`
    // and would pass it.
    if (!std::isfinite(*start) || !std::isfinite(*rate) || *rate <= 0) {
        error = name + " has a rate of samples that is not a positive number";
        return false;
    }
    // Each time is computed from its own index, not by adding a period to the time before, so
    // rounding does not build up along the series.
    read.Times.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        read.Times[k] = GridTime({*start, *rate}, k);
    }
    return true;
}

bool ReadPotentials(hid_t series, const std::string& name, NwbSeries& read, std::string& error) {
    if (!Doubles(series, "data", MaxNwbSeriesSamples, read.Potentials, error)) {
        error = name + ": " + error;
        return false;
    }
    Hdf5Handle data(H5Dopen2(series, "data", H5P_DEFAULT));
    const auto unit = TextAttribute(data.Id(), "unit");
    // A missing unit is an empty optional, which differs from NwbVolts, so it is refused like a
    // wrong unit.
    if (unit != NwbVolts) {
        error = name + " holds its data in " + (unit ? "\"" + *unit + "\"" : "no unit") +
                ", not in volts";
        return false;
    }
    // A file may leave both attributes out; 1 and 0 then keep the values as stored. With
    // conversion 0.001 and offset 0, a stored -65 becomes -0.065 V.
    const double conversion = DoubleAttribute(data.Id(), "conversion").value_or(1.0);
    const double offset = DoubleAttribute(data.Id(), "offset").value_or(0.0);
    for (double& value : read.Potentials) {
        value = value * conversion + offset;
    }
    return true;
}

bool ReadSeries(hid_t acquisition, const std::string& name, NwbSeries& read, std::string& error) {
    Hdf5Handle series(H5Gopen2(acquisition, name.c_str(), H5P_DEFAULT));
    const std::string shown = "/acquisition/" + name;
    if (!series.Valid()) {
        error = shown + " cannot be opened";
        return false;
    }
    read.Name = name;
    read.SweepNumber = UnsignedAttribute(series.Id(), "sweep_number");
    read.BiasCurrent = DoubleScalar(series.Id(), "bias_current");
    read.Electrode = LastPart(SoftLinkTarget(series.Id(), "electrode").value_or("electrode"));
    if (const auto comments = TextAttribute(series.Id(), "comments")) {
        read.Header = HeaderFromComment(*comments);
    }
    // The potentials come first because their number is what ReadTimes holds the times against; &&
    // skips the times once the potentials fail.
    return ReadPotentials(series.Id(), shown, read, error) &&
           ReadTimes(series.Id(), shown, read.Potentials.size(), read, error);
}

// The result both selects the series in ReadAcquisition and describes the other objects in its
// error. A link is told apart before H5Oopen, which would follow it, perhaps into another file.
std::string TypeOf(hid_t acquisition, const std::string& name) {
    if (HardLinkedType(acquisition, name) == H5O_TYPE_UNKNOWN) {
        return "a link";
    }
    Hdf5Handle object(H5Oopen(acquisition, name.c_str(), H5P_DEFAULT));
    return object.Valid() ? TextAttribute(object.Id(), "neurodata_type").value_or("no type")
                          : "unreadable";
}

std::string Holdings(const std::vector<std::pair<std::string, std::string>>& others) {
    if (others.empty()) {
        return "nothing";
    }
    std::string text;
    for (const auto& [name, type] : others) {
        text += (text.empty() ? "" : ", ") + name + " (" + type + ")";
    }
    return text;
}

bool ReadAcquisition(hid_t file, NwbContents& contents, std::string& error) {
    if (HardLinkedType(file, "/acquisition") != H5O_TYPE_GROUP) {
        error = "holds no current-clamp series: it has no /acquisition group";
        return false;
    }
    Hdf5Handle acquisition(H5Gopen2(file, "/acquisition", H5P_DEFAULT));
    std::vector<std::string> names;
    if (!acquisition.Valid() || !LinkNames(acquisition.Id(), MaxAcquired, names)) {
        error = "has an /acquisition group that cannot be read";
        return false;
    }
    std::vector<std::pair<std::string, std::string>> others;
    for (const std::string& name : names) {
        const std::string type = TypeOf(acquisition.Id(), name);
        // The attribute alone is not enough: a dataset can carry it too, and ReadSeries opens the
        // object as a group.
        if (type != "CurrentClampSeries" ||
            HardLinkedType(acquisition.Id(), name) != H5O_TYPE_GROUP) {
            others.emplace_back(name, type);
            continue;
        }
        NwbSeries series;
        // One series that cannot be read refuses the whole file; it is not skipped and left out of
        // the result.
        if (!ReadSeries(acquisition.Id(), name, series, error)) {
            return false;
        }
        contents.Series.push_back(std::move(series));
    }
    if (contents.Series.empty()) {
        error = "holds no current-clamp series: /acquisition holds " + Holdings(others);
        return false;
    }
    // The key puts numbered series before those without a number, since false sorts before true.
    // Sweeps 10, none and 2 give (false, 10), (true, 0) and (false, 2), and so the order 2, 10,
    // none. Equal keys fall back to the name.
    std::stable_sort(contents.Series.begin(), contents.Series.end(),
                     [](const NwbSeries& a, const NwbSeries& b) {
                         const auto key = [](const NwbSeries& s) {
                             return std::make_pair(!s.SweepNumber, s.SweepNumber.value_or(0));
                         };
                         return key(a) != key(b) ? key(a) < key(b) : a.Name < b.Name;
                     });
    return true;
}

// The results table of /processing/evaluation, when it is there and every column reads: a
// text per column, the settings record as bytes.
void ReadEvaluation(hid_t file, NwbContents& contents) {
    const std::string table = "/processing/evaluation/results";
    // Nothing in here refuses the file: each early return leaves contents.Evaluation as it was,
    // and the series already read stay.
    if (HardLinkedType(file, table) != H5O_TYPE_GROUP) {
        return;
    }
    Hdf5Handle group(H5Gopen2(file, table.c_str(), H5P_DEFAULT));
    std::vector<std::string> names;
    if (!group.Valid() || !LinkNames(group.Id(), MaxResultColumns, names)) {
        return;
    }
    NwbStoredEvaluation evaluation;
    for (const std::string& name : names) {
        if (name == "id") {
            continue;
        }
        if (name == "settings_record") {
            if (!Bytes(group.Id(), name, MaxSettingsRecord, evaluation.SettingsRecord)) {
                return;
            }
            continue;
        }
        const std::optional<std::string> cell = TextScalar(group.Id(), name);
        if (!cell) {
            return;
        }
        evaluation.Row.emplace_back(name, *cell);
    }
    // Stored only once each column has been read, so a caller does not see half a row.
    contents.Evaluation = std::move(evaluation);
}

} // namespace

bool HasNwbExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for most negative values,
    // which a plain char can hold for letters outside ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".nwb";
}

bool LooksLikeHdf5(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof Hdf5Signature &&
           std::memcmp(bytes.data(), Hdf5Signature, sizeof Hdf5Signature) == 0;
}

bool ReadNwbImageHere(std::span<const std::uint8_t> image, NwbContents& contents,
                      std::string& error) {
    if (!LooksLikeHdf5(image)) {
        error = "is not an HDF5 file";
        return false;
    }
    // The lock is declared before the file handle, so it is released after the handle has closed:
    // closing is a library call as well.
    const auto lock = Hdf5Lock();
    const Hdf5Handle file = OpenHdf5Image(image);
    if (!file.Valid()) {
        error = "is not a readable HDF5 file";
        return false;
    }
    // Filled apart from `contents`, which stays unchanged on failure. A missing session text
    // becomes empty and does not refuse the file.
    NwbContents read;
    read.SessionDescription = TextScalar(file.Id(), "/session_description").value_or("");
    read.SessionStart = TextScalar(file.Id(), "/session_start_time").value_or("");
    if (!ReadAcquisition(file.Id(), read, error)) {
        return false;
    }
    ReadEvaluation(file.Id(), read);
    contents = std::move(read);
    return true;
}

bool ReadNwbFile(const std::filesystem::path& path, NwbContents& contents, std::string& error) {
    std::vector<std::uint8_t> image;
    // Asking for one byte beyond the limit lets a file that is too large show itself: an image of
    // exactly MaxNwbFileSize bytes is accepted, one byte more is refused below.
    if (ReadRegularFileImage(path, MaxNwbFileSize + 1, image, error) != ReadResult::Ok) {
        error = "cannot be read: " + error;
        return false;
    }
    if (image.size() > MaxNwbFileSize) {
        error = "is larger than the " + std::to_string(MaxNwbFileSize >> 30) +
                " GiB that are read of an NWB file";
        return false;
    }
    return ReadNwbImage(image, contents, error);
}

} // namespace korvelin

// The experiment data file (*.cpt): an object stream holding one sample list whose items are
// n stored samples followed by one experiment header.
//
//   offset      size  content
//   0           2     50, the sample list
//   2           2     count = n + 1 (1 to 16380)
//   4           2     capacity (any value)
//   6           2     growth step (any value, not used)
//   8 + 14k     2     630, a stored sample, k = 0 .. n - 1
//   10 + 14k    6     its time, Real, seconds
//   16 + 14k    6     its potential, Real, volts
//   8 + 14n     2     631, the experiment header
//   10 + 14n    751   ExperimentHeader
// The file is 14n + 761 bytes long; anything after the header is not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace korvelin {

inline constexpr std::int16_t SampleListType = 50;
inline constexpr std::int16_t StoredSampleType = 630;
inline constexpr std::int16_t ExperimentHeaderType = 631;

inline constexpr std::size_t ListHeadSize = 8;      // type code, count, capacity, growth step
inline constexpr std::size_t StoredSampleSize = 14; // type code, time, potential
inline constexpr std::size_t HeaderItemSize = 2 + ExperimentHeader::Size;
inline constexpr int MaxListItems = MaxSamples + 1;

// Length of a file with `samples` samples; the longest file is 230067 bytes.
constexpr std::size_t ExperimentFileSize(std::size_t samples) {
    return ListHeadSize + StoredSampleSize * samples + HeaderItemSize;
}

struct ExperimentData {
    std::vector<Sample> Samples; // in file order, conductance 0
    ExperimentHeader Header;
};

enum class ReadResult {
    Ok,
    Unreadable, // cannot be opened or read (removed, no permission, a directory, a FIFO)
    NoList,     // empty, or its first type code is 0 or unknown
    Malformed   // a list that breaks the format's limits, or a file that ends early
};

// The reason of Unreadable for a FIFO, device or socket, which is never read.
inline constexpr std::string_view NotRegularFileReason = "not a regular file";

// Decodes a whole file image. Never reads beyond `bytes` nor allocates more than the image
// can hold; `data` is written only on Ok.
ReadResult DecodeExperimentFile(std::span<const std::uint8_t> bytes, ExperimentData& data);
// The size of the longest valid file.
inline constexpr std::size_t LongestExperimentImage = ExperimentFileSize(MaxSamples);
// Reads at most LongestExperimentImage + 1 bytes from `path` into `bytes`, so that an image no
// longer than LongestExperimentImage is the whole file: Ok, or Unreadable with `reason` saying
// why in the system's words. A FIFO or device is refused without waiting on it.
ReadResult ReadExperimentImage(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                               std::string& reason);
// The same for any format: at most `limit` bytes, so that an image shorter than `limit` is
// the whole file.
ReadResult ReadRegularFileImage(const std::filesystem::path& path, std::size_t limit,
                                std::vector<std::uint8_t>& bytes, std::string& reason);
// Reads at most the longest valid file's worth of bytes from `path` and decodes them. On
// Unreadable, `reason` says why in the system's words.
ReadResult ReadExperimentData(const std::filesystem::path& path, ExperimentData& data,
                              std::string& reason);
ReadResult ReadExperimentData(const std::filesystem::path& path, ExperimentData& data);

// The file image of `samples` and `header` (used by our own file-making tool and tests).
// At most MaxSamples samples are written.
std::vector<std::uint8_t> EncodeExperimentFile(std::span<const Sample> samples,
                                               const ExperimentHeader& header);

// The description text built from a header: eleven lines joined by CR LF.
std::string BuildDescription(const ExperimentHeader& header);

// Reading a data file into a recording and its analysis: the samples are emptied whatever
// the file holds. On Ok the file's samples and header replace the recording's, the time and
// potential ranges are parsed again from the new header (a pair that does not parse leaves
// its range as it was) and DescriptionText is rebuilt. Otherwise the header, ranges and
// description stay as they were, so the plot simply shows no curve. On Unreadable, `reason`
// says why. `image` is left with the bytes read, as ReadExperimentImage gives them, so that
// the caller can hash the file without reading it again.
ReadResult ReadExperimentFile(Measurement& measurement, const std::filesystem::path& path,
                              std::string& reason, std::vector<std::uint8_t>& image);
void ApplyExperimentData(Measurement& measurement, ExperimentData&& data);

// Opening a data file in the window, everything but the drawing: the same, and the session
// follows. The export name is asked for again at the next Save, whatever the file holds; on
// Ok TitleText is built from FileTitle (which the caller sets to the chosen file's name
// first), otherwise the title stays as it was.
ReadResult ReadExperimentFile(Document& document, const std::filesystem::path& path,
                              std::string& reason);
ReadResult ReadExperimentFile(Document& document, const std::filesystem::path& path);
void ApplyExperimentData(Document& document, ExperimentData&& data);

// The caption after loading: "Korvelin - [" name "]".
std::string WindowTitleFor(std::string_view fileTitle);

// What the user is told when a file yields no list or is Malformed.
std::string MalformedFileMessage(std::string_view fileName);
// The head of what the user is told when a file is Unreadable: "Cannot open " name ":"; the
// reason follows it.
std::string CannotOpenFileMessage(std::string_view fileName);

} // namespace korvelin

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

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "document/document.h"

namespace korvelin {

inline constexpr std::int16_t SampleListType = 50;
inline constexpr std::int16_t StoredSampleType = 630;
inline constexpr std::int16_t ExperimentHeaderType = 631;

struct ExperimentData {
    std::vector<Sample> Samples; // in file order, conductance 0
    ExperimentHeader Header;
};

enum class ReadResult {
    Ok,
    NoList,   // cannot be opened, empty, or its first type code is 0 or unknown
    Malformed // a list that breaks the format's limits, or a file that ends early
};

// Decodes a whole file image. Never reads beyond `bytes` nor allocates more than the image
// can hold; `data` is written only on Ok.
ReadResult DecodeExperimentFile(std::span<const std::uint8_t> bytes, ExperimentData& data);
ReadResult ReadExperimentData(const std::filesystem::path& path, ExperimentData& data);

// The file image of `samples` and `header` (used by our own file-making tool and tests).
std::vector<std::uint8_t> EncodeExperimentFile(std::span<const Sample> samples,
                                               const ExperimentHeader& header);

// The description text built from a header: eleven lines joined by CR LF.
std::string BuildDescription(const ExperimentHeader& header);

} // namespace korvelin

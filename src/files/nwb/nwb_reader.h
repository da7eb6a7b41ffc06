// Reading the current-clamp series of an NWB 2 file as recordings: the CurrentClampSeries of
// /acquisition, ordered by sweep number, then name. Values are data x conversion + offset in
// volts (another unit is refused), times come from starting_time and rate or from timestamps,
// bias_current is the measuring current. Chunked and compressed datasets are read as any
// other. Only what the file's own bytes hold is read: links to other files, external and
// virtual datasets are refused, and every count is checked before anything is allocated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/cpt/experiment_file.h"

namespace korvelin {

struct NwbSeries {
    std::string Name; // in /acquisition
    std::optional<std::uint64_t> SweepNumber;
    std::string Electrode;                  // the name of the electrode it was recorded on
    std::vector<double> Times;              // seconds
    std::vector<double> Potentials;         // volts
    std::optional<double> BiasCurrent;      // amperes
    std::optional<ExperimentHeader> Header; // the header our own writer stored with it
};

// The evaluation our own writer stored in /processing/evaluation: the results row, by column
// name, and the settings record the run started from.
struct NwbStoredEvaluation {
    std::vector<std::pair<std::string, std::string>> Row;
    std::vector<std::uint8_t> SettingsRecord;
};

struct NwbContents {
    std::vector<NwbSeries> Series;
    std::optional<NwbStoredEvaluation> Evaluation;
    std::string SessionDescription;
    std::string SessionStart;
};

// The most samples of one series that are read.
inline constexpr std::size_t MaxNwbSeriesSamples = std::size_t{1} << 25;
// The largest file that is read (it is held in memory whole).
inline constexpr std::size_t MaxNwbFileSize = std::size_t{1} << 31;

// On failure `error` says why in a sentence that follows the file's name: "is not an HDF5
// file", "holds no current-clamp series: /acquisition holds ...". The HDF5 library itself can
// crash or loop on a damaged file, so it reads the file in a child process of its own: a crash
// there, or a read that takes far longer than any file does, is a refusal of the file, never
// the end of the program or a wait without end.
bool ReadNwbImage(std::span<const std::uint8_t> image, NwbContents& contents, std::string& error);
// The same, in this process: for that child.
bool ReadNwbImageHere(std::span<const std::uint8_t> image, NwbContents& contents,
                      std::string& error);
bool ReadNwbFile(const std::filesystem::path& path, NwbContents& contents, std::string& error);

// Whether the name ends in ".nwb", in any case.
bool HasNwbExtension(const std::filesystem::path& path);

// Whether `bytes` begin as an HDF5 file does.
bool LooksLikeHdf5(std::span<const std::uint8_t> bytes);

// Series `index` of `contents` as an experiment data file: the header our writer stored, or
// the defaults with the session's lines, the times' period and ranges that hold the samples;
// the measuring current from bias_current, or `missingBiasCurrent` (amperes) for a series
// without one, at any length (the reading stops at MaxNwbSeriesSamples). Refused: values a
// stored number cannot hold, times that go back.
bool NwbExperimentData(const NwbContents& contents, std::size_t index, ExperimentData& data,
                       std::string& error, std::optional<double> missingBiasCurrent = std::nullopt);

} // namespace korvelin

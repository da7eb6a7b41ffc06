// The options of the run of one recording, as typed: the settings it starts from, the values
// of the dialogs, the sample indexes of the mouse actions and the outputs it makes. They are
// checked by the same rules as their dialogs when they are applied, after the data file has
// been read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvelin {

// How a run ends; the command-line tools exit with it.
enum ExitStatus : int {
    ExitOk = 0,
    ExitFile = 1,   // a file cannot be read or written, or is not an experiment data file
    ExitRefused = 2 // a refused option, a usage error, or an index outside the samples
};

using TextPair = std::pair<std::string, std::string>;

enum class PictureFormat { Png, Svg };

// The output name that stands for the standard output, for the export, the pictures (the
// plot then as PNG) and the spectrum.
inline constexpr std::string_view StandardOutputName = "-";

struct PictureSize {
    int Width = 1024;
    int Height = 768;
};

struct RunOptions {
    std::optional<std::string> SettingsFile;
    bool NoSettings = false; // start from the defaults, whatever korvelin.ini there is
    // The measuring current, in place of the recording's; an ABF recording needs it.
    std::optional<std::string> Current;
    std::optional<std::string> Resistance;
    std::optional<std::string> ReferencePoints;
    std::optional<std::string> AnalyticalPoints;
    std::optional<TextPair> TimeRange;
    std::optional<TextPair> PotentialRange;
    std::optional<TextPair> ConductanceRange;
    std::optional<std::string> Evaluate;
    std::optional<TextPair> Average;
    std::optional<TextPair> Fourier;
    std::optional<std::string> Export;
    std::optional<std::string> WriteSettings;
    std::optional<std::string> Plot;    // the plot as a PNG picture
    std::optional<std::string> SvgPlot; // the plot as SVG
    std::optional<PictureSize> Size;
    std::optional<std::string> Report;
    std::optional<std::string> Spectrum; // the Fourier values as a table
    std::optional<std::string> Nwb;      // the recording and its evaluation as an NWB file
    std::string DataFile;                // the recording of this run
    // Of an ABF or NWB recording: the sweep to read (from 0), the channel (empty: the first in a
    // unit of potential) and --every, which keeps every K-th sample.
    std::size_t Sweep = 0;
    std::string Channel;
    int Every = 1;

    bool NeedsPictures() const { return Plot || SvgPlot || Report; }
};

} // namespace korvelin

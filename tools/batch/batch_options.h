// The command line of korvelin-batch: what each option asks for, read without applying any of
// it, so that a mistyped command is refused before a file is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvelin::batch {

// Exit statuses of the tool.
enum ExitStatus : int {
    ExitOk = 0,
    ExitFile = 1,   // a file cannot be read or written, or is not an experiment data file
    ExitRefused = 2 // a refused option, a usage error, or an index outside the samples
};

using TextPair = std::pair<std::string, std::string>;

enum class PictureFormat { Png, Svg };

// The output name that stands for the standard output, for the export and the pictures (the
// plot then as PNG).
inline constexpr std::string_view StandardOutputName = "-";

struct PictureSize {
    int Width = 1024;
    int Height = 768;
};

// Every option as typed; the texts are checked by the same rules as their dialogs when they
// are applied, after the data file has been read.
struct BatchOptions {
    std::optional<std::string> SettingsFile;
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
    std::optional<std::string> Plot;
    PictureFormat PlotFormat = PictureFormat::Png;
    std::optional<PictureSize> Size;
    std::optional<std::string> Report;
    std::string DataFile;
    bool Help = false;
    bool Version = false;

    bool NeedsPictures() const { return Plot.has_value() || Report.has_value(); }
};

struct ParseOutcome {
    bool Ok = false;
    BatchOptions Options;
    std::string Error; // one line, when not Ok
};

// Reads argv[1..]. Each option takes exactly its number of following arguments, whatever
// they look like ("-1" is a valid minimum text); "--" ends the options.
ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

// What both programs of the tool do first: read the command line, refuse a wrong one and
// answer --help and --version. Returns the exit status when that ends the program.
std::optional<int> StartCommandLine(int argc, char** argv, BatchOptions& options);

} // namespace korvelin::batch

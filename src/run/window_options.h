// The provenance of the window's results log: for each result shown, the recording and the
// settings record by their hash and the options of korvelin-batch that its mouse actions
// and dialogs stand for, so that a saved log can be computed again like a table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/settings_file.h"
#include "interaction/shown_result.h"
#include "results/results_log.h"
#include "run/run_options.h"

namespace korvelin {

// What the window read of a recording with sweeps for a result, as korvelin-batch's options
// say it: the file, the sweep (from 0), the channel (empty for the one korvelin-batch takes by
// itself) and the current the user gave (none where the protocol's was taken).
struct SweepRead {
    std::filesystem::path Path;
    std::size_t Sweep = 0;
    std::string Channel;
    std::optional<std::string> GivenCurrent;
};

class LogProvenance {
public:
    // The settings record the window started from.
    void Started(const SettingsImage& record);
    // A recording was opened from `path` into `doc`: its hash and its axis ranges are taken,
    // and the last Ctrl+click is one of another recording's.
    void RecordingOpened(const std::filesystem::path& path, const Measurement& doc);
    // The same for a recording read from bytes whose hash is `sha256`.
    void RecordingOpened(std::string sha256, const Measurement& doc);

    // Fills the provenance columns of `row`, made for `result` just shown in `doc`, read from
    // a sweep as `sweep` says where it is one.
    void Describe(const Measurement& doc, const ShownResult& result, ResultsLogRow& row,
                  const std::optional<SweepRead>& sweep = std::nullopt);

    // The options `result` stands for: the Analysis dialog's values that differ from the
    // start, as they stood at the last Ctrl+click (which computed the conductance), the axis
    // ranges that a zoom or the Parameters dialog changed since the recording was opened (as
    // they stand: they give the texts their units), that Ctrl+click as --evaluate, then
    // --average or --fourier for a second pick. Of a sweep they begin with what was read of
    // it, and the current given at that Ctrl+click is --current.
    RunOptions OptionsFor(const Measurement& doc, const ShownResult& result,
                          const std::optional<SweepRead>& sweep = std::nullopt);

private:
    RunOptions AnalysisOptions(const Measurement& doc) const;
    void AddRangeOptions(const Measurement& doc, RunOptions& options) const;

    std::optional<SettingsImage> start_;
    GraphSettings startGraph_;
    AxisTexts opened_; // the axis ranges when the recording was opened
    std::string recordingSha256_;
    std::optional<RunOptions> evaluation_; // the last Ctrl+click on this recording
};

} // namespace korvelin

// The window's results as options of korvelin-batch, and their provenance columns.
#include "run/window_options.h"

#include <variant>

#include "document/dialog_rules.h"
#include "document/windows_ansi.h"
#include "run/options_text.h"
#include "run/provenance.h"

namespace korvelin {

// Sets the baseline that AnalysisOptions and the conductance range are compared with, so it
// belongs before any row is described.
void LogProvenance::Started(const SettingsImage& record) {
    start_ = record;
    ExperimentHeader header;
    DecodeSettings(record, header, startGraph_);
}

void LogProvenance::RecordingOpened(const std::filesystem::path& path, const Measurement& doc) {
    std::string sha256;
    std::string error;
    // A recording that cannot be hashed is still logged, with an empty hash; the error goes no
    // further.
    if (!FileSha256(path, sha256, error)) {
        sha256.clear();
    }
    RecordingOpened(std::move(sha256), doc);
}

void LogProvenance::RecordingOpened(std::string sha256, const Measurement& doc) {
    recordingSha256_ = std::move(sha256);
    // Snapshot of the axis texts as the recording brought them, against which AddRangeOptions
    // later finds changes.
    opened_ = ParametersTextsFrom(doc);
    // An evaluation belongs to one recording; kept, it would lend its options to results of the
    // next.
    evaluation_.reset();
}

namespace {

bool SameRange(const RangeTexts& a, const RangeTexts& b) {
    // Compares the texts and not their values, so "1" and "1.0" count as different ranges.
    return a.Min.View() == b.Min.View() && a.Max.View() == b.Max.View();
}

void SetRange(std::optional<TextPair>& option, const RangeTexts& range) {
    option = TextPair{AnsiToUtf8(range.Min.View()), AnsiToUtf8(range.Max.View())};
}

} // namespace

// The time and potential ranges come from the recording's header when it is opened, the
// conductance range from the settings the run starts with.
void LogProvenance::AddRangeOptions(const Measurement& doc, RunOptions& options) const {
    const AxisTexts now = ParametersTextsFrom(doc);
    // Clears whatever the caller's options held, so that a range equal to its baseline stays
    // unset.
    options.TimeRange.reset();
    options.PotentialRange.reset();
    options.ConductanceRange.reset();
    if (!SameRange(now.Time, opened_.Time)) {
        SetRange(options.TimeRange, now.Time);
    }
    if (!SameRange(now.Potential, opened_.Potential)) {
        SetRange(options.PotentialRange, now.Potential);
    }
    if (!SameRange(now.Conductance, startGraph_.ConductanceRangeText)) {
        SetRange(options.ConductanceRange, now.Conductance);
    }
}

// Sets just what differs from the start record, whose hash goes into the same row; a value left
// unset is the one in that record.
RunOptions LogProvenance::AnalysisOptions(const Measurement& doc) const {
    RunOptions options;
    const GraphSettings& now = doc.GraphSettings;
    if (now.ResistanceText.View() != startGraph_.ResistanceText.View()) {
        options.Resistance = AnsiToUtf8(now.ResistanceText.View());
    }
    if (now.ReferencePoints != startGraph_.ReferencePoints) {
        options.ReferencePoints = std::to_string(now.ReferencePoints);
    }
    if (now.AnalyticalPoints != startGraph_.AnalyticalPoints) {
        options.AnalyticalPoints = std::to_string(now.AnalyticalPoints);
    }
    return options;
}

RunOptions LogProvenance::OptionsFor(const Measurement& doc, const ShownResult& result,
                                     const std::optional<SweepRead>& sweep) {
    if (const auto* run = std::get_if<ShownConductanceRun>(&result)) {
        // Keeps the analysis settings as they are at the conductance run. Averages or a Fourier
        // result shown later for this recording take them from here, even if the settings have
        // changed since.
        evaluation_ = AnalysisOptions(doc);
        evaluation_->Evaluate = std::to_string(run->Pick);
        if (sweep) {
            evaluation_->Current = sweep->GivenCurrent;
        }
    }
    // Without a conductance run since the recording was opened, the present settings are used.
    RunOptions options = evaluation_ ? *evaluation_ : AnalysisOptions(doc);
    if (sweep) {
        options.DataFile = sweep->Path.string();
        options.Sweep = sweep->Sweep;
        options.Channel = sweep->Channel;
    }
    // The ranges are taken from the document as it is now, not from the kept evaluation.
    AddRangeOptions(doc, options);
    if (const auto* averages = std::get_if<ShownAverages>(&result)) {
        options.Average =
            TextPair{std::to_string(averages->First), std::to_string(averages->Second)};
    } else if (const auto* fourier = std::get_if<ShownFourier>(&result)) {
        options.Fourier = TextPair{std::to_string(fourier->First), std::to_string(fourier->Second)};
    }
    return options;
}

void LogProvenance::Describe(const Measurement& doc, const ShownResult& result, ResultsLogRow& row,
                             const std::optional<SweepRead>& sweep) {
    row.RecordingSha256 = recordingSha256_;
    row.SettingsSha256 = start_ ? Sha256Hex(*start_) : std::string();
    row.KorvelinVersion = KorvelinVersion();
    // OptionsFor also updates the kept evaluation, so results have to be described in the order
    // they were shown: a conductance run before the averages that build on it.
    row.Options = OptionsText(OptionsFor(doc, result, sweep));
    row.StartRecord = start_;
}

} // namespace korvelin

// The results log: a row for each kind of shown result, and the log's tables.
#include "results/results_log.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <variant>

#include "document/windows_ansi.h"
#include "results/run_notes.h"

namespace korvelin {
std::string_view ResultKindText(ResultKind kind) {
    switch (kind) {
    case ResultKind::Sample:
        return "sample";
    case ResultKind::Averages:
        return "averages";
    case ResultKind::Fourier:
        return "fourier";
    case ResultKind::ConductanceRun:
        return "conductance";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks its case.
    return {};
}

namespace {

std::string_view RunEndText(ConductanceRunEnd end) {
    switch (end) {
    case ConductanceRunEnd::Completed:
        return "complete";
    case ConductanceRunEnd::Stopped:
        return "stopped by Esc";
    case ConductanceRunEnd::FitFailed:
        return "local fit failed";
    case ConductanceRunEnd::NotRun:
        return "not run";
    }
    return {};
}

// "12 to 340" for two points.
std::string PointsText(int first, int second) {
    return std::to_string(first) + " to " + std::to_string(second);
}

// The numbers and texts all come from the shown result, not from the recording. The texts are
// converted from the Windows ANSI code page, since the row holds UTF-8, and the same three serve
// both the one-line summary and their own columns.
void FillSample(const ShownSample& shown, ResultsLogRow& row) {
    row.Shown = "sample " + shown.Texts.SampleNumber + ": " + AnsiToUtf8(shown.Texts.Time) + ", " +
                AnsiToUtf8(shown.Texts.Potential) + ", " + AnsiToUtf8(shown.Texts.Conductance);
    row.PickIndex = shown.Index;
    row.PickTime = shown.Values.Time;
    row.Potential = shown.Values.Potential;
    row.Conductance = shown.Values.Conductance;
    row.TimeText = AnsiToUtf8(shown.Texts.Time);
    row.PotentialText = AnsiToUtf8(shown.Texts.Potential);
    row.ConductanceText = AnsiToUtf8(shown.Texts.Conductance);
}

void FillAverages(const Measurement& doc, const ShownAverages& shown, ResultsLogRow& row) {
    const AverageValues& values = shown.Values;
    row.Shown = PointsText(shown.First, shown.Second) + ": " + AnsiToUtf8(values.Text);
    row.AverageFromIndex = shown.First;
    row.AverageToIndex = shown.Second;
    // The result holds only the indexes of its two points, so the times are looked up in the
    // recording. doc must therefore be the recording the averages were taken from, with both
    // indexes inside its samples.
    row.AverageFromTime = doc.Samples[shown.First].Time;
    row.AverageToTime = doc.Samples[shown.Second].Time;
    row.AverageSamples = values.Count;
    row.PotentialMean = values.PotentialMean;
    row.PotentialDeviation = values.PotentialDeviation;
    row.ConductanceMean = values.ConductanceMean;
    row.ConductanceDeviation = values.ConductanceDeviation;
    row.AverageText = AnsiToUtf8(values.Text);
}

void FillFourier(const ShownFourier& shown, ResultsLogRow& row) {
    // The 23-character form puts a space where a positive number has no sign.
    const std::string_view last =
        std::string_view(shown.LastText).substr(shown.LastText.starts_with(' ') ? 1 : 0);
    // Only this line drops the leading space; FourierLastText below keeps the text exactly as
    // shown. For points 10 and 73 with N = 64 the line begins "10 to 73, N = 64: ".
    row.Shown = PointsText(shown.First, shown.Second) + ", N = " + std::to_string(shown.N) + ": " +
                std::string(last);
    row.FourierFromIndex = shown.First;
    row.FourierToIndex = shown.Second;
    row.FourierN = shown.N;
    // The result field ends on slot N.
    row.FourierLast = shown.Spectrum[static_cast<std::size_t>(shown.N - 1)];
    row.FourierLastText = shown.LastText;
    row.Spectrum = shown.Spectrum;
    // Kept in the row so that SpectrumCsv can transform them later without going back to the
    // recording.
    row.Conductances = shown.Conductances;
}

void FillRun(const Measurement& doc, const ShownConductanceRun& shown, ResultsLogRow& row) {
    // As in korvelin-batch's table: a run that computed nothing failed, as --evaluate there
    // refuses it; any other run's values stand, and what qualifies them is the message.
    const bool computed = shown.Run.End != ConductanceRunEnd::NotRun;
    row.Status = computed ? StatusOk : StatusFailed;
    row.Message = JoinedNotes(ConductanceRunNotes(doc, shown));
    // For a completed run at sample 120 this reads "at 120, ", then the resistance and current
    // texts, then ": complete".
    row.Shown = "at " + std::to_string(shown.Pick) + ", " +
                AnsiToUtf8(doc.GraphSettings.ResistanceText.View()) + ", " +
                AnsiToUtf8(doc.Header.CurrentText.View()) + ": " +
                std::string(RunEndText(shown.Run.End));
    row.EvaluateIndex = shown.Pick;
    row.EvaluateTime = shown.PickValues.Time;
    row.ReferencePoints = UsableReferencePoints(doc.GraphSettings);
    row.AnalyticalPoints = UsableAnalyticalPoints(doc.GraphSettings);
    // A run that did not start parsed neither value: the numbers would be an earlier run's.
    if (computed) {
        row.Resistance = doc.Resistance;
        row.Current = doc.Current;
    }
    // The texts are filled even when the run did not start, unlike the numbers above, so a failed
    // row still tells which entries it had.
    row.ResistanceText = AnsiToUtf8(doc.GraphSettings.ResistanceText.View());
    row.CurrentText = AnsiToUtf8(doc.Header.CurrentText.View());
    row.CurrentSource = "file"; // the window evaluates recordings with their header's current
    row.RunEnd = RunEndText(shown.Run.End);
    // Filled for every end of the run, so a run cut short still tells how many samples it reached.
    row.RunComputed = shown.Run.Computed;
}

std::vector<std::string> HeaderCells() {
    return std::vector<std::string>(ResultsLogColumns.begin(), ResultsLogColumns.end());
}

} // namespace

ResultKind ResultKindOf(const ShownResult& result) {
    return std::visit(
        [](const auto& shown) {
            using T = std::decay_t<decltype(shown)>;
            if constexpr (std::is_same_v<T, ShownSample>) {
                return ResultKind::Sample;
            } else if constexpr (std::is_same_v<T, ShownAverages>) {
                return ResultKind::Averages;
            } else if constexpr (std::is_same_v<T, ShownFourier>) {
                return ResultKind::Fourier;
            } else {
                // Takes whatever alternative is left. A new type in ShownResult would be logged as
                // a conductance run until it gets its own branch here, and one in
                // MakeResultsLogRow too.
                return ResultKind::ConductanceRun;
            }
        },
        result);
}

std::string ClockTimeText(std::time_t time) {
    std::tm local{};
    // localtime_r fills the caller's struct instead of one shared by the whole process, and
    // returns null for a time it cannot represent, which gives an empty text.
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    char text[32];
    // The usual text, such as "2026-12-22 19:30:05", takes 19 characters and a terminator of the
    // 32. strftime returns 0 when the text does not fit, and the result is then empty.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

// Fills the fields that every kind shares, then hands the row to the one Fill function for the
// kind held. Sweep, channel, hashes, version, options and start record are not set here and stay
// empty in the returned row. Status stays at its default of "ok" unless FillRun changes it.
ResultsLogRow MakeResultsLogRow(const Measurement& doc, const ShownResult& result,
                                std::string_view clockTime, std::string_view file) {
    ResultsLogRow row;
    row.Kind = ResultKindOf(result);
    row.Time = clockTime;
    row.File = file;
    row.Samples = static_cast<long long>(doc.Samples.size());
    row.SamplingPeriod = doc.Header.SamplingPeriod;
    // std::get_if gives null for an alternative that is not held, so exactly one branch matches a
    // result holding one of these four types.
    if (const auto* sample = std::get_if<ShownSample>(&result)) {
        FillSample(*sample, row);
    } else if (const auto* averages = std::get_if<ShownAverages>(&result)) {
        FillAverages(doc, *averages, row);
    } else if (const auto* fourier = std::get_if<ShownFourier>(&result)) {
        FillFourier(*fourier, row);
    } else if (const auto* run = std::get_if<ShownConductanceRun>(&result)) {
        FillRun(doc, *run, row);
    }
    return row;
}

std::string ResultsLogCell(const ResultsLogRow& row, std::size_t column) {
    // The bounds test also serves the overload by name, which passes the column count for a name
    // it did not find.
    return column < ResultsLogSchema.size() ? ResultsLogSchema[column].Cell(row) : std::string();
}

std::string ResultsLogCell(const ResultsLogRow& row, std::string_view column) {
    const auto found = std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column);
    // An unknown name leaves found at end(), so the index equals the number of columns and the
    // other overload returns an empty cell. The cast to std::size_t is what selects that overload.
    return ResultsLogCell(row, static_cast<std::size_t>(found - ResultsLogColumns.begin()));
}

std::vector<std::string> ResultsLogCells(const ResultsLogRow& row) {
    std::vector<std::string> cells;
    cells.reserve(ResultsLogSchema.size());
    for (const ResultColumn<ResultsLogRow>& column : ResultsLogSchema) {
        // Calls each column's Cell directly, which leaves outside texts without the guard that
        // ResultsLogTableCells gives them.
        cells.push_back(column.Cell(row));
    }
    return cells;
}

std::vector<std::string> ResultsLogTableCells(const ResultsLogRow& row) {
    return TableCellsOf(ResultsLogSchema, row);
}

// The rows follow the order of the indexes, not of the log: 2, 0 writes the third row before the
// first, and a repeated index writes its row again. No valid index leaves just the header.
std::string ResultsLog::Table(TableFormat format, std::span<const int> indexes) const {
    std::string table = TableRow(format, HeaderCells());
    for (const int index : indexes) {
        // The sign is tested before the cast, which would turn a negative index into a huge
        // unsigned one.
        if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) {
            table += TableRow(format, ResultsLogTableCells(rows_[static_cast<std::size_t>(index)]));
        }
    }
    return table;
}

std::string ResultsLog::Table(TableFormat format) const {
    std::vector<int> all(rows_.size());
    // Three rows give the indexes 0, 1, 2, so the whole log is written oldest first; an empty log
    // gives the header alone.
    std::iota(all.begin(), all.end(), 0);
    return Table(format, all);
}

std::string ResultsLog::SpectrumCsv(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) {
        return {};
    }
    const ResultsLogRow& row = rows_[static_cast<std::size_t>(index)];
    if (row.Kind != ResultKind::Fourier) {
        return {};
    }
    // Computes the table afresh from the conductances, not from the row's stored Spectrum. The
    // sampling period is dereferenced here, so a Fourier row passed to Add must have one;
    // MakeResultsLogRow sets it from the recording's header for every kind. The format is left at
    // SpectrumTable's default, CSV.
    return SpectrumTable(RealSpectrum(row.Conductances, *row.SamplingPeriod));
}

} // namespace korvelin

// The results log: a row for each kind of shown result, and the log's tables.
#include "results/results_log.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <variant>

#include "document/windows_ansi.h"
#include "evaluation/reference_table.h"

namespace korvelin {
namespace {

// The pick beyond which the reference stretch no longer grows.
constexpr int ReferenceStretchEnd = ReferenceTableSize - 1; // the reference table's last record

// A row's cells, filled by column name.
class RowCells {
public:
    RowCells() : cells_(ResultsLogColumns.size()) {}

    void Set(std::string_view column, std::string value) {
        const auto found = std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column);
        cells_[static_cast<std::size_t>(found - ResultsLogColumns.begin())] = std::move(value);
    }
    void SetReal(std::string_view column, Real value) { Set(column, RealCell(value)); }
    void SetInteger(std::string_view column, long long value) { Set(column, IntegerCell(value)); }
    std::vector<std::string> Take() { return std::move(cells_); }

private:
    std::vector<std::string> cells_;
};

std::string_view KindText(ResultKind kind) {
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
    return {};
}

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

// What qualifies the run's values, as notes joined by "; ": empty for a run that did all.
std::string RunNotes(const Measurement& doc, const ShownConductanceRun& shown) {
    const int count = static_cast<int>(doc.Samples.size());
    const int h = UsableAnalyticalPoints(doc.GraphSettings) / 2;
    std::vector<std::string> notes;
    switch (shown.Run.End) {
    case ConductanceRunEnd::NotRun:
        notes.push_back("not run: the pick is one of the first " + std::to_string(h) + " samples");
        break;
    case ConductanceRunEnd::Stopped:
        notes.push_back("stopped by Esc after " + std::to_string(shown.Run.Computed) + " of " +
                        std::to_string(count) + " samples");
        break;
    case ConductanceRunEnd::FitFailed:
        notes.push_back("local fit failed at sample " + std::to_string(shown.Run.Computed));
        break;
    case ConductanceRunEnd::Completed:
        break;
    }
    if (const auto stale = StaleReferenceTableText(doc, shown.Pick);
        !shown.TableBuilt && shown.Run.End != ConductanceRunEnd::NotRun && stale) {
        notes.push_back(*stale);
    } else if (!shown.TableBuilt && shown.Run.End != ConductanceRunEnd::NotRun) {
        notes.push_back("the reference table is left from an earlier pick");
    }
    if (shown.Pick > ReferenceStretchEnd) {
        notes.push_back("the reference stretch ends at sample " +
                        std::to_string(ReferenceStretchEnd));
    }
    std::string joined;
    for (const std::string& note : notes) {
        joined += (joined.empty() ? "" : "; ") + note;
    }
    return joined;
}

// "12 to 340" for two points.
std::string PointsText(int first, int second) {
    return std::to_string(first) + " to " + std::to_string(second);
}

void FillSample(const ShownSample& shown, RowCells& cells) {
    cells.Set("shown", "sample " + shown.Texts.SampleNumber + ": " + AnsiToUtf8(shown.Texts.Time) +
                           ", " + AnsiToUtf8(shown.Texts.Potential) + ", " +
                           AnsiToUtf8(shown.Texts.Conductance));
    cells.SetInteger("pick_index", shown.Index);
    cells.SetReal("pick_time_s", shown.Values.Time);
    cells.SetReal("potential_v", shown.Values.Potential);
    cells.SetReal("conductance_s", shown.Values.Conductance);
    cells.Set("time_text", AnsiToUtf8(shown.Texts.Time));
    cells.Set("potential_text", AnsiToUtf8(shown.Texts.Potential));
    cells.Set("conductance_text", AnsiToUtf8(shown.Texts.Conductance));
}

void FillAverages(const Measurement& doc, const ShownAverages& shown, RowCells& cells) {
    const AverageValues& values = shown.Values;
    cells.Set("shown", PointsText(shown.First, shown.Second) + ": " + AnsiToUtf8(values.Text));
    cells.SetInteger("average_from_index", shown.First);
    cells.SetInteger("average_to_index", shown.Second);
    cells.SetReal("average_from_time_s", doc.Samples[shown.First].Time);
    cells.SetReal("average_to_time_s", doc.Samples[shown.Second].Time);
    cells.SetInteger("average_samples", values.Count);
    cells.SetReal("potential_mean_v", values.PotentialMean);
    cells.SetReal("potential_sd_v", values.PotentialDeviation);
    cells.SetReal("conductance_mean_s", values.ConductanceMean);
    cells.SetReal("conductance_sd_s", values.ConductanceDeviation);
    cells.Set("average_text", AnsiToUtf8(values.Text));
}

void FillFourier(const ShownFourier& shown, RowCells& cells) {
    // The 23-character form puts a space where a positive number has no sign.
    const std::string_view last =
        std::string_view(shown.LastText).substr(shown.LastText.starts_with(' ') ? 1 : 0);
    cells.Set("shown", PointsText(shown.First, shown.Second) + ", N = " + std::to_string(shown.N) +
                           ": " + std::string(last));
    cells.SetInteger("fourier_from_index", shown.First);
    cells.SetInteger("fourier_to_index", shown.Second);
    cells.SetInteger("fourier_n", shown.N);
    // The result field ends on slot N.
    cells.SetReal("fourier_last_ns", shown.Spectrum[static_cast<std::size_t>(shown.N - 1)]);
    cells.Set("fourier_last_text", shown.LastText);
}

void FillRun(const Measurement& doc, const ShownConductanceRun& shown, RowCells& cells) {
    // As in korvelin-batch's table: a run that computed nothing failed, as --evaluate there
    // refuses it; any other run's values stand, and what qualifies them is the message.
    const bool computed = shown.Run.End != ConductanceRunEnd::NotRun;
    cells.Set("status", std::string(computed ? StatusOk : StatusFailed));
    cells.Set("message", RunNotes(doc, shown));
    cells.Set("shown", "at " + std::to_string(shown.Pick) + ", " +
                           AnsiToUtf8(doc.GraphSettings.ResistanceText.View()) + ", " +
                           AnsiToUtf8(doc.Header.CurrentText.View()) + ": " +
                           std::string(RunEndText(shown.Run.End)));
    cells.SetInteger("evaluate_index", shown.Pick);
    cells.SetReal("evaluate_time_s", shown.PickValues.Time);
    cells.SetInteger("reference_points", UsableReferencePoints(doc.GraphSettings));
    cells.SetInteger("analytical_points", UsableAnalyticalPoints(doc.GraphSettings));
    // A run that did not start parsed neither value: the numbers would be an earlier run's.
    if (computed) {
        cells.SetReal("resistance_ohm", doc.Resistance);
        cells.SetReal("current_a", doc.Current);
    }
    cells.Set("resistance_text", AnsiToUtf8(doc.GraphSettings.ResistanceText.View()));
    cells.Set("current_text", AnsiToUtf8(doc.Header.CurrentText.View()));
    cells.Set("run_end", std::string(RunEndText(shown.Run.End)));
    cells.SetInteger("run_computed", shown.Run.Computed);
}

ResultKind KindOf(const ShownResult& result) {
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
                return ResultKind::ConductanceRun;
            }
        },
        result);
}

// The columns whose texts come from outside the program: a settings record, a recording's
// header or file.
bool IsOutsideTextColumn(std::string_view column) {
    return column == "resistance_text" || column == "current_text" || column == "channel";
}

std::vector<std::string> HeaderCells() {
    return std::vector<std::string>(ResultsLogColumns.begin(), ResultsLogColumns.end());
}

} // namespace

std::string ClockTimeText(std::time_t time) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

ResultsLogRow MakeResultsLogRow(const Measurement& doc, const ShownResult& result,
                                std::string_view clockTime, std::string_view file) {
    ResultsLogRow row;
    row.Kind = KindOf(result);
    RowCells cells;
    cells.Set("time", std::string(clockTime));
    cells.Set("file", std::string(file));
    cells.Set("kind", std::string(KindText(row.Kind)));
    cells.Set("status", std::string(StatusOk));
    cells.SetInteger("samples", static_cast<long long>(doc.Samples.size()));
    cells.SetReal("sampling_period_s", doc.Header.SamplingPeriod);
    if (const auto* sample = std::get_if<ShownSample>(&result)) {
        FillSample(*sample, cells);
    } else if (const auto* averages = std::get_if<ShownAverages>(&result)) {
        FillAverages(doc, *averages, cells);
    } else if (const auto* fourier = std::get_if<ShownFourier>(&result)) {
        FillFourier(*fourier, cells);
        row.Spectrum = fourier->Spectrum;
        row.Conductances = fourier->Conductances;
        row.SamplingPeriod = doc.Header.SamplingPeriod;
    } else if (const auto* run = std::get_if<ShownConductanceRun>(&result)) {
        FillRun(doc, *run, cells);
    }
    row.Cells = cells.Take();
    return row;
}

namespace {

std::optional<std::size_t> ColumnIndex(std::string_view column) {
    const auto found = std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column);
    if (found == ResultsLogColumns.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - ResultsLogColumns.begin());
}

} // namespace

void SetResultsLogCell(ResultsLogRow& row, std::string_view column, std::string value) {
    const std::optional<std::size_t> index = ColumnIndex(column);
    if (index && *index < row.Cells.size()) {
        row.Cells[*index] = std::move(value);
    }
}

const std::string& ResultsLogCell(const ResultsLogRow& row, std::string_view column) {
    static const std::string empty;
    const std::optional<std::size_t> index = ColumnIndex(column);
    return index && *index < row.Cells.size() ? row.Cells[*index] : empty;
}

std::vector<std::string> ResultsLogTableCells(const ResultsLogRow& row) {
    std::vector<std::string> cells = row.Cells;
    for (std::size_t i = 0; i < cells.size() && i < ResultsLogColumns.size(); ++i) {
        if (IsOutsideTextColumn(ResultsLogColumns[i])) {
            cells[i] = TextCell(cells[i], TextOrigin::Outside);
        }
    }
    return cells;
}

std::string ResultsLog::Table(TableFormat format, std::span<const int> indexes) const {
    std::string table = TableRow(format, HeaderCells());
    for (const int index : indexes) {
        if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) {
            table += TableRow(format, ResultsLogTableCells(rows_[static_cast<std::size_t>(index)]));
        }
    }
    return table;
}

std::string ResultsLog::Table(TableFormat format) const {
    std::vector<int> all(rows_.size());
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
    return SpectrumTable(RealSpectrum(row.Conductances, row.SamplingPeriod));
}

} // namespace korvelin

// ResultsLog: every result the window has shown, one row each, oldest first, as cells that a
// table, the clipboard (TSV) and a saved file (CSV) share. Its columns are a superset of
// korvelin-batch's results table, with the same names and number forms, so that a saved log
// and a batch table can be put together.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/settings_file.h"
#include "interaction/shown_result.h"
#include "results/result_table.h"

namespace korvelin {

// The columns in order; names of values carry their SI unit, "_text" columns hold what the
// window showed, with its units, and "shown" puts those texts in one line for reading. Each
// row fills the columns of its kind and leaves the others empty.
inline constexpr std::array<std::string_view, 46> ResultsLogColumns = {
    "time",   // clock time of the result, local, "2026-12-22 19:30:05"
    "file",   // the recording's path
    "kind",   // sample, averages, fourier or conductance
    "shown",  // the result in one line, as the window showed it
    "status", // ok when the result's values stand, failed when it computed nothing
    "samples",
    "sampling_period_s",
    // A picked sample.
    "pick_index",
    "pick_time_s",
    "potential_v",
    "conductance_s",
    "time_text",
    "potential_text",
    "conductance_text",
    // Averages.
    "average_from_index",
    "average_to_index",
    "average_from_time_s",
    "average_to_time_s",
    "average_samples",
    "potential_mean_v",
    "potential_sd_v",
    "conductance_mean_s",
    "conductance_sd_s",
    "average_text",
    // Fourier analysis.
    "fourier_from_index",
    "fourier_to_index",
    "fourier_n",
    "fourier_last_ns",
    "fourier_last_text",
    // The conductance run of a Ctrl+click.
    "evaluate_index",
    "evaluate_time_s",
    "reference_points",
    "analytical_points",
    "resistance_ohm",
    "resistance_text",
    "current_a",
    "current_text",
    "run_end",      // complete, stopped by Esc, local fit failed, or not run
    "run_computed", // samples that got a new conductance
    "message",      // what qualifies the result, or why it failed; empty for neither
    // Of a recording read from an ABF file, as korvelin-batch reads them.
    "sweep",
    "channel",
    // Where the row came from (see ResultRow): the options are those the mouse actions and
    // dialogs behind the result stand for.
    "recording_sha256",
    "settings_sha256",
    "korvelin_version",
    "options",
};

enum class ResultKind { Sample, Averages, Fourier, ConductanceRun };

struct ResultsLogRow {
    ResultKind Kind = ResultKind::Sample;
    std::vector<std::string> Cells; // UTF-8, one per column of ResultsLogColumns
    // A Fourier row keeps its spectrum (see ShownFourier) and the sampling period of its
    // recording, for SpectrumTable.
    std::vector<Real> Spectrum;
    std::vector<double> Conductances; // what the spectrum table transforms, in nS
    Real SamplingPeriod;
    // The settings record the row's options start from, saved beside the log's CSV.
    std::optional<SettingsImage> StartRecord;
};

// The cell of `column` in `row`; setting a column that is not one of ResultsLogColumns does
// nothing, reading one gives an empty text.
void SetResultsLogCell(ResultsLogRow& row, std::string_view column, std::string value);
const std::string& ResultsLogCell(const ResultsLogRow& row, std::string_view column);

// The cells of `row` as the log's tables (the clipboard's TSV, the saved CSV) hold them: the
// window's cells, with the texts that came from outside guarded as TextCell guards them.
std::vector<std::string> ResultsLogTableCells(const ResultsLogRow& row);

// The clock time as the log shows it: local time, "YYYY-MM-DD HH:MM:SS".
std::string ClockTimeText(std::time_t time);

// The row of `result`, just shown for the recording at `file` (UTF-8) in `doc`.
ResultsLogRow MakeResultsLogRow(const Measurement& doc, const ShownResult& result,
                                std::string_view clockTime, std::string_view file);

class ResultsLog {
public:
    void Add(ResultsLogRow row) { rows_.push_back(std::move(row)); }
    void Clear() { rows_.clear(); }
    const std::vector<ResultsLogRow>& Rows() const { return rows_; }

    // The header row, then the rows at `indexes` in that order (indexes outside the log are
    // left out).
    std::string Table(TableFormat format, std::span<const int> indexes) const;
    // The header row and every row.
    std::string Table(TableFormat format) const;
    // The spectrum of the Fourier row at `index` as korvelin-batch --spectrum writes it;
    // empty for a row of another kind or an index outside the log.
    std::string SpectrumCsv(int index) const;

private:
    std::vector<ResultsLogRow> rows_;
};

} // namespace korvelin

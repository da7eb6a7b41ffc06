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

enum class ResultKind { Sample, Averages, Fourier, ConductanceRun };

// The kind of a shown result, and its name in the log: sample, averages, fourier or
// conductance.
ResultKind ResultKindOf(const ShownResult& result);
std::string_view ResultKindText(ResultKind kind);

// One shown result. Each row fills the values of its kind and leaves the others empty; the
// texts are UTF-8.
struct ResultsLogRow {
    ResultKind Kind = ResultKind::Sample;
    std::string Time;             // clock time of the result, local, "2026-12-22 19:30:05"
    std::string File;             // the recording's path
    std::string Shown;            // the result in one line, as the window showed it
    std::string Status{StatusOk}; // failed when the result computed nothing
    std::optional<long long> Samples;
    std::optional<Real> SamplingPeriod;
    // A picked sample.
    std::optional<long long> PickIndex;
    std::optional<Real> PickTime;
    std::optional<Real> Potential;
    std::optional<Real> Conductance;
    std::string TimeText;
    std::string PotentialText;
    std::string ConductanceText;
    // Averages.
    std::optional<long long> AverageFromIndex;
    std::optional<long long> AverageToIndex;
    std::optional<Real> AverageFromTime;
    std::optional<Real> AverageToTime;
    std::optional<long long> AverageSamples;
    std::optional<Real> PotentialMean;
    std::optional<Real> PotentialDeviation;
    std::optional<Real> ConductanceMean;
    std::optional<Real> ConductanceDeviation;
    std::string AverageText;
    // Fourier analysis.
    std::optional<long long> FourierFromIndex;
    std::optional<long long> FourierToIndex;
    std::optional<long long> FourierN;
    std::optional<Real> FourierLast; // in nS
    std::string FourierLastText;
    // The conductance run of a Ctrl+click.
    std::optional<long long> EvaluateIndex;
    std::optional<Real> EvaluateTime;
    std::optional<long long> ReferencePoints;
    std::optional<long long> AnalyticalPoints;
    std::optional<Real> Resistance;
    std::string ResistanceText; // from the settings record
    std::optional<Real> Current;
    std::string CurrentText;              // from the recording's header
    std::string RunEnd;                   // complete, stopped by Esc, local fit failed, or not run
    std::optional<long long> RunComputed; // samples that got a new conductance
    std::string Message; // what qualifies the result, or why it failed; empty for neither
    // Of a recording read from an ABF file, as korvelin-batch reads them.
    std::optional<long long> Sweep;
    std::string Channel;
    std::string CurrentSource; // of a conductance run: "file", "option" or "protocol"
    // Where the row came from (see ResultRow): the options are those the mouse actions and
    // dialogs behind the result stand for.
    std::string RecordingSha256;
    std::string SettingsSha256;
    std::string KorvelinVersion;
    std::string Options;

    // A Fourier row keeps its spectrum (see ShownFourier), for SpectrumTable with the
    // sampling period.
    std::vector<Real> Spectrum;
    std::vector<double> Conductances; // what the spectrum table transforms, in nS
    // The settings record the row's options start from, saved beside the log's CSV.
    std::optional<SettingsImage> StartRecord;
};

// The log's columns in order, a superset of the results table's; names of values carry
// their SI unit, "_text" columns hold what the window showed, with its units, and "shown"
// puts those texts in one line for reading. The window shows each cell as it stands; the
// tables guard the texts that came from outside.
inline constexpr std::array<ResultColumn<ResultsLogRow>, 47> ResultsLogSchema = {{
    TextColumn<&ResultsLogRow::Time>("time", ColumnCheck::None),
    TextColumn<&ResultsLogRow::File>("file", ColumnCheck::None),
    {"kind",
     ColumnType::Text,
     {},
     ColumnCheck::Exact,
     TextOrigin::Program,
     [](const ResultsLogRow& row) { return std::string(ResultKindText(row.Kind)); }},
    TextColumn<&ResultsLogRow::Shown>("shown"),
    TextColumn<&ResultsLogRow::Status>("status"),
    IntegerColumn<&ResultsLogRow::Samples>("samples"),
    RealColumn<&ResultsLogRow::SamplingPeriod>("sampling_period_s", "s"),
    IntegerColumn<&ResultsLogRow::PickIndex>("pick_index"),
    RealColumn<&ResultsLogRow::PickTime>("pick_time_s", "s"),
    RealColumn<&ResultsLogRow::Potential>("potential_v", "V"),
    RealColumn<&ResultsLogRow::Conductance>("conductance_s", "S"),
    TextColumn<&ResultsLogRow::TimeText>("time_text"),
    TextColumn<&ResultsLogRow::PotentialText>("potential_text"),
    TextColumn<&ResultsLogRow::ConductanceText>("conductance_text"),
    IntegerColumn<&ResultsLogRow::AverageFromIndex>("average_from_index"),
    IntegerColumn<&ResultsLogRow::AverageToIndex>("average_to_index"),
    RealColumn<&ResultsLogRow::AverageFromTime>("average_from_time_s", "s"),
    RealColumn<&ResultsLogRow::AverageToTime>("average_to_time_s", "s"),
    IntegerColumn<&ResultsLogRow::AverageSamples>("average_samples"),
    RealColumn<&ResultsLogRow::PotentialMean>("potential_mean_v", "V"),
    RealColumn<&ResultsLogRow::PotentialDeviation>("potential_sd_v", "V"),
    RealColumn<&ResultsLogRow::ConductanceMean>("conductance_mean_s", "S"),
    RealColumn<&ResultsLogRow::ConductanceDeviation>("conductance_sd_s", "S"),
    TextColumn<&ResultsLogRow::AverageText>("average_text", ColumnCheck::OwnText),
    IntegerColumn<&ResultsLogRow::FourierFromIndex>("fourier_from_index"),
    IntegerColumn<&ResultsLogRow::FourierToIndex>("fourier_to_index"),
    IntegerColumn<&ResultsLogRow::FourierN>("fourier_n"),
    RealColumn<&ResultsLogRow::FourierLast>("fourier_last_ns", "nS"),
    TextColumn<&ResultsLogRow::FourierLastText>("fourier_last_text"),
    IntegerColumn<&ResultsLogRow::EvaluateIndex>("evaluate_index"),
    RealColumn<&ResultsLogRow::EvaluateTime>("evaluate_time_s", "s"),
    IntegerColumn<&ResultsLogRow::ReferencePoints>("reference_points"),
    IntegerColumn<&ResultsLogRow::AnalyticalPoints>("analytical_points"),
    RealColumn<&ResultsLogRow::Resistance>("resistance_ohm", "ohm"),
    TextColumn<&ResultsLogRow::ResistanceText>("resistance_text", ColumnCheck::Exact,
                                               TextOrigin::Outside),
    RealColumn<&ResultsLogRow::Current>("current_a", "A"),
    TextColumn<&ResultsLogRow::CurrentText>("current_text", ColumnCheck::Exact,
                                            TextOrigin::Outside),
    TextColumn<&ResultsLogRow::RunEnd>("run_end"),
    IntegerColumn<&ResultsLogRow::RunComputed>("run_computed"),
    TextColumn<&ResultsLogRow::Message>("message", ColumnCheck::OwnText),
    IntegerColumn<&ResultsLogRow::Sweep>("sweep"),
    TextColumn<&ResultsLogRow::Channel>("channel", ColumnCheck::Exact, TextOrigin::Outside),
    TextColumn<&ResultsLogRow::RecordingSha256>("recording_sha256", ColumnCheck::None),
    TextColumn<&ResultsLogRow::SettingsSha256>("settings_sha256", ColumnCheck::None),
    TextColumn<&ResultsLogRow::KorvelinVersion>("korvelin_version", ColumnCheck::None),
    TextColumn<&ResultsLogRow::Options>("options", ColumnCheck::None),
    TextColumn<&ResultsLogRow::CurrentSource>("current_source"),
}};

// The names of the log's columns, in order.
inline constexpr std::array<std::string_view, ResultsLogSchema.size()> ResultsLogColumns =
    ColumnNames(ResultsLogSchema);

// The cell of `row` in the column at `column`, or named `column`, as the window shows it;
// empty for a column that is not one of the log's.
std::string ResultsLogCell(const ResultsLogRow& row, std::size_t column);
std::string ResultsLogCell(const ResultsLogRow& row, std::string_view column);

// The cells of `row` as the window shows them, one per column.
std::vector<std::string> ResultsLogCells(const ResultsLogRow& row);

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

// Tables of results for spreadsheets and scripts: the cells, the CSV and TSV rows, the
// columns of korvelin-batch's results table (which the window's results log shares) and the
// spectrum of a Fourier analysis.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "evaluation/real_spectrum.h"
#include "results/result_columns.h"

namespace korvelin {

enum class TableFormat { Csv, Tsv };

// TSV for a name ending in ".tsv" (any case), CSV otherwise.
TableFormat TableFormatFor(const std::filesystem::path& path);

// One line of a table, in UTF-8. CSV follows RFC 4180: a cell holding a comma, a quote, a
// line break or leading or trailing spaces is quoted, with its quotes doubled, and the line
// ends in CR LF. TSV (what a spreadsheet takes from the clipboard) has no quoting: tabs and
// line breaks inside a cell become spaces, and the line ends in LF.
std::string TableRow(TableFormat format, const std::vector<std::string>& cells);

// A recording's path as a cell: valid UTF-8, with control characters, bytes that are no
// UTF-8 and backslashes written as \xHH (TableCellText), and "./" before a name that would
// begin like a formula (=, +, -, @), which keeps it a path to the same file.
std::string PathCell(std::string_view path);

// The path that PathCell made `cell` from, byte for byte; none for a cell that would name a
// path holding a NUL byte, which no file has.
std::optional<std::string> PathOfCell(std::string_view cell);

// Whether `cell` is `own`, a cell of the program's own text, as it was written when every
// text that began like a formula got the apostrophe.
bool IsGuardedOwnCell(std::string_view cell, std::string_view own);

// One recording's row of the results table. An empty value was not computed and gives an
// empty cell. The texts are UTF-8.
struct ResultRow {
    std::string File;
    std::string Status; // "ok" when the values stand (qualified or not), "failed" otherwise
    std::optional<long long> Samples;
    std::optional<Real> SamplingPeriod;
    std::optional<long long> ReferencePoints;
    std::optional<long long> AnalyticalPoints;
    std::optional<Real> Resistance;
    std::optional<Real> Current;
    std::optional<long long> EvaluateIndex;
    std::optional<Real> EvaluateTime;
    std::optional<long long> AverageFromIndex;
    std::optional<long long> AverageToIndex;
    std::optional<Real> AverageFromTime;
    std::optional<Real> AverageToTime;
    std::optional<Real> PotentialMean;
    std::optional<Real> PotentialDeviation;
    std::optional<Real> ConductanceMean;
    std::optional<Real> ConductanceDeviation;
    std::string AverageText;
    std::optional<long long> FourierN;
    std::string Message; // the error of a failed row, or what qualifies the values of one
    // Where the message's first words come from: the notes are the program's own, an error
    // may begin with a name.
    TextOrigin MessageStart = TextOrigin::Outside;
    std::optional<long long> Sweep; // of an ABF recording, from 1
    std::string Channel;            // of an ABF recording
    // Where the row came from, so that it can be computed again.
    std::string RecordingSha256;
    std::string SettingsSha256;
    std::string KorvelinVersion;
    std::string Options;
    std::string CurrentSource; // where the measuring current came from
};

inline constexpr std::string_view StatusOk = "ok";
inline constexpr std::string_view StatusFailed = "failed";

// The columns of the results table, in order. The texts are made safe for a spreadsheet:
// bytes that are no UTF-8, control characters (tabs and line breaks too) and backslashes
// become \xHH, the file is a PathCell, and the channel's name, and a message that begins with
// outside text, get an apostrophe when they would begin like a formula (TextCell). The
// average text and the program's own notes are written as they are.
inline constexpr std::array<ResultColumn<ResultRow>, 28> ResultTableSchema = {{
    {"file",
     ColumnType::Text,
     {},
     ColumnCheck::None,
     TextOrigin::Program,
     [](const ResultRow& row) { return PathCell(row.File); }},
    TextColumn<&ResultRow::Status>("status"),
    IntegerColumn<&ResultRow::Samples>("samples"),
    RealColumn<&ResultRow::SamplingPeriod>("sampling_period_s", "s"),
    IntegerColumn<&ResultRow::ReferencePoints>("reference_points"),
    IntegerColumn<&ResultRow::AnalyticalPoints>("analytical_points"),
    RealColumn<&ResultRow::Resistance>("resistance_ohm", "ohm"),
    RealColumn<&ResultRow::Current>("current_a", "A"),
    IntegerColumn<&ResultRow::EvaluateIndex>("evaluate_index"),
    RealColumn<&ResultRow::EvaluateTime>("evaluate_time_s", "s"),
    IntegerColumn<&ResultRow::AverageFromIndex>("average_from_index"),
    IntegerColumn<&ResultRow::AverageToIndex>("average_to_index"),
    RealColumn<&ResultRow::AverageFromTime>("average_from_time_s", "s"),
    RealColumn<&ResultRow::AverageToTime>("average_to_time_s", "s"),
    RealColumn<&ResultRow::PotentialMean>("potential_mean_v", "V"),
    RealColumn<&ResultRow::PotentialDeviation>("potential_sd_v", "V"),
    RealColumn<&ResultRow::ConductanceMean>("conductance_mean_s", "S"),
    RealColumn<&ResultRow::ConductanceDeviation>("conductance_sd_s", "S"),
    {"average_text",
     ColumnType::Text,
     {},
     ColumnCheck::OwnText,
     TextOrigin::Program,
     [](const ResultRow& row) { return TextCell(row.AverageText, TextOrigin::Program); }},
    IntegerColumn<&ResultRow::FourierN>("fourier_n"),
    {"message",
     ColumnType::Text,
     {},
     ColumnCheck::OwnText,
     TextOrigin::Program,
     [](const ResultRow& row) { return TextCell(row.Message, row.MessageStart); }},
    IntegerColumn<&ResultRow::Sweep>("sweep"), // of an ABF recording, from 1
    TextColumn<&ResultRow::Channel>("channel", ColumnCheck::Exact, TextOrigin::Outside),
    TextColumn<&ResultRow::RecordingSha256>("recording_sha256", ColumnCheck::None),
    TextColumn<&ResultRow::SettingsSha256>("settings_sha256", ColumnCheck::None),
    TextColumn<&ResultRow::KorvelinVersion>("korvelin_version", ColumnCheck::None),
    // Read back by --recompute as it stands.
    TextColumn<&ResultRow::Options>("options", ColumnCheck::None),
    // "file", "option" or "protocol": where the measuring current came from.
    TextColumn<&ResultRow::CurrentSource>("current_source"),
}};

// The names of the results table's columns, in order; names carry their SI unit.
inline constexpr std::array<std::string_view, ResultTableSchema.size()> ResultTableColumns =
    ColumnNames(ResultTableSchema);

// The cells of `row`, in the order of ResultTableSchema.
std::vector<std::string> ResultRowCells(const ResultRow& row);

// The header row of the results table.
std::string ResultTableHeader(TableFormat format);

// The columns of a spectrum table.
inline constexpr std::array<std::string_view, 5> SpectrumColumns = {"k", "frequency_hz", "re_ns",
                                                                    "im_ns", "magnitude_ns"};

// The spectrum of the conductance (RealSpectrum) as a table with its header: one row per
// k = 0 .. N / 2 with its frequency in Hz and the real part, imaginary part and magnitude in
// nanosiemens, each rounded to a Real for its text; a frequency is empty when the sampling
// period is 0.
std::string SpectrumTable(const std::vector<SpectrumPoint>& points,
                          TableFormat format = TableFormat::Csv);

} // namespace korvelin

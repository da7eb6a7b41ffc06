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

// Where a text's first words come from: from outside the program (a file's name, a header's
// or a settings record's text, a channel's name) or from the program itself. A spreadsheet
// takes a cell that begins with =, +, - or @ for a formula; only outside text can bring one
// in, so only outside text is guarded.
enum class TextOrigin { Outside, Program };

// A text as a cell: valid UTF-8 with its control characters shown as escapes, and, when it
// comes from outside and would begin like a formula, an apostrophe before it, which a
// spreadsheet takes for "this is text" and does not show. The program's own texts stay as
// the window shows them.
std::string TextCell(std::string_view text, TextOrigin origin);

// Whether `cell` is `own`, a cell of the program's own text, as it was written when every
// text that began like a formula got the apostrophe.
bool IsGuardedOwnCell(std::string_view cell, std::string_view own);

// A number cell: the shortest text that reads back to the stored value; empty when the value
// was not computed.
std::string RealCell(const std::optional<Real>& value);
std::string IntegerCell(const std::optional<long long>& value);

// The columns of the results table, in order; names carry their SI unit.
inline constexpr std::array<std::string_view, 27> ResultTableColumns = {
    "file",
    "status",
    "samples",
    "sampling_period_s",
    "reference_points",
    "analytical_points",
    "resistance_ohm",
    "current_a",
    "evaluate_index",
    "evaluate_time_s",
    "average_from_index",
    "average_to_index",
    "average_from_time_s",
    "average_to_time_s",
    "potential_mean_v",
    "potential_sd_v",
    "conductance_mean_s",
    "conductance_sd_s",
    "average_text",
    "fourier_n",
    "message",
    "sweep",   // of an ABF recording, from 1
    "channel", // of an ABF recording
    "recording_sha256",
    "settings_sha256",
    "korvelin_version",
    "options",
};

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
};

inline constexpr std::string_view StatusOk = "ok";
inline constexpr std::string_view StatusFailed = "failed";

// The cells of `row`, in the order of ResultTableColumns. The texts are made safe for a
// spreadsheet: bytes that are no UTF-8, control characters (tabs and line breaks too) and
// backslashes become \xHH, the file is a PathCell, and the channel's name, and a message that
// begins with outside text, get an apostrophe when they would begin like a formula
// (TextCell). The average text and the program's own notes are written as they are.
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

// An NWB file made by --nwb checked by itself: its results row run again on the series it
// holds, from the settings record stored beside the row. The row's recording_sha256 is the
// hash of the file the series came from; for an experiment data file that is checked on the
// series encoded again as one, which gives that file byte for byte. A series of another kind
// of file is checked by its results alone.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/settings_file.h"
#include "document/shown_text.h"
#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_reader.h"
#include "results/result_table.h"
#include "run/options_text.h"
#include "run/provenance.h"
#include "run/recompute.h"
#include "run/recompute_rows.h"
#include "run/recording_list.h"
#include "run/run_options.h"

namespace korvelin::recompute {
namespace {

namespace fs = std::filesystem;

// Whatever is neither an ABF nor an NWB name counts, so "a.cpt" passes and so does a name with no
// extension; only the name is looked at, as the file itself need not be there.
bool IsExperimentFileName(const fs::path& path) {
    return !HasNwbExtension(path) && !HasSweeps(path.string());
}

// The series the row was evaluated on: the one of its sweep number.
std::optional<std::size_t> EvaluatedSeries(const NwbContents& contents, std::size_t sweep) {
    // Stored sweep numbers count from 1 and `sweep` from 0: sweep 0 matches a series numbered 1 or
    // one with no number, sweep 2 one numbered 3. Where two series match, the first is taken.
    for (std::size_t i = 0; i < contents.Series.size(); ++i) {
        if (contents.Series[i].SweepNumber.value_or(1) == sweep + 1) {
            return i;
        }
    }
    return std::nullopt;
}

// Empty when the row comes out the same, otherwise the first reason it does not. The caller must
// have made sure that contents.Evaluation is set, and catches what is thrown here.
std::string CheckStoredRow(const TableLayout& layout, const std::vector<std::string>& cells,
                           const NwbContents& contents) {
    const std::optional<std::string> file = PathOfCell(layout.Cell(cells, "file"));
    if (!file) {
        return "its file cell names no file: it would hold a NUL byte";
    }
    const auto& record = contents.Evaluation->SettingsRecord;
    // Checked before the copy below: a longer record would be written past the end of the
    // fixed-size image, and a shorter one would leave zeros at its end.
    if (record.size() != SettingsRecordSize) {
        return "settings differ: the settings record stored holds " +
               std::to_string(record.size()) + " bytes";
    }
    SettingsImage image{};
    std::copy(record.begin(), record.end(), image.begin());
    if (Sha256Hex(image) != layout.Cell(cells, "settings_sha256")) {
        return "settings differ: the settings record stored is not the one the row names";
    }
    // Read before the series is looked for, since options.Sweep picks it.
    RunOptions options;
    if (std::string error; !ReadOptionsText(layout.Cell(cells, "options"), options, error)) {
        return "its options cannot be read: " + error;
    }
    const std::optional<std::size_t> index = EvaluatedSeries(contents, options.Sweep);
    if (!index) {
        return "it holds no series of sweep " + std::to_string(options.Sweep + 1);
    }
    ExperimentData data;
    if (std::string error; !NwbExperimentData(contents, *index, data, error)) {
        return "its series cannot be read: " + error;
    }
    // A string of its own, not a view, because the run's context takes its address.
    const std::string rowSha256(layout.Cell(cells, "recording_sha256"));
    // The name in the row decides here, not the name of the NWB file.
    if (IsExperimentFileName(*file) &&
        Sha256Hex(std::span<const unsigned char>(
            EncodeExperimentFile(data.Samples, data.Header))) != rowSha256) {
        return "recording changed";
    }
    StartSettings start;
    DecodeSettings(image, start.Header, start.Graph);
    std::error_code ec;
    // On failure the path is empty, and the check goes on without a folder.
    start.Directory = fs::current_path(ec).string();
    start.Record = layout.Table.string();
    options.DataFile = *file;
    options.SettingsFile = layout.Table.string();
    RunContext context;
    // The context only points at these locals, which outlive the call below.
    context.Start = &start;
    context.Data = &data;
    context.DataSha256 = &rowSha256;
    RecordingOutcome outcome = RunRecording(options, nullptr, context);
    // For a row made from a file with sweeps, the channel compared is the electrode stored with
    // the series, in place of the one the run gave.
    if (HasSweeps(*file)) {
        outcome.Channel = contents.Series[*index].Electrode;
    }
    return CompareResultCells(layout, cells, ResultRowCells(RowOf(*file, outcome)));
}

} // namespace

RecomputeReport RecomputeNwbFile(const RecomputeRequest& request) {
    RecomputeReport report;
    // Set first, so that each early return below only has to fill in the error. The request's Base
    // and Jobs play no part here.
    report.Status = ExitRefused;
    const std::string name = request.Table.string();
    NwbContents contents;
    if (std::string error; !ReadNwbFile(request.Table, contents, error)) {
        report.Error = name + " " + error;
        return report;
    }
    if (!contents.Evaluation) {
        report.Error = name + " holds no evaluation: it has no /processing/evaluation/results";
        return report;
    }
    TableLayout layout;
    layout.Table = request.Table;
    std::vector<std::string> cells;
    // A cell's index is the count of cells before it: the first column gets 0, the next 1. A
    // repeated column name keeps its first index, though its cell is still added.
    for (const auto& [column, cell] : contents.Evaluation->Row) {
        layout.Columns.emplace(column, cells.size());
        cells.push_back(cell);
    }
    layout.Width = cells.size();
    // Asked before the row is checked, because Cell gives an empty text for an absent column,
    // which would then read as a mismatch.
    if (const std::optional<std::string> missing = MissingColumn(layout)) {
        report.Error = name + " has no column " + *missing +
                       " in its evaluation: its row does not say where it came from";
        return report;
    }
    std::string difference;
    // An exception counts as a difference of the row, so the report still gets its summary and the
    // status of a differing row.
    try {
        difference = CheckStoredRow(layout, cells, contents);
    } catch (const std::exception& e) {
        difference = "it cannot be computed again: " + ExceptionReason(e);
    }
    if (!difference.empty()) {
        report.Differences.push_back(WithoutControls(
            "row 1 (" + std::string(layout.Cell(cells, "file")) + "): " + difference));
    }
    report.Summary =
        "1 row: " + std::string(difference.empty() ? "1 identical" : "0 identical, 1 differ");
    report.Status = difference.empty() ? ExitOk : ExitFile;
    return report;
}

} // namespace korvelin::recompute

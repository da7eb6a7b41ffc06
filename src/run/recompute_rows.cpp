// One row computed again: its recording and settings found and checked by hash, its options
// run again, and its result cells compared with the table's.
#include "run/recompute_rows.h"

#include <array>
#include <charconv>
#include <memory>
#include <system_error>

#include "interaction/picking.h"
#include "results/result_table.h"
#include "results/results_log.h"
#include "run/options_text.h"
#include "run/provenance.h"
#include "run/recording_run.h"
#include "run/table_settings.h"

namespace korvelin::recompute {
namespace {

namespace fs = std::filesystem;

// Keeps the log row of the kind the table's row has, as the window would have made it at
// that point of the run. A sample row is the pick of `pickIndex` once every step is done.
class LogRowSink : public ShownResultSink {
public:
    LogRowSink(std::string_view kind, std::optional<int> pickIndex, std::string_view file)
        : kind_(kind), pickIndex_(pickIndex), file_(file) {}

    void Shown(const Measurement& doc, const ShownResult& result) override {
        if (ResultKindText(ResultKindOf(result)) == kind_) {
            row_ = MakeResultsLogRow(doc, result, "", file_);
        }
    }
    void Finished(const Measurement& doc) override {
        if (kind_ == "sample" && pickIndex_ && *pickIndex_ >= 0 &&
            static_cast<std::size_t>(*pickIndex_) < doc.Length()) {
            const int index = *pickIndex_;
            Shown(doc, ShownSample{index, doc.Samples[static_cast<std::size_t>(index)],
                                   PointValues(doc, index)});
        }
    }
    const std::optional<ResultsLogRow>& Row() const { return row_; }

private:
    std::string kind_;
    std::optional<int> pickIndex_;
    std::string file_;
    std::optional<ResultsLogRow> row_;
};

std::optional<int> IndexCell(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The recording a row names: a relative path under the base folder; an absolute one as it
// stands, or, when it is not there and --base is given, by its file name under the base (the
// window's log names recordings by their full path, which a copy elsewhere does not keep).
fs::path RecordingPath(const TableLayout& layout, std::string_view file) {
    const fs::path path{std::string(file)};
    if (!path.is_absolute()) {
        return layout.RecordingBase / path;
    }
    std::error_code ec;
    if (layout.BaseGiven && !fs::exists(path, ec) && path.has_filename()) {
        return layout.RecordingBase / path.filename();
    }
    return path;
}

// The recording's name as the run was given it: a results table's file cell holds it
// escaped (PathCell), the window's log as it stands.
std::optional<std::string> RecordingName(const TableLayout& layout, std::string_view cell) {
    return layout.ResultsLog ? std::string(cell) : PathOfCell(cell);
}

bool IsSha256Hex(std::string_view text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A table written before only outside text was guarded holds the program's own texts that
// begin like a formula with an apostrophe: the average text and the message.
bool SameCell(ColumnCheck check, std::string_view table, std::string_view computed) {
    return table == computed ||
           (check == ColumnCheck::OwnText && IsGuardedOwnCell(table, computed));
}

// The result cells that differ, named with both texts; `computed` holds the cells the run
// gave, one per column of `schema`. The row's inputs are not compared.
template <class Row, std::size_t N>
std::string CompareCells(const TableLayout& layout, const std::vector<std::string>& cells,
                         const std::array<ResultColumn<Row>, N>& schema,
                         const std::vector<std::string>& computed) {
    std::string differences;
    for (std::size_t i = 0; i < N && i < computed.size(); ++i) {
        const std::string_view column = schema[i].Name;
        if (schema[i].Check == ColumnCheck::None || !layout.Columns.contains(column)) {
            continue;
        }
        const std::string_view table = layout.Cell(cells, column);
        if (!SameCell(schema[i].Check, table, computed[i])) {
            differences += differences.empty() ? "" : "; ";
            differences += std::string(column) + " is " + Quoted(table) + " in the table, " +
                           Quoted(computed[i]) + " now";
        }
    }
    return differences.empty() ? std::string() : "cells differ: " + differences;
}

std::string CheckBatchRow(const TableLayout& layout, const std::vector<std::string>& cells,
                          const RunOptions& options, std::string_view file,
                          const RunContext& context) {
    RecordingOutcome outcome = RunRecording(options, nullptr, context);
    outcome.Message = AsTheTableNamesIt(outcome.Message, options.DataFile, file);
    return CompareResultCells(layout, cells, ResultRowCells(RowOf(std::string(file), outcome)));
}

std::string CheckLogRow(const TableLayout& layout, const std::vector<std::string>& cells,
                        const RunOptions& options, std::string_view file, RunContext context) {
    const std::string_view kind = layout.Cell(cells, "kind");
    LogRowSink sink(kind, IndexCell(layout.Cell(cells, "pick_index")), file);
    context.Shown = &sink;
    const RecordingOutcome outcome = RunRecording(options, nullptr, context);
    if (!sink.Row()) {
        return "no " + std::string(kind) + " result comes out of its options" +
               (outcome.Status != ExitOk
                    ? ": " + AsTheTableNamesIt(outcome.Message, options.DataFile, file)
                    : std::string());
    }
    // The window names what it read of a sweep as the run does.
    ResultsLogRow row = *sink.Row();
    if (outcome.Sweep) {
        row.Sweep = outcome.Sweep;
        row.Channel = outcome.Channel;
        if (!row.CurrentSource.empty()) {
            row.CurrentSource = outcome.CurrentSource;
        }
    }
    return CompareCells(layout, cells, ResultsLogSchema, ResultsLogTableCells(row));
}

} // namespace

// A message names the recording by the path the run was given; the table's row named it
// by its own.
std::string AsTheTableNamesIt(std::string text, const std::string& given, std::string_view file) {
    if (given == file) {
        return text;
    }
    for (std::size_t at = text.find(given); at != std::string::npos;
         at = text.find(given, at + file.size())) {
        text.replace(at, given.size(), file);
    }
    return text;
}

std::string CompareResultCells(const TableLayout& layout, const std::vector<std::string>& cells,
                               const std::vector<std::string>& computed) {
    return CompareCells(layout, cells, ResultTableSchema, computed);
}

std::string_view TableLayout::Cell(const std::vector<std::string>& cells,
                                   std::string_view column) const {
    const auto found = Columns.find(column);
    if (found == Columns.end() || found->second >= cells.size()) {
        return {};
    }
    return cells[found->second];
}

std::optional<std::string> MissingColumn(const TableLayout& layout) {
    for (const std::string_view column :
         {"file", "recording_sha256", "settings_sha256", "options"}) {
        if (!layout.Columns.contains(column)) {
            return std::string(column);
        }
    }
    if (layout.ResultsLog && !layout.Columns.contains("kind")) {
        return "kind";
    }
    return std::nullopt;
}

std::string CheckRow(const TableLayout& layout, const std::vector<std::string>& cells) {
    if (cells.size() != layout.Width) {
        return "it has " + std::to_string(cells.size()) + " cells, the header " +
               std::to_string(layout.Width);
    }
    const std::optional<std::string> named = RecordingName(layout, layout.Cell(cells, "file"));
    if (!named) {
        return "its file cell names no file: it would hold a NUL byte";
    }
    const std::string& file = *named;
    const fs::path recording = RecordingPath(layout, file);
    std::string sha256;
    std::string reason;
    if (!FileSha256(recording, sha256, reason)) {
        sha256.clear(); // a recording that could not be read then either has no hash
    }
    // A row refused from the file's header alone (a sweep too long) was never hashed: its
    // run is repeated and its cells tell whether it still comes out the same.
    const std::string_view rowSha256 = layout.Cell(cells, "recording_sha256");
    const bool refusedUnread = rowSha256.empty() && layout.Cell(cells, "status") == StatusFailed;
    if (sha256 != rowSha256 && !(refusedUnread && !sha256.empty())) {
        return sha256.empty() ? "recording changed: " + recording.string() + ": " + reason
                              : std::string("recording changed");
    }
    // The hash names a file: anything but 64 hexadecimal digits could name one elsewhere.
    const std::string_view settingsSha256 = layout.Cell(cells, "settings_sha256");
    if (settingsSha256.empty()) {
        return "settings differ: the row names no settings record";
    }
    if (!IsSha256Hex(settingsSha256)) {
        return "settings differ: " + Quoted(settingsSha256) + " is not a SHA-256";
    }
    const fs::path settings = SettingsRecordPath(layout.Table, settingsSha256);
    const auto start = layout.Starts.find(settingsSha256);
    if (start == layout.Starts.end()) {
        const auto unread = layout.Unread.find(settingsSha256);
        return "settings differ: " + (unread != layout.Unread.end()
                                          ? unread->second
                                          : settings.string() + " is not there");
    }
    RunOptions options;
    if (std::string error; !ReadOptionsText(layout.Cell(cells, "options"), options, error)) {
        return "its options cannot be read: " + error;
    }
    options.SettingsFile = settings.string();
    options.DataFile = recording.string();
    // The run starts from the record read once, and takes the hash just checked.
    RunContext context;
    context.Start = &start->second;
    context.DataSha256 = &sha256;
    return layout.ResultsLog ? CheckLogRow(layout, cells, options, file, context)
                             : CheckBatchRow(layout, cells, options, file, context);
}

// Each record is read once, as it was when its hash was checked, and the rows start from
// those bytes: the name is not opened again.
void ReadStartRecords(TableLayout& layout, const TableCells& rows) {
    std::error_code ec;
    const std::string directory = fs::current_path(ec).string();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::string_view sha256 = layout.Cell(rows[i], "settings_sha256");
        if (!IsSha256Hex(sha256) || layout.Starts.contains(sha256) ||
            layout.Unread.contains(sha256)) {
            continue;
        }
        SettingsImage image{};
        std::string reason;
        if (!ReadRecordBeside(layout.Table, sha256, image, reason)) {
            layout.Unread.emplace(std::string(sha256), std::move(reason));
            continue;
        }
        StartSettings start;
        DecodeSettings(image, start.Header, start.Graph);
        start.Directory = directory;
        start.Record = SettingsRecordPath(layout.Table, sha256).string();
        layout.Starts.emplace(std::string(sha256), std::move(start));
    }
}

} // namespace korvelin::recompute

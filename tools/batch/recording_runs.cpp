// korvelin-batch over one recording or many: the lines on standard error, the progress line
// and the results table written whole at the end, around the runs of src/run.
#include "recording_runs.h"

#include <iostream>
#include <ostream>

#include <unistd.h>

#include "batch_recompute.h"
#include "batch_run.h"
#include "files/abf_file.h"
#include "output/output_registry.h"
#include "progress_line.h"
#include "run/many_runs.h"
#include "run/provenance.h"
#include "run/recording_list.h"
#include "run/table_settings.h"

namespace korvelin::batch {

namespace {

constexpr std::string_view Program = "korvelin-batch: ";

// The table after its rows: written whole to its file with the settings records its rows
// start from beside it, or to `out` for "-".
int WriteTable(const BatchOptions& o, const std::string& table, const SettingsRecords& records,
               std::ostream& out, std::ostream& err) {
    if (*o.Table == StandardOutputName) {
        out << table;
        out.flush();
        if (!out) {
            err << Program << "Cannot write the standard output\n";
            return ExitFile;
        }
        return ExitOk;
    }
    std::string error;
    if (!WriteTableWithSettings(*o.Table, table, records, error)) {
        err << Program << error << '\n';
        return ExitFile;
    }
    return ExitOk;
}

std::string TableHead(const BatchOptions& o, TableFormat format) {
    return o.NoHeader ? std::string() : ResultTableHeader(format);
}

// One recording given by itself: its messages as they always were, then its row.
int RunOne(const BatchOptions& o, PictureWriter* pictures, std::ostream& out, std::ostream& err) {
    const std::optional<std::size_t> sweep =
        HasAbfExtension(o.DataFile) ? std::optional(o.Sweep) : std::nullopt;
    if (std::string refusal = CheckOutputNames(o, {{o.DataFile, sweep}}, false, o.Table);
        !refusal.empty()) {
        err << Program << refusal << '\n';
        return ExitRefused;
    }
    RecordingOutcome outcome = RunRecording(o, pictures, {});
    DeliverOutcome(outcome, out);
    if (outcome.Status != ExitOk) {
        err << Program << outcome.Message << '\n';
    } else if (!o.Quiet) {
        for (const std::string& note : outcome.Notes) {
            err << Program << "note: " << note << '\n';
        }
    }
    if (o.Table) {
        const TableFormat format = TableFormatFor(*o.Table);
        const ResultRow row = RowOf(o.DataFile, outcome);
        const std::string table = TableHead(o, format) + TableRow(format, ResultRowCells(row));
        SettingsRecords records;
        if (outcome.StartRecord) {
            records.emplace(row.SettingsSha256, *outcome.StartRecord);
        }
        if (const int status = WriteTable(o, table, records, out, err); status != ExitOk) {
            return outcome.Status != ExitOk ? outcome.Status : status;
        }
    }
    return outcome.Status;
}

// The lines of each recording on standard error, in input order, between the updates of the
// progress line.
class ErrorLines : public RecordingReports {
public:
    ErrorLines(const BatchOptions& o, const std::vector<Recording>& recordings, std::ostream& err)
        : o_(o), recordings_(recordings), err_(err),
          progress_(err, recordings.size(),
                    !o.Quiet && recordings.size() > 1 && &err == &std::cerr &&
                        ::isatty(STDERR_FILENO) == 1,
                    ProgressLine::Clock::now()) {}

    std::string Describe(std::size_t i, const RecordingOutcome& outcome) override {
        std::string lines;
        if (outcome.Status != ExitOk) {
            // Most messages name the file already; the others get it in front.
            const std::string& label = recordings_[i].Label();
            const bool named = outcome.Message.find(label) != std::string::npos;
            lines = std::string(Program) + (named ? "" : label + ": ") + outcome.Message + '\n';
        } else if (!o_.Quiet) {
            for (const std::string& note : outcome.Notes) {
                lines += std::string(Program) + recordings_[i].Label() + ": note: " + note + '\n';
            }
        }
        return lines;
    }
    void Say(const std::string& lines) override {
        progress_.Clear();
        err_ << lines << std::flush;
    }
    void Ended() override { progress_.Done(ProgressLine::Clock::now()); }
    void Finish() { progress_.Clear(); }

private:
    const BatchOptions& o_;
    const std::vector<Recording>& recordings_;
    std::ostream& err_;
    ProgressLine progress_;
};

int RunMany(const BatchOptions& given, PictureWriter* pictures, std::ostream& out,
            std::ostream& err) {
    // Each recording's options are a copy of these: without the paths, which no run reads and
    // which a shell pattern can make thousands long, the copies cost nothing.
    BatchOptions o = given;
    o.Paths.clear();
    ManyRecordings many;
    std::string error;
    if (const int status = PrepareRunOverMany(o, given.Paths, o.Sweeps, o.Table, many, error);
        status != ExitOk) {
        err << Program << error << '\n';
        return status;
    }
    const TableFormat format = o.Table ? TableFormatFor(*o.Table) : TableFormat::Csv;
    ErrorLines lines(o, many.Recordings, err);
    std::vector<std::string> rows;
    const bool allSucceeded = RunRecordings(o, many, {o.Jobs, format, pictures, &lines}, rows);
    lines.Finish();
    if (o.Table) {
        std::string table = TableHead(o, format);
        for (const std::string& row : rows) {
            table += row;
        }
        const SettingsImage record = EncodeSettings(many.Start.Header, many.Start.Graph);
        const SettingsRecords records{{Sha256Hex(record), record}};
        if (const int status = WriteTable(o, table, records, out, err); status != ExitOk) {
            return status;
        }
    }
    return allSucceeded ? ExitOk : ExitFile;
}

} // namespace

int RunCommand(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
               std::ostream& err) {
    // An interrupted run leaves no file of its own behind and every target as it was.
    UndoPendingOutputsOnSignals();
    if (options.Recompute) {
        return RunRecompute(options, out, err);
    }
    if (IsRunOverMany(options.Paths, options.Sweeps)) {
        return RunMany(options, pictures, out, err);
    }
    return RunOne(options, pictures, out, err);
}

int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err) {
    // An interrupted run leaves no file of its own behind and every target as it was.
    UndoPendingOutputsOnSignals();
    return RunOne(options, pictures, out, err);
}

} // namespace korvelin::batch

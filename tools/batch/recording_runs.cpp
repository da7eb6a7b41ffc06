// korvelin-batch over one recording or many: the lines on standard error, the progress line
// and the results table written whole at the end, around the runs of src/run.
#include "recording_runs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <ostream>

#include <unistd.h>

#include "batch_recompute.h"
#include "batch_run.h"
#include "document/shown_text.h"
#include "files/abf/abf_file.h"
#include "interruption.h"
#include "output/output_registry.h"
#include "progress_line.h"
#include "run/many_runs.h"
#include "run/provenance.h"
#include "run/recording_list.h"
#include "run/table_merge.h"
#include "run/table_settings.h"

namespace korvelin::batch {

namespace {

constexpr std::string_view Program = "korvelin-batch: ";

// One line on standard error. The names in it come from outside: their control characters
// are shown as escapes, so that a name cannot send the terminal an escape sequence.
std::string ErrorLine(std::string_view text) {
    return std::string(Program) + WithoutControls(text) + '\n';
}

// The table after its rows: written whole to its file with the settings records its rows
// start from beside it, or to `out` for "-".
int WriteTable(const BatchOptions& o, const std::string& table, const SettingsRecords& records,
               std::ostream& out, std::ostream& err, const FolderNotes& notes = {}) {
    if (*o.Table == StandardOutputName) {
        out << table;
        out.flush();
        if (!out) {
            err << ErrorLine("Cannot write the standard output");
            return ExitFile;
        }
        return ExitOk;
    }
    std::string error;
    if (!WriteTableWithSettings(*o.Table, table, records, error, {}, notes)) {
        err << ErrorLine(error);
        return ExitFile;
    }
    return ExitOk;
}

std::string TableHead(const BatchOptions& o, TableFormat format) {
    return o.NoHeader ? std::string() : ResultTableHeader(format);
}

bool TableToStandardOutput(const BatchOptions& o) {
    return o.Table && *o.Table == StandardOutputName;
}

// The table's row of one recording given by itself, which a file of it holds alone.
std::string SingleTable(const BatchOptions& o, const RecordingOutcome& outcome) {
    const TableFormat format = TableFormatFor(*o.Table);
    return TableHead(o, format) + TableRow(format, ResultRowCells(RowOf(o.DataFile, outcome)));
}

// The settings record the row of one recording starts from, for the table's folder.
SettingsRecords RecordOf(const BatchOptions& o, const RecordingOutcome& outcome) {
    SettingsRecords records;
    if (outcome.StartRecord) {
        records.emplace(RowOf(o.DataFile, outcome).SettingsSha256, *outcome.StartRecord);
    }
    return records;
}

// What a run that succeeded prints, then its files and its table with the table's settings
// record, all in one transaction. On failure the outcome gets the error, and every file is as
// it was.
void DeliverWithTable(const BatchOptions& o, RecordingOutcome& outcome, std::ostream& out) {
    out << outcome.Printed;
    out.flush();
    std::string error;
    if (!out) {
        error = "Cannot write the standard output";
    } else if (WriteTableWithSettings(*o.Table, SingleTable(o, outcome), RecordOf(o, outcome),
                                      error, outcome.Outputs)) {
        return;
    }
    outcome.Status = ExitFile;
    outcome.Message = std::move(error);
}

// One recording given by itself: its messages as they always were, then its row. A table on
// the standard output has it to itself: what the run prints goes to standard error then. A
// table file is one of the run's outputs, written with the others or not at all.
int RunOne(const BatchOptions& o, PictureWriter* pictures, std::ostream& out, std::ostream& err) {
    const std::optional<std::size_t> sweep =
        HasAbfExtension(o.DataFile) ? std::optional(o.Sweep) : std::nullopt;
    if (std::string refusal = CheckOutputNames(o, {{o.DataFile, sweep}}, false, o.Table);
        !refusal.empty()) {
        err << ErrorLine(refusal);
        return ExitRefused;
    }
    RecordingOutcome outcome = RunRecording(o, pictures, {});
    const bool tableWithOutputs = o.Table && !TableToStandardOutput(o) && outcome.Status == ExitOk;
    if (tableWithOutputs) {
        DeliverWithTable(o, outcome, out);
    } else {
        DeliverOutcome(outcome, TableToStandardOutput(o) ? err : out);
    }
    if (outcome.Status != ExitOk) {
        err << ErrorLine(outcome.Message);
    } else if (!o.Quiet) {
        for (const std::string& note : outcome.Notes) {
            err << ErrorLine("note: " + note);
        }
    }
    if (o.Table && !tableWithOutputs) {
        if (const int status =
                WriteTable(o, SingleTable(o, outcome), RecordOf(o, outcome), out, err);
            status != ExitOk) {
            return outcome.Status != ExitOk ? outcome.Status : status;
        }
    }
    return outcome.Status;
}

// The notes of the recordings of a run over many, said once each at the end of the run: a
// note that many recordings share would otherwise bury the errors among thousands of lines.
class RepeatedNotes {
public:
    void Add(const std::string& note, std::size_t recording) {
        auto found = std::find_if(notes_.begin(), notes_.end(),
                                  [&](const Note& n) { return n.Text == note; });
        if (found == notes_.end()) {
            notes_.push_back({note, recording, 0});
            found = notes_.end() - 1;
        }
        found->First = std::min(found->First, recording);
        ++found->Count;
    }

    // One line each, in the order of the recordings they first came with: the recording's
    // name for a note of one, the count for a note of several.
    std::string Lines(const std::vector<Recording>& recordings) {
        std::sort(notes_.begin(), notes_.end(),
                  [](const Note& a, const Note& b) { return a.First < b.First; });
        std::string lines;
        for (const Note& note : notes_) {
            lines += note.Count == 1
                         ? ErrorLine(recordings[note.First].Label() + ": note: " + note.Text)
                         : ErrorLine("note: " + note.Text + " (" + std::to_string(note.Count) +
                                     " recordings)");
        }
        return lines;
    }

private:
    struct Note {
        std::string Text;
        std::size_t First; // the first recording it came with, in input order
        std::size_t Count;
    };
    std::vector<Note> notes_;
};

// The lines of each recording on standard error, in input order, between the updates of the
// progress line; the notes at the end.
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
        if (outcome.Message == NotRunOutcome().Message) {
            ++notRun_;
        } else if (outcome.Status != ExitOk) {
            // Most messages name the file already; the others get it in front.
            const std::string& label = recordings_[i].Label();
            const bool named = outcome.Message.find(label) != std::string::npos;
            lines = ErrorLine((named ? "" : label + ": ") + outcome.Message);
        } else if (!o_.Quiet) {
            const std::lock_guard lock(notesLock_);
            for (const std::string& note : outcome.Notes) {
                notes_.Add(note, i);
            }
        }
        return lines;
    }
    void Say(const std::string& lines) override {
        progress_.Clear();
        err_ << lines << std::flush;
    }
    void Ended() override { progress_.Done(ProgressLine::Clock::now()); }
    void Finish() {
        progress_.Clear();
        err_ << notes_.Lines(recordings_) << std::flush;
    }
    // The recordings that an interruption stopped while they ran.
    std::size_t NotRunWhileRunning() const { return notRun_.load(); }

private:
    std::mutex notesLock_;
    RepeatedNotes notes_;
    std::atomic<std::size_t> notRun_{0};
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
    if (const int status = PrepareRunOverMany(o, given.Paths, o.Sweeps, o.Table, many, error,
                                              o.FollowLinks, o.Shard);
        status != ExitOk) {
        err << ErrorLine(error);
        return status;
    }
    const TableFormat format = o.Table ? TableFormatFor(*o.Table) : TableFormat::Csv;
    ErrorLines lines(o, many.Recordings, err);
    std::vector<std::string> rows;
    // With a table, an interruption lets the finished recordings stay and the table say so.
    std::optional<Interruption> interruption;
    if (o.Table) {
        interruption.emplace();
    }
    ManyRunsSetup setup{o.Jobs, format, pictures, &lines};
    setup.Stop = Interruption::StopFlag();
    setup.StopUndoesRunning = true;
    const bool allSucceeded = RunRecordings(o, many, setup, rows);
    lines.Finish();
    if (interruption) {
        interruption->Restore();
    }
    if (o.Table) {
        const ManyTable table = AssembleTable(many, rows, format, !o.NoHeader);
        const int status = WriteTable(o, table.Text, table.Records, out, err, table.Notes);
        if (const int signal = Interruption::Signal(); signal != 0) {
            err << ErrorLine(std::string("interrupted by ") + SignalName(signal) + ": " +
                             std::to_string(table.NotStarted + lines.NotRunWhileRunning()) +
                             " of " + std::to_string(rows.size()) + " recordings not run");
            err.flush();
            Interruption::EndBy(signal);
        }
        if (status != ExitOk) {
            return status;
        }
    }
    return allSucceeded ? ExitOk : ExitFile;
}

int RunMerge(const BatchOptions& o, std::ostream& err) {
    std::string error;
    const int status = MergeTables(
        *o.Merge, std::vector<std::filesystem::path>(o.Paths.begin(), o.Paths.end()), error);
    if (status != ExitOk) {
        err << ErrorLine(error);
    }
    return status;
}

} // namespace

int RunCommand(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
               std::ostream& err) {
    // An interrupted run leaves no file of its own behind and every target as it was.
    UndoPendingOutputsOnSignals();
    if (options.Recompute) {
        return RunRecompute(options, out, err);
    }
    if (options.Merge) {
        return RunMerge(options, err);
    }
    if (options.Shard || IsRunOverMany(options.Paths, options.Sweeps)) {
        return RunMany(options, pictures, out, err);
    }
    return RunOne(options, pictures, out, err);
}

int NwbHelperCount(const BatchOptions& o) {
    if (!o.Nwb || o.Recompute || o.Merge || (!o.Shard && !IsRunOverMany(o.Paths, o.Sweeps))) {
        return 0;
    }
    const bool eachPathOneRecording =
        !o.Shard && std::none_of(o.Paths.begin(), o.Paths.end(), [&](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_directory(path, error) || (o.Sweeps.All && HasSweeps(path));
        });
    const int workers = WorkerCount(o.Jobs, eachPathOneRecording ? o.Paths.size() : SIZE_MAX);
    // One worker waits for its one helper and the helper for it: no image is made any sooner,
    // and each costs the trip there and back. An image is all computation, so more helpers
    // than cores would only hold processes and descriptors.
    const int cores = WorkerCount(0, SIZE_MAX);
    return workers > 1 ? std::min(workers, cores) : 0;
}

int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err) {
    // An interrupted run leaves no file of its own behind and every target as it was.
    UndoPendingOutputsOnSignals();
    return RunOne(options, pictures, out, err);
}

} // namespace korvelin::batch

// korvelin-batch over one recording or many: the workers, the rows in input order, the lines
// on standard error and the results table written whole at the end.
#include "recording_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "batch_run.h"
#include "document/shown_text.h"
#include "interruption.h"
#include "output/output_file.h"
#include "output/output_registry.h"
#include "progress_line.h"
#include "recording_list.h"

namespace korvelin::batch {

namespace {

constexpr std::string_view Program = "korvelin-batch: ";

// One line on standard error. The names in it come from outside: their control characters
// are shown as escapes, so that a name cannot send the terminal an escape sequence.
std::string ErrorLine(std::string_view text) {
    return std::string(Program) + WithoutControls(text) + '\n';
}

// What the recordings of a run over many print: the table holds it instead.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The table after its rows: written whole to its file, or to `out` for "-".
int WriteTable(const BatchOptions& o, const std::string& table, std::ostream& out,
               std::ostream& err) {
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
    if (!WriteFileAtomically(*o.Table, table.data(), table.size(), error)) {
        err << ErrorLine("Cannot write " + *o.Table + ": " + error);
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

// One recording given by itself: its messages as they always were, then its row. A table on
// the standard output has it to itself: what the run prints goes to standard error then. A
// table file is one of the run's outputs, written with the others or not at all.
int RunOne(const BatchOptions& o, PictureWriter* pictures, std::ostream& out, std::ostream& err) {
    if (std::string refusal = CheckOutputNames(o, {o.DataFile}, false); !refusal.empty()) {
        err << ErrorLine(refusal);
        return ExitRefused;
    }
    RecordingOutcome outcome = RunRecording(o, pictures, {});
    const bool tableWithOutputs = o.Table && !TableToStandardOutput(o) && outcome.Status == ExitOk;
    if (tableWithOutputs) {
        outcome.Outputs.push_back({*o.Table, SingleTable(o, outcome)});
    }
    DeliverOutcome(outcome, TableToStandardOutput(o) ? err : out);
    if (outcome.Status != ExitOk) {
        err << ErrorLine(outcome.Message);
    } else if (!o.Quiet) {
        for (const std::string& note : outcome.Notes) {
            err << ErrorLine("note: " + note);
        }
    }
    if (o.Table && !tableWithOutputs) {
        if (const int status = WriteTable(o, SingleTable(o, outcome), out, err); status != ExitOk) {
            return outcome.Status != ExitOk ? outcome.Status : status;
        }
    }
    return outcome.Status;
}

int WorkerCount(const BatchOptions& o, std::size_t recordings) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = o.Jobs > 0 ? static_cast<std::size_t>(o.Jobs) : cores;
    return static_cast<int>(std::min(wanted, recordings));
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
    std::string Lines(const std::vector<std::string>& recordings) {
        std::sort(notes_.begin(), notes_.end(),
                  [](const Note& a, const Note& b) { return a.First < b.First; });
        std::string lines;
        for (const Note& note : notes_) {
            lines += note.Count == 1 ? ErrorLine(recordings[note.First] + ": note: " + note.Text)
                                     : ErrorLine("note: " + note.Text + " (" +
                                                 std::to_string(note.Count) + " recordings)");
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

constexpr std::string_view NotRunMessage = "not run: interrupted";

RecordingOutcome NotRun() {
    RecordingOutcome outcome;
    outcome.Status = ExitFile;
    outcome.Message = NotRunMessage;
    return outcome;
}

// Runs the recordings on the workers. Each takes the next recording not yet taken, so that
// only as many Documents exist as there are workers; the rows go to their recording's place.
class ManyRuns {
public:
    ManyRuns(const BatchOptions& o, const std::vector<std::string>& recordings,
             const std::map<std::string, std::string>& unreadable, PictureWriter* pictures,
             const StartSettings& start, std::ostream& err)
        : o_(o), recordings_(recordings), unreadable_(unreadable), pictures_(pictures),
          start_(start), err_(err), format_(o.Table ? TableFormatFor(*o.Table) : TableFormat::Csv),
          rows_(recordings.size()),
          progress_(err, recordings.size(),
                    !o.Quiet && recordings.size() > 1 && &err == &std::cerr &&
                        ::isatty(STDERR_FILENO) == 1,
                    ProgressLine::Clock::now()) {}

    // Returns whether every recording succeeded.
    bool RunAll() {
        std::vector<std::thread> workers;
        const int count = WorkerCount(o_, recordings_.size());
        try {
            for (int i = 1; i < count; ++i) {
                workers.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            // The system allows no more threads: the ones started, and this one, do it all.
        }
        Work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        progress_.Clear();
        err_ << notes_.Lines(recordings_) << std::flush;
        return !failed_;
    }

    // Every row; after an interruption, the recordings not finished as "not run".
    std::string Table() const {
        std::string table = TableHead(o_, format_);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            table += rows_[i].empty()
                         ? TableRow(format_, ResultRowCells(RowOf(recordings_[i], NotRun())))
                         : rows_[i];
        }
        return table;
    }

    // The recordings whose outputs were not put in place because of an interruption.
    std::size_t NotRunCount() const {
        return notRun_.load() +
               static_cast<std::size_t>(std::count_if(
                   rows_.begin(), rows_.end(), [](const std::string& row) { return row.empty(); }));
    }

private:
    void Work() {
        DiscardBuffer discard;
        std::ostream printed(&discard);
        const RunContext context{&start_, &pictureLock_};
        for (std::size_t i = next_++; i < recordings_.size() && Interruption::Signal() == 0;
             i = next_++) {
            RecordingOutcome outcome = RunGuarded(recordings_[i], context);
            if (Interruption::Signal() != 0) {
                outcome = NotRun(); // in progress: none of its outputs is put in place
            } else {
                DeliverOutcome(outcome, printed);
            }
            rows_[i] = TableRow(format_, ResultRowCells(RowOf(recordings_[i], outcome)));
            Report(i, outcome);
        }
    }

    RecordingOutcome RunGuarded(const std::string& recording, const RunContext& context) {
        if (const auto folder = unreadable_.find(recording); folder != unreadable_.end()) {
            RecordingOutcome outcome;
            outcome.Status = ExitFile;
            outcome.Message = folder->second;
            return outcome;
        }
        try {
            return RunRecording(OptionsFor(o_, recording), pictures_, context);
        } catch (const std::exception& e) {
            // Such as memory running out: this recording fails, the others go on.
            RecordingOutcome outcome;
            outcome.Status = ExitFile;
            outcome.Message = std::string("Cannot evaluate ") + recording + ": " + e.what();
            return outcome;
        }
    }

    // The lines of recording `i` on standard error, after those of every recording before
    // it, so that they come in input order whatever the workers: the same as with one.
    void Report(std::size_t i, const RecordingOutcome& outcome) {
        std::string lines;
        if (outcome.Message == NotRunMessage) {
            ++notRun_;
        } else if (outcome.Status != ExitOk) {
            lines = ErrorLine(recordings_[i] + ": " + outcome.Message);
        }
        const std::lock_guard lock(reportLock_);
        failed_ = failed_ || outcome.Status != ExitOk;
        if (outcome.Status == ExitOk && !o_.Quiet) {
            for (const std::string& note : outcome.Notes) {
                notes_.Add(note, i);
            }
        }
        waiting_.emplace(i, std::move(lines));
        for (auto first = waiting_.begin(); first != waiting_.end() && first->first == reported_;
             first = waiting_.erase(first), ++reported_) {
            if (!first->second.empty()) {
                progress_.Clear();
                err_ << first->second << std::flush;
            }
        }
        progress_.Done(ProgressLine::Clock::now());
    }

    const BatchOptions& o_;
    const std::vector<std::string>& recordings_;
    const std::map<std::string, std::string>& unreadable_; // folders that cannot be searched
    PictureWriter* pictures_;
    const StartSettings& start_;
    std::ostream& err_;
    TableFormat format_;
    std::vector<std::string> rows_; // each recording's row of the table, in input order
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> notRun_{0}; // taken, then stopped by an interruption
    std::mutex pictureLock_;             // one recording at a time draws a picture
    std::mutex reportLock_;              // one line at a time on standard error
    ProgressLine progress_;
    // Under reportLock_:
    bool failed_ = false;
    RepeatedNotes notes_;
    std::map<std::size_t, std::string> waiting_; // the lines of recordings done out of turn
    std::size_t reported_ = 0;                   // the recordings whose lines are written
};

// Each run allocates a Document and the evaluation's tables and frees them at its end. By
// default the C library gives such large blocks back to the system and the next run takes
// them again, page by page: a tenth of the run's time. Kept instead, they serve the next
// run, so memory still grows with the workers only.
void KeepFreedMemoryForTheNextRun() {
#if defined(__GLIBC__)
    constexpr int Kept = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, Kept);
    mallopt(M_TRIM_THRESHOLD, 2 * Kept);
#endif
}

int RunMany(const BatchOptions& given, PictureWriter* pictures, std::ostream& out,
            std::ostream& err) {
    std::vector<std::string> recordings;
    std::map<std::string, std::string> unreadable;
    std::string error;
    if (!FindRecordings(given.Paths, given.FollowLinks, recordings, unreadable, error)) {
        err << ErrorLine(error);
        return ExitRefused;
    }
    // Each recording's options are a copy of these: without the paths, which no run reads and
    // which a shell pattern can make thousands long, the copies cost nothing.
    BatchOptions o = given;
    o.Paths.clear();
    std::vector<std::string> readable;
    std::copy_if(recordings.begin(), recordings.end(), std::back_inserter(readable),
                 [&](const std::string& path) { return !unreadable.contains(path); });
    if (std::string refusal = CheckOutputNames(o, readable, true); !refusal.empty()) {
        err << ErrorLine(refusal);
        return ExitRefused;
    }
    StartSettings start;
    if (!ReadStartSettings(o, start, error)) {
        err << ErrorLine(error);
        return ExitFile;
    }
    if (const std::optional<std::string> refused = RefusedStartSettings(o, start)) {
        err << ErrorLine(*refused);
        return ExitRefused;
    }
    KeepFreedMemoryForTheNextRun();
    // With a table, an interruption lets the finished recordings stay and the table say so.
    std::optional<Interruption> interruption;
    if (o.Table) {
        interruption.emplace();
    }
    ManyRuns runs(o, recordings, unreadable, pictures, start, err);
    const bool allSucceeded = runs.RunAll();
    if (interruption) {
        interruption->Restore();
    }
    if (const int signal = Interruption::Signal(); signal != 0) {
        WriteTable(o, runs.Table(), out, err);
        err << ErrorLine(std::string("interrupted by ") + SignalName(signal) + ": " +
                         std::to_string(runs.NotRunCount()) + " of " +
                         std::to_string(recordings.size()) + " recordings not run");
        err.flush();
        Interruption::EndBy(signal);
    }
    if (o.Table) {
        if (const int status = WriteTable(o, runs.Table(), out, err); status != ExitOk) {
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
    if (IsRunOverMany(options.Paths)) {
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

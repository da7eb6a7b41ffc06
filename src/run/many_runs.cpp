// A run over many recordings: the workers, the rows in input order and the reports on each
// recording in input order too.
#include "run/many_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "document/version_text.h"
#include "run/provenance.h"
#include "run/recording_list.h"
#include "run/shared_readings.h"

namespace korvelin {

namespace {

// What the recordings of a run over many print: the table holds it instead.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Runs the recordings on the workers. Each takes the next recording not yet taken, so that
// only as many measurements exist as there are workers; the rows go to their recording's place.
class ManyRuns {
public:
    ManyRuns(const RunOptions& o, const ManyRecordings& many, const ManyRunsSetup& setup,
             std::vector<std::string>& rows)
        : o_(o), recordings_(many.Recordings), start_(many.Start), setup_(setup), rows_(rows),
          readings_(o, many.Recordings) {
        rows_.assign(recordings_.size(), std::string());
    }

    // Returns whether every recording succeeded.
    bool RunAll() {
        std::vector<std::thread> workers;
        const int count = WorkerCount(setup_.Jobs, recordings_.size());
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
        return !failed_;
    }

private:
    void Work() {
        DiscardBuffer discard;
        std::ostream printed(&discard);
        const RunContext context{&start_, &pictureLock_};
        for (std::size_t i = next_++; i < recordings_.size() && !Stopped(); i = next_++) {
            RecordingOutcome outcome = RunGuarded(recordings_[i], context);
            if (Stopped() && setup_.StopUndoesRunning) {
                outcome = NotRunOutcome(); // in progress: none of its outputs is put in place
            } else {
                DeliverOutcome(outcome, printed);
            }
            rows_[i] = TableRow(setup_.Format, ResultRowCells(RowOf(recordings_[i].Path, outcome)));
            Report(i, outcome);
        }
    }

    bool Stopped() const { return setup_.Stop != nullptr && setup_.Stop->load(); }

    RecordingOutcome RunGuarded(const Recording& recording, const RunContext& context) {
        if (!recording.Unreadable.empty()) {
            RecordingOutcome outcome;
            outcome.Status = ExitFile;
            outcome.Message = recording.Unreadable;
            return outcome;
        }
        try {
            // The sweeps of one ABF or NWB file share its reading: one read, one hash.
            const SharedReading reading = readings_.Take(recording);
            RunContext own = context;
            own.Abf = reading.Abf.get();
            own.Nwb = reading.Nwb.get();
            RecordingOutcome outcome =
                RunRecording(OptionsFor(o_, recording), setup_.Pictures, own);
            readings_.Done(recording);
            return outcome;
        } catch (const std::exception& e) {
            readings_.Done(recording);
            // Such as memory running out: this recording fails, the others go on.
            RecordingOutcome outcome;
            outcome.Status = ExitFile;
            outcome.Message = "Cannot evaluate " + recording.Label() + ": " + ExceptionReason(e);
            return outcome;
        }
    }

    // What is said of recording `i` comes after what is said of every recording before it,
    // so that it comes in input order whatever the workers: the same as with one.
    void Report(std::size_t i, const RecordingOutcome& outcome) {
        std::string text;
        if (setup_.Reports != nullptr) {
            text = setup_.Reports->Describe(i, outcome);
        }
        const std::lock_guard lock(reportLock_);
        failed_ = failed_ || outcome.Status != ExitOk;
        waiting_.emplace(i, std::move(text));
        for (auto first = waiting_.begin(); first != waiting_.end() && first->first == reported_;
             first = waiting_.erase(first), ++reported_) {
            if (!first->second.empty()) {
                setup_.Reports->Say(first->second);
            }
        }
        if (setup_.Reports != nullptr) {
            setup_.Reports->Ended();
        }
    }

    const RunOptions& o_;
    const std::vector<Recording>& recordings_;
    const StartSettings& start_;
    const ManyRunsSetup& setup_;
    std::vector<std::string>& rows_; // each recording's row of the table, in input order
    SharedReadings readings_;
    std::atomic<std::size_t> next_{0};
    std::mutex pictureLock_; // one recording at a time draws a picture
    std::mutex reportLock_;  // one report at a time
    // Under reportLock_:
    bool failed_ = false;
    std::map<std::size_t, std::string> waiting_; // the reports of recordings done out of turn
    std::size_t reported_ = 0;                   // the recordings reported
};

} // namespace

int WorkerCount(int jobs, std::size_t recordings) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = jobs > 0 ? static_cast<std::size_t>(jobs) : cores;
    return static_cast<int>(std::min(wanted, recordings));
}

// Each run allocates a measurement and the evaluation's tables and frees them at its end. By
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

RecordingOutcome NotRunOutcome() {
    RecordingOutcome outcome;
    outcome.Status = ExitFile;
    outcome.Message = "not run: interrupted";
    return outcome;
}

int PrepareRunOverMany(const RunOptions& options, const std::vector<std::string>& paths,
                       const AbfSweepChoice& sweeps, const std::optional<std::string>& table,
                       ManyRecordings& many, std::string& error, bool followLinks,
                       const std::optional<ShardChoice>& shard) {
    if (!FindRecordings(paths, sweeps, many.Recordings, error, followLinks)) {
        return ExitRefused;
    }
    if (std::string refusal = CheckOutputNames(options, many.Recordings, true, table);
        !refusal.empty()) {
        error = std::move(refusal);
        return ExitRefused;
    }
    if (shard) {
        many.Shard = shard;
        many.Split = SplitSha256(many.Recordings);
        many.AllRecordings = many.Recordings.size();
        const auto [first, end] = ShardRange(many.Recordings, *shard);
        many.Recordings.erase(many.Recordings.begin() + static_cast<std::ptrdiff_t>(end),
                              many.Recordings.end());
        many.Recordings.erase(many.Recordings.begin(),
                              many.Recordings.begin() + static_cast<std::ptrdiff_t>(first));
    }
    if (!ReadStartSettings(options, many.Start, error)) {
        return ExitFile;
    }
    if (std::optional<std::string> refused = RefusedStartSettings(options, many.Start)) {
        error = std::move(*refused);
        return ExitRefused;
    }
    return ExitOk;
}

bool RunRecordings(const RunOptions& options, const ManyRecordings& many,
                   const ManyRunsSetup& setup, std::vector<std::string>& rows) {
    KeepFreedMemoryForTheNextRun();
    return ManyRuns(options, many, setup, rows).RunAll();
}

ManyTable AssembleTable(const ManyRecordings& many, const std::vector<std::string>& rows,
                        TableFormat format, bool header) {
    ManyTable table;
    if (header) {
        table.Text = ResultTableHeader(format);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].empty()) {
            table.Text += rows[i];
            continue;
        }
        ++table.NotStarted;
        table.Text +=
            TableRow(format, ResultRowCells(RowOf(many.Recordings[i].Path, NotRunOutcome())));
    }
    const SettingsImage record = EncodeSettings(many.Start.Header, many.Start.Graph);
    table.Records.emplace(Sha256Hex(record), record);
    if (many.Shard) {
        const PartNote note{*many.Shard,
                            many.Split,
                            many.AllRecordings,
                            Sha256Hex(record),
                            std::string(KorvelinVersion()),
                            Sha256Hex(table.Text)};
        table.Notes.emplace(PartNoteName, PartNoteText(note));
    }
    return table;
}

} // namespace korvelin

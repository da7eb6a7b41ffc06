// A run over many recordings: finding them, checking their outputs before any runs, and
// running them on a number of workers from the same settings, with each recording's row of
// the results table in input order.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/abf/abf_recording.h"
#include "results/result_table.h"
#include "run/recording_list.h"
#include "run/recording_run.h"
#include "run/run_options.h"
#include "run/table_settings.h"
#include "run/table_shards.h"

namespace korvelin {

struct ManyRecordings {
    std::vector<Recording> Recordings; // in input order
    StartSettings Start;               // what every recording starts from
    // Of one part of a split (--shard): which part, of what.
    std::optional<ShardChoice> Shard;
    std::string Split;             // SplitSha256 of all the recordings
    std::size_t AllRecordings = 0; // of all the parts
};

// Finds the recordings that `paths` name (of ABF files, the sweeps `sweeps` chooses), refuses
// outputs that would overwrite each other
// (`table` is the results table's name, when it goes to a file) and reads the settings every
// recording starts from. Returns ExitOk, or the exit status with the reason in `error`.
// A settings record whose values the dialogs refuse is refused here, once for all
// (ExitRefused). A link to a folder is searched with `followLinks` only. With `shard`, only
// that part of the recordings found is kept (the output names are checked over all of them,
// which may share a folder).
int PrepareRunOverMany(const RunOptions& options, const std::vector<std::string>& paths,
                       const AbfSweepChoice& sweeps, const std::optional<std::string>& table,
                       ManyRecordings& many, std::string& error, bool followLinks = false,
                       const std::optional<ShardChoice>& shard = std::nullopt);

// What the caller of a run over many is told about each recording.
class RecordingReports {
public:
    virtual ~RecordingReports() = default;
    // In the worker that ran recording `index`, in any order: what is to be said of it.
    virtual std::string Describe(std::size_t index, const RecordingOutcome& outcome) = 0;
    // Under one lock, in input order: what Describe gave for each recording, once it and
    // every recording before it have ended.
    virtual void Say(const std::string& text) = 0;
    // Under the same lock, each time a recording ends, in the order they end.
    virtual void Ended() = 0;
};

struct ManyRunsSetup {
    int Jobs = 0; // workers; 0 for one per core
    TableFormat Format = TableFormat::Csv;
    PictureWriter* Pictures = nullptr;   // may be null when no picture is asked for
    RecordingReports* Reports = nullptr; // may be null
    // When set, no further recording starts; those not started keep an empty row.
    const std::atomic<bool>* Stop = nullptr;
    // With Stop set, the recordings running put none of their outputs in place either and
    // get the row of NotRunOutcome(), instead of ending as they would have.
    bool StopUndoesRunning = false;
};

// The outcome of a recording that an interruption kept from running or from putting its
// outputs in place: failed, "not run: interrupted".
RecordingOutcome NotRunOutcome();
// The workers of a run over `recordings` recordings with --jobs `jobs` (0 for one per core).
int WorkerCount(int jobs, std::size_t recordings);
// Lets the memory a run frees serve the next one instead of going back to the system: for
// whatever runs many recordings one after another on each worker.
void KeepFreedMemoryForTheNextRun();

// Runs every recording of `many` with `options` and writes its outputs; `rows` gets each
// recording's row of the results table in setup.Format, in input order. Only as many
// measurements exist at a time as there are workers. Returns whether every recording succeeded.
bool RunRecordings(const RunOptions& options, const ManyRecordings& many,
                   const ManyRunsSetup& setup, std::vector<std::string>& rows);

// The results table of a run over many: its header (unless left out), then each recording's
// row in input order, a recording that never started getting the row of NotRunOutcome(); and
// the settings record every row starts from, for the table's settings folder, and of a part
// of a split its note there.
struct ManyTable {
    std::string Text;
    SettingsRecords Records;
    FolderNotes Notes;
    std::size_t NotStarted = 0;
};
ManyTable AssembleTable(const ManyRecordings& many, const std::vector<std::string>& rows,
                        TableFormat format, bool header);

} // namespace korvelin

// RunNotes: what qualifies the values of a conductance run (a Ctrl+click, or --evaluate),
// found once and worded for each reader: the results log's message cell, korvelin-batch's
// notes and refusal, and the window's message box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "interaction/shown_result.h"

namespace korvelin {

enum class RunNoteKind {
    NotRun,        // the pick lies among the first half of the analytical points
    Stopped,       // Esc stopped the run
    FitFailed,     // a local fit failed, and the run ended there
    TableStale,    // the pick lies too near the end: the earlier reference table was kept
    TableNotBuilt, // the reference table could not be built in full
    StretchEnds,   // the pick lies beyond the reference table's last record
};

struct RunNote {
    RunNoteKind Kind = RunNoteKind::NotRun;
    int Pick = 0;
    // NotRun: the half of the analytical points; Stopped, FitFailed: the samples computed;
    // StretchEnds: the stretch's last sample.
    int Number = 0;
    int Samples = 0;        // Stopped: of the recording
    std::string Stale = {}; // TableStale: what the table rests on
};

// Who reads a note. The log speaks of the pick the window shows; korvelin-batch names its
// option and says what the values then rest on.
enum class NoteReader { Log, Batch };

// The notes on `shown`, run on the recording in `doc`, in the log's order: how the run
// ended, then what the reference table rests on. A run that did all has none.
std::vector<RunNote> ConductanceRunNotes(const Measurement& doc, const ShownConductanceRun& shown);

// The note on a reference table left from an earlier pick, which the window shows in a
// message box; none when the table was rebuilt or is not stale.
std::optional<RunNote> StaleTableNote(const Measurement& doc, const ShownConductanceRun& shown);

// The words of `note` for `reader`.
std::string NoteText(const RunNote& note, NoteReader reader);

// The notes' words for `reader`, in its order: korvelin-batch says what the values rest on
// before where the run stopped.
std::vector<std::string> NoteTexts(const std::vector<RunNote>& notes, NoteReader reader);

// The log's message cell: the notes joined by "; ", empty for none.
std::string JoinedNotes(const std::vector<RunNote>& notes);

// A note as a sentence of its own, as a message box shows it: capitalised, with a full stop.
std::string NoteSentence(std::string_view text);

} // namespace korvelin

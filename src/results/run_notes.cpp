// The notes of a conductance run and their words.
#include "results/run_notes.h"

#include <algorithm>
#include <cctype>

#include "evaluation/reference_table.h"

namespace korvelin {
namespace {

// The pick beyond which the reference stretch no longer grows.
constexpr int ReferenceStretchEnd = ReferenceTableSize - 1; // the reference table's last record

std::string AtSample(int pick) {
    return "--evaluate: at sample " + std::to_string(pick);
}

std::string LogText(const RunNote& note) {
    switch (note.Kind) {
    case RunNoteKind::NotRun:
        return "not run: the pick is one of the first " + std::to_string(note.Number) + " samples";
    case RunNoteKind::Stopped:
        return "stopped by Esc after " + std::to_string(note.Number) + " of " +
               std::to_string(note.Samples) + " samples";
    case RunNoteKind::FitFailed:
        return "local fit failed at sample " + std::to_string(note.Number);
    case RunNoteKind::TableStale:
        return note.Stale;
    case RunNoteKind::TableNotBuilt:
        return "the reference table is left from an earlier pick";
    case RunNoteKind::StretchEnds:
        return "the reference stretch ends at sample " + std::to_string(note.Number);
    }
    return {};
}

std::string BatchText(const RunNote& note) {
    switch (note.Kind) {
    case RunNoteKind::NotRun:
        return AtSample(note.Pick) +
               " nothing is computed: it lies among the first half of the analytical points";
    case RunNoteKind::Stopped:
        return "--evaluate: stopped after " + std::to_string(note.Number) + " of " +
               std::to_string(note.Samples) + " samples";
    case RunNoteKind::FitFailed:
        return "--evaluate: the local fit failed at sample " + std::to_string(note.Number) +
               "; it and the samples after it keep their conductance";
    case RunNoteKind::TableStale:
        return note.Stale;
    case RunNoteKind::TableNotBuilt:
        return AtSample(note.Pick) +
               " the reference table cannot be built in full (too near an end for the "
               "reference points, or a fit failed); the conductance uses it as it stands";
    case RunNoteKind::StretchEnds:
        return AtSample(note.Pick) + " the reference stretch ends at sample " +
               std::to_string(note.Number) + ", where the reference table ends";
    }
    return {};
}

} // namespace

std::optional<RunNote> StaleTableNote(const Measurement& doc, const ShownConductanceRun& shown) {
    if (shown.TableBuilt) {
        return std::nullopt;
    }
    std::optional<std::string> stale = StaleReferenceTableText(doc, shown.Pick);
    if (!stale) {
        return std::nullopt;
    }
    return RunNote{RunNoteKind::TableStale, shown.Pick, 0, 0, std::move(*stale)};
}

std::vector<RunNote> ConductanceRunNotes(const Measurement& doc, const ShownConductanceRun& shown) {
    const int pick = shown.Pick;
    std::vector<RunNote> notes;
    switch (shown.Run.End) {
    case ConductanceRunEnd::NotRun:
        notes.push_back({RunNoteKind::NotRun, pick, UsableAnalyticalPoints(doc.GraphSettings) / 2});
        break;
    case ConductanceRunEnd::Stopped:
        notes.push_back(
            {RunNoteKind::Stopped, pick, shown.Run.Computed, static_cast<int>(doc.Samples.size())});
        break;
    case ConductanceRunEnd::FitFailed:
        notes.push_back({RunNoteKind::FitFailed, pick, shown.Run.Computed});
        break;
    case ConductanceRunEnd::Completed:
        break;
    }
    // A run that did not start built no table.
    if (!shown.TableBuilt && shown.Run.End != ConductanceRunEnd::NotRun) {
        std::optional<RunNote> stale = StaleTableNote(doc, shown);
        notes.push_back(stale ? std::move(*stale) : RunNote{RunNoteKind::TableNotBuilt, pick});
    }
    if (pick > ReferenceStretchEnd) {
        notes.push_back({RunNoteKind::StretchEnds, pick, ReferenceStretchEnd});
    }
    return notes;
}

std::string NoteText(const RunNote& note, NoteReader reader) {
    return reader == NoteReader::Log ? LogText(note) : BatchText(note);
}

std::vector<std::string> NoteTexts(const std::vector<RunNote>& notes, NoteReader reader) {
    std::vector<RunNote> ordered = notes;
    if (reader == NoteReader::Batch) {
        std::stable_partition(ordered.begin(), ordered.end(), [](const RunNote& note) {
            return note.Kind != RunNoteKind::FitFailed;
        });
    }
    std::vector<std::string> texts;
    for (const RunNote& note : ordered) {
        texts.push_back(NoteText(note, reader));
    }
    return texts;
}

std::string JoinedNotes(const std::vector<RunNote>& notes) {
    std::string joined;
    for (const std::string& text : NoteTexts(notes, NoteReader::Log)) {
        joined += (joined.empty() ? "" : "; ") + text;
    }
    return joined;
}

std::string NoteSentence(std::string_view text) {
    std::string sentence(text);
    if (!sentence.empty()) {
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    }
    return sentence + ".";
}

} // namespace korvelin

// The notes of a conductance run, as the log, korvelin-batch and the window word them.
#include <gtest/gtest.h>

#include "results/run_notes.h"

namespace korvelin {
namespace {

// Twenty samples 10 ms apart.
Document Recording() {
    Document doc;
    doc.Header.SamplingPeriod = Real::Make(0.01L);
    for (int k = 0; k < 20; ++k) {
        doc.Samples.push_back(Sample{Real::Make(0.01L * k), Real::Make(-0.05L), Real::Make(1e-9L)});
    }
    doc.ParseAllRanges();
    return doc;
}

// A run that failed its fit beyond the reference stretch on a table left from an earlier
// pick: the log says how the run ended first, korvelin-batch last, and both say the same
// stale table in the same words, which the window shows as a sentence.
TEST(RunNotes, EachReaderGetsTheSameNotesInItsOrder) {
    const Document doc = Recording();
    const ShownConductanceRun shown{2500, doc.Samples[19], false,
                                    ConductanceRunResult{ConductanceRunEnd::FitFailed, 2600}};
    const std::vector<RunNote> notes = ConductanceRunNotes(doc, shown);
    const std::string stale = "the reference table was not rebuilt: the pick at sample 2500 lies "
                              "within 3 samples of the end, so the values use the earlier table";
    EXPECT_EQ(JoinedNotes(notes), "local fit failed at sample 2600; " + stale +
                                      "; the reference stretch ends at sample 2000");
    EXPECT_EQ(NoteTexts(notes, NoteReader::Batch),
              (std::vector<std::string>{
                  stale,
                  "--evaluate: at sample 2500 the reference stretch ends at sample 2000, where "
                  "the reference table ends",
                  "--evaluate: the local fit failed at sample 2600; it and the samples after it "
                  "keep their conductance"}));
    const std::optional<RunNote> shownNote = StaleTableNote(doc, shown);
    ASSERT_TRUE(shownNote);
    EXPECT_EQ(NoteSentence(NoteText(*shownNote, NoteReader::Log)), "T" + stale.substr(1) + ".");
}

// The window says nothing of a table that was rebuilt, nor of one that was not stale.
TEST(RunNotes, NoMessageBoxForATableThatStands) {
    const Document doc = Recording();
    const ConductanceRunResult run{ConductanceRunEnd::Completed, 20};
    EXPECT_FALSE(StaleTableNote(doc, {18, doc.Samples[18], true, run}));
    EXPECT_FALSE(StaleTableNote(doc, {12, doc.Samples[12], false, run}));
    EXPECT_EQ(
        NoteTexts(ConductanceRunNotes(doc, {12, doc.Samples[12], false, run}), NoteReader::Batch),
        std::vector<std::string>{"--evaluate: at sample 12 the reference table cannot be "
                                 "built in full (too near an end for the reference points, "
                                 "or a fit failed); the conductance uses it as it stands"});
}

} // namespace
} // namespace korvelin

// BuildReferenceTable: the potentials and local slopes of the reference stretch, the samples
// up to the one picked by a Ctrl+click, which the conductance computation looks up.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"
#include "evaluation/local_slopes.h"

namespace korvelin {

// For k = 0 .. min(pick, 2000), record k of doc.ReferenceTable gets the potential of sample
// k and the slope FitLocalSlope finds over samples max(0, k - h) .. min(n, k + h), where h is
// half the reference points (integer division) and n = min(pick, 2000): the windows never
// reach past the pick, nor past sample 2000.
//
// A pick nearer than h to either end (pick < h or pick > count - h) leaves the table as it
// is. A fit that fails ends the build at once: its record keeps the new potential and its
// old slope, and the records after it stay as they were. Returns true when every record up
// to n was rewritten.
bool BuildReferenceTable(Measurement& doc, int pick);
// The same table, taking the slopes of records 0 .. n - h from the analytical slopes of the
// recording where those windows are the same (half the reference points equal to theirs).
bool BuildReferenceTable(Measurement& doc, int pick, const LocalSlopes& analytical);

// When a pick lies within h samples of the end, so that BuildReferenceTable leaves the table
// as an earlier pick (or none) made it, the text that says so, the same wherever it is shown:
// "the reference table was not rebuilt: the pick at sample 2995 lies within 3 samples of the
// end, so the values use the earlier table". Nothing for any other pick.
std::optional<std::string> StaleReferenceTableText(const Measurement& doc, int pick);

} // namespace korvelin

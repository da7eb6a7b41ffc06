// BuildReferenceTable: one fit per record of the reference stretch.
#include "evaluation/reference_table.h"

#include <algorithm>

#include "evaluation/slope_fit.h"

namespace korvelin {

bool BuildReferenceTable(Document& doc, int pick) {
    const int h = UsableReferencePoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Samples.size());
    if (pick < h || pick > count - h) {
        return false;
    }
    const int n = std::min(pick, ReferenceTableSize - 1);
    for (int k = 0; k <= n; ++k) {
        ReferenceRecord& record = doc.ReferenceTable[k];
        record.Potential = doc.Samples[k].Potential;
        if (!FitLocalSlope(doc.Samples, std::max(0, k - h), std::min(n, k + h), record.Slope)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> StaleReferenceTableText(const Document& doc, int pick) {
    const int h = UsableReferencePoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Samples.size());
    if (pick <= count - h) {
        return std::nullopt;
    }
    return "the reference table was not rebuilt: the pick at sample " + std::to_string(pick) +
           " lies within " + std::to_string(h) +
           " samples of the end, so the values use the earlier table";
}

} // namespace korvelin

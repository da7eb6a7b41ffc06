// BuildReferenceTable: the fits of the whole reference stretch at once, then the records.
#include "evaluation/reference_table.h"

#include <algorithm>
#include <vector>

#include "evaluation/local_slopes.h"

namespace korvelin {

bool BuildReferenceTable(Document& doc, int pick) {
    const int h = UsableReferencePoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Samples.size());
    if (pick < h || pick > count - h) {
        return false;
    }
    const int n = std::min(pick, ReferenceTableSize - 1);
    std::vector<double> slopes(static_cast<std::size_t>(n + 1));
    const int fitted = FitLocalSlopes(doc.Samples, h, n, slopes);
    for (int k = 0; k <= n; ++k) {
        ReferenceRecord& record = doc.ReferenceTable[k];
        record.Potential = doc.Samples[k].Potential;
        if (k == fitted) {
            return false;
        }
        record.Slope = Real::Make(slopes[k]); // already a Real's value
    }
    return true;
}

} // namespace korvelin

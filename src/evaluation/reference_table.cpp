// BuildReferenceTable: the fits of the whole reference stretch at once, then the records.
#include "evaluation/reference_table.h"

#include <algorithm>
#include <vector>

#include "evaluation/kernels/real_store.h"
#include "evaluation/slope_fit.h"

namespace korvelin {

namespace {

// The slopes of records 0 .. n: from `analytical` where its windows are the same (records
// whose window k - h .. k + h does not reach past n), the others fitted here. Returns how
// many leading records have their slope.
int FitTableSlopes(const Measurement& doc, int h, int n, const LocalSlopes* analytical,
                   std::vector<double>& slopes) {
    slopes.resize(static_cast<std::size_t>(n + 1));
    const bool shared =
        analytical != nullptr && analytical->Half == h && analytical->Slopes.size() == doc.Length();
    if (!shared) {
        return FitLocalSlopes(doc.Samples, h, n, slopes);
    }
    const int same = std::max(0, n - h + 1); // records 0 .. n - h
    for (int k = 0; k < same; ++k) {
        if (k == analytical->Fitted) {
            return k;
        }
        slopes[k] = analytical->Slopes[k];
    }
    for (int k = same; k <= n; ++k) {
        Extended slope = 0;
        if (!FitLocalSlope(doc.Samples, std::max(0, k - h), n, slope)) {
            return k;
        }
        slopes[k] = static_cast<double>(slope);
    }
    return n + 1;
}

bool Build(Measurement& doc, int pick, const LocalSlopes* analytical) {
    const int h = UsableReferencePoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Length());
    if (pick < h || pick > count - h) {
        return false;
    }
    const int n = std::min(pick, ReferenceTableSize - 1);
    std::vector<double> slopes;
    const int fitted = FitTableSlopes(doc, h, n, analytical, slopes);
    for (int k = 0; k <= n; ++k) {
        ReferenceRecord& record = doc.ReferenceTable[k];
        record.Potential = doc.Samples[k].Potential;
        if (k == fitted) {
            return false;
        }
        record.Slope = StoredReal(slopes[k]);
    }
    return true;
}

} // namespace

bool BuildReferenceTable(Measurement& doc, int pick) {
    return Build(doc, pick, nullptr);
}

bool BuildReferenceTable(Measurement& doc, int pick, const LocalSlopes& analytical) {
    return Build(doc, pick, &analytical);
}

std::optional<std::string> StaleReferenceTableText(const Measurement& doc, int pick) {
    const int h = UsableReferencePoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Length());
    if (pick <= count - h) {
        return std::nullopt;
    }
    return "the reference table was not rebuilt: the pick at sample " + std::to_string(pick) +
           " lies within " + std::to_string(h) +
           " samples of the end, so the values use the earlier table";
}

} // namespace korvelin

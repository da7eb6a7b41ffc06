// Point picking: pointer time, the halvings and the neighbour steps; the status texts.
#include "interaction/picking.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "evaluation/kernels/real_store.h"
#include "units/units.h"

namespace korvelin {
namespace {

// Enough halvings for the step to fall below one sample: 14 for any recording a file holds.
int Halvings(int count) {
    int halvings = 14;
    while (halvings < 31 && (std::int64_t{1} << halvings) < count - 1) {
        ++halvings;
    }
    return halvings;
}

Real PointerTime(const Document& doc, int x) {
    const AxisRange& range = doc.TimeRange;
    const int width = doc.PlotRect.Right - doc.PlotRect.Left;
    if (width == 0) {
        return range.Min;
    }
    return Real::Make(Extended(range.Min) + Extended(x - doc.PlotRect.Left) / width *
                                                (Extended(range.Max) - Extended(range.Min)));
}

// The distance of a sample's time to tp as a Real; a distance beyond the range of a Real
// keeps its Extended value, which still compares the way the rounded one would.
Extended StoredDistance(Extended distance) {
    Extended stored = distance;
    StoreReal(distance, stored);
    return stored;
}

std::string Quantity(Extended value, const AxisRange& axis) {
    std::string text = AxisValueText(value, axis);
    text.resize(std::min<std::size_t>(text.size(), 20));
    text += ' ';
    text += axis.UnitName.View();
    return text;
}

} // namespace

bool InsidePlot(const PlotView& doc, int x, int y) {
    const PlotRectangle& r = doc.PlotRect;
    return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
}

int PickSample(const Document& doc, int x) {
    return PickSampleAt(doc, PointerTime(doc, x));
}

int PickSampleAt(const RecordingData& doc, Real pointerTime) {
    const int count = static_cast<int>(doc.Samples.size());
    if (count <= 1) {
        return 0;
    }
    const Extended tp = pointerTime;
    const auto timeOf = [&](int i) { return Extended(doc.Samples[i].Time); };
    Extended position = count - 1; // both Reals; every value they take is exact
    Extended step = count - 1;
    int direction = -1;
    int i = 0;
    const int halvings = Halvings(count);
    for (int n = 0; n < halvings; ++n) {
        step /= 2;
        position += direction * step;
        i = static_cast<int>(nearest(position));
        direction = timeOf(i) < tp ? +1 : -1;
    }
    // Only a strictly nearer neighbour moves the pick. D, the halvings' sample's distance
    // stored as a Real, may round up; so once the lower neighbour has passed that test it
    // stays only when it is strictly nearer by exact distance too; otherwise (an exact tie,
    // or a neighbour nearer than the rounded D but not than the sample) the halvings' sample
    // is the pick.
    const Extended exact = std::fabs(tp - timeOf(i));
    const Extended d = StoredDistance(exact);
    if (i > 0) {
        const Extended lower = std::fabs(tp - timeOf(i - 1));
        if (lower < d) {
            return lower < exact ? i - 1 : i;
        }
    }
    if (i < count - 1 && std::fabs(tp - timeOf(i + 1)) < d) {
        ++i;
    }
    return i;
}

PointValueTexts PointValues(const Measurement& doc, int index) {
    const Sample& s = doc.Samples[index];
    return PointValueTexts{Quantity(s.Time, doc.TimeRange),
                           Quantity(s.Potential, doc.PotentialRange),
                           Quantity(s.Conductance, doc.ConductanceRange), std::to_string(index)};
}

} // namespace korvelin

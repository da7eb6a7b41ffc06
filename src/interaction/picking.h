// Point picking: the sample nearest in time to the pointer, where its cross goes, and the
// status texts shown for it.
#pragma once

#include <string>

#include "document/document.h"

namespace korvelin {

// Whether a pointer position lies strictly inside PlotRect (the frame line is outside).
bool InsidePlot(const PlotView& doc, int x, int y);

// The index of the sample nearest in time to the time under pointer x, for a document with
// at least one sample whose times ascend. The pointer time tp is stored as a Real; then
// exactly 14 halvings of a Real step, starting from the last sample, end next to tp, and a
// neighbour replaces that sample only when its distance to tp is strictly smaller than the
// rounded distance D of the sample the halvings reached, and the lower neighbour only when
// it is also strictly nearer than that sample by exact distance (so on a tie the halvings'
// sample stays). Any x and any order of times give an index inside the collection.
int PickSample(const Document& doc, int x);

// The same pick for a time given directly as tp: PickSample(doc, x) is PickSampleAt of the
// pointer time of x. With ascending times, a time before the first sample picks sample 0 and
// one after the last sample picks the last, as a click beyond either end does.
int PickSampleAt(const RecordingData& doc, Real pointerTime);

// The four status texts of a picked sample: time, potential and conductance in their axes'
// display units ("12.5 mV", the number cut to 20 characters), and the index counted from 0.
struct PointValueTexts {
    std::string Time;
    std::string Potential;
    std::string Conductance;
    std::string SampleNumber;
};
PointValueTexts PointValues(const Measurement& doc, int index);

} // namespace korvelin

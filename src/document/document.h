// The parts of what the main window keeps while it exists, free of any window-system type:
// the RecordingData, its Analysis, the PlotView and the Session, and the Document joining them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/experiment_header.h"
#include "document/graph_settings.h"
#include "document/sample.h"
#include "numeric/fixed_text.h"
#include "numeric/real.h"
#include "units/units.h"

namespace korvelin {

// The most samples a list of an experiment data file can hold (16380 items less the header).
// Only writing an experiment data file is bound by it.
inline constexpr int MaxSamples = 16379;
// The most samples a recording in memory holds: every sample number is an int.
inline constexpr std::int64_t MaxRecordingSamples = INT32_MAX;
// Room the sample list has before a file is loaded.
inline constexpr int InitialSampleCapacity = 16100;

struct ReferenceRecord {
    Real Potential; // volts
    Real Slope;     // volts per second
};
inline constexpr int ReferenceTableSize = 2001; // records 0 to 2000

// Plot frame in client pixels.
struct PlotRectangle {
    std::int16_t Left = 70;
    std::int16_t Top = 70;
    std::int16_t Right = 100;
    std::int16_t Bottom = 80;
    friend bool operator==(const PlotRectangle&, const PlotRectangle&) = default;
};

// Pixel position of a pick's cross: x of the sample, y of its potential, y of its conductance.
struct PointMark {
    std::int16_t X = -1;
    std::int16_t PotY = -1;
    std::int16_t CondY = 0;
};

struct SelectionRectangle {
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Right = 0;
    std::int16_t Bottom = 0;
};

// The three axes, in the order time, potential, conductance.
struct AxisTexts {
    RangeTexts Time;
    RangeTexts Potential;
    RangeTexts Conductance;
};

// The RecordingData: what a data file holds, and nothing of how it is evaluated or shown. Its
// length is the number of its samples; only the file formats bound it.
struct RecordingData {
    RecordingData();

    std::vector<Sample> Samples;
    ExperimentHeader Header = ExperimentHeader::Defaults();
    FixedText<1001> DescriptionText;

    std::size_t Length() const { return Samples.size(); }

    // The time and potential range texts travel with the recording's header.
    RangeTexts& TimeRangeText() { return Header.TimeRangeText; }
    RangeTexts& PotentialRangeText() { return Header.PotentialRangeText; }
    const RangeTexts& TimeRangeText() const { return Header.TimeRangeText; }
    const RangeTexts& PotentialRangeText() const { return Header.PotentialRangeText; }
};

// The Analysis: the settings a recording is evaluated with and what the evaluation leaves.
struct Analysis {
    korvelin::GraphSettings GraphSettings;

    // Parsed axis ranges. A range whose Min equals Max has never been parsed successfully
    // (only a damaged settings file can leave one so): nothing is scaled on such an axis.
    AxisRange TimeRange;
    AxisRange PotentialRange;
    AxisRange ConductanceRange;

    // Evaluation values.
    Real Current;              // amperes
    Real Resistance;           // ohms
    Real EvaluatedConductance; // siemens
    std::array<ReferenceRecord, ReferenceTableSize> ReferenceTable{};
    std::int32_t AnalysisPickIndex = 0;
    std::array<Real, 4097> FourierBuffer{}; // slots 1 to 4096; slot 0 is not used

    RangeTexts& ConductanceRangeText() { return GraphSettings.ConductanceRangeText; }
    const RangeTexts& ConductanceRangeText() const { return GraphSettings.ConductanceRangeText; }
};

// A recording with its analysis: all that evaluating it needs, and all that a run without a
// window holds. The range texts are the recording's (time, potential) and the analysis's
// (conductance), so parsing them takes both.
struct Measurement : RecordingData, Analysis {
    Measurement();

    // Parses all three range texts into their ranges; a pair that does not parse leaves its
    // range as it was. Returns true when all three parsed.
    bool ParseAllRanges();
    // Parses the range texts afresh, as at start-up: an axis whose texts do not parse (a
    // damaged settings file) is left without a range (Min = Max = 0), its values shown in the
    // base unit with four decimals, so that nothing is scaled on it and nothing divides by 0.
    bool ParseRangesAfresh();
};

// The PlotView: where the latest paint put the plot, and what the mouse did on it.
struct PlotView {
    // Plot geometry and scales of the latest paint.
    PlotRectangle PlotRect;
    Real TimeScale;        // pixels per second
    Real PotentialScale;   // pixels per volt
    Real ConductanceScale; // pixels per siemens
    bool CurveRestart = true;

    // Picking.
    std::int32_t FirstPickIndex = 0;
    std::int32_t SecondPickIndex = 0;
    PointMark FirstMark;
    PointMark SecondMark;
    bool FirstPicked = false;
    bool SecondPicked = false;

    // Zoom.
    SelectionRectangle SelectionRect;
    bool Selecting = false;
    bool Zoomed = false;
    AxisTexts UnzoomedRangeTexts;
};

// The Session: what the window remembers between its commands.
struct Session {
    FixedText<80> FileTitle;  // name of the data file opened or the export file chosen last
    FixedText<105> TitleText; // window caption after loading
    bool ExportNamePending = false;
    std::int32_t ExportFilterIndex = 0;
    std::string StartDirectory; // where the settings file is written
};

// Document: the window's aggregate of the four parts. Each function takes the part it uses.
struct Document : Measurement, PlotView, Session {};

// A range that was parsed successfully at least once: its scale can be formed.
inline bool HasValidRange(const AxisRange& range) {
    return range.Min != range.Max;
}

} // namespace korvelin

// What the dialogs do to the measurement once their texts are in: validation, the values stored
// and the message codes to show. The dialogs only collect texts and call these; a tool acting
// as a dialog calls them the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/colour.h"
#include "document/document.h"
#include "document/message_texts.h"
#include "numeric/fixed_text.h"
#include "units/units.h"

namespace korvelin {

// Longest text a range, resistance, point or partition edit hands over.
inline constexpr std::size_t DialogTextLength = 20;

// --- Axis range dialogs -------------------------------------------------------------------

// The OK check of an axis dialog: both texts are cut to their first 20 characters and parsed
// with the axis's range parser. Only when they give a range are `texts` and `range` written.
bool AcceptAxisTexts(AxisKind kind, std::string_view minText, std::string_view maxText,
                     RangeTexts& texts, AxisRange& range);

// After the time axis dialog: the time range reaches beyond 16000 sampling periods, more
// than a data file holds (message 9). A sampling period of 0 or less counts no periods.
bool TimeAxisSpansTooManyPeriods(const Measurement& doc);

// What a double click at client pixel (x, y) does, by where it lies against the plot frame.
// The four zones are tested each on its own, so one click can do several things; the caller
// runs them in the order of the fields, then redraws.
struct DoubleClickZones {
    bool PotentialAxis = false;   // left of the frame, between its top and bottom
    bool TimeAxis = false;        // below the frame, between its left and right
    bool ConductanceAxis = false; // right of the frame, between its top and bottom
    bool RestoreZoom = false;     // at or left of the right edge, at or below the top, while zoomed
    friend bool operator==(const DoubleClickZones&, const DoubleClickZones&) = default;
};
// The coordinates are taken as unsigned 16-bit values, as the mouse message carries them.
DoubleClickZones DoubleClickZonesAt(const PlotRectangle& frame, int x, int y, bool zoomed);

// --- Analysis dialog ---------------------------------------------------------------------

// The texts the Analysis dialog exchanges with its edits 101, 102 and 103.
struct AnalysisTexts {
    FixedText<21> Resistance;
    FixedText<21> ReferencePoints;
    FixedText<21> AnalyticalPoints;
};

// The resistance text, and the two point numbers as decimal integers.
AnalysisTexts AnalysisTextsFrom(const Analysis& doc);

// Applies confirmed Analysis texts: each value that passes its check is stored, each one
// that fails keeps the measurement's value and adds its message code, in the order resistance
// (14), reference points (15), analytical points (15). Point numbers go from 3 to 32767.
std::vector<int> ApplyAnalysis(Analysis& doc, const AnalysisTexts& texts);

// --- Parameters dialog -------------------------------------------------------------------

// The texts the Parameters dialog exchanges with its edits 101 to 106.
using ParametersTexts = AxisTexts;

ParametersTexts ParametersTextsFrom(const Measurement& doc);

// Applies confirmed Parameters texts axis by axis: an axis whose texts parse takes them and
// its new range; one that does not keeps both and adds its code: time 5, potential 10,
// conductance 11.
std::vector<int> ApplyParameters(Measurement& doc, const ParametersTexts& texts);

// --- Graph setup dialog ------------------------------------------------------------------

// The part of GraphSettings the graph setup dialog edits.
struct GraphSetupCopy {
    std::int16_t MarkStyle = MarkDot;
    std::int16_t AxisParts = 10;
    Colour ResultLineColor = 0;
    Colour StartingLineColor = 0;
    Colour MarkLineColor = 0;
    Colour BackgroundColor = 0;
    std::array<Colour, 16> CustomColors{};
};

GraphSetupCopy CopyGraphSetup(const GraphSettings& settings);
void StoreGraphSetup(const GraphSetupCopy& copy, GraphSettings& settings);

// The mark type radio buttons 103 to 106 and the styles they stand for.
inline constexpr int MarkNoneButton = 103;
inline constexpr int MarkDotsButton = 104;
inline constexpr int MarkDashButton = 105;
inline constexpr int MarkSolidButton = 106;
// The button of a style, or 0 when no button stands for it.
int MarkStyleButton(std::int16_t markStyle);
// The style of a button 103 to 106; false for any other id.
bool MarkStyleOfButton(int buttonId, std::int16_t& markStyle);

// The OK check of the partition edit: the text, cut to 20 characters, read as a whole number
// from 2 to 255. `parts` is written only then.
bool AcceptAxisParts(std::string_view text, std::int16_t& parts);

// --- Description dialog ------------------------------------------------------------------

// The description as OK stores it: the first 1000 characters of the edit's text, whose lines
// end in CR LF.
void StoreDescription(std::string_view text, FixedText<1001>& description);

} // namespace korvelin

// The rules the dialogs apply once their texts are in.
#include "document/dialog_rules.h"

#include "units/whole_number.h"

namespace korvelin {

namespace {

// Turns texts confirmed in the dialogs into stored measurement and settings values, and stored
// values back into texts for the edits. Checked values are stored only when they pass, and a range
// or resistance text changes together with the number parsed from it. The Analysis and Parameters
// functions collect a message code per failure, so one bad field does not stop the others; the
// other checks return false instead. Nothing is shown or redrawn here.
bool ParseAxis(AxisKind kind, const RangeTexts& texts, AxisRange& range) {
    switch (kind) {
    case AxisKind::Time:
        return ParseTimeRange(texts, range);
    case AxisKind::Potential:
        return ParsePotentialRange(texts, range);
    case AxisKind::Conductance:
        break;
    }
    return ParseConductanceRange(texts, range);
}

// A point number the evaluation can work with: at least 3, and held by a 16-bit field.
bool AcceptPointNumber(const FixedText<21>& text, std::int16_t& points) {
    const int value = ReadWholeNumber(text.View());
    // The upper bound keeps the cast to 16 bits from changing the value: 32767 passes, 32768 is
    // refused.
    if (value < 3 || value > 32767) {
        return false;
    }
    points = static_cast<std::int16_t>(value);
    return true;
}

// One axis of the Parameters dialog: texts and range change together or not at all.
void ApplyAxis(AxisKind kind, const RangeTexts& texts, RangeTexts& docTexts, AxisRange& docRange,
               int failureCode, std::vector<int>& codes) {
    // The parser writes docRange directly, so the texts follow only after it succeeds.
    if (ParseAxis(kind, texts, docRange)) {
        docTexts = texts;
    } else {
        codes.push_back(failureCode);
    }
}

} // namespace

bool AcceptAxisTexts(AxisKind kind, std::string_view minText, std::string_view maxText,
                     RangeTexts& texts, AxisRange& range) {
    // FixedText keeps the first 20 characters.
    const RangeTexts typed{FixedText<21>(minText), FixedText<21>(maxText)};
    // Parsing goes into a copy, so a refused pair cannot touch the caller's range.
    AxisRange parsed = range;
    if (!ParseAxis(kind, typed, parsed)) {
        return false;
    }
    texts = typed;
    range = parsed;
    return true;
}

bool TimeAxisSpansTooManyPeriods(const Measurement& doc) {
    const Extended period = doc.Header.SamplingPeriod;
    if (!(period > 0)) {
        return false;
    }
    // Counts from time 0 to Max, whatever Min is: with a period of 0.01 s, 100 s gives 10000
    // periods and false, 200 s gives 20000 and true.
    const Extended periods = Extended(doc.TimeRange.Max) / period;
    return periods > 16000.0L;
}

DoubleClickZones DoubleClickZonesAt(const PlotRectangle& frame, int x, int y, bool zoomed) {
    // A negative coordinate wraps, -1 to 65535, and so lies beyond any right or bottom edge, which
    // is at most 32767.
    const int px = static_cast<std::uint16_t>(x);
    const int py = static_cast<std::uint16_t>(y);
    const bool besideFrame = frame.Top <= py && py <= frame.Bottom;
    DoubleClickZones zones;
    zones.PotentialAxis = px < frame.Left && besideFrame;
    // Edges belong to both neighbours: with a frame of 70, 70, 100, 80, a click at (100, 80) sets
    // the time and conductance zones, and the zoom zone too while zoomed.
    zones.TimeAxis = frame.Left <= px && px <= frame.Right && py >= frame.Bottom;
    zones.ConductanceAxis = px >= frame.Right && besideFrame;
    zones.RestoreZoom = zoomed && px <= frame.Right && py >= frame.Top;
    return zones;
}

AnalysisTexts AnalysisTextsFrom(const Analysis& doc) {
    const GraphSettings& g = doc.GraphSettings;
    // A 16-bit number needs at most six characters, "-32768", so the 20 available are enough.
    return {g.ResistanceText, FixedText<21>(std::to_string(g.ReferencePoints)),
            FixedText<21>(std::to_string(g.AnalyticalPoints))};
}

std::vector<int> ApplyAnalysis(Analysis& doc, const AnalysisTexts& texts) {
    std::vector<int> codes;
    GraphSettings& g = doc.GraphSettings;
    if (ParseResistance(texts.Resistance.View(), doc.Resistance)) {
        g.ResistanceText = texts.Resistance;
    } else {
        codes.push_back(MessageInvalidResistance);
    }
    // The two point checks are independent, so two bad numbers add the same code twice.
    if (!AcceptPointNumber(texts.ReferencePoints, g.ReferencePoints)) {
        codes.push_back(MessageInvalidPointNumber);
    }
    if (!AcceptPointNumber(texts.AnalyticalPoints, g.AnalyticalPoints)) {
        codes.push_back(MessageInvalidPointNumber);
    }
    return codes;
}

ParametersTexts ParametersTextsFrom(const Measurement& doc) {
    return {doc.TimeRangeText(), doc.PotentialRangeText(), doc.ConductanceRangeText()};
}

std::vector<int> ApplyParameters(Measurement& doc, const ParametersTexts& texts) {
    std::vector<int> codes;
    // The call order fixes the order of the codes: bad time and conductance texts give 5, then 11.
    ApplyAxis(AxisKind::Time, texts.Time, doc.TimeRangeText(), doc.TimeRange, MessageTimeAxisError,
              codes);
    ApplyAxis(AxisKind::Potential, texts.Potential, doc.PotentialRangeText(), doc.PotentialRange,
              MessagePotentialAxisError, codes);
    ApplyAxis(AxisKind::Conductance, texts.Conductance, doc.ConductanceRangeText(),
              doc.ConductanceRange, MessageConductanceAxisError, codes);
    return codes;
}

GraphSetupCopy CopyGraphSetup(const GraphSettings& settings) {
    // Values are matched by position, so this order must follow the fields of GraphSetupCopy;
    // swapped colours would still compile.
    return {settings.MarkStyle,         settings.AxisParts,     settings.ResultLineColor,
            settings.StartingLineColor, settings.MarkLineColor, settings.BackgroundColor,
            settings.CustomColors};
}

void StoreGraphSetup(const GraphSetupCopy& copy, GraphSettings& settings) {
    settings.MarkStyle = copy.MarkStyle;
    settings.AxisParts = copy.AxisParts;
    settings.ResultLineColor = copy.ResultLineColor;
    settings.StartingLineColor = copy.StartingLineColor;
    settings.MarkLineColor = copy.MarkLineColor;
    settings.BackgroundColor = copy.BackgroundColor;
    settings.CustomColors = copy.CustomColors;
}

int MarkStyleButton(std::int16_t markStyle) {
    switch (markStyle) {
    case MarkNone:
        return MarkNoneButton;
    case MarkDot:
        return MarkDotsButton;
    case MarkDash:
        return MarkDashButton;
    case MarkSolid:
        return MarkSolidButton;
    default:
        return 0;
    }
}

bool MarkStyleOfButton(int buttonId, std::int16_t& markStyle) {
    // Indexed by button id less 103, so the order must follow the ids: 105 gives index 2,
    // MarkDash. The style values themselves do not run in step with the ids.
    static constexpr std::int16_t styles[] = {MarkNone, MarkDot, MarkDash, MarkSolid};
    if (buttonId < MarkNoneButton || buttonId > MarkSolidButton) {
        return false;
    }
    markStyle = styles[buttonId - MarkNoneButton];
    return true;
}

bool AcceptAxisParts(std::string_view text, std::int16_t& parts) {
    // substr shortens the count to what is there, so short or empty text is no error at this step.
    const int value = ReadWholeNumber(text.substr(0, DialogTextLength));
    if (value < 2 || value > 255) {
        return false;
    }
    parts = static_cast<std::int16_t>(value);
    return true;
}

void StoreDescription(std::string_view text, FixedText<1001>& description) {
    description.Set(text); // keeps the first 1000 characters
}

} // namespace korvelin

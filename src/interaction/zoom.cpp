// Zoom: selection rectangle, new range texts and their parse, restore.
#include "interaction/zoom.h"

#include <algorithm>
#include <optional>
#include <string>

#include "units/units.h"

namespace korvelin {
namespace {

std::int16_t Limit(int v, int lo, int hi) {
    return static_cast<std::int16_t>(std::clamp(v, std::min(lo, hi), std::max(lo, hi)));
}

// min + offset / span x (max - min), stored as a Real.
Extended AxisValueAt(const AxisRange& axis, int offset, int span) {
    return Real::Make(Extended(axis.Min) +
                      Extended(offset) / span * (Extended(axis.Max) - Extended(axis.Min)));
}

// The range texts of a zoomed axis, or nothing when a text would not fit its 20 characters.
std::optional<RangeTexts> ZoomTexts(const AxisRange& axis, Extended first, Extended second) {
    const std::string minText = AxisValueText(first, axis);
    const std::string maxText = AxisQuantityText(second, axis);
    if (minText.size() > 20 || maxText.size() > 20) {
        return std::nullopt;
    }
    return RangeTexts{FixedText<21>(minText), FixedText<21>(maxText)};
}

using RangeParser = bool (*)(const RangeTexts&, AxisRange&);

// Writes the new texts of one axis only when they parse, so that the axis never shows texts
// its range does not follow.
void ZoomAxis(RangeTexts& texts, const AxisRange& axis, Extended first, Extended second,
              RangeParser parse) {
    if (!HasValidRange(axis)) {
        return;
    }
    const std::optional<RangeTexts> zoomed = ZoomTexts(axis, first, second);
    AxisRange probe;
    if (zoomed && parse(*zoomed, probe)) {
        texts = *zoomed;
    }
}

} // namespace

void RightButtonDown(Document& doc, int x, int y) {
    // Both corners start at the press point limited to the frame. (Taking the larger of x and
    // the left edge for one corner and the smaller of x and the right edge for the other would
    // give a press beside the frame a rectangle that zooms without any drag.)
    const PlotRectangle& p = doc.PlotRect;
    doc.SelectionRect.Left = doc.SelectionRect.Right = Limit(x, p.Left, p.Right);
    doc.SelectionRect.Top = doc.SelectionRect.Bottom = Limit(y, p.Top, p.Bottom);
    doc.Selecting = true;
}

bool MouseMove(Document& doc, int x, int y, bool rightButton, SelectionRectangle& previous) {
    if (!doc.Selecting || !rightButton) {
        return false;
    }
    previous = doc.SelectionRect;
    doc.SelectionRect.Right = Limit(x, doc.PlotRect.Left, doc.PlotRect.Right);
    doc.SelectionRect.Bottom = Limit(y, doc.PlotRect.Top, doc.PlotRect.Bottom);
    return true;
}

bool RightButtonUp(Document& doc, bool shift) {
    if (!doc.Selecting) {
        return false;
    }
    doc.Selecting = false;
    const SelectionRectangle& s = doc.SelectionRect;
    if (s.Left == s.Right || s.Top == s.Bottom) {
        return false;
    }
    if (!doc.Zoomed) {
        doc.UnzoomedRangeTexts = {doc.TimeRangeText(), doc.PotentialRangeText(),
                                  doc.ConductanceRangeText()};
        doc.Zoomed = true;
    }
    const PlotRectangle& p = doc.PlotRect;
    const int width = p.Right - p.Left;
    const int height = p.Bottom - p.Top;
    ZoomAxis(doc.TimeRangeText(), doc.TimeRange, AxisValueAt(doc.TimeRange, s.Left - p.Left, width),
             AxisValueAt(doc.TimeRange, s.Right - p.Left, width), ParseTimeRange);
    const bool potential = shift;
    const AxisRange& vertical = potential ? doc.PotentialRange : doc.ConductanceRange;
    ZoomAxis(potential ? doc.PotentialRangeText() : doc.ConductanceRangeText(), vertical,
             AxisValueAt(vertical, p.Bottom - s.Bottom, height),
             AxisValueAt(vertical, p.Bottom - s.Top, height),
             potential ? ParsePotentialRange : ParseConductanceRange);
    doc.ParseAllRanges();
    return true;
}

bool RestoreZoom(Document& doc) {
    if (!doc.Zoomed) {
        return false;
    }
    doc.TimeRangeText() = doc.UnzoomedRangeTexts.Time;
    doc.PotentialRangeText() = doc.UnzoomedRangeTexts.Potential;
    doc.ConductanceRangeText() = doc.UnzoomedRangeTexts.Conductance;
    doc.ParseAllRanges();
    doc.Zoomed = false;
    return true;
}

} // namespace korvelin

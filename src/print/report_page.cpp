// Drawing the report page: the frame and lines first, then the texts, then the clipped curves.
#include "print/report_page.h"

#include <optional>

#include "print/report_geometry.h"
#include "print/report_text.h"

namespace korvelin {

namespace {

constexpr Colour Black = Rgb(0, 0, 0);
constexpr Colour White = Rgb(255, 255, 255);

struct ReportPens {
    Pen Lines{PenStyle::Solid, 1, Black};       // frame, lines and ticks
    Pen Conductance{PenStyle::Solid, 1, Black}; // conductance curve
    Pen Potential;                              // potential curve, in the page's line colour
};

void Line(Canvas& page, int x1, int y1, int x2, int y2) {
    page.MoveTo(x1, y1);
    page.LineTo(x2, y2);
}

void DrawVerticalTicks(Canvas& page, const ReportGeometry& g, const ReportAxes& axes) {
    for (int i = 1; i <= 10; ++i) {
        const int x = VerticalTickX(g, axes, i);
        Line(page, x, g.YMid, x, g.YMid + g.DyTick);
    }
    for (int i = 10; i >= 1; --i) {
        const int x = VerticalTickX(g, axes, i);
        Line(page, x, g.B, x, g.B - g.DyTick);
    }
    if (axes.PotentialZero) {
        for (int i = 1; i <= 10; ++i) {
            const int x = VerticalTickX(g, axes, i);
            Line(page, x, axes.Y0 - g.DyTick, x, axes.Y0 + g.DyTick);
        }
    }
}

void DrawHorizontalTicks(Canvas& page, const ReportGeometry& g, const ReportAxes& axes) {
    for (int i = 1; i <= 10; ++i) {
        const int y = HorizontalTickY(g, axes, i);
        Line(page, g.L, y, g.L + g.DxTick, y);
    }
    for (int i = 10; i >= 1; --i) {
        const int y = HorizontalTickY(g, axes, i);
        Line(page, g.R, y, g.R - g.DxTick, y);
    }
    if (axes.TimeZero) {
        for (int i = 1; i <= 10; ++i) {
            const int y = HorizontalTickY(g, axes, i);
            Line(page, axes.X0 - g.DxTick, y, axes.X0 + g.DxTick, y);
        }
    }
}

void DrawFrameAndLines(Canvas& page, const ReportGeometry& g, const ReportAxes& axes) {
    page.SetBrush(White);
    page.Rectangle(g.Frame());
    Line(page, g.L, g.YHead, g.R, g.YHead);
    Line(page, g.R, g.YMid, g.L, g.YMid);
    if (axes.PotentialZero) {
        Line(page, g.L, axes.Y0, g.R, axes.Y0);
    }
    if (axes.TimeZero) {
        Line(page, axes.X0, g.B, axes.X0, g.YMid);
    }
    DrawVerticalTicks(page, g, axes);
    DrawHorizontalTicks(page, g, axes);
    if (axes.PotentialZero) {
        Line(page, g.L, axes.Y0, g.R, axes.Y0);
    }
}

void DrawTexts(Canvas& page, const ReportGeometry& g, const Document& document) {
    page.SetFont(document.GraphSettings.PrintFont, g.FontHeight);
    page.SetTextColour(Black);
    page.SetBackgroundColour(White);
    page.DrawText(g.TitleBand(), "Korvelin", TextFormat{TextAlign::Center, true, true, 0});
    page.DrawText(g.TextBlock(), ReportText(document),
                  TextFormat{TextAlign::Left, false, false, 10});
}

// Device units per unit of an axis, stored as a Real where it fits one; a scale beyond the
// range of Real (a range far narrower than the page can show) is used as it is.
Extended ScaleOf(Extended units, const AxisRange& range) {
    if (!HasValidRange(range)) {
        return 0;
    }
    const Extended scale = units / (Extended(range.Max) - Extended(range.Min));
    const std::optional<Real> stored = Real::FromExtended(scale);
    return stored ? Extended(*stored) : scale;
}

struct CurvePoint {
    int X = 0;
    int YE = 0;
    int YG = 0;
};

// Every coordinate is limited, so that a sample far outside the ranges still draws its
// segment in the right direction, cut by the clip at the plot area.
class CurveMapping {
public:
    CurveMapping(const ReportGeometry& g, const Document& d)
        : g_(g), d_(d), sx_(ScaleOf(g.R - g.L, d.TimeRange)),
          sE_(ScaleOf((g.B - g.T) * 0.5L, d.PotentialRange)),
          sG_(ScaleOf((g.B - g.T) * 0.5L, d.ConductanceRange)) {}

    CurvePoint operator()(const Sample& s) const {
        return {
            OffsetCoordinate(g_.L, sx_ * (Extended(s.Time) - d_.TimeRange.Min), +1),
            OffsetCoordinate(g_.B, sE_ * (Extended(s.Potential) - d_.PotentialRange.Min), -1),
            OffsetCoordinate(g_.B, sG_ * (Extended(s.Conductance) - d_.ConductanceRange.Min), -1)};
    }

private:
    const ReportGeometry& g_;
    const Document& d_;
    Extended sx_, sE_, sG_;
};

// Consecutive samples are joined whatever their times. An axis without a valid range has no
// scale: its curve is left out, and without a time scale there is no curve at all.
void DrawCurves(Canvas& page, const ReportGeometry& g, const Document& document,
                const ReportPens& pens) {
    const bool potential = HasValidRange(document.PotentialRange);
    const bool conductance = HasValidRange(document.ConductanceRange);
    if (!HasValidRange(document.TimeRange) || (!potential && !conductance)) {
        return;
    }
    const CurveMapping map(g, document);
    page.IntersectClip(g.PlotArea());
    bool restart = true;
    CurvePoint previous;
    for (const Sample& s : document.Samples) {
        const CurvePoint p = map(s);
        if (!restart) {
            if (potential) {
                page.SetPen(pens.Potential);
                Line(page, previous.X, previous.YE, p.X, p.YE);
            }
            if (conductance) {
                page.SetPen(pens.Conductance);
                Line(page, previous.X, previous.YG, p.X, p.YG);
            }
        }
        restart = false;
        previous = p;
    }
}

} // namespace

void DrawReportPage(Canvas& page, const Document& document) {
    const ReportGeometry g =
        ComputeReportGeometry(document.GraphSettings, page.DpiX(), page.DpiY());
    const ReportAxes axes = ComputeReportAxes(g, document.TimeRange, document.PotentialRange);
    ReportPens pens;
    pens.Potential = Pen{PenStyle::Solid, 2, document.GraphSettings.PrintLineColor};
    page.SetPen(pens.Lines);
    DrawFrameAndLines(page, g, axes);
    DrawTexts(page, g, document);
    DrawCurves(page, g, document, pens);
}

} // namespace korvelin

// The report page's quantities, each formed in Extended and rounded where the page is laid out.
#include "print/report_geometry.h"

#include <algorithm>

#include "numeric/extended.h"

namespace korvelin {

namespace {

constexpr Extended CmPerInch = 2.54L;

// Device units per centimetre, stored as a Real.
Real UnitsPerCm(int dpi) {
    return Real::Make(Extended(dpi) / CmPerInch);
}

// The first position nearest(start + i * step), i = 1, 2, ..., beyond `edge`. The zero line
// lies within half a frame of the edge, so a dozen steps always reach it; a step of zero
// (a frame that rounded to nothing) never does and gives the edge itself.
int FirstStepBeyond(int start, Real step, int edge) {
    if (Extended(step) <= 0) {
        return edge;
    }
    for (int i = 1; i <= 2 * PageCoordinateLimit; ++i) {
        const int position = PageCoordinate(Extended(start) + i * Extended(step));
        if (position > edge) {
            return position;
        }
    }
    return edge;
}

} // namespace

int PageCoordinate(Extended value) {
    return OffsetCoordinate(0, value, +1);
}

int OffsetCoordinate(int edge, Extended product, int sign) {
    // Far beyond any page, yet small enough that the sum cannot overflow.
    constexpr std::int64_t Far = std::int64_t{1} << 40;
    const std::int64_t offset = std::clamp<std::int64_t>(nearest(product), -Far, Far);
    const std::int64_t position = std::int64_t{edge} + (sign < 0 ? -offset : offset);
    return static_cast<int>(
        std::clamp<std::int64_t>(position, -PageCoordinateLimit, PageCoordinateLimit));
}

Rect ReportGeometry::TextBlock() const {
    const int inset = (R - L) / 24;
    return {L + inset, T + (B - T) / 10, R - inset, YMid};
}

ReportGeometry ComputeReportGeometry(const GraphSettings& settings, int dpiX, int dpiY) {
    const Real cmX = UnitsPerCm(dpiX);
    const Real cmY = UnitsPerCm(dpiY);
    const Extended left = settings.MarginLeft;
    const Extended top = settings.MarginTop;
    ReportGeometry g;
    g.L = PageCoordinate(left * Extended(cmX));
    g.R = PageCoordinate((left + Extended(UsableFrameWidth(settings))) * Extended(cmX));
    g.T = PageCoordinate(top * Extended(cmY));
    g.B = PageCoordinate((top + Extended(UsableFrameHeight(settings))) * Extended(cmY));
    g.YHead = g.T + (g.B - g.T) / 12;
    g.YMid = (g.T + g.B) / 2;
    g.DxTick = (g.R - g.L) / 160;
    g.DyTick = (g.B - g.T) / 240;
    g.XStep = Real::Make(Extended(g.R - g.L) / 10);
    g.YStep = Real::Make(Extended(g.B - g.T) / 20);
    // The stored height is in hundredths of an inch.
    g.FontHeight = PageCoordinate(Extended(dpiY) * 0.01L * settings.PrintFont.Height);
    return g;
}

ReportAxes ComputeReportAxes(const ReportGeometry& page, const AxisRange& time,
                             const AxisRange& potential) {
    ReportAxes axes;
    axes.YLast = page.B;
    axes.XLast = page.R;
    const Extended eMin = potential.Min;
    const Extended eMax = potential.Max;
    if (eMin * eMax < 0) {
        axes.PotentialZero = true;
        axes.Y0 = OffsetCoordinate(page.B, eMin * 0.5L * (page.B - page.T) / (eMax - eMin), +1);
        axes.YLast = FirstStepBeyond(axes.Y0, page.YStep, page.B);
    }
    const Extended tMin = time.Min;
    const Extended tMax = time.Max;
    if (tMin * tMax < 0) {
        axes.TimeZero = true;
        axes.X0 = OffsetCoordinate(page.L, tMin * (page.R - page.L) / (tMax - tMin), -1);
        axes.XLast = FirstStepBeyond(axes.X0, page.XStep, page.R);
    }
    return axes;
}

int VerticalTickX(const ReportGeometry& page, const ReportAxes& axes, int i) {
    return OffsetCoordinate(axes.XLast, i * Extended(page.XStep), -1);
}

int HorizontalTickY(const ReportGeometry& page, const ReportAxes& axes, int i) {
    return OffsetCoordinate(axes.YLast, i * Extended(page.YStep), -1);
}

} // namespace korvelin

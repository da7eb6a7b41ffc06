// The quantities of the report page in printer device units: the frame and its bands, the
// tick lengths and steps, the font height, the zero lines and where the ticks are counted from.
#pragma once

#include "document/graph_settings.h"
#include "graphics/canvas.h"
#include "numeric/real.h"
#include "units/units.h"

namespace korvelin {

// Every coordinate of the page is kept within this distance of the origin, so that damaged
// settings or samples far outside the ranges never overflow the device's coordinates.
inline constexpr int PageCoordinateLimit = 32000;

struct ReportGeometry {
    int L = 0, R = 0;   // left and right edge of the frame
    int T = 0, B = 0;   // top and bottom edge of the frame
    int YHead = 0;      // bottom of the title band
    int YMid = 0;       // top of the plot area, bottom of the text block
    int DxTick = 0;     // length of the horizontal tick marks
    int DyTick = 0;     // length of the vertical tick marks
    Real XStep;         // (R - L) / 10
    Real YStep;         // (B - T) / 20
    int FontHeight = 0; // the print font's height in device pixels

    Rect Frame() const { return {L, T, R, B}; }
    Rect TitleBand() const { return {L, T, R, YHead}; }
    Rect TextBlock() const;
    Rect PlotArea() const { return {L, YMid, R, B}; }
};

// The frame's size and margins in centimetres (a width or height below 1 cm, which only a
// damaged settings file holds, counts as the default) on a device of this resolution.
ReportGeometry ComputeReportGeometry(const GraphSettings& settings, int dpiX, int dpiY);

// The zero lines and the positions the tick marks are counted back from.
struct ReportAxes {
    bool PotentialZero = false; // zero lies strictly inside the potential range
    int Y0 = 0;                 // the potential zero line
    int YLast = 0;              // the horizontal ticks lie at YLast - nearest(i * YStep)
    bool TimeZero = false;      // zero lies strictly inside the time range
    int X0 = 0;                 // the time zero line
    int XLast = 0;              // the vertical ticks lie at XLast - nearest(i * XStep)
};

ReportAxes ComputeReportAxes(const ReportGeometry& page, const AxisRange& time,
                             const AxisRange& potential);

// Tick positions, i = 1 ... 10.
int VerticalTickX(const ReportGeometry& page, const ReportAxes& axes, int i);
int HorizontalTickY(const ReportGeometry& page, const ReportAxes& axes, int i);

// A value taken to the nearest whole device unit and kept within PageCoordinateLimit.
int PageCoordinate(Extended value);
// edge + nearest(product) (or edge - nearest(product) for a negative sign), kept within
// PageCoordinateLimit. Rounding the product alone, before the edge is added, is what decides
// on which side of a half the position falls.
int OffsetCoordinate(int edge, Extended product, int sign);

} // namespace korvelin

// The report page at 300 dpi, drawn on a recording canvas: its quantities, lines, texts and
// curves, and its behaviour on damaged settings and samples far outside the ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "print/recording_canvas.h"
#include "print/report_geometry.h"
#include "print/report_page.h"
#include "print/report_text.h"

namespace korvelin {
namespace {

// An A4 page at 300 dpi.
constexpr PageMetrics Page300{2480, 3508, 300, 300};

struct Segment {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Pen UsedPen = {};
    bool operator==(const Segment& o) const {
        return X1 == o.X1 && Y1 == o.Y1 && X2 == o.X2 && Y2 == o.Y2;
    }
};

void PrintTo(const Segment& s, std::ostream* os) {
    *os << "(" << s.X1 << "," << s.Y1 << ")-(" << s.X2 << "," << s.Y2 << ")";
}

// The lines of the recording, from command `from` on, with the pen each was drawn with.
std::vector<Segment> SegmentsOf(const RecordingCanvas& page, std::size_t from = 0) {
    std::vector<Segment> segments;
    Pen pen;
    int x = 0, y = 0;
    const auto& commands = page.Commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (const auto* p = std::get_if<recorded::SetPen>(&commands[i])) {
            pen = p->Value;
        } else if (const auto* m = std::get_if<recorded::MoveTo>(&commands[i])) {
            x = m->X;
            y = m->Y;
        } else if (const auto* l = std::get_if<recorded::LineTo>(&commands[i])) {
            if (i >= from) {
                segments.push_back({x, y, l->X, l->Y, pen});
            }
            x = l->X;
            y = l->Y;
        }
    }
    return segments;
}

// Index of the command that limits drawing to the plot area: the curves follow it.
std::size_t ClipIndex(const RecordingCanvas& page) {
    const auto& c = page.Commands();
    const auto found = std::find_if(c.begin(), c.end(), [](const DrawCommand& d) {
        return std::holds_alternative<recorded::IntersectClip>(d);
    });
    return static_cast<std::size_t>(found - c.begin());
}

std::vector<Segment> CurveSegments(const RecordingCanvas& page) {
    return SegmentsOf(page, ClipIndex(page));
}

std::vector<Segment> FrameSegments(const RecordingCanvas& page) {
    std::vector<Segment> all = SegmentsOf(page);
    all.resize(all.size() - CurveSegments(page).size());
    return all;
}

RecordingCanvas Draw(const Document& d) {
    RecordingCanvas page(Page300);
    DrawReportPage(page, d);
    return page;
}

void SetRanges(Document& d, const char* tMin, const char* tMax, const char* eMin,
               const char* eMax) {
    d.TimeRangeText() = RangeTexts{FixedText<21>(tMin), FixedText<21>(tMax)};
    d.PotentialRangeText() = RangeTexts{FixedText<21>(eMin), FixedText<21>(eMax)};
    ASSERT_TRUE(d.ParseAllRanges());
}

TEST(ReportGeometry, DefaultSettingsAt300Dpi) {
    const ReportGeometry g = ComputeReportGeometry(GraphSettings::Defaults(), 300, 300);
    EXPECT_EQ(g.L, 236);
    EXPECT_EQ(g.R, 2126);
    EXPECT_EQ(g.T, 118);
    EXPECT_EQ(g.B, 2953);
    EXPECT_EQ(g.YHead, 354);
    EXPECT_EQ(g.YMid, 1535);
    EXPECT_EQ(g.DxTick, 11);
    EXPECT_EQ(g.DyTick, 11);
    EXPECT_EQ(g.TextBlock(), (Rect{314, 401, 2048, 1535}));
    EXPECT_EQ(g.FontHeight, 36);
    EXPECT_EQ(Extended(g.XStep), 189);
    EXPECT_EQ(Extended(g.YStep), 141.75L);
}

// The frame and lines in their order, with the default ranges (time 0 .. 100 s, potential
// -1 .. 1 V): a potential zero line at 2244, none for time, and the horizontal ticks counted
// from the zero line (one of them lies on it).
TEST(ReportPage, FrameZeroLineAndTicksInOrder) {
    const Document d;
    const RecordingCanvas page = Draw(d);
    const auto& c = page.Commands();
    const auto rect = std::find_if(c.begin(), c.end(), [](const DrawCommand& x) {
        return std::holds_alternative<recorded::Rectangle>(x);
    });
    ASSERT_NE(rect, c.end());
    EXPECT_EQ(std::get<recorded::Rectangle>(*rect).Value, (Rect{236, 118, 2126, 2953}));

    const std::vector<Segment> lines = FrameSegments(page);
    ASSERT_EQ(lines.size(), 2u + 1 + 30 + 20 + 1);
    EXPECT_EQ(lines[0], (Segment{236, 354, 2126, 354}));
    EXPECT_EQ(lines[1], (Segment{2126, 1535, 236, 1535}));
    EXPECT_EQ(lines[2], (Segment{236, 2244, 2126, 2244}));
    // Vertical ticks from the right edge in steps of 189: at the top of the plot area, at the
    // bottom edge (backwards) and across the zero line.
    EXPECT_EQ(lines[3], (Segment{1937, 1535, 1937, 1546}));
    EXPECT_EQ(lines[12], (Segment{236, 1535, 236, 1546}));
    EXPECT_EQ(lines[13], (Segment{236, 2953, 236, 2942}));
    EXPECT_EQ(lines[22], (Segment{1937, 2953, 1937, 2942}));
    EXPECT_EQ(lines[23], (Segment{1937, 2233, 1937, 2255}));
    // Horizontal ticks: the first step beyond the bottom edge from the zero line is 3094.
    EXPECT_EQ(lines[33], (Segment{236, 2952, 247, 2952}));
    EXPECT_EQ(lines[38], (Segment{236, 2244, 247, 2244}));
    EXPECT_EQ(lines[42], (Segment{236, 1676, 247, 1676}));
    EXPECT_EQ(lines[43], (Segment{2126, 1676, 2115, 1676}));
    EXPECT_EQ(lines[52], (Segment{2126, 2952, 2115, 2952}));
    EXPECT_EQ(lines[53], (Segment{236, 2244, 2126, 2244})); // the zero line once more
    for (const Segment& s : lines) {
        EXPECT_EQ(s.UsedPen.Width, 1);
        EXPECT_EQ(s.UsedPen.Color, Rgb(0, 0, 0));
    }
}

TEST(ReportPage, TimeZeroLineThroughThePlotAreaWithTicksAcrossIt) {
    Document d;
    SetRanges(d, "-50", "50 s", "0", "1 V");
    const std::vector<Segment> lines = FrameSegments(Draw(d));
    // No potential zero line; the time zero line at x0 = 1181 from the bottom to yMid.
    ASSERT_EQ(lines.size(), 2u + 1 + 20 + 30);
    EXPECT_EQ(lines[2], (Segment{1181, 2953, 1181, 1535}));
    // Vertical ticks counted from x0: the first step beyond the right edge is 2315.
    EXPECT_EQ(lines[3], (Segment{2126, 1535, 2126, 1546}));
    EXPECT_EQ(lines[8], (Segment{1181, 1535, 1181, 1546}));
    // Horizontal ticks from the bottom edge, the last ten across the time zero line.
    EXPECT_EQ(lines[23], (Segment{236, 2811, 247, 2811}));
    EXPECT_EQ(lines[43], (Segment{1170, 2811, 1192, 2811}));
    EXPECT_EQ(lines[52], (Segment{1170, 1535, 1192, 1535}));
}

TEST(ReportPage, ZeroLinesOnlyWhenZeroLiesStrictlyInside) {
    struct Case {
        const char *tMin, *tMax, *eMin, *eMax;
        bool timeZero, potentialZero;
    };
    const Case cases[] = {
        {"0", "100 s", "-1", "1 V", false, true}, {"-1", "1 s", "0", "1 V", true, false},
        {"-2", "-1 s", "1", "2 V", false, false}, {"0", "-5 s", "-1", "0 V", false, false},
        {"1", "-1 s", "1", "-1 V", true, true}, // a minimum above the maximum is allowed
    };
    for (const Case& c : cases) {
        Document d;
        SetRanges(d, c.tMin, c.tMax, c.eMin, c.eMax);
        const ReportAxes axes = ComputeReportAxes(ComputeReportGeometry(d.GraphSettings, 300, 300),
                                                  d.TimeRange, d.PotentialRange);
        EXPECT_EQ(axes.TimeZero, c.timeZero) << c.tMin << " .. " << c.tMax;
        EXPECT_EQ(axes.PotentialZero, c.potentialZero) << c.eMin << " .. " << c.eMax;
    }
}

TEST(ReportPage, TitleAndTextBlock) {
    Document d;
    d.FileTitle.Set("RUN7.CPT");
    d.DescriptionText.Set("12.03.1993\r\nComment");
    d.GraphSettings.PrintFont.FaceName.Set("Arial");
    const std::string expected = "File: RUN7.CPT\r\n"
                                 "12.03.1993\r\nComment\r\n"
                                 "Resistance: \t10 G\r\n"
                                 "Reference points: \t7\r\n"
                                 "Analytical points: \t7\r\n"
                                 "Time axis: \t0 .. 100 s\r\n"
                                 "Potential axis: \t-1 .. 1 V\r\n"
                                 "Conductance axis: \t0 .. 10 nS\r\n";
    EXPECT_EQ(ReportText(d), expected);

    const RecordingCanvas page = Draw(d);
    std::vector<recorded::DrawText> texts;
    for (const DrawCommand& c : page.Commands()) {
        if (const auto* font = std::get_if<recorded::SetFont>(&c)) {
            EXPECT_EQ(font->HeightPixels, 36);
            EXPECT_EQ(font->Font.FaceName, "Arial");
        } else if (const auto* text = std::get_if<recorded::DrawText>(&c)) {
            texts.push_back(*text);
        }
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "Korvelin");
    EXPECT_EQ(texts[0].Value, (Rect{236, 118, 2126, 354}));
    EXPECT_EQ(texts[0].Format.Align, TextAlign::Center);
    EXPECT_TRUE(texts[0].Format.VerticalCenter);
    EXPECT_TRUE(texts[0].Format.SingleLine);
    EXPECT_EQ(texts[1].Text, expected);
    EXPECT_EQ(texts[1].Value, (Rect{314, 401, 2048, 1535}));
    EXPECT_EQ(texts[1].Format.Align, TextAlign::Left);
    EXPECT_FALSE(texts[1].Format.SingleLine);
    EXPECT_EQ(texts[1].Format.TabStopChars, 10);
}

Sample At(Extended t, Extended e, Extended g) {
    return {Real::Make(t), Real::Make(e), Real::Make(g)};
}

TEST(ReportPage, CurvesJoinConsecutiveSamplesWithTheirPens) {
    Document d;
    d.GraphSettings.PrintLineColor = Rgb(0, 0, 255);
    d.Samples = {At(0, -1, 0), At(100, 1, 5e-9L), At(50, 0, 2.5e-9L)};
    const RecordingCanvas page = Draw(d);
    const auto& clip = std::get<recorded::IntersectClip>(page.Commands()[ClipIndex(page)]);
    EXPECT_EQ(clip.Value, (Rect{236, 1535, 2126, 2953}));
    const std::vector<Segment> curves = CurveSegments(page);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0], (Segment{236, 2953, 2126, 1535})); // potential
    EXPECT_EQ(curves[0].UsedPen.Width, 2);
    EXPECT_EQ(curves[0].UsedPen.Color, Rgb(0, 0, 255));
    EXPECT_EQ(curves[1], (Segment{236, 2953, 2126, 2244})); // conductance
    EXPECT_EQ(curves[1].UsedPen.Width, 1);
    EXPECT_EQ(curves[1].UsedPen.Color, Rgb(0, 0, 0));
    EXPECT_EQ(curves[2], (Segment{2126, 1535, 1181, 2244}));
    EXPECT_EQ(curves[3], (Segment{2126, 2244, 1181, 2599}));
}

TEST(ReportPage, NoCurveForNoneOrOneSample) {
    for (const std::size_t count : {0u, 1u}) {
        Document d;
        d.Samples.assign(count, At(50, 0, 0));
        const RecordingCanvas page = Draw(d);
        EXPECT_TRUE(CurveSegments(page).empty()) << count << " samples";
        EXPECT_EQ(FrameSegments(page).size(), 54u);
    }
}

// Far-out values are limited to +-32000 and left to the clip to cut at the plot area.
TEST(ReportPage, FarOutSamplesAreLimited) {
    Document d;
    d.Samples = {At(50, 0, 1), At(1e30L, -1e30L, -1e30L)};
    const std::vector<Segment> curves = CurveSegments(Draw(d));
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[1].Y1, -32000); // conductance of 1 S on a 0 .. 10 nS axis
    EXPECT_EQ(curves[0].X2, 32000);
    EXPECT_EQ(curves[0].Y2, 32000);
    EXPECT_EQ(curves[1].Y2, 32000);
}

// A damaged settings file or an axis that never parsed must not hang, overflow or divide by
// zero: the page stays within the device's coordinates and leaves out what has no scale.
TEST(ReportPage, DamagedSettingsAndRanges) {
    Document d;
    d.Samples = {At(0, 0, 0), At(1, 1, 1)};
    d.GraphSettings.FrameWidth = Real::Make(0);
    d.GraphSettings.FrameHeight = Real::Make(-3);
    d.GraphSettings.MarginLeft = Real::Make(1e30L);
    d.GraphSettings.MarginTop = Real::Make(-1e30L);
    d.GraphSettings.PrintFont.Height = 32767;
    d.PotentialRange.Max = d.PotentialRange.Min;
    const RecordingCanvas damaged = Draw(d);
    for (const Segment& s : SegmentsOf(damaged)) {
        for (const int v : {s.X1, s.Y1, s.X2, s.Y2}) {
            EXPECT_LE(std::abs(v), PageCoordinateLimit);
        }
    }
    // A frame below 1 cm is drawn at the default size.
    Document small;
    small.GraphSettings.FrameWidth = Real::Make(0.5L);
    EXPECT_EQ(ComputeReportGeometry(small.GraphSettings, 300, 300).R, 2126);

    Document noTime;
    noTime.Samples = d.Samples;
    noTime.TimeRange.Max = noTime.TimeRange.Min;
    EXPECT_TRUE(CurveSegments(Draw(noTime)).empty());
    Document noPotential;
    noPotential.Samples = d.Samples;
    noPotential.PotentialRange.Max = noPotential.PotentialRange.Min;
    const std::vector<Segment> conductanceOnly = CurveSegments(Draw(noPotential));
    ASSERT_EQ(conductanceOnly.size(), 1u);
    EXPECT_EQ(conductanceOnly[0].UsedPen.Width, 1);
}

TEST(RecordingCanvas, ReplaysInStepsWhatItRecorded) {
    Document d;
    d.Samples = {At(0, -1, 0), At(100, 1, 5e-9L), At(50, 0, 2.5e-9L)};
    const RecordingCanvas page = Draw(d);
    const std::size_t size = page.Commands().size();
    RecordingCanvas copy(Page300);
    std::size_t next = 0;
    int steps = 0;
    while (next < size) {
        const std::size_t after = page.Replay(copy, next, 7);
        EXPECT_EQ(after, std::min(next + 7, size));
        next = after;
        ++steps;
    }
    EXPECT_EQ(steps, static_cast<int>((size + 6) / 7));
    EXPECT_EQ(page.Replay(copy, size + 3, 7), size); // past the end: nothing more
    ASSERT_EQ(copy.Commands().size(), size);
    for (std::size_t i = 0; i < size; ++i) {
        EXPECT_EQ(copy.Commands()[i].index(), page.Commands()[i].index());
    }
    EXPECT_EQ(SegmentsOf(copy), SegmentsOf(page));
}

} // namespace
} // namespace korvelin

// Tests of the SVG canvas: what it joins into one path, and what it writes of clips and texts.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "graphics/svg_canvas.h"

namespace korvelin {
namespace {

constexpr Colour Red = Rgb(255, 0, 0);
constexpr Colour Blue = Rgb(0, 0, 255);

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

bool WellFormed(const std::string& svg) {
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd()) {
        xml.readNext();
    }
    return !xml.hasError();
}

TEST(SvgCanvas, JoinsTheSegmentsOfEachPenIntoOnePathPerLayer) {
    SvgCanvas canvas(40, 30, 96);
    // Two curves drawn a segment of each at a time, as the plot draws them.
    const int potential[] = {5, 5, 5, 8, 4};
    for (int x = 1; x < 5; ++x) {
        canvas.SetLayer("potential");
        canvas.SetPen({PenStyle::Solid, 1, Blue});
        canvas.MoveTo(x - 1, potential[x - 1]);
        canvas.LineTo(x, potential[x]);
        canvas.SetLayer("conductance");
        canvas.SetPen({PenStyle::Solid, 1, Red});
        canvas.MoveTo(x - 1, 20);
        canvas.LineTo(x, 20);
    }
    const std::string svg = canvas.Document();
    EXPECT_TRUE(WellFormed(svg)) << svg;
    EXPECT_EQ(Count(svg, "<g id=\"potential\">"), 1);
    EXPECT_EQ(Count(svg, "<path "), 2);
    // One run each; the straight stretch keeps its two ends. A thin line starts half a pixel
    // before its first pixel's centre and ends half a pixel before its end point's.
    EXPECT_NE(svg.find("d=\"M0 5.5L2.5 5.5 3.5 8.5 4.38 4.99\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("d=\"M0 20.5L4 20.5\""), std::string::npos) << svg;
    EXPECT_LT(svg.find("id=\"potential\""), svg.find("id=\"conductance\""));
}

TEST(SvgCanvas, PatternsRestartAfterAMoveAndClipsBecomeClipPaths) {
    SvgCanvas canvas(40, 30, 96);
    canvas.SetBackgroundColour(Blue);
    canvas.SetPen({PenStyle::Dot, 1, Red});
    canvas.IntersectClip({2, 2, 30, 20});
    for (const int y : {4, 8}) {
        canvas.MoveTo(0, y);
        canvas.LineTo(10, y);
        canvas.LineTo(20, y);
    }
    const std::string svg = canvas.Document();
    EXPECT_NE(svg.find("<clipPath id=\"clip0\"><rect x=\"2\" y=\"2\" width=\"28\" "
                       "height=\"18\"/></clipPath>"),
              std::string::npos)
        << svg;
    // The same lines twice: their gaps in the background colour, then the dots.
    EXPECT_EQ(Count(svg, "d=\"M0 4.5L20 4.5M0 8.5L20 8.5\""), 2) << svg;
    EXPECT_EQ(Count(svg, "stroke-dasharray=\"1 2\""), 1);
    EXPECT_EQ(Count(svg, "clip-path=\"url(#clip0)\""), 2);
}

// A pen's lines are joined only under the same clip: drawn without one and then with one (the
// intersection of two), they give two paths, the second alone clipped, to the intersection.
TEST(SvgCanvas, TheSamePenUnderAnotherClipStartsAnotherPath) {
    SvgCanvas canvas(40, 30, 96);
    canvas.SetPen({PenStyle::Solid, 1, Red});
    canvas.MoveTo(0, 4);
    canvas.LineTo(20, 4);
    canvas.IntersectClip({2, 2, 30, 20});
    canvas.IntersectClip({10, 0, 40, 15});
    canvas.MoveTo(0, 8);
    canvas.LineTo(20, 8);
    const std::string svg = canvas.Document();
    EXPECT_TRUE(WellFormed(svg)) << svg;
    EXPECT_EQ(Count(svg, "<path "), 2) << svg;
    EXPECT_EQ(Count(svg, "<clipPath "), 1) << svg;
    EXPECT_NE(svg.find("<clipPath id=\"clip0\"><rect x=\"10\" y=\"2\" width=\"20\" "
                       "height=\"13\"/></clipPath>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(Count(svg, "clip-path="), 1) << svg;
    // Each line's path element, and whether it is clipped.
    const auto element = [&](const std::string& d) {
        const std::size_t at = svg.find(d);
        if (at == std::string::npos) {
            return std::string();
        }
        const std::size_t begin = svg.rfind("<path ", at);
        return svg.substr(begin, svg.find('>', at) - begin);
    };
    EXPECT_EQ(Count(element("d=\"M0 4.5L20 4.5\""), "clip-path"), 0) << svg;
    EXPECT_EQ(Count(element("d=\"M0 8.5L20 8.5\""), "clip-path=\"url(#clip0)\""), 1) << svg;
}

TEST(SvgCanvas, TextsAreEscapedTrimmedAndClippedToTheirRectangle) {
    SvgCanvas canvas(200, 50, 96);
    canvas.SetLayer("labels");
    canvas.SetTextColour(Blue);
    // A range text may hold any byte: markup characters are escaped, control characters,
    // which XML cannot hold, left out; cp1252's 0xB5 is the micro sign.
    canvas.DrawText({10, 10, 150, 30}, std::string("   a<b & \"c\"\x01 \xB5s"),
                    TextFormat{TextAlign::Right, false, true, 0});
    const std::string svg = canvas.Document();
    EXPECT_TRUE(WellFormed(svg)) << svg;
    EXPECT_NE(svg.find(">a&lt;b &amp; &quot;c&quot; \xC2\xB5s</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("x=\"150\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("text-anchor=\"end\""), std::string::npos);
    EXPECT_NE(svg.find("<clipPath id=\"clip0\"><rect x=\"10\" y=\"10\" width=\"140\""),
              std::string::npos);
    EXPECT_EQ(Count(svg, "clip-path=\"url(#clip0)\""), 2); // the background and the text
}

} // namespace
} // namespace korvelin

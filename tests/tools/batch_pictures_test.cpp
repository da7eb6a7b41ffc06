// korvelin-batch's pictures: the PNG is the window's paint pixel for pixel without the filler
// strip of the button row, the SVG renders like it, the report is a PDF that renders with the
// frame where the page puts it, and none of it needs a display; a run without pictures does not
// even load Qt. A picture that cannot reach the disk whole leaves the earlier file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <sstream>

#include "batch_options.h"
#include "batch_process.h"
#include "batch_run.h"
#include "core_reference.h"
#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "plot/plot.h"
#include "print/report_geometry.h"
#include "qt_pictures.h"
#include "support/dir_entries.h"
#include "support/output_faults.h"

namespace korvelin::batch_test {
namespace {

// The tool draws on the platform this test runs on, so that both use the same fonts.
Environment SamePlatform() {
    return {{"QT_QPA_PLATFORM=" + QGuiApplication::platformName().toStdString()}, {}};
}

constexpr QRgb White = 0xFFFFFFFFu;

// What the window shows of `doc` in a client area of `width` x `height`, with the filler
// strip that continues its button row.
QImage WindowPaint(Document& doc, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    UpdatePlotRect(doc, width, height);
    RasterCanvas canvas(image);
    PlotState state;
    Paint(doc, canvas, MakePlotPens(doc.GraphSettings), state);
    return image;
}

bool InStrip(int x, int y) {
    return x >= FillerStrip.Left && x < FillerStrip.Right && y >= FillerStrip.Top &&
           y < FillerStrip.Bottom;
}

// The figure is the window's paint pixel for pixel, except that the strip's place stays white.
void ExpectWindowWithoutStrip(const QImage& picture, const QImage& window) {
    ASSERT_EQ(picture.size(), window.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb expected = InStrip(x, y) ? White : window.pixel(x, y);
            differing += picture.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(differing, 0);
}

QImage LoadRgb(const fs::path& path) {
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

bool Dark(QRgb pixel) {
    return qRed(pixel) < 96 && qGreen(pixel) < 96 && qBlue(pixel) < 96;
}

// A clearly different colour, beyond the antialiasing of an edge.
bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 96 || std::abs(qGreen(a) - qGreen(b)) > 96 ||
           std::abs(qBlue(a) - qBlue(b)) > 96;
}

// The frame's outline covers Left .. Right - 1 and Top .. Bottom - 1.
void ExpectFrameAt(const QImage& image, const PlotRectangle& r) {
    for (const auto& [x, y] : {std::pair{r.Left, r.Top},
                               {r.Right - 1, r.Top},
                               {r.Left, r.Bottom - 1},
                               {r.Right - 1, r.Bottom - 1},
                               {r.Left + 3, r.Top},
                               {r.Left, r.Top + 3}}) {
        EXPECT_TRUE(Dark(image.pixel(x, y))) << x << "," << y;
    }
    EXPECT_FALSE(Dark(image.pixel(r.Left - 2, r.Top - 2)));
}

TEST(BatchPictures, PngIsTheWindowsPaintWithoutTheStripAtTheAskedSize) {
    struct Case {
        std::vector<std::string> Size;
        int Width, Height;
    };
    // The default, another size that cuts the strip, and one below the plot's smallest frame.
    const Case cases[] = {
        {{}, 1024, 768}, {{"--size", "640x480"}, 640, 480}, {{"--size", "150x90"}, 150, 90}};
    const auto doc = Opened("offset_time.cpt");
    doc->ConductanceRangeText() = {FixedText<21>("0"), FixedText<21>("500 pS")};
    doc->ParseAllRanges();
    CtrlClick(*doc, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        const fs::path dir = FreshDirectory();
        std::vector<std::string> arguments = {
            "--conductance-range",     "0", "500 pS", "--evaluate", "120", "--plot", "plot.png",
            Fixture("offset_time.cpt")};
        arguments.insert(arguments.end() - 1, c.Size.begin(), c.Size.end());
        const ToolRun run = RunTool(arguments, dir, SamePlatform());
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const QImage picture = LoadRgb(dir / "plot.png");
        ASSERT_EQ(picture.size(), QSize(c.Width, c.Height));
        ExpectWindowWithoutStrip(picture, WindowPaint(*doc, c.Width, c.Height));
        if (c.Width > 200) {
            ExpectFrameAt(picture, doc->PlotRect);
        }
    }
}

// Renders the SVG of a run with rsvg-convert beside the PNG of the same run.
struct PicturePair {
    QImage Png, Svg;
    PlotRectangle Frame;
};
PicturePair DrawBoth(const std::string& file, const std::vector<std::string>& options) {
    const fs::path dir = FreshDirectory();
    PicturePair pair;
    for (const std::string name : {"plot.png", "plot.svg"}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--plot", name, "--size", "900x600", Fixture(file)});
        const ToolRun run = RunTool(arguments, dir, SamePlatform());
        EXPECT_EQ(run.Status, 0) << run.Err;
    }
    EXPECT_EQ(testing::RunProcess("rsvg-convert",
                                  {"-w", "900", "-h", "600", "-b", "white", "-o",
                                   (dir / "svg.png").string(), (dir / "plot.svg").string()},
                                  dir)
                  .Status,
              0);
    pair.Png = LoadRgb(dir / "plot.png");
    pair.Svg = LoadRgb(dir / "svg.png");
    pair.Frame = {70, 70, 900 - 80, 600 - 25};
    return pair;
}

TEST(BatchPictures, SvgRendersLikeThePng) {
    const PicturePair p = DrawBoth("rise_mv.cpt", {"--evaluate", "60"});
    ASSERT_EQ(p.Svg.size(), p.Png.size());
    ExpectFrameAt(p.Svg, p.Frame);
    // Neither draws the filler strip of the window's button row.
    for (const QImage* image : {&p.Png, &p.Svg}) {
        EXPECT_FALSE(Differs(image->pixel(FillerStrip.Left, FillerStrip.Top), White));
        EXPECT_FALSE(Differs(image->pixel(700, 30), White));
    }
    // Inside the frame: the same grid and curves, apart from the smoothing of their edges.
    int differing = 0;
    int inside = 0;
    for (int y = p.Frame.Top + 1; y < p.Frame.Bottom - 1; ++y) {
        for (int x = p.Frame.Left + 1; x < p.Frame.Right - 1; ++x) {
            ++inside;
            differing += Differs(p.Png.pixel(x, y), p.Svg.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_LT(differing, inside / 200) << differing << " of " << inside;
}

// Qt 6.4's SVG generator ignores clip rectangles: the painter canvas cuts the lines itself.
TEST(BatchPictures, SvgDrawsNothingOutsideTheFrame) {
    // The conductance of plateau leaves its range far above and below the frame.
    const PicturePair p = DrawBoth("plateau.cpt", {"--evaluate", "300"});
    ASSERT_EQ(p.Svg.size(), p.Png.size());
    // Above and below the frame, between the corner labels, both show the window's white.
    for (const auto& [top, bottom] :
         {std::pair{48, p.Frame.Top - 1}, {p.Frame.Bottom + 1, p.Png.height()}}) {
        for (int y = top; y < bottom; ++y) {
            for (int x = p.Frame.Left + 160; x < p.Frame.Right - 160; ++x) {
                ASSERT_FALSE(Differs(p.Png.pixel(x, y), p.Svg.pixel(x, y))) << x << "," << y;
            }
        }
    }
}

TEST(BatchPictures, ReportIsAPdfThatRendersWithItsFrameInPlace) {
    const fs::path dir = FreshDirectory();
    const ToolRun run =
        RunTool({"--evaluate", "300", "--report", "report.pdf", Fixture("plateau.cpt").string()},
                dir, SamePlatform());
    ASSERT_EQ(run.Status, 0) << run.Err;
    constexpr int Dpi = 100;
    ASSERT_EQ(testing::RunProcess("pdftoppm",
                                  {"-r", std::to_string(Dpi), "-png", "-singlefile",
                                   (dir / "report.pdf").string(), (dir / "page").string()},
                                  dir)
                  .Status,
              0);
    const QImage page = LoadRgb(dir / "page.png");
    // A4 at 100 dpi, to the pixel the renderer rounds to.
    EXPECT_NEAR(page.width(), 827, 1);
    EXPECT_NEAR(page.height(), 1169, 1);
    const ReportGeometry g = ComputeReportGeometry(GraphSettings{}, Dpi, Dpi);
    const auto darkNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (Dark(page.pixel(x + dx, y + dy))) {
                    return true;
                }
            }
        }
        return false;
    };
    const int midX = (g.L + g.R) / 2;
    const int midY = (g.T + g.B) / 2;
    EXPECT_TRUE(darkNear(g.L, midY));
    EXPECT_TRUE(darkNear(g.R, midY));
    EXPECT_TRUE(darkNear(midX, g.T));
    EXPECT_TRUE(darkNear(midX, g.B));
    EXPECT_TRUE(darkNear(midX, g.YHead));
    EXPECT_FALSE(darkNear(g.L - 10, midY));
}

TEST(BatchPictures, NeedNoDisplayAndRunsWithoutThemLoadNoQt) {
    const Environment noDisplay{{}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};
    const fs::path dir = FreshDirectory();
    const ToolRun pictures = RunTool(
        {"--plot", "p.svg", "--report", "r.pdf", Fixture("tiny3.cpt").string()}, dir, noDisplay);
    EXPECT_EQ(pictures.Status, 0) << pictures.Err;
    EXPECT_EQ(pictures.Err, "");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"p.svg", "r.pdf"}));

    // The dynamic loader lists every library it loads.
    Environment traced = noDisplay;
    traced.Set.push_back("LD_DEBUG=libs");
    const ToolRun plain = RunTool(
        {"--average", "0", "2", "--export", "e.txt", Fixture("tiny3.cpt").string()}, dir, traced);
    EXPECT_EQ(plain.Status, 0);
    EXPECT_NE(plain.Err.find("libstdc++"), std::string::npos); // the trace is there
    EXPECT_EQ(plain.Err.find("libQt6"), std::string::npos);
}

// Each picture over an earlier file, drawn in this process, with its writing failing as a
// full disk, a failing flush or close fails it: exit 1 with the file's name and the reason,
// and the earlier file byte for byte, alone in its folder.
TEST(BatchPictures, APictureThatCannotBeWrittenWholeLeavesTheEarlierFile) {
    using korvelin::testing::InjectedOutputFault;
    using korvelin::testing::OutputCall;
    struct Case {
        korvelin::testing::OutputFault Fault;
        const char* Reason;
    };
    const Case cases[] = {
        {{OutputCall::Write, 1, ENOSPC}, "No space left on device"},
        {{OutputCall::Write, 2, ENOSPC}, "No space left on device"},
        {{OutputCall::Fsync, 1, EIO}, "Input/output error"},
        {{OutputCall::Close, 1, EIO}, "Input/output error"},
    };
    batch::QtPictures pictures;
    for (const std::string name : {"plot.png", "plot.svg", "report.pdf"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + " " + c.Reason + " " + std::to_string(c.Fault.Nth));
            const fs::path dir = FreshDirectory();
            const fs::path target = dir / name;
            WriteAll(target, "an earlier picture");
            const std::string option = name == "report.pdf" ? "--report" : "--plot";
            const batch::ParseOutcome parsed = batch::ParseCommandLine(
                {"--evaluate", "300", option, target.string(), Fixture("plateau.cpt").string()});
            ASSERT_TRUE(parsed.Ok) << parsed.Error;
            std::ostringstream out;
            std::ostringstream err;
            int status = 0;
            {
                const InjectedOutputFault fault(c.Fault, false);
                status = batch::RunBatch(parsed.Options, &pictures, out, err);
            }
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err.str(),
                      "korvelin-batch: Cannot write " + target.string() + ": " + c.Reason + "\n");
            EXPECT_EQ(ReadAll(target), "an earlier picture");
            EXPECT_EQ(korvelin::testing::NamesIn(dir), std::vector<std::string>{name});
        }
    }
}

} // namespace
} // namespace korvelin::batch_test

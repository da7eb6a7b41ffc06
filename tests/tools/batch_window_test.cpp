// korvelin-batch beside the window itself: the same Open, Ctrl+click, picks and Save on the
// example recording give the same average text, the same export and the same picture.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>

#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "batch_process.h"
#include "graphics/surface.h"
#include "interaction/picking.h"
#include "plot/plot.h"
#include "support/test_support.h"

namespace korvelin::test {
namespace {

using batch_test::ReadAll;
using batch_test::RunTool;
using batch_test::ToolRun;

// The pixel in the middle of the frame's height a fraction of the way along its width, and
// the sample a click there picks.
struct PickPoint {
    QPoint At;
    int Sample;
};
PickPoint Along(MainWindow& window, double fraction) {
    const PlotRectangle& r = window.Doc().PlotRect;
    const int x = r.Left + static_cast<int>(fraction * (r.Right - r.Left));
    return {QPoint(x, (r.Top + r.Bottom) / 2), PickSample(window.Doc(), x)};
}

TEST_F(WindowTest, BatchRunGivesWhatTheWindowShowsAndSaves) {
    const std::filesystem::path example =
        std::filesystem::path(KORVELIN_EXAMPLES) / "relaxation.cpt";
    const auto window = ShowWindow();
    OpenThroughDialog(*window, example);
    ASSERT_EQ(window->Doc().Samples.size(), 3000u);
    const PickPoint reference = Along(*window, 0.17);
    const PickPoint first = Along(*window, 0.05);
    const PickPoint second = Along(*window, 0.14);
    Click(*window, reference.At, Qt::ControlModifier);
    Click(*window, first.At);
    Click(*window, second.At, Qt::ShiftModifier);
    const std::string average = FieldText(*window, ResultText).toStdString();
    const std::filesystem::path saved = Directory() / "window.txt";
    ScriptedDialogs().QueueSave(
        FileDialogResult{true, saved.string(), "window.txt", Directory().string(), 1});
    window->ToolButton(CmSave)->click();
    window->RedrawNow();
    const QImage shown = window->ClientSurface().Image().convertToFormat(QImage::Format_RGB32);

    const ToolRun run = RunTool(
        {"--evaluate", std::to_string(reference.Sample), "--average", std::to_string(first.Sample),
         std::to_string(second.Sample), "--export", "batch.txt", "--plot", "batch.png", "--size",
         std::to_string(shown.width()) + "x" + std::to_string(shown.height()), example.string()},
        Directory(), {{"QT_QPA_PLATFORM=" + QGuiApplication::platformName().toStdString()}, {}});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, average + "\n");
    EXPECT_TRUE(ReadAll(Directory() / "batch.txt") == ReadAll(saved)); // 3003 lines
    const QImage picture = QImage(QString::fromStdString((Directory() / "batch.png").string()))
                               .convertToFormat(QImage::Format_RGB32);
    // The figure leaves out the filler strip of the window's button row: white in its place.
    QImage expected = shown.copy();
    const Rect& strip = FillerStrip;
    QPainter(&expected).fillRect(
        QRect(strip.Left, strip.Top, strip.Right - strip.Left, strip.Bottom - strip.Top),
        Qt::white);
    EXPECT_TRUE(picture == expected);
}

} // namespace
} // namespace korvelin::test

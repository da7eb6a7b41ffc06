// The mouse in the plot, end to end with real mouse events: picking and its crosses, the
// averages and the Fourier analysis of a Shift+click, the conductance run of a Ctrl+click and
// Esc, the right-button zoom and the double clicks.
#include <QTest>
#include <cmath>

#include "app/point_mark.h"
#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "graphics/ansi_text.h"
#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "graphics/surface.h"
#include "input/keyboard_state.h"
#include "interaction/plot_mapping.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

// A relaxation: the potential rises towards 0.8 V, so slopes and conductances are all
// different and nothing is 0.
std::vector<long double> Relaxation(int count) {
    std::vector<long double> potentials;
    for (int i = 0; i < count; ++i) {
        potentials.push_back(0.8L - 0.6L * std::exp(-i / 25.0L));
    }
    return potentials;
}

class MouseTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_ = ShowWindow();
        OpenThroughDialog(*window_, WriteRecording("relax.cpt", SamplesOf(Relaxation(100))));
    }
    void TearDown() override {
        KeyboardState::Instance().ClearTestOverrides();
        window_.reset();
        WindowTest::TearDown();
    }
    Document& Doc() { return window_->Doc(); }
    QImage& Image() { return window_->ClientSurface().Image(); }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(MouseTest, ClickShowsTheSampleAndInvertsItsCross) {
    const QImage before = Image().copy();
    Click(*window_, PointPicking(*window_, 40));
    EXPECT_EQ(FieldText(*window_, SampleNumberText), "40");
    EXPECT_EQ(FieldText(*window_, TimeText), "40.0 s");
    EXPECT_EQ(FieldText(*window_, PotentialText), "0.679 V");
    EXPECT_EQ(FieldText(*window_, ConductanceText), "0.00 nS");
    const PointMark mark = Doc().FirstMark;
    EXPECT_EQ(mark.X, MapTime(Doc(), Doc().Samples[40].Time));
    // The strokes are inverted; where they cross, the curve pixel shows through.
    for (const QPoint p : {QPoint(mark.X - 10, mark.PotY), QPoint(mark.X + 9, mark.PotY),
                           QPoint(mark.X, mark.PotY - 9), QPoint(mark.X, mark.PotY + 10)}) {
        EXPECT_EQ(PixelAt(Image(), p.x(), p.y()), ~PixelAt(before, p.x(), p.y()) & 0xFFFFFF);
    }
    EXPECT_EQ(PixelAt(Image(), mark.X, mark.PotY), PixelAt(before, mark.X, mark.PotY));
    EXPECT_EQ(PixelAt(Image(), mark.X + 10, mark.PotY), PixelAt(before, mark.X + 10, mark.PotY));

    // A click on the frame line or outside the frame changes nothing.
    const QImage marked = Image().copy();
    Click(*window_, QPoint(Doc().PlotRect.Left, 300));
    Click(*window_, QPoint(500, Doc().PlotRect.Bottom));
    EXPECT_EQ(Image(), marked);
    EXPECT_EQ(FieldText(*window_, SampleNumberText), "40");
}

TEST_F(MouseTest, CrossesAreClippedToTheFrameWithoutItsRightAndBottomLines) {
    // Time 0 to 100 s over the frame 70..920: sample 1 lies at x = 78, so its horizontal
    // stroke (68 to 87) crosses the left frame line; sample 99 lies at x = 912, so its stroke
    // (902 to 921) reaches past the right one.
    const PlotRectangle frame = Doc().PlotRect;
    const QImage before = Image().copy();
    const auto inverted = [&](int x, int y) {
        return PixelAt(Image(), x, y) == (~PixelAt(before, x, y) & 0xFFFFFF);
    };
    const auto unchanged = [&](int x, int y) {
        return PixelAt(Image(), x, y) == PixelAt(before, x, y);
    };

    Click(*window_, PointPicking(*window_, 1));
    const PointMark first = Doc().FirstMark;
    ASSERT_EQ(first.X, frame.Left + 8);
    EXPECT_TRUE(inverted(frame.Left, first.PotY)); // the left frame line is inside the clip
    EXPECT_TRUE(unchanged(frame.Left - 1, first.PotY));

    Click(*window_, PointPicking(*window_, 99));
    const PointMark last = Doc().FirstMark;
    ASSERT_EQ(last.X, frame.Right - 8);
    EXPECT_TRUE(unchanged(frame.Left, first.PotY)); // the old cross is gone
    EXPECT_TRUE(inverted(frame.Right - 1, last.PotY));
    EXPECT_TRUE(unchanged(frame.Right, last.PotY)); // the right frame line is outside
    EXPECT_TRUE(unchanged(frame.Right + 1, last.PotY));

    // The small cross at conductance 0 sits on the bottom frame line: only the pixels above it.
    ASSERT_EQ(last.CondY, frame.Bottom);
    EXPECT_TRUE(inverted(last.X, frame.Bottom - 1));
    EXPECT_TRUE(unchanged(last.X - 3, frame.Bottom));
    EXPECT_TRUE(unchanged(last.X, frame.Bottom + 3));
}

TEST_F(MouseTest, ShiftClickOnTheSameSampleCancelsBothCrosses) {
    const QImage before = Image().copy();
    const QPoint at = PointPicking(*window_, 25);
    Click(*window_, at);
    Click(*window_, at, Qt::ShiftModifier);
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(FieldText(*window_, ResultText).isEmpty());
}

TEST_F(MouseTest, ShiftClickShowsTheAveragesBetweenTheTwoPoints) {
    Click(*window_, PointPicking(*window_, 30));
    Click(*window_, PointPicking(*window_, 10), Qt::ShiftModifier);
    const std::optional<std::string> expected = ComputeAverages(Doc(), 30, 10);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(FieldText(*window_, ResultText), FromAnsi(*expected));
    EXPECT_TRUE(FieldText(*window_, ResultText).contains(QChar(0x00B1)));
    EXPECT_EQ(FieldText(*window_, SampleNumberText), "10");
    EXPECT_TRUE(FieldText(*window_, ModeText).isEmpty());
    EXPECT_TRUE(Doc().SecondPicked);
}

TEST_F(MouseTest, ShiftClickWithFourierRedrawsAndEndsOnTheLastValue) {
    window_->Dispatch(CommandSource::Command, CmFourierAnalysis);
    Click(*window_, PointPicking(*window_, 20));
    Document copy = Doc();
    const std::vector<std::string> expected = ComputeFourier(copy, 20, 29);
    ASSERT_EQ(expected.size(), 8u);
    Click(*window_, PointPicking(*window_, 29), Qt::ShiftModifier);
    EXPECT_EQ(FieldText(*window_, ResultText), QString::fromStdString(expected.back()));
    // The redraw forgot both points and emptied the value fields.
    EXPECT_FALSE(Doc().FirstPicked);
    EXPECT_TRUE(FieldText(*window_, TimeText).isEmpty());
    EXPECT_TRUE(FieldText(*window_, ModeText).isEmpty());
}

TEST_F(MouseTest, CtrlClickComputesAndDrawsTheConductanceCurve) {
    Doc().ConductanceRangeText() = Texts("0", "50 uS");
    Doc().ParseAllRanges();
    window_->RedrawNow();
    Click(*window_, PointPicking(*window_, 60), Qt::ControlModifier);
    EXPECT_TRUE(FieldText(*window_, ModeText).isEmpty());
    // Within the reference stretch each sample finds its own record, so its conductance is 0;
    // beyond it, none is.
    for (std::size_t k = 61; k < Doc().Samples.size(); ++k) {
        ASSERT_NE(Doc().Samples[k].Conductance, Real()) << k;
    }

    // What the run drew is what a paint of the new values draws, except around the cross of
    // the picked point, which the run drew over.
    QImage painted(Image().size(), QImage::Format_RGB32);
    Document copy = Doc();
    PlotState state;
    RasterCanvas canvas(painted);
    Paint(copy, canvas, window_->Pens(), state);
    const PointMark mark = Doc().FirstMark;
    int red = 0;
    for (int y = Doc().PlotRect.Top; y < Doc().PlotRect.Bottom; ++y) {
        for (int x = Doc().PlotRect.Left; x < Doc().PlotRect.Right; ++x) {
            if (std::abs(x - mark.X) <= 10 &&
                (std::abs(y - mark.PotY) <= 10 || std::abs(y - mark.CondY) <= 6)) {
                continue;
            }
            ASSERT_EQ(PixelAt(Image(), x, y), PixelAt(painted, x, y)) << x << "," << y;
            red += PixelAt(painted, x, y) == Doc().GraphSettings.ResultLineColor ? 1 : 0;
        }
    }
    EXPECT_GT(red, 200);
}

// A recording longer than a file holds keeps its columns' extremes from paint to paint; a
// Ctrl+click writes new conductances, and the next paint shows them, not the ones kept.
TEST_F(MouseTest, RepaintOfALongRecordingAfterCtrlClickShowsTheNewConductances) {
    std::vector<long double> potentials;
    for (int i = 0; i < 400000; ++i) { // hundreds of samples a pixel column
        potentials.push_back(0.8L - 0.6L * std::exp(-i / 40000.0L) + (i % 7) * 1e-4L);
    }
    Doc().Samples = SamplesOf(potentials);
    window_->SamplesChanged();
    Doc().TimeRangeText() = Texts("0", "400000 s");
    Doc().ConductanceRangeText() = Texts("0", "50 uS");
    Doc().ParseAllRanges();
    window_->RedrawNow();
    const int x = Doc().PlotRect.Left + 10;
    Click(*window_, QPoint(x, (Doc().PlotRect.Top + Doc().PlotRect.Bottom) / 2),
          Qt::ControlModifier);
    ASSERT_NE(Doc().Samples.back().Conductance, Real());
    window_->RedrawNow();

    QImage painted(Image().size(), QImage::Format_RGB32);
    Document copy = Doc();
    PlotState state;
    RasterCanvas canvas(painted);
    Paint(copy, canvas, window_->Pens(), state);
    const PlotRectangle& r = Doc().PlotRect;
    const QRect plot(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    EXPECT_TRUE(painted.copy(plot) == Image().copy(plot));
}

// A pick within h samples of the end leaves the reference table as it was: the values are
// computed all the same, and a message box and the log say so in the same words.
TEST_F(MouseTest, CtrlClickNearTheEndSaysTheReferenceTableWasNotRebuilt) {
    MessageBoxLog::Taken();
    const int last = static_cast<int>(Doc().Samples.size()) - 1;
    Click(*window_, PointPicking(*window_, last), Qt::ControlModifier);
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    const std::string text = "reference table was not rebuilt: the pick at sample " +
                             std::to_string(last) +
                             " lies within 3 samples of the end, so the values use the "
                             "earlier table";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "The " + text + ".");
    const std::vector<ResultsLogRow>& rows = window_->Results().Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(ResultsLogCell(rows.back(), "status"), "ok");
    EXPECT_EQ(ResultsLogCell(rows.back(), "message"), "the " + text);

    Click(*window_, PointPicking(*window_, 60), Qt::ControlModifier);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

TEST_F(MouseTest, EscStopsTheConductanceRunAtOnce) {
    const Real marker = Real::Make(1e-9L);
    for (Sample& s : Doc().Samples) {
        s.Conductance = marker;
    }
    KeyboardState::Instance().SetForTest(std::nullopt, std::nullopt, true);
    Click(*window_, PointPicking(*window_, 60), Qt::ControlModifier);
    EXPECT_NE(Doc().Samples[0].Conductance, marker);
    for (std::size_t k = 1; k < Doc().Samples.size(); ++k) {
        ASSERT_EQ(Doc().Samples[k].Conductance, marker) << k;
    }
    EXPECT_TRUE(FieldText(*window_, ModeText).isEmpty());
}

TEST_F(MouseTest, RightDragZoomsAndDoubleClickInThePlotRestores) {
    // Plot frame 70..920 x 70..675; time 0 to 100 s, conductance 0 to 10 nS.
    const QImage before = Image().copy();
    QWidget& surface = window_->ClientSurface();
    QTest::mousePress(&surface, Qt::RightButton, Qt::NoModifier, QPoint(170, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(370, 500), surface.mapToGlobal(QPointF(370, 500)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&surface, &move);
    EXPECT_EQ(PixelAt(Image(), 250, 400), ~PixelAt(before, 250, 400) & 0xFFFFFF);
    EXPECT_EQ(PixelAt(Image(), 370, 400), PixelAt(before, 370, 400));
    QTest::mouseRelease(&surface, Qt::RightButton, Qt::NoModifier, QPoint(370, 500));
    ProcessEvents();
    EXPECT_EQ(Doc().TimeRangeText(), Texts("11.8", "35.3 s"));
    EXPECT_EQ(Doc().ConductanceRangeText(), Texts("2.89", "6.20 nS"));
    EXPECT_EQ(Doc().PotentialRangeText(), Texts("-1", "1 V"));
    EXPECT_TRUE(Doc().Zoomed);

    // Released with Shift, a drag beyond the frame zooms the potential axis up to its ends.
    RightDrag(*window_, QPoint(70, 70), QPoint(990, 690), Qt::ShiftModifier);
    EXPECT_EQ(Doc().PotentialRangeText(), Texts("-1.000", "1.000 V"));
    EXPECT_EQ(Doc().ConductanceRangeText(), Texts("2.89", "6.20 nS"));

    DoubleClick(*window_, QPoint(500, 300));
    EXPECT_EQ(Doc().TimeRangeText(), Texts("0", "100 s"));
    EXPECT_EQ(Doc().ConductanceRangeText(), Texts("0", "10 nS"));
    EXPECT_EQ(Doc().PotentialRangeText(), Texts("-1", "1 V"));
    EXPECT_FALSE(Doc().Zoomed);
}

TEST_F(MouseTest, RightPressAndReleaseWithoutMovingChangesNothing) {
    const QImage before = Image().copy();
    QWidget& surface = window_->ClientSurface();
    QTest::mousePress(&surface, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseRelease(&surface, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    ProcessEvents();
    EXPECT_EQ(Image(), before);
    EXPECT_FALSE(Doc().Zoomed);
}

TEST_F(MouseTest, DoubleClicksBesideTheFrameOpenTheAxisDialogs) {
    struct Case {
        QPoint At;
        QString Caption;
    };
    for (const Case& c : {Case{{30, 300}, "Potential axis"}, Case{{500, 690}, "Time axis"},
                          Case{{960, 300}, "Conductance axis"}}) {
        WhenDialogOpens([&c](TemplateDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), c.Caption);
            PressButton(dialog, 2);
        });
        DoubleClick(*window_, c.At);
    }
    // Above the frame nothing opens.
    DoubleClick(*window_, QPoint(500, 60));

    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 102, "50 s");
        PressButton(dialog, 1);
    });
    DoubleClick(*window_, QPoint(500, 690));
    EXPECT_EQ(Doc().TimeRangeText(), Texts("0", "50 s"));
}

TEST_F(MouseTest, ZoomedDoubleClickBelowTheTimeScaleRunsTheDialogThenRestores) {
    RightDrag(*window_, QPoint(170, 300), QPoint(370, 500));
    ASSERT_TRUE(Doc().Zoomed);
    bool opened = false;
    WhenDialogOpens([&opened](TemplateDialog& dialog) {
        opened = true;
        TypeInto(dialog, 102, "50 s");
        PressButton(dialog, 1);
    });
    // Below the frame and left of its right edge: the time axis dialog, then the restore,
    // which puts back the texts from before the first zoom over the ones just entered.
    DoubleClick(*window_, QPoint(500, 690));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Doc().TimeRangeText(), Texts("0", "100 s"));
    EXPECT_EQ(Doc().ConductanceRangeText(), Texts("0", "10 nS"));
    EXPECT_FALSE(Doc().Zoomed);
}

} // namespace
} // namespace korvelin::test

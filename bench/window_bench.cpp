// A Ctrl+click on the largest recording in the main window: the reference table, the
// conductance of all 16379 samples and their segments drawn on the surface, with the window
// kept drawn while it runs; the same computation without the drawing; and the plain click
// and the repaint for comparison.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/main_window.h"
#include "evaluation/conductance.h"
#include "graphics/surface.h"
#include "interaction/left_click.h"
#include "interaction/plot_mapping.h"
#include "largest_recording.h"

namespace korvelin {
namespace {

constexpr int PickIndex = 5000;

MainWindow& Window() {
    static MainWindow* window = [] {
        auto* w = new MainWindow();
        w->resize(1300, 900);
        w->show();
        QApplication::processEvents();
        Document& doc = w->Doc();
        doc.Samples = bench::LargestRecording(bench::WithConductance::No).Samples;
        doc.Header.TimeRangeText = {FixedText<21>("0"), FixedText<21>("170 s")};
        doc.Header.PotentialRangeText = {FixedText<21>("-100"), FixedText<21>("0 mV")};
        doc.Header.CurrentText.Set("-1 nA");
        doc.ParseAllRanges();
        w->RedrawNow();
        return w;
    }();
    return *window;
}

// The client x of the sample at PickIndex, from the scales of the latest paint.
int PickX(MainWindow& window) {
    const Document& doc = window.Doc();
    return MapTime(doc, doc.Samples[PickIndex].Time);
}

void Press(MainWindow& window, Qt::KeyboardModifiers modifiers) {
    Surface& surface = window.ClientSurface();
    const QPointF at(PickX(window), (window.Doc().PlotRect.Top + window.Doc().PlotRect.Bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(&surface, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(&surface, &release);
}

void BM_WindowCtrlClick(benchmark::State& state) {
    MainWindow& window = Window();
    for (auto _ : state) {
        Press(window, Qt::ControlModifier);
    }
    // The pointer's pixel stands for a dozen samples; the one nearest its time is the pick.
    if (window.Doc().AnalysisPickIndex < ReferenceTableSize) {
        state.SkipWithError("the click did not pick beyond the reference table's end");
    }
    state.counters["pick"] = window.Doc().AnalysisPickIndex;
    state.SetItemsProcessed(state.iterations() * static_cast<long>(window.Doc().Samples.size()));
}
BENCHMARK(BM_WindowCtrlClick)->Unit(benchmark::kMillisecond);

// The same Ctrl+click's computation on the window's Document without the drawing: the
// reference table and the conductance of every sample, as the click computes them.
void BM_WindowCtrlClickUndrawn(benchmark::State& state) {
    Document& doc = Window().Doc();
    SilentConductanceRun silent;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateConductanceAt(doc, PickIndex, silent));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(doc.Samples.size()));
}
BENCHMARK(BM_WindowCtrlClickUndrawn)->Unit(benchmark::kMillisecond);

void BM_WindowClick(benchmark::State& state) {
    MainWindow& window = Window();
    for (auto _ : state) {
        Press(window, Qt::NoModifier);
    }
}
BENCHMARK(BM_WindowClick)->Unit(benchmark::kMillisecond);

void BM_WindowRedraw(benchmark::State& state) {
    MainWindow& window = Window();
    for (auto _ : state) {
        window.RedrawNow();
    }
}
BENCHMARK(BM_WindowRedraw)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvelin

// A recording of ten million samples in the real window (offscreen): its first paint, a
// repaint, and a Ctrl+click that computes the conductance of every sample while its curve is
// drawn a pixel column at a time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/main_window.h"
#include "graphics/surface.h"
#include "input/keyboard_state.h"
#include "interaction/plot_mapping.h"

namespace korvelin {
namespace {

constexpr std::size_t LongSamples = 10'000'000;

// 10 million samples every 0.1 ms of a relaxing potential with noise, as a gap-free sweep.
std::vector<Sample> LongSamplesOf() {
    std::vector<Sample> samples(LongSamples);
    std::uint32_t state = 12345;
    for (std::size_t k = 0; k < LongSamples; ++k) {
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state >> 8) / (1u << 24) - 0.5) * 0.0004;
        const double t = double(k) * 1e-4;
        samples[k] = {Real::Make(t), Real::Make(-0.08 + 0.06 * (1 - std::exp(-t / 400)) + noise),
                      Real()};
    }
    return samples;
}

MainWindow& Window() {
    static MainWindow* window = [] {
        auto* w = new MainWindow();
        w->resize(1300, 900);
        w->show();
        QApplication::processEvents();
        Document& doc = w->Doc();
        doc.Samples = LongSamplesOf();
        doc.Header.TimeRangeText = {FixedText<21>("0"), FixedText<21>("1000 s")};
        doc.Header.PotentialRangeText = {FixedText<21>("-100"), FixedText<21>("0 mV")};
        doc.Header.CurrentText.Set("-1 nA");
        doc.ParseAllRanges();
        return w;
    }();
    return *window;
}

void BM_LongRecordingRepaint(benchmark::State& state) {
    MainWindow& window = Window();
    for (auto _ : state) {
        window.RedrawNow();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(LongSamples));
}
BENCHMARK(BM_LongRecordingRepaint)->Unit(benchmark::kMillisecond);

void BM_LongRecordingCtrlClick(benchmark::State& state) {
    MainWindow& window = Window();
    window.RedrawNow();
    Surface& surface = window.ClientSurface();
    const Document& doc = window.Doc();
    const QPointF at((doc.PlotRect.Left + doc.PlotRect.Right) / 2,
                     (doc.PlotRect.Top + doc.PlotRect.Bottom) / 2);
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&surface, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(&surface, &release);
    }
    state.counters["pick"] = doc.AnalysisPickIndex;
    state.SetItemsProcessed(state.iterations() * static_cast<long>(LongSamples));
}
BENCHMARK(BM_LongRecordingCtrlClick)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication application(argc, argv);
    korvelin::KeyboardState::Instance().Install(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

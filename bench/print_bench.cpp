// The report page of the largest recording (16379 samples): drawing it into a recording, and
// replaying that recording onto a PDF page in the steps a print job spools it in.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

#include "document/document.h"
#include "graphics/painter_canvas.h"
#include "print/recording_canvas.h"
#include "print/report_page.h"

namespace korvelin {
namespace {

constexpr int Samples = 16379;
constexpr std::size_t CommandsPerStep = 256; // as the print job spools
constexpr PageMetrics A4At300{2480, 3508, 300, 300};

Document LargestRecording() {
    Document d;
    for (int i = 0; i < Samples; ++i) {
        const double t = 100.0 * i / (Samples - 1);
        const double e = 0.8 * std::sin(t / 5) + 0.02 * std::sin(i * 1.7);
        const double g = 5e-9 + 4e-9 * std::sin(t / 3);
        d.Samples.push_back({Real::Make(t), Real::Make(e), Real::Make(g)});
    }
    return d;
}

void BM_RecordReportPage(benchmark::State& state) {
    const Document d = LargestRecording();
    for (auto _ : state) {
        RecordingCanvas page(A4At300);
        DrawReportPage(page, d);
        benchmark::DoNotOptimize(page.Commands().data());
    }
}
BENCHMARK(BM_RecordReportPage)->Unit(benchmark::kMillisecond);

// The whole spool onto a PDF in memory; the "step" counter gives the time of one step, the
// longest the program waits between two looks at its events while a page spools.
void BM_SpoolReportPageToPdf(benchmark::State& state) {
    const Document d = LargestRecording();
    RecordingCanvas page(A4At300);
    DrawReportPage(page, d);
    const std::size_t steps = (page.Commands().size() + CommandsPerStep - 1) / CommandsPerStep;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        QPainter painter(&writer);
        {
            PainterCanvas canvas(painter, 300, 300, A4At300.Width, A4At300.Height);
            for (std::size_t next = 0; next < page.Commands().size();) {
                next = page.Replay(canvas, next, CommandsPerStep);
            }
        }
        painter.end();
        benchmark::DoNotOptimize(buffer.data().size());
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["step"] = benchmark::Counter(static_cast<double>(steps),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpoolReportPageToPdf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

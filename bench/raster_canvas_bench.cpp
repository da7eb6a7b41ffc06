// Drawing the curves of the largest recording (16379 samples) on the raster canvas.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/raster_canvas.h"

namespace korvelin {
namespace {

constexpr int Samples = 16379;

struct Point {
    int X, Y;
};

// A noisy potential curve across the plot, and a conductance curve that runs far out of it.
std::vector<Point> Curve(int left, int right, int top, int bottom, double overshoot) {
    std::vector<Point> points;
    points.reserve(Samples);
    for (int i = 0; i < Samples; ++i) {
        const double t = double(i) / (Samples - 1);
        const double wave = 0.5 + 0.4 * std::sin(t * 40) + 0.05 * std::sin(i * 1.7);
        points.push_back(
            {left + int(t * (right - left)), bottom - int(wave * overshoot * (bottom - top))});
    }
    return points;
}

void DrawCurve(RasterCanvas& canvas, const std::vector<Point>& points) {
    canvas.MoveTo(points[0].X, points[0].Y);
    for (const Point& p : points) {
        canvas.LineTo(p.X, std::clamp(p.Y, -30000, 30000));
    }
}

// The window's plot: two thin curves of 16379 segments each, clipped to the frame.
void BM_ScreenCurves(benchmark::State& state) {
    QImage image(1300, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto potential = Curve(70, 1220, 70, 875, 1.0);
    const auto conductance = Curve(70, 1220, 70, 875, 30.0);
    for (auto _ : state) {
        RasterCanvas canvas(image);
        canvas.IntersectClip({70, 70, 1220, 875});
        DrawCurve(canvas, potential);
        DrawCurve(canvas, conductance);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenCurves)->Unit(benchmark::kMillisecond);

// The report page at 300 dpi: the potential curve with a pen 2 pixels wide.
void BM_ReportWideCurve(benchmark::State& state) {
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto potential = Curve(236, 2126, 1535, 2953, 1.0);
    for (auto _ : state) {
        RasterCanvas canvas(image, 300);
        canvas.SetPen({PenStyle::Solid, 2, 0});
        DrawCurve(canvas, potential);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReportWideCurve)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

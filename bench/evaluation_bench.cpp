// Benchmarks of the Ctrl+click evaluation on the largest recording: 16379 samples of a
// potential relaxation with noise, picked at sample 5000. The plain scan of the reference
// records against the sorted index (which must give the same values, bit for bit), the
// computation alone and with each segment drawn on a window-sized raster surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/document.h"
#include "evaluation/conductance.h"
#include "evaluation/kernels/real_store.h"
#include "evaluation/local_slopes.h"
#include "evaluation/reference_lookup.h"
#include "evaluation/reference_table.h"
#include "evaluation/slope_fit.h"
#ifdef KORVELIN_BENCH_DRAWING
#include <QGuiApplication>
#include <QImage>

#include "graphics/raster_canvas.h"
#include "plot/plot.h"
#endif

#include "largest_recording.h"

namespace korvelin {
namespace {

constexpr int PickIndex = 5000;

// The largest recording, its reference table built at the pick.
Document LargestRecording() {
    Document doc = bench::LargestRecording(bench::WithConductance::No);
    doc.Header.CurrentText.Set("1 nA");
    doc.AnalysisPickIndex = PickIndex;
    BuildReferenceTable(doc, PickIndex);
    return doc;
}

const Document& Recording() {
    static const Document doc = LargestRecording();
    return doc;
}

void RunConductance(benchmark::State& state, ReferenceSearch search) {
    Document doc = Recording();
    SilentConductanceRun silent;
    for (auto _ : state) {
        ComputeConductance(doc, silent, search);
        benchmark::DoNotOptimize(doc.Samples.data());
    }
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}

void BM_ConductancePlainScan(benchmark::State& state) {
    RunConductance(state, ReferenceSearch::PlainScan);
}
BENCHMARK(BM_ConductancePlainScan)->Unit(benchmark::kMillisecond);

void BM_ConductanceIndexed(benchmark::State& state) {
    RunConductance(state, ReferenceSearch::Indexed);
}
BENCHMARK(BM_ConductanceIndexed)->Unit(benchmark::kMillisecond);

// The first stage of the Ctrl+click: 2001 fits over the reference stretch.
void BM_BuildReferenceTable(benchmark::State& state) {
    Document doc = Recording();
    for (auto _ : state) {
        BuildReferenceTable(doc, PickIndex);
        benchmark::DoNotOptimize(doc.ReferenceTable.data());
    }
}
BENCHMARK(BM_BuildReferenceTable)->Unit(benchmark::kMillisecond);

// The parts of one run, each over the whole recording.
void BM_LocalSlopeFits(benchmark::State& state) {
    const Document& doc = Recording();
    for (auto _ : state) {
        const LocalSlopeFitter fitter(doc.Samples);
        for (int k = 0; k < MaxSamples; ++k) {
            Extended a = 0;
            fitter.Fit(std::max(0, k - 3), std::min(MaxSamples - 1, k + 3), a);
            benchmark::DoNotOptimize(a);
        }
    }
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}
BENCHMARK(BM_LocalSlopeFits)->Unit(benchmark::kMillisecond);

// The same fits all at once, as the run forms them; the counters give the fits that the
// double arithmetic decided and those left to the x87 fit.
void RunLocalSlopes(benchmark::State& state, SlopeArithmetic arithmetic) {
    const Document& doc = Recording();
    std::vector<double> slopes(MaxSamples);
    SlopeFitCounts counts;
    for (auto _ : state) {
        FitLocalSlopes(doc.Samples, 3, MaxSamples - 1, slopes, arithmetic, &counts);
        benchmark::DoNotOptimize(slopes.data());
    }
    state.counters["fast"] = static_cast<double>(counts.Fast);
    state.counters["fell_back"] = static_cast<double>(counts.FellBack);
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}

void BM_LocalSlopesBatch(benchmark::State& state) {
    RunLocalSlopes(state, SlopeArithmetic::Best);
}
BENCHMARK(BM_LocalSlopesBatch)->Unit(benchmark::kMillisecond);

void BM_LocalSlopesAvx512(benchmark::State& state) {
    RunLocalSlopes(state, SlopeArithmetic::Avx512);
}
BENCHMARK(BM_LocalSlopesAvx512)->Unit(benchmark::kMillisecond);

void BM_LocalSlopesAvx2(benchmark::State& state) {
    RunLocalSlopes(state, SlopeArithmetic::Avx2);
}
BENCHMARK(BM_LocalSlopesAvx2)->Unit(benchmark::kMillisecond);

void BM_LocalSlopesPortable(benchmark::State& state) {
    RunLocalSlopes(state, SlopeArithmetic::Portable);
}
BENCHMARK(BM_LocalSlopesPortable)->Unit(benchmark::kMillisecond);

void BM_IndexedLookups(benchmark::State& state) {
    const Document& doc = Recording();
    const std::span<const ReferenceRecord> records(doc.ReferenceTable.data(), 1998);
    for (auto _ : state) {
        const ReferenceIndex index(records);
        for (const Sample& s : doc.Samples) {
            benchmark::DoNotOptimize(index.Find(s.Potential));
        }
    }
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}
BENCHMARK(BM_IndexedLookups)->Unit(benchmark::kMillisecond);

// The lookups of a run: the samples in order, each searched from the place of the one before.
void BM_IndexedLookupsInOrder(benchmark::State& state) {
    const Document& doc = Recording();
    const std::span<const ReferenceRecord> records(doc.ReferenceTable.data(), 1998);
    std::vector<std::int32_t> found(doc.Samples.size());
    for (auto _ : state) {
        const ReferenceIndex index(records);
        benchmark::DoNotOptimize(index.FindEach(doc.Samples, MaxSamples, found.data()));
    }
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}
BENCHMARK(BM_IndexedLookupsInOrder)->Unit(benchmark::kMillisecond);

// The rounding to a Real that every stored value goes through, over one value per sample:
// Real::FromExtended, which takes the value apart in memory, and StoreReal in the registers.
std::vector<Extended> Products() {
    std::vector<Extended> values;
    for (const Sample& s : Recording().Samples) {
        values.push_back(Extended(s.Time) * Extended(s.Potential));
    }
    return values;
}

void BM_RealFromExtended(benchmark::State& state) {
    const std::vector<Extended> values = Products();
    for (auto _ : state) {
        for (const Extended x : values) {
            benchmark::DoNotOptimize(Real::FromExtended(x));
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_RealFromExtended);

void BM_StoreReal(benchmark::State& state) {
    const std::vector<Extended> values = Products();
    for (auto _ : state) {
        for (const Extended x : values) {
            Extended stored = 0;
            benchmark::DoNotOptimize(StoreReal(x, stored));
            benchmark::DoNotOptimize(stored);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_StoreReal);

#ifdef KORVELIN_BENCH_DRAWING
// Draws each computed sample's segments the way the window does during a run.
class SurfaceDrawing final : public ConductanceObserver {
public:
    SurfaceDrawing(Document& doc, Canvas& canvas) : doc_(doc), canvas_(canvas) {}
    void RunStarted() override {
        doc_.CurveRestart = true;
        canvas_.IntersectClip(
            Rect{doc_.PlotRect.Left, doc_.PlotRect.Top, doc_.PlotRect.Right, doc_.PlotRect.Bottom});
    }
    void SampleComputed(int k) override {
        const Sample& s = doc_.Samples[k];
        DrawSampleSegment(doc_, canvas_, pens_, state_, s.Time, s.Potential, s.Conductance);
    }
    void RunEnded() override { canvas_.ResetClip(); }

private:
    Document& doc_;
    Canvas& canvas_;
    PlotPens pens_ = MakePlotPens(GraphSettings::Defaults());
    PlotState state_;
};

void BM_ConductanceIndexedDrawn(benchmark::State& state) {
    Document doc = Recording();
    doc.TimeRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("170 s")};
    doc.PotentialRangeText() = RangeTexts{FixedText<21>("-100"), FixedText<21>("0 mV")};
    doc.ConductanceRangeText() = RangeTexts{FixedText<21>("-1"), FixedText<21>("1 nS")};
    doc.ParseAllRanges();
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterCanvas canvas(image);
    UpdatePlotRect(doc, image.width(), image.height());
    DrawFrame(doc, canvas);
    SurfaceDrawing drawing(doc, canvas);
    for (auto _ : state) {
        ComputeConductance(doc, drawing);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * MaxSamples);
}
BENCHMARK(BM_ConductanceIndexedDrawn)->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
#ifdef KORVELIN_BENCH_DRAWING
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv); // the canvas's fonts need it
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

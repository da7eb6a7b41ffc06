// Benchmarks of opening, painting and exporting the largest recording: 16379 samples of a
// potential relaxation with noise and a computed conductance. Reading and writing are each
// measured beside the bare file operation of the same size, so that what our code adds on top
// of the file system shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "document/settings_file.h"
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#ifdef KORVELIN_BENCH_DRAWING
#include <QGuiApplication>
#include <QImage>

#include "graphics/raster_canvas.h"
#include "plot/plot.h"
#endif

#include "largest_recording.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// The largest recording with a computed conductance, on axes that hold it.
Document LargestRecording() {
    Document doc = bench::LargestRecording(bench::WithConductance::Yes);
    doc.Header.TimeRangeText = {FixedText<21>("0"), FixedText<21>("170 s")};
    doc.Header.PotentialRangeText = {FixedText<21>("-100"), FixedText<21>("0 mV")};
    doc.ParseAllRanges();
    return doc;
}

const Document& Recording() {
    static const Document doc = LargestRecording();
    return doc;
}

// A directory for the benchmark's files, removed at exit.
const fs::path& WorkDirectory() {
    static const fs::path dir = testing::FreshDirectory();
    return dir;
}

const fs::path& LargestFile() {
    static const fs::path path = [] {
        return testing::WriteRecording(WorkDirectory() / "largest.cpt", Recording().Samples,
                                       Recording().Header);
    }();
    return path;
}

void BM_DecodeLargest(benchmark::State& state) {
    const auto bytes = EncodeExperimentFile(Recording().Samples, Recording().Header);
    for (auto _ : state) {
        ExperimentData data;
        benchmark::DoNotOptimize(DecodeExperimentFile(bytes, data));
        benchmark::DoNotOptimize(data.Samples.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeLargest)->Unit(benchmark::kMicrosecond);

// The file read alone, as the reader does it (32 KiB pieces), for comparison.
void BM_ReadBareFile(benchmark::State& state) {
    std::vector<char> buffer(ExperimentFileSize(MaxSamples));
    for (auto _ : state) {
        std::FILE* f = std::fopen(LargestFile().c_str(), "rb");
        std::size_t got = 0;
        while (const std::size_t n = std::fread(
                   buffer.data() + got, 1, std::min<std::size_t>(32768, buffer.size() - got), f)) {
            got += n;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_ReadBareFile)->Unit(benchmark::kMicrosecond);

// Opening the file into the Document: read, decode, header, ranges, description.
void BM_OpenLargest(benchmark::State& state) {
    Document doc;
    doc.FileTitle.Set("largest.cpt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadExperimentFile(doc, LargestFile()));
    }
}
BENCHMARK(BM_OpenLargest)->Unit(benchmark::kMicrosecond);

void BM_BuildExportText(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = BuildExportText(Recording());
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_BuildExportText)->Unit(benchmark::kMicrosecond);

// Writing a file of the export's size through the same temporary-and-rename path.
void BM_WriteBareFile(benchmark::State& state) {
    const std::string text = BuildExportText(Recording());
    const fs::path path = WorkDirectory() / "bare.txt";
    std::string error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteFileAtomically(path, text.data(), text.size(), error));
    }
}
BENCHMARK(BM_WriteBareFile)->Unit(benchmark::kMicrosecond);

void BM_ExportLargest(benchmark::State& state) {
    const fs::path path = WorkDirectory() / "largest.txt";
    const auto free = FreeSpace(WorkDirectory());
    std::string error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteExport(Recording(), path, free, error));
    }
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMicrosecond);

#ifdef KORVELIN_BENCH_DRAWING
// One whole paint of a 1300 x 900 client area: frame, grid, labels and both curves.
void BM_PaintLargest(benchmark::State& state) {
    Document doc = Recording();
    UpdatePlotRect(doc, 1300, 900);
    QImage image(1300, 900, QImage::Format_RGB32);
    RasterCanvas canvas(image);
    const PlotPens pens = MakePlotPens(doc.GraphSettings);
    PlotState plot;
    for (auto _ : state) {
        Paint(doc, canvas, pens, plot);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintLargest)->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
#ifdef KORVELIN_BENCH_DRAWING
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv); // fonts for the labels
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

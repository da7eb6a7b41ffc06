// A recording of ten million samples in the real window (offscreen): a gap-free ABF file of
// them opened and painted first, with the memory it takes; a repaint; and a Ctrl+click that
// computes the conductance of every sample while its curve is drawn a pixel column at a time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "document/byte_codec.h"
#include "files/abf/abf_recording.h"
#include "files/cpt/experiment_file.h"
#include "graphics/surface.h"
#include "interaction/plot_mapping.h"
#include "output/output_file.h"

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

namespace fs = std::filesystem;

// A gap-free ABF 2 file of LongSamples int16 samples of one channel (20 MB), made from the
// header of a fixture with its operation mode, data section and sweep table set anew.
const fs::path& GapFreeAbf() {
    static const fs::path path = [] {
        constexpr std::size_t DataAt = 13 * 512, Sections = 76, Entry = 16;
        constexpr std::size_t Protocol = 0, Data = 10, Synch = 15; // section numbers
        std::ifstream in(fs::path(KORVELIN_ABF_FIXTURES) / "17o05027_ic_ramp.abf",
                         std::ios::binary);
        std::vector<std::uint8_t> file(DataAt);
        in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(DataAt));
        const std::size_t protocolAt =
            bytes::ReadU32(file.data() + Sections + Entry * Protocol) * 512;
        bytes::WriteI16(file.data() + protocolAt, 3); // gap-free
        bytes::WriteU32(file.data() + 12, 0);         // no episodes
        bytes::WriteU32(file.data() + Sections + Entry * Data + 8, LongSamples);
        bytes::WriteU32(file.data() + Sections + Entry * Synch, 0);
        bytes::WriteU32(file.data() + Sections + Entry * Synch + 8, 0);
        file.resize(DataAt + LongSamples * 2);
        std::uint32_t seed = 12345;
        for (std::size_t k = 0; k < LongSamples; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const auto value = static_cast<std::int16_t>(-2000 + int(k / 5000) + int(seed >> 28));
            bytes::WriteI16(file.data() + DataAt + 2 * k, value);
        }
        const fs::path p = fs::temp_directory_path() / "korvelin-long-gap-free.abf";
        std::string error;
        WriteFileAtomically(p, file.data(), file.size(), error);
        return p;
    }();
    return path;
}

// The peak resident memory in bytes since the last reset, and its reset to what is resident.
long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6)) * 1024;
        }
    }
    return 0;
}
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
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

// Last, since it leaves the window with the file's samples. Opening the file as the window reads an
// ABF sweep, and the first paint. The memory is the peak beyond what the window held before,
// against the samples' own bytes in memory.
void BM_LongRecordingOpenAndFirstPaint(benchmark::State& state) {
    MainWindow& window = Window();
    const fs::path& path = GapFreeAbf();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.Doc().Samples = std::vector<Sample>();
        window.SamplesChanged();
        window.RedrawNow();
        ResetPeakResident();
        const long before = PeakResidentBytes();
        state.ResumeTiming();
        ExperimentData data;
        std::string channel;
        std::string error;
        if (!ReadAbfExperimentData(path, AbfSweepRun{}, data, channel, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ApplyExperimentData(window.Doc(), std::move(data));
        window.SamplesChanged();
        window.RedrawNow();
        state.PauseTiming();
        peak = std::max(peak, PeakResidentBytes() - before);
        state.ResumeTiming();
    }
    const double own = double(window.Doc().Length() * sizeof(Sample));
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["per_own_bytes"] = double(peak) / own;
}
BENCHMARK(BM_LongRecordingOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace korvelin

// The run of one recording as a run over an archive makes it, on the largest recording (16379
// samples): `--evaluate 5000 --average 6000 9000`, the table row and the NWB file, whole and
// stage by stage, so that each stage's share of the CPU time shows. Everything runs on one
// core; the file is read from the page cache, as a second run over an archive reads it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "evaluation/kernels/average_sums.h"
#include "evaluation/local_slopes.h"
#include "evaluation/reference_table.h"
#include "files/cpt/experiment_file.h"
#include "largest_recording.h"
#include "output/output_file.h"
#include "results/result_table.h"
#include "run/recording_run.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

constexpr int PickIndex = 5000;

const fs::path& LargestFile() {
    static const fs::path file = [] {
        Document doc = bench::LargestRecording(bench::WithConductance::No);
        doc.Header.CurrentText.Set("1 nA");
        return testing::WriteRecording(testing::FreshDirectory() / "largest.cpt", doc.Samples,
                                       doc.Header);
    }();
    return file;
}

RunOptions ArchiveOptions() {
    RunOptions options;
    options.Evaluate = std::to_string(PickIndex);
    options.Average = TextPair{"6000", "9000"};
    options.DataFile = LargestFile().string();
    return options;
}

// The whole run of one recording, as each worker of a run over an archive does it: settings
// from the start, the file read, the options applied, the evaluation, the averages and the
// table row's text.
void BM_RecordingWhole(benchmark::State& state) {
    const RunOptions options = ArchiveOptions();
    StartSettings start;
    std::string error;
    if (!ReadStartSettings(options, start, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const RunContext context{&start, nullptr};
    for (auto _ : state) {
        const RecordingOutcome outcome = RunRecording(options, nullptr, context);
        const std::string row =
            TableRow(TableFormat::Csv, ResultRowCells(RowOf(options.DataFile, outcome)));
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_RecordingWhole)->Unit(benchmark::kMillisecond);

// The stages, each on the Document the one before leaves.
Document ReadLargest() {
    Document doc;
    ReadExperimentFile(doc, LargestFile());
    return doc;
}

// The largest recording with its conductance computed from the pick, as the averages see it.
Document EvaluatedLargest() {
    Document doc = ReadLargest();
    doc.AnalysisPickIndex = PickIndex;
    BuildReferenceTable(doc, PickIndex);
    SilentConductanceRun silent;
    ComputeConductance(doc, silent);
    return doc;
}

void BM_StageRead(benchmark::State& state) {
    for (auto _ : state) {
        Document doc;
        benchmark::DoNotOptimize(ReadExperimentFile(doc, LargestFile()));
    }
}
BENCHMARK(BM_StageRead)->Unit(benchmark::kMillisecond);

void BM_StageReferenceTable(benchmark::State& state) {
    Document doc = ReadLargest();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildReferenceTable(doc, PickIndex));
    }
}
BENCHMARK(BM_StageReferenceTable)->Unit(benchmark::kMillisecond);

void BM_StageConductance(benchmark::State& state) {
    Document doc = ReadLargest();
    doc.AnalysisPickIndex = PickIndex;
    BuildReferenceTable(doc, PickIndex);
    SilentConductanceRun silent;
    ConductanceRunResult run;
    for (auto _ : state) {
        run = ComputeConductance(doc, silent);
        benchmark::DoNotOptimize(run);
    }
    // The reference searches and conductance roundings left to Extended, and the run's fits: those
    // the double arithmetic decided, and those left to the x87 fit.
    std::vector<double> slopes(doc.Samples.size());
    SlopeFitCounts counts;
    FitLocalSlopes(doc.Samples, UsableAnalyticalPoints(doc.GraphSettings) / 2,
                   static_cast<int>(slopes.size()) - 1, slopes, SlopeArithmetic::Best, &counts);
    state.counters["fast"] = static_cast<double>(counts.Fast);
    state.counters["fell_back"] = static_cast<double>(counts.FellBack);
    state.counters["searches_x87"] = run.SearchesInExtended;
    state.counters["stores_x87"] = run.StoresInExtended;
}
BENCHMARK(BM_StageConductance)->Unit(benchmark::kMillisecond);

void BM_StageAverages(benchmark::State& state) {
    const Document doc = EvaluatedLargest();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeAverageValues(doc, 6000, 9000));
    }
    // The steps of the sums that the double arithmetic decided, and those left to x87.
    AverageStepCounts counts;
    ComputeAverageValues(doc, 6000, 9000, AverageArithmetic::Double, &counts);
    state.counters["fast"] = static_cast<double>(counts.Fast);
    state.counters["fell_back"] = static_cast<double>(counts.FellBack);
}
BENCHMARK(BM_StageAverages)->Unit(benchmark::kMillisecond);

// The two sums of the averages alone, in double arithmetic (0) and in x87 arithmetic (1).
void BM_AverageSums(benchmark::State& state) {
    const Document doc = EvaluatedLargest();
    const auto arithmetic =
        state.range(0) == 0 ? AverageArithmetic::Double : AverageArithmetic::X87;
    const auto stretch = std::span<const Sample>(doc.Samples).subspan(6000, 3001);
    for (auto _ : state) {
        PotentialAndConductance sums;
        PotentialAndConductance squares;
        SumValues(stretch, sums, arithmetic);
        benchmark::DoNotOptimize(sums);
        const PotentialAndConductance means{sums.Potential / 3001, sums.Conductance / 3001};
        SumSquaredDeviations(stretch, means, squares, arithmetic);
        benchmark::DoNotOptimize(squares);
    }
}
BENCHMARK(BM_AverageSums)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StageTableRow(benchmark::State& state) {
    const RunOptions options = ArchiveOptions();
    const RecordingOutcome outcome = RunRecording(options, nullptr, RunContext{});
    for (auto _ : state) {
        const std::string row =
            TableRow(TableFormat::Csv, ResultRowCells(RowOf(options.DataFile, outcome)));
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_StageTableRow)->Unit(benchmark::kMillisecond);

// The NWB file of --nwb: the recording with its conductance, the results row and the settings
// record, made in memory.
void BM_StageNwb(benchmark::State& state) {
    const RunOptions options = ArchiveOptions();
    RunContext context;
    context.KeepDocument = true;
    const RecordingOutcome outcome = RunRecording(options, nullptr, context);
    const Document doc = ReadLargest();
    if (!outcome.Evaluated) {
        state.SkipWithError("the run failed");
        return;
    }
    const std::string channel;
    std::string bytes;
    std::string error;
    for (auto _ : state) {
        if (!MakeEvaluatedNwb({doc.Header, options.DataFile, 0, channel}, *outcome.Evaluated,
                              outcome, bytes, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_StageNwb)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvelin

BENCHMARK_MAIN();

// Benchmarks of korvelin-batch on the largest recording (16379 samples): the whole process
// of `--evaluate 5000 --export`, beside the in-process reading and export alone, the same
// with the evaluation, and the bare cost of starting the process; and a folder of 1000 such
// recordings into a results table, on one worker and on several, and into NWB files beside
// the peer that does the same with the reference libraries; and every sweep of an ABF file of
// 2000 beside reading that file once, and every series of an NWB file of 200.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/byte_codec.h"
#include "document/settings_file.h"
#include "evaluation/conductance.h"
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#include "interaction/left_click.h"
#include "run/provenance.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// A directory for the benchmark's files, removed at exit.
const fs::path& Work() {
    static const fs::path dir = testing::FreshDirectory();
    return dir;
}

// 163.79 s sampled every 10 ms: a current step at 2 s charges the membrane from -70 mV
// towards -25 mV (4 s); at 100 s the conductance rises and the potential relaxes towards
// -45 mV (3 s); about 0.3 mV of noise.
const fs::path& LargestFile() {
    static const fs::path path = [] {
        std::vector<Sample> samples;
        std::uint32_t seed = 20250314;
        for (int k = 0; k < MaxSamples; ++k) {
            const double t = k * 0.01;
            double e = -0.070 + (t >= 2 ? 0.045 * (1 - std::exp(-(t - 2) / 4)) : 0);
            if (t >= 100) {
                const double e100 = -0.070 + 0.045 * (1 - std::exp(-98.0 / 4));
                e = e100 + (-0.045 - e100) * (1 - std::exp(-(t - 100) / 3));
            }
            seed = seed * 1664525u + 1013904223u;
            e += (double(seed >> 8) / (1u << 24) - 0.5) * 0.001;
            samples.push_back(Sample{Real::Make(t), Real::Make(e), Real::Make(0)});
        }
        ExperimentHeader header = ExperimentHeader::Defaults();
        header.TimeRangeText = {FixedText<21>("0"), FixedText<21>("170 s")};
        header.PotentialRangeText = {FixedText<21>("-80"), FixedText<21>("0 mV")};
        header.CurrentText.Set("2 nA");
        return testing::WriteRecording(Work() / "largest.cpt", samples, header);
    }();
    return path;
}

// Runs the tool once in the work directory and waits for it. What it prints is dropped,
// the notes of a pick beyond the reference table too; a failure shows in its exit status.
void RunTool(const std::vector<std::string>& arguments, benchmark::State& state) {
    testing::ProcessEnvironment quiet;
    quiet.Quiet = true;
    if (testing::RunProcess(KORVELIN_BATCH_TOOL, arguments, Work(), quiet).Status != 0) {
        state.SkipWithError("korvelin-batch failed");
    }
}

// What the run cannot do without: open the file into the Document and write the export;
// and the same with the Ctrl+click evaluation at sample 5000 in between.
void InProcessRun(benchmark::State& state, bool evaluate) {
    const auto free = FreeSpace(Work());
    std::string error;
    for (auto _ : state) {
        Document doc;
        doc.FileTitle.Set("largest.cpt");
        ReadExperimentFile(doc, LargestFile());
        if (evaluate) {
            doc.FirstPickIndex = 5000;
            SilentConductanceRun silent;
            EvaluateConductanceAt(doc, doc.FirstPickIndex, silent);
        }
        benchmark::DoNotOptimize(WriteExport(doc, Work() / "in_process.txt", free, error));
    }
}

void BM_InProcessReadAndExport(benchmark::State& state) {
    InProcessRun(state, false);
}
BENCHMARK(BM_InProcessReadAndExport)->Unit(benchmark::kMillisecond);

void BM_InProcessReadEvaluateExport(benchmark::State& state) {
    InProcessRun(state, true);
}
BENCHMARK(BM_InProcessReadEvaluateExport)->Unit(benchmark::kMillisecond);

// Starting the tool and letting it print its version: the floor of any run.
void BM_ProcessVersion(benchmark::State& state) {
    for (auto _ : state) {
        RunTool({"--version"}, state);
    }
}
BENCHMARK(BM_ProcessVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessExport(benchmark::State& state) {
    for (auto _ : state) {
        RunTool({"--export", "out.txt", LargestFile().string()}, state);
    }
}
BENCHMARK(BM_ProcessExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The run the issue measures.
void BM_ProcessEvaluateExport(benchmark::State& state) {
    for (auto _ : state) {
        RunTool({"--evaluate", "5000", "--export", "out.txt", LargestFile().string()}, state);
    }
}
BENCHMARK(BM_ProcessEvaluateExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// With a picture the run is handed over to the program that links Qt.
void BM_ProcessEvaluateExportPlot(benchmark::State& state) {
    for (auto _ : state) {
        RunTool({"--evaluate", "5000", "--export", "out.txt", "--plot", "out.png",
                 LargestFile().string()},
                state);
    }
}
BENCHMARK(BM_ProcessEvaluateExportPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 1000 recordings of 16379 samples. They are links to one file: the disk is
// spared 300 MB, and the runs read it from memory as they would read an archive that was
// read once before.
const fs::path& ArchiveFolder() {
    static const fs::path folder = [] {
        const fs::path path = Work() / "archive";
        fs::create_directories(path);
        for (int i = 0; i < 1000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "recording-%04d.cpt", i);
            fs::create_hard_link(LargestFile(), path / name);
        }
        return path;
    }();
    return folder;
}

// The runs of a benchmark that takes a number of workers: one and 15, three times each, in
// wall-clock time (the workers are other processes).
void OnOneAndFifteenWorkers(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("jobs")
        ->Arg(1)
        ->Arg(15)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

// The folder into one results table with N workers.
void BM_ProcessFolderTable(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    const std::string folder = ArchiveFolder().string();
    for (auto _ : state) {
        RunTool({"-j", jobs, "--evaluate", "5000", "--average", "6000", "9000", "--table", "t.csv",
                 folder},
                state);
    }
    state.counters["recordings_per_s"] = benchmark::Counter(
        1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessFolderTable)->Apply(OnOneAndFifteenWorkers);

// The table of that folder computed again from its rows, with N workers: each recording
// hashed and run again, each row compared. Beside BM_ProcessFolderTable with as many workers.
void BM_ProcessFolderRecompute(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    RunTool({"-j", jobs, "--evaluate", "5000", "--average", "6000", "9000", "--table",
             "recomputed.csv", ArchiveFolder().string()},
            state);
    for (auto _ : state) {
        RunTool({"-j", jobs, "--recompute", "recomputed.csv"}, state);
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessFolderRecompute)->Apply(OnOneAndFifteenWorkers);

// That folder as NWB files, one per recording, with N workers: the recording alone, as the
// peer writes it, and with its evaluation (the conductance, the row and the settings record).
void BM_ProcessFolderNwb(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    std::vector<std::string> arguments = {"-j", jobs, "--nwb", "nwb/{name}.nwb"};
    if (state.range(1) != 0) {
        arguments.insert(arguments.end(), {"--evaluate", "5000"});
    }
    arguments.push_back(ArchiveFolder().string());
    fs::create_directories(Work() / "nwb");
    for (auto _ : state) {
        RunTool(arguments, state);
    }
    state.counters["recordings_per_s"] = benchmark::Counter(
        1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessFolderNwb)
    ->ArgNames({"jobs", "evaluated"})
    ->Args({1, 0})
    ->Args({15, 0})
    ->Args({15, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same folder turned into NWB files by the peer a lab would write with the reference
// libraries and a process pool, on every core: what BM_ProcessFolderNwb is held against.
void BM_PeerFolderNwb(benchmark::State& state) {
    // Where the build's guess is wrong, the environment names them.
    const char* peerGiven = std::getenv("KORVELIN_NWB_PEER");
    const char* oracleGiven = std::getenv("KORVELIN_NWB_ORACLE");
    const fs::path peer = peerGiven != nullptr ? peerGiven : KORVELIN_NWB_PEER;
    const fs::path libraries =
        fs::path(oracleGiven != nullptr ? oracleGiven : KORVELIN_NWB_ORACLE) / "lib";
    if (!fs::exists(peer) || !fs::exists(libraries) || !fs::exists("/usr/bin/python3")) {
        state.SkipWithError("the NWB peer or the reference libraries it needs are missing");
        return;
    }
    testing::ProcessEnvironment environment;
    environment.Quiet = true;
    environment.Set = {"PYTHONPATH=" + libraries.string()};
    const std::string folder = ArchiveFolder().string();
    for (auto _ : state) {
        if (testing::RunProcess("/usr/bin/python3", {peer.string(), folder, "peer-nwb"}, Work(),
                                environment)
                .Status != 0) {
            state.SkipWithError("the NWB peer failed (are its Debian packages installed?)");
        }
    }
    state.counters["recordings_per_s"] = benchmark::Counter(
        1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeerFolderNwb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// An episodic ABF 2 file of `sweeps` sweeps of 10000 samples (2000 of them: 40 MB), made from
// the header of a fixture with its data section, sweep count and sweep table set anew.
fs::path MakeSweepsAbf(std::size_t sweeps, const std::string& name) {
    constexpr std::size_t Samples = 10000, DataAt = 13 * 512;
    constexpr std::size_t Sections = 76, Entry = 16, Data = 10, Synch = 15;
    std::ifstream in(fs::path(KORVELIN_ABF_FIXTURES) / "17o05027_ic_ramp.abf", std::ios::binary);
    std::vector<std::uint8_t> file(DataAt);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(DataAt));
    const std::size_t synchAt = (DataAt + sweeps * Samples * 2 + 511) / 512 * 512;
    bytes::WriteU32(file.data() + 12, sweeps);
    bytes::WriteU32(file.data() + Sections + Entry * Data + 8, sweeps * Samples);
    bytes::WriteU32(file.data() + Sections + Entry * Synch, synchAt / 512);
    bytes::WriteU32(file.data() + Sections + Entry * Synch + 8, sweeps);
    file.resize(synchAt + sweeps * 8);
    std::uint32_t seed = 20250314;
    for (std::size_t k = 0; k < sweeps * Samples; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const auto value =
            static_cast<std::int16_t>(-2000 + int(k % Samples) / 8 + int(seed >> 28));
        bytes::WriteI16(file.data() + DataAt + 2 * k, value);
    }
    for (std::size_t k = 0; k < sweeps; ++k) {
        bytes::WriteU32(file.data() + synchAt + 8 * k, static_cast<std::uint32_t>(k * Samples));
        bytes::WriteU32(file.data() + synchAt + 8 * k + 4, Samples);
    }
    const fs::path p = Work() / name;
    std::string error;
    WriteFileAtomically(p, file.data(), file.size(), error);
    return p;
}

const fs::path& ManySweepsAbf() {
    static const fs::path path = MakeSweepsAbf(2000, "sweeps.abf");
    return path;
}

// Reading that file once, as its hash takes it: what --sweep all is measured against.
void BM_AbfReadOnce(benchmark::State& state) {
    std::string hex;
    std::string error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FileSha256(ManySweepsAbf(), hex, error));
    }
}
BENCHMARK(BM_AbfReadOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every sweep of it into one results table, on one worker and on 15: the file is hashed,
// parsed and passed once, so that what remains is the 2000 runs themselves.
void BM_ProcessAbfSweepAll(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    for (auto _ : state) {
        RunTool({"-j", jobs, "--sweep", "all", "--current", "-50 pA", "--table", "sweeps.csv",
                 ManySweepsAbf().string()},
                state);
    }
}
BENCHMARK(BM_ProcessAbfSweepAll)->Apply(OnOneAndFifteenWorkers);

// 200 of those sweeps as the series of one NWB file (8 MB), as korvelin-make-cpt writes it.
const fs::path& ManySeriesNwb() {
    static const fs::path path = [] {
        const fs::path abf = MakeSweepsAbf(200, "series.abf");
        const fs::path nwb = Work() / "series.nwb";
        testing::ProcessEnvironment quiet;
        quiet.Quiet = true;
        testing::RunProcess(
            KORVELIN_MAKE_CPT_TOOL,
            {"--sweep", "all", "--current", "-50 pA", "-o", nwb.string(), abf.string()}, Work(),
            quiet);
        return nwb;
    }();
    return path;
}

// Every series of it into one results table, on one worker and on 15: the file is read,
// hashed and handed to the HDF5 library once for all its series.
void BM_ProcessNwbSweepAll(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    for (auto _ : state) {
        RunTool({"-j", jobs, "--sweep", "all", "--table", "series.csv", ManySeriesNwb().string()},
                state);
    }
    state.counters["series_per_s"] = benchmark::Counter(
        200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessNwbSweepAll)->Apply(OnOneAndFifteenWorkers);

} // namespace
} // namespace korvelin

BENCHMARK_MAIN();

// korvelin-batch's error paths: one line on standard error naming the cause, its exit
// status, nothing on standard output and no file left behind, not even a partial one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include "batch_process.h"
#include "document/settings_file.h"
#include "files/cpt/experiment_file.h"
#include "output/output_registry.h"
#include "output/output_transaction.h"
#include "support/output_faults.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

struct ErrorCase {
    Arguments Options; // the data file is added when `WithFile` is set
    bool WithFile;
    int Status;
    std::string Cause; // part of the error line
};

// Runs each case in a directory that holds only the data file `file` with `bytes` and checks
// that the run fails as expected and writes nothing.
void ExpectFailures(const std::string& file, const std::string& bytes,
                    const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.Options) {
            shown += a + " ";
        }
        SCOPED_TRACE(shown);
        const fs::path dir = FreshDirectory();
        WriteAll(dir / file, bytes);
        const std::string garbage = "not a recording at all";
        WriteAll(dir / "garbage.cpt", garbage);
        WriteAll(dir / "short.ini", "too short");
        Arguments arguments = c.Options;
        arguments.insert(arguments.end(), {"--export", "out.txt", "--write-settings", "out.ini"});
        if (c.WithFile) {
            arguments.push_back(file);
        }
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.Cause), std::string::npos) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        std::vector<std::string> inputs = {file, "garbage.cpt", "short.ini"};
        std::sort(inputs.begin(), inputs.end());
        EXPECT_EQ(FilesIn(dir), inputs);
        EXPECT_EQ(ReadAll(dir / file), bytes);
    }
}

// The same with a copy of the fixture `file`.
void ExpectFailures(const std::string& file, const std::vector<ErrorCase>& cases) {
    ExpectFailures(file, ReadAll(Fixture(file)), cases);
}

// A recording of `count` samples 10 ms apart, each at `potential`.
std::string RecordingAt(int count, Extended potential) {
    std::vector<Sample> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        samples[static_cast<std::size_t>(k)].Time = Real::Make(k * 0.01L);
        samples[static_cast<std::size_t>(k)].Potential = Real::Make(potential);
    }
    const std::vector<std::uint8_t> image =
        EncodeExperimentFile(samples, ExperimentHeader::Defaults());
    return std::string(image.begin(), image.end());
}

TEST(BatchErrors, RefusedOptionsIndexesAndResultsExitWithTwo) {
    ExpectFailures(
        "large_600.cpt",
        {
            // The dialogs' own messages.
            {{"--resistance", "-1 k"}, true, 2, "Invalid value of resistance"},
            {{"--resistance", "100"}, true, 2, "Invalid value of resistance"},
            {{"--resistance", "10 G 0000000000000000"}, true, 2, "Invalid value of resistance"},
            {{"--reference-points", "2"}, true, 2, "Invalid value of point number"},
            {{"--analytical-points", "3x"}, true, 2, "Invalid value of point number"},
            {{"--analytical-points", ""}, true, 2, "Invalid value of point number"},
            {{"--reference-points", "40000"}, true, 2, "Invalid value of point number"},
            {{"--time-range", "0", "100"}, true, 2, "Time axis error"},
            {{"--potential-range", "5", "5 V"}, true, 2, "Potential axis error"},
            {{"--conductance-range", "0", "10 nS 000000000000000"},
             true,
             2,
             "Conductance axis error"},
            // The measuring current, as korvelin-make-cpt takes it: a unit, at most 20 characters.
            {{"--current", "abc"}, true, 2, "--current: \"abc\" is not a current, as in \"1 nA\""},
            {{"--current", "100"}, true, 2, "is not a current"},
            {{"--current", "1 nA 0000000000000000"}, true, 2, "is longer than 20 characters"},
            // Sample indexes: counted from 0, within the samples, two different points.
            {{"--evaluate", "600"}, true, 2, "outside the samples 0 to 599"},
            {{"--evaluate", "-1"}, true, 2, "invalid sample index"},
            {{"--evaluate", "2"}, true, 2, "at sample 2 nothing is computed"}, // 2 < 7 div 2
            {{"--evaluate", "5x"}, true, 2, "invalid sample index"},
            {{"--average", "3", "3"}, true, 2, "the same sample"},
            {{"--average", "0", "600"}, true, 2, "outside the samples"},
            {{"--fourier", "599", "10"}, true, 2, "no sample follows"},
            // The command line itself.
            {{}, false, 2, "No experiment data file"},
            {{"--frobnicate"}, true, 2, "Unknown option --frobnicate"},
            {{"--resistance", "1 G", "--resistance", "2 G"}, true, 2, "given twice"},
            {{"--plot", "out.jpg"}, true, 2, ".png or .svg"},
            {{"--plot", "a.png", "--plot", "b.PNG"}, true, 2, "twice for one kind of picture"},
            {{"--plot", "a.svg", "--plot", "b.svg"}, true, 2, "twice for one kind of picture"},
            {{"--report", "out.png"}, true, 2, ".pdf"},
            {{"--plot", "p.png", "--size", "0x10"}, true, 2, "Invalid picture size"},
            {{"--plot", "p.png", "--size", "800"}, true, 2, "Invalid picture size"},
            {{"--size", "800x600"}, true, 2, "--size needs --plot"},
            {{"--settings", "short.ini", "--no-settings"}, true, 2, "exclude each other"},
            {{"--shard", "0/4", "--table", "t.csv"}, true, 2, "Invalid part \"0/4\" for --shard"},
            {{"--shard", "1/4"}, true, 2, "--shard needs --table with a file"},
            {{"--shard", "1/4", "--table", "-"}, true, 2, "--shard needs --table with a file"},
            {{"--shard", "1/4", "--table", "t.csv", "--no-header"}, true, 2, "exclude each other"},
            {{"--merge", "m.txt"}, true, 2, "The merged table must be a .csv or .tsv file"},
            {{"--merge", "m.csv", "--jobs", "2"}, true, 2, "cannot be given with --merge"},
            // A missing value, before another option.
            {{"--evaluate"}, true, 2, "--evaluate is missing its value (--export is an option)"},
        });
    // Results that a Real cannot hold are refused as the evaluation that asked for them: the
    // sum of two potentials of 1e38 V, and a conductance of 1 uA / 1e-36 V = 1e30 S, which
    // fits a Real in siemens but not in nanosiemens.
    ExpectFailures("huge.cpt", RecordingAt(2, 1e38L),
                   {{{"--average", "0", "1"}, true, 2, "--average: the averages of these"}});
    ExpectFailures(
        "tiny.cpt", RecordingAt(8, 1e-36L),
        {{{"--evaluate", "3", "--fourier", "3", "4"}, true, 2, "--fourier: the transform of"}});
}

TEST(BatchErrors, OutputsThatWouldDestroyInputsAreRefused) {
    // The export and settings are named after the case's own options in ExpectFailures, so
    // these go through a direct run.
    const fs::path dir = FreshDirectory();
    fs::copy_file(Fixture("tiny3.cpt"), dir / "tiny3.cpt");
    const SettingsImage record =
        EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    WriteAll(dir / "lab.ini", std::string(record.begin(), record.end()));
    const std::string lab = ReadAll(dir / "lab.ini");
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"--export", "tiny3.cpt", "tiny3.cpt"}, "overwrite the data file"},
        {{"--export", "./sub/../tiny3.cpt", "tiny3.cpt"}, "overwrite the data file"},
        {{"--export", "a.txt", "--plot", "a.txt.png", "--write-settings", "a.txt", "tiny3.cpt"},
         "name the same file"},
        {{"--settings", "lab.ini", "--export", "lab.ini", "tiny3.cpt"},
         "overwrite the settings file"},
    };
    fs::create_directory(dir / "sub");
    for (const auto& [arguments, cause] : cases) {
        SCOPED_TRACE(cause);
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(RefusalFor(arguments, cause)), std::string::npos) << run.Err;
        EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"lab.ini", "sub", "tiny3.cpt"}));
        EXPECT_EQ(ReadAll(dir / "tiny3.cpt"), ReadAll(Fixture("tiny3.cpt")));
        EXPECT_EQ(ReadAll(dir / "lab.ini"), lab);
    }
    // Writing the settings back over the record they came from is allowed.
    EXPECT_EQ(
        RunTool({"--settings", "lab.ini", "--write-settings", "lab.ini", "tiny3.cpt"}, dir).Status,
        0);
}

// A build without Qt has no picture program: a run that asks for a picture is refused before
// anything runs, naming what it asked for, and the run's other outputs are not written.
TEST(BatchErrors, PicturesAreRefusedInABuildWithoutThem) {
    if (DrawsPictures()) {
        GTEST_SKIP() << "this build draws pictures";
    }
    const fs::path dir = FreshDirectory();
    fs::copy_file(Fixture("tiny3.cpt"), dir / "tiny3.cpt");
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"--plot", "p.png"}, "--plot is"},
        {{"--plot", "p.svg", "--size", "80x60"}, "--plot is"},
        {{"--report", "r.pdf"}, "--report is"},
        {{"--plot", "p.png", "--report", "-"}, "--plot and --report are"},
    };
    for (const auto& [pictures, asked] : cases) {
        SCOPED_TRACE(asked);
        Arguments arguments = {"--export", "e.txt", "--table", "t.csv"};
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        arguments.push_back("tiny3.cpt");
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "korvelin-batch: " + asked +
                               " not available in this build, which was made without Qt\n");
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"tiny3.cpt"});
    }
}

TEST(BatchErrors, UnreadableFilesExitWithOne) {
    ExpectFailures(
        "tiny3.cpt",
        {
            {{"missing.cpt"}, false, 1, "Cannot open missing.cpt: No such file or directory"},
            {{"garbage.cpt"}, false, 1, "garbage.cpt is not a valid experiment data file"},
            {{"--settings", "missing.ini"}, true, 1, "Cannot read the settings file missing.ini"},
            {{"--settings", "short.ini"}, true, 1, "short.ini is not a settings record"},
        });
}

TEST(BatchErrors, AFailedOutputLeavesNoOtherOutputAndKeepsOldFiles) {
    const fs::path dir = FreshDirectory();
    WriteAll(dir / "out.txt", "an earlier export");
    fs::create_directory(dir / "folder.ini");
    const std::string file = Fixture("tiny3.cpt").string();
    // In each case the export can be written and something else cannot: the run writes
    // neither, and the earlier export stays.
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"--export", "out.txt", "--write-settings", "missing/out.ini", file},
         "Cannot write missing/out.ini: No such file or directory"},
        {{"--export", "out.txt", "--write-settings", "folder.ini", file},
         "Cannot write folder.ini: Is a directory"},
        {{"--export", "out.txt", "--average", "0", "2", file}, "Cannot write the standard output"},
    };
    for (const auto& [arguments, cause] : cases) {
        SCOPED_TRACE(cause);
        const bool toFull = cause.find("standard output") != std::string::npos;
        const ToolRun run = RunTool(arguments, dir, {}, toFull ? "/dev/full" : "");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(cause), std::string::npos) << run.Err;
        EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"folder.ini", "out.txt"}));
        EXPECT_EQ(ReadAll(dir / "out.txt"), "an earlier export");
    }
}

// "--evaluate relaxation.cpt": the recording is taken as the value, and the message says so.
TEST(BatchErrors, AFileTakenAsAnOptionsValueIsAMissingValue) {
    const ToolRun run = RunTool({"--average", "3", "tiny3.cpt"}, FreshDirectory());
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "korvelin-batch: The option --average is missing its value: tiny3.cpt was "
                       "taken as its value, which leaves no experiment data file (see --help)\n");
}

TEST(BatchErrors, HelpAndVersionNeedNoFile) {
    const ToolRun help = RunTool({"--help"}, FreshDirectory());
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: korvelin-batch [OPTIONS] FILE.cpt"), std::string::npos);
    const ToolRun version = RunTool({"--version"}, FreshDirectory());
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("korvelin-batch ", 0), 0u);
}

// An argument that is just "-" is never an option: it names the file "-", as any argument
// after "--" names a file.
TEST(BatchErrors, ADashAloneNamesAFile) {
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"-"}, "-"},
        {{"--", "-x.cpt"}, "-x.cpt"},
    };
    for (const auto& [names, file] : cases) {
        SCOPED_TRACE(file);
        const fs::path dir = FreshDirectory();
        fs::copy_file(Fixture("tiny3.cpt"), dir / "tiny3.cpt");
        fs::copy_file(Fixture("tiny3.cpt"), dir / file);
        const ToolRun expected = RunTool({"--average", "0", "2", "tiny3.cpt"}, dir);
        ASSERT_EQ(expected.Status, 0) << expected.Err;
        Arguments arguments = {"--average", "0", "2"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, expected.Out);
    }
}

// Staged outputs with named temporary files, as on a file system without unnamed ones, and
// an earlier file: each signal that ends a run removes the temporary files and leaves the
// earlier file as it was.
TEST(OutputTransaction, AnInterruptedRunLeavesNoTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path dir = FreshDirectory();
        WriteAll(dir / "out.ini", "an earlier record");
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_DFL); // whatever the test was started with
                UndoPendingOutputsOnSignals();
                const testing::InjectedOutputFault namedFiles({testing::OutputCall::Write, 0, 0},
                                                              false);
                OutputTransaction outputs;
                std::string error;
                outputs.Add(dir / "out.txt", "a new export", error);
                outputs.Add(dir / "out.ini", "a new record", error);
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"out.ini"});
        EXPECT_EQ(ReadAll(dir / "out.ini"), "an earlier record");
    }
}

// A signal that comes while another thread makes its outputs final waits for it: that
// thread's outputs all become final, and then the temporary files of the others go.
TEST(OutputTransaction, ASignalWaitsForAnotherThreadMakingItsOutputsFinal) {
    const fs::path dir = FreshDirectory();
    EXPECT_EXIT(
        {
            UndoPendingOutputsOnSignals();
            WriteAll(dir / "temporary", "half written");
            const PendingOutput temporary(PendingKind::Temporary, (dir / "temporary").string());
            std::atomic<bool> holding{false};
            std::atomic<bool> signalled{false};
            std::thread finishing([&] {
                const SignalsHeldBack held;
                holding = true;
                while (!signalled) {
                    std::this_thread::yield();
                }
                WriteAll(dir / "final", "made final");
            });
            while (!holding) {
                std::this_thread::yield();
            }
            std::raise(SIGTERM);
            signalled = true;
            finishing.join();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"final"});
}

} // namespace
} // namespace korvelin::batch_test

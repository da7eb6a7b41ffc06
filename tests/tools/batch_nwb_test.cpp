// korvelin-batch and NWB files: --nwb writes the recording with its evaluation, the same
// bytes each time and only when the whole run succeeds; an NWB file's series are recordings,
// a row each with its sweep and channel, that give the results of the file they came from.
#include <gtest/gtest.h>

#include <cstdlib>

#include "batch_process.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

const std::string Relaxation = (fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt").string();
const Arguments Evaluation = {"--evaluate", "100", "--average", "10", "200"};

Arguments With(Arguments arguments, const Arguments& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The row's results: without the file, the sweep and channel, where it came from and the
// current's source.
Row Values(const Row& row) {
    return Row(row.begin() + 1, row.end() - 7);
}

// The two sweeps of an ABF fixture as the series of the NWB file `output` in `dir`.
void MakeNwbOfTwoSweeps(const fs::path& dir, const std::string& output) {
    const ToolRun made =
        testing::RunProcess(KORVELIN_MAKE_CPT_TOOL,
                            {"--sweep", "all", "--every", "2", "--current", "-50 pA", "-o", output,
                             (fs::path(KORVELIN_ABF_FIXTURES) / "17o05027_ic_ramp.abf").string()},
                            dir);
    ASSERT_EQ(made.Status, 0) << made.Err;
}

TEST(BatchNwb, WritesTheSameBytesWhoseSeriesGivesTheRecordingsResults) {
    const fs::path dir = FreshDirectory();
    const ToolRun first =
        RunTool(With(Evaluation, {"--nwb", "one.nwb", "--table", "cpt.csv", Relaxation}), dir);
    ASSERT_EQ(first.Status, 0) << first.Err;
    ASSERT_EQ(RunTool(With(Evaluation, {"--nwb", "two.nwb", Relaxation}), dir).Status, 0);
    EXPECT_EQ(ReadAll(dir / "one.nwb"), ReadAll(dir / "two.nwb"));

    const ToolRun again = RunTool(With(Evaluation, {"--table", "nwb.csv", "one.nwb"}), dir);
    ASSERT_EQ(again.Status, 0) << again.Err;
    const Row cptRow = ReadCsv(ReadAll(dir / "cpt.csv")).at(1);
    const Row nwbRow = ReadCsv(ReadAll(dir / "nwb.csv")).at(1);
    EXPECT_EQ(Values(nwbRow), Values(cptRow));
    EXPECT_EQ(Cell(nwbRow, "sweep") + " " + Cell(nwbRow, "channel"), "1 electrode");
    EXPECT_EQ(Cell(nwbRow, "options"), "--sweep 1 --evaluate 100 --average 10 200");
    EXPECT_EQ(Cell(nwbRow, "current_source"), "file");

    // Its series made back into an experiment data file is the recording, byte for byte.
    const ToolRun back =
        testing::RunProcess(KORVELIN_MAKE_CPT_TOOL, {"-o", "back.cpt", "one.nwb"}, dir);
    ASSERT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(ReadAll(dir / "back.cpt"), ReadAll(Relaxation));
}

TEST(BatchNwb, EachSeriesIsARowAndAFailedRunWritesNoNwb) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    ASSERT_NO_FATAL_FAILURE(MakeNwbOfTwoSweeps(dir, "in/sweeps.nwb"));
    // Sample 20000 is beyond the 10000 of each sweep: nothing is written for any of them.
    const ToolRun failed = RunTool({"--sweep", "all", "--evaluate", "20000", "--nwb",
                                    "out/{name}.nwb", "--table", "f.csv", "in"},
                                   dir);
    EXPECT_NE(failed.Status, 0);
    EXPECT_EQ(FilesIn(dir / "out"), std::vector<std::string>{});

    const ToolRun run = RunTool({"--sweep", "all", "--evaluate", "100", "--nwb", "out/{name}.nwb",
                                 "--table", "t.csv", "in"},
                                dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<Row> rows = ReadCsv(ReadAll(dir / "t.csv"));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        EXPECT_EQ(Cell(rows[k], "status"), "ok") << Cell(rows[k], "message");
        EXPECT_EQ(Cell(rows[k], "sweep"), std::to_string(k));
        EXPECT_EQ(Cell(rows[k], "channel"), "IN 0"); // the ABF file's, as the NWB file names it
        EXPECT_EQ(Cell(rows[k], "samples"), "10000");
    }
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"sweeps-s01.nwb", "sweeps-s02.nwb"}));
}

// A run over many makes its NWB images on helper processes: the same files, byte for byte, as
// the runs of each recording by itself, which make them in the program.
TEST(BatchNwb, ARunOverManyWritesTheFilesOfEachRecordingByItself) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    for (const std::string& name : names) {
        fs::copy_file(Relaxation, dir / "in" / (name + ".cpt"));
    }
    const ToolRun many =
        RunTool(With(Evaluation, {"-j", "3", "--nwb", "out/{name}.nwb", "in"}), dir);
    ASSERT_EQ(many.Status, 0) << many.Err;
    for (const std::string& name : names) {
        const ToolRun one =
            RunTool(With(Evaluation, {"--nwb", name + ".nwb", "in/" + name + ".cpt"}), dir);
        ASSERT_EQ(one.Status, 0) << one.Err;
        EXPECT_EQ(ReadAll(dir / "out" / (name + ".nwb")), ReadAll(dir / (name + ".nwb"))) << name;
    }
}

// A series without a bias current takes --current, and fails without it, while the file's
// other series keep their own; the file is made so with h5py, where it is installed.
TEST(BatchNwb, ASeriesWithoutABiasCurrentTakesTheGivenCurrent) {
    const fs::path dir = FreshDirectory();
    if (testing::RunProcess("/usr/bin/python3", {"-c", "import h5py"}, dir).Status != 0) {
        GTEST_SKIP() << "python3-h5py is not installed: the file is not made";
    }
    ASSERT_NO_FATAL_FAILURE(MakeNwbOfTwoSweeps(dir, "sweeps.nwb"));
    const ToolRun removed =
        testing::RunProcess("/usr/bin/python3",
                            {"-c", "import h5py\nwith h5py.File('sweeps.nwb', 'r+') as f: "
                                   "del f['/acquisition/sweep_002/bias_current']"},
                            dir);
    ASSERT_EQ(removed.Status, 0) << removed.Err;
    const struct {
        Arguments Current;
        std::string SecondStatus;
        std::string SecondSource;
    } cases[] = {{{}, "failed", ""}, {{"--current", "-40 pA"}, "ok", "option"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SecondStatus);
        const ToolRun run = RunTool(With(c.Current, {"--sweep", "all", "--evaluate", "100",
                                                     "--table", "t.csv", "sweeps.nwb"}),
                                    dir);
        const std::vector<Row> rows = ReadCsv(ReadAll(dir / "t.csv"));
        ASSERT_EQ(rows.size(), 3u) << run.Err;
        EXPECT_EQ(Cell(rows[1], "status"), "ok") << Cell(rows[1], "message");
        EXPECT_EQ(Cell(rows[1], "current_source"), c.Current.empty() ? "file" : "option");
        EXPECT_EQ(Cell(rows[2], "status"), c.SecondStatus);
        EXPECT_EQ(Cell(rows[2], "current_source"), c.SecondSource);
        EXPECT_EQ(Cell(rows[2], "message"),
                  c.Current.empty() ? "sweeps.nwb: the measuring current of /acquisition/sweep_002 "
                                      "(its bias_current) is not in the file: give --current"
                                    : "");
    }
}

TEST(BatchNwb, RefusesWhatAnNwbFileCannotGive) {
    const fs::path dir = FreshDirectory();
    WriteAll(dir / "bad.nwb", "not hdf5");
    ASSERT_EQ(RunTool(With(Evaluation, {"--nwb", "one.nwb", Relaxation}), dir).Status, 0);
    const struct {
        Arguments Args;
        std::string Error;
    } cases[] = {
        {{"--evaluate", "1", "bad.nwb"}, "bad.nwb is not an HDF5 file"},
        {{"--sweep", "2", "--evaluate", "1", "one.nwb"},
         "one.nwb has 1 current-clamp series, so no sweep 2"},
        {{"--every", "2", "--evaluate", "1", "one.nwb"}, "--every: an NWB series is read whole"},
        {{"--channel", "IN 1", "--evaluate", "1", "one.nwb"},
         "--channel: sweep 1 of one.nwb is recorded on the electrode \"electrode\""},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(With(c.Args, {"--nwb", "out.nwb"}), dir);
        EXPECT_NE(run.Status, 0) << c.Error;
        EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(dir / "out.nwb")) << c.Error;
    }
}

// An evaluated file checks by itself; a value changed in its series or in its results row is
// found. The changes are made with h5py, where it is installed.
TEST(BatchNwb, RecomputesAnEvaluatedFileByItselfAndFindsWhatChanged) {
    const fs::path dir = FreshDirectory();
    ASSERT_EQ(RunTool(With(Evaluation, {"--nwb", "one.nwb", Relaxation}), dir).Status, 0);
    const ToolRun same = RunTool({"--recompute", "one.nwb"}, dir);
    EXPECT_EQ(same.Status, 0) << same.Err;
    EXPECT_EQ(same.Out, "1 row: 1 identical\n");

    if (testing::RunProcess("/usr/bin/python3", {"-c", "import h5py"}, dir).Status != 0) {
        GTEST_SKIP() << "python3-h5py is not installed: the changed files are not made";
    }
    const struct {
        std::string Change;
        std::string Found;
    } cases[] = {
        {"d=f['/acquisition/sweep_001/data']; d[5]=d[5]+1e-3", "recording changed"},
        {"f['/processing/evaluation/results/conductance_mean_s'][0]='1'",
         "cells differ: conductance_mean_s is \"1\" in the table"},
    };
    for (const auto& c : cases) {
        fs::copy_file(dir / "one.nwb", dir / "changed.nwb", fs::copy_options::overwrite_existing);
        const ToolRun changed = testing::RunProcess(
            "/usr/bin/python3",
            {"-c", "import h5py\nwith h5py.File('changed.nwb', 'r+') as f: " + c.Change}, dir);
        ASSERT_EQ(changed.Status, 0) << changed.Err;
        const ToolRun checked = RunTool({"--recompute", "changed.nwb"}, dir);
        EXPECT_EQ(checked.Status, 1) << c.Change;
        EXPECT_NE(checked.Out.find("row 1 (" + Relaxation + "): " + c.Found), std::string::npos)
            << checked.Out;
        EXPECT_NE(checked.Out.find("1 row: 0 identical, 1 differ"), std::string::npos);
    }
}

} // namespace
} // namespace korvelin::batch_test

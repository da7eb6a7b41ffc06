// korvelin-batch over many recordings: folders searched, a row per recording in input order,
// failures that stop only their own recording, refusals before anything runs, and the
// results table of a single recording beside its unchanged output.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "batch_process.h"
#include "progress_line.h"
#include "results/result_table.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

fs::path Example() {
    return fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt";
}

// A folder with a good recording, a damaged one and one too short for the options.
fs::path MixedFolder() {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in" / "sub");
    fs::copy_file(Fixture("large_600.cpt"), dir / "in" / "good.cpt");
    WriteAll(dir / "in" / "sub" / "damaged.CPT", ReadAll(Fixture("large_600.cpt")).substr(0, 300));
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "short.cpt");
    WriteAll(dir / "in" / "notes.txt", "not a recording");
    return dir;
}

TEST(BatchMany, AFailedRecordingGetsItsRowAndTheOthersGoOn) {
    const fs::path dir = MixedFolder();
    const Arguments options = {"--evaluate", "300", "--average", "100", "400"};
    Arguments arguments = options;
    arguments.insert(arguments.end(), {"--export", "out/{name}.txt", "--table", "t.csv", "in"});
    fs::create_directory(dir / "out");
    const ToolRun run = RunTool(arguments, dir);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "korvelin-batch: in/short.cpt: --evaluate: sample 300 is outside the "
                       "samples 0 to 2\n"
                       "korvelin-batch: in/sub/damaged.CPT is not a valid experiment data "
                       "file.\n"); // a message that names the file gets no second name

    // The good recording's outputs are those of a run on it alone.
    Arguments single = options;
    single.insert(single.end(), {"--export", "alone.txt", "in/good.cpt"});
    const ToolRun alone = RunTool(single, dir);
    ASSERT_EQ(alone.Status, 0) << alone.Err;
    EXPECT_EQ(FilesIn(dir / "out"), Row{"good.txt"});
    EXPECT_EQ(ReadAll(dir / "out" / "good.txt"), ReadAll(dir / "alone.txt"));

    const std::vector<Row> rows = ReadCsv(ReadAll(dir / "t.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], Row(ResultTableColumns.begin(), ResultTableColumns.end()));
    EXPECT_EQ(Cell(rows[1], "file"), "in/good.cpt");
    EXPECT_EQ(Cell(rows[1], "status"), "ok");
    EXPECT_EQ(Cell(rows[1], "samples"), "600");
    EXPECT_EQ(Cell(rows[1], "evaluate_index"), "300");
    // The program's own texts are written as they are, even where they begin like a formula.
    EXPECT_EQ(Cell(rows[1], "average_text") + "\n", alone.Out);
    EXPECT_NE(Cell(rows[1], "conductance_mean_s"), "");
    EXPECT_EQ(Cell(rows[2], "file"), "in/short.cpt");
    EXPECT_EQ(Cell(rows[1], "message"), "");
    EXPECT_EQ(Cell(rows[2], "message"), "--evaluate: sample 300 is outside the samples 0 to 2");
    EXPECT_EQ(Cell(rows[3], "message"), "in/sub/damaged.CPT is not a valid experiment data file.");
    // Only the file, the status, the message and where the row came from (the four before
    // the current's source, which a failed row lacks) are filled.
    for (const Row& failed : {rows[2], rows[3]}) {
        EXPECT_EQ(Cell(failed, "status"), "failed");
        EXPECT_EQ(std::count(failed.begin() + 2, failed.end() - 5, ""),
                  static_cast<long>(ResultTableColumns.size()) - 8);
        EXPECT_EQ(std::count(failed.end() - 5, failed.end() - 1, ""), 0);
        EXPECT_EQ(Cell(failed, "current_source"), "");
    }
    EXPECT_EQ(Cell(rows[1], "current_source"), "file");
    // A message that begins with the recording's name begins with outside text: guarded.
    WriteAll(dir / "=x.cpt", "not a recording");
    const std::vector<Row> named = ReadCsv(RunTool({"--table", "-", "=x.cpt"}, dir).Out);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(Cell(named[1], "file"), "./=x.cpt");
    EXPECT_EQ(Cell(named[1], "message"), "'=x.cpt is not a valid experiment data file.");
}

TEST(BatchMany, EachRecordingWritesAllItsOutputsOrNone) {
    const fs::path dir = MixedFolder();
    fs::remove_all(dir / "in" / "sub");
    fs::create_directories(dir / "out" / "good.ini"); // in the way of one recording's record
    const ToolRun run =
        RunTool({"--export", "out/{name}.txt", "--write-settings", "out/{name}.ini", "in"}, dir);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "korvelin-batch: in/good.cpt: Cannot write out/good.ini: Is a directory\n");
    EXPECT_EQ(FilesIn(dir / "out"), (Row{"good.ini", "short.ini", "short.txt"}));
}

TEST(BatchMany, EveryNameInAPatternStandsForTheRecording) {
    const fs::path dir = MixedFolder();
    fs::remove_all(dir / "in" / "sub");
    fs::create_directories(dir / "out" / "good");
    fs::create_directories(dir / "out" / "short");
    const ToolRun run = RunTool({"--export", "out/{name}/{name}.txt", "in"}, dir);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FilesIn(dir / "out"), (Row{"good", "good/good.txt", "short", "short/short.txt"}));
}

TEST(BatchMany, RowsKeepTheInputOrderWhateverTheWorkers) {
    const fs::path dir = FreshDirectory();
    fs::create_directory(dir / "in");
    const char* sources[] = {"random_0.cpt", "random_1.cpt", "random_2.cpt", "large_600.cpt"};
    for (int i = 0; i < 24; ++i) {
        const std::string name = std::string(i < 10 ? "r0" : "r") + std::to_string(i) + ".cpt";
        fs::copy_file(Fixture(sources[i % 4]), dir / "in" / name);
    }
    std::string first;
    for (const std::string jobs : {"1", "7", "24"}) {
        SCOPED_TRACE(jobs);
        const ToolRun run = RunTool(
            {"-j", jobs, "--evaluate", "40", "--average", "30", "70", "--table", "-", "in"}, dir);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::vector<Row> rows = ReadCsv(run.Out);
        ASSERT_EQ(rows.size(), 25u);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(Cell(rows[static_cast<std::size_t>(i) + 1], "file"),
                      "in/r" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cpt");
        }
        if (first.empty()) {
            first = run.Out;
        }
        EXPECT_EQ(run.Out, first);
    }
    // Tables of parts join into the table of the whole.
    const ToolRun head = RunTool({"--table", "-", "in/r00.cpt"}, dir);
    const ToolRun rest = RunTool({"--table", "-", "--no-header", "in/r01.cpt", "in/r02.cpt"}, dir);
    const ToolRun whole = RunTool({"--table", "-", "in/r00.cpt", "in/r01.cpt", "in/r02.cpt"}, dir);
    EXPECT_EQ(head.Out + rest.Out, whole.Out);
}

// A folder's recordings come in the order of their paths' components: a subfolder's before
// names that only begin with its name, whatever the characters that sort before "/".
TEST(BatchMany, RecordingsOfAFolderComeInTheOrderOfTheirPaths) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in" / "a");
    for (const char* name : {"ab.cpt", "a.cpt", "a-b.cpt", "a b.cpt", "a/x.cpt"}) {
        fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / name);
    }
    const ToolRun run = RunTool({"--table", "-", "in"}, dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<Row> rows = ReadCsv(run.Out);
    Row files;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        files.push_back(Cell(rows[i], "file"));
    }
    EXPECT_EQ(files, (Row{"in/a/x.cpt", "in/a b.cpt", "in/a-b.cpt", "in/a.cpt", "in/ab.cpt"}));
}

TEST(BatchMany, RefusalsComeBeforeAnyRecordingRuns) {
    const fs::path dir = MixedFolder();
    fs::create_directories(dir / "more");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "more" / "good.cpt");
    fs::create_directories(dir / "empty");
    // Output names that are links to a recording: another one, and the recording's own.
    fs::create_symlink(fs::path("in") / "good.cpt", dir / "short.ini");
    fs::create_symlink(fs::path("in") / "good.cpt", dir / "good.txt");
    const std::string recording = ReadAll(dir / "in" / "good.cpt");
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"--export", "out.txt", "in"}, "--export out.txt names one file for 3 recordings"},
        {{"--export", "out.txt", "in/good.cpt", "in/short.cpt"},
         "--export out.txt names one file for 2 recordings: put {name} in it"},
        {{"--plot", "{name}.png", "in", "more"}, "name the same file good.png"},
        {{"--export", "{name}.csv", "--table", "good.csv", "in"}, "name the same file good.csv"},
        {{"--table", "in/good.cpt", "in"}, "The table must be a .csv or .tsv file"},
        {{"--table", "t.xlsx", "in"}, "The table must be a .csv or .tsv file, or - "},
        {{"--table", "t.xlsx", "in/good.cpt"}, "The table must be a .csv or .tsv file"},
        {{"--export", "in/{name}.cpt", "in"}, "name the same file in/good.cpt"},
        {{"--write-settings", "{name}.ini", "in"}, "name the same file short.ini"},
        {{"--export", "{name}.txt", "in"}, "name the same file good.txt"},
        {{"--export", "-", "in", "more"}, "names one file for 4 recordings"},
        {{"--export", "-", "more"}, "--export - (standard output) is for one recording"},
        {{"--table", "missing/t.csv", "in"}, "the folder missing does not exist"},
        {{"--table", "missing/t.csv", "in/good.cpt"}, "the folder missing does not exist"},
        {{"--export", "missing/{name}.txt", "in"}, "the folder missing does not exist"},
        {{"--plot", "{name}/plot.png", "in"}, "the folder good does not exist"},
        {{"empty"},
         "No experiment data file (*.cpt), ABF recording (*.abf) or NWB file (*.nwb) found in "
         "empty"},
        {{"-j", "0", "in"}, "Invalid number of jobs \"0\""},
        {{"--no-header", "in"}, "--no-header needs --table"},
        {{"--spectrum", "{name}.csv", "in"}, "--spectrum needs --fourier"},
    };
    const std::vector<std::string> before = FilesIn(dir);
    for (const auto& [arguments, cause] : cases) {
        SCOPED_TRACE(cause);
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(RefusalFor(arguments, cause)), std::string::npos) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_EQ(FilesIn(dir), before);
    }
    EXPECT_EQ(ReadAll(dir / "in" / "good.cpt"), recording);
}

TEST(BatchMany, TheStatusNamesWhatTheValuesLeaveOut) {
    const fs::path dir = FreshDirectory();
    fs::copy_file(Example(), dir / "relaxation.cpt");
    // Without an evaluation every conductance is the 0 the file was read with.
    const ToolRun noEvaluation =
        RunTool({"--average", "100", "400", "--table", "-", "relaxation.cpt"}, dir);
    ASSERT_EQ(noEvaluation.Status, 0) << noEvaluation.Err;
    // The table has the standard output to itself: the average line goes to standard error.
    EXPECT_EQ(noEvaluation.Err, "-33.56\xC2\xB1"
                                "3.56 mV,  0.00\xC2\xB1"
                                "0.00 nS\n");
    std::vector<Row> rows = ReadCsv(noEvaluation.Out);
    ASSERT_EQ(rows.size(), 2u);
    // Good but qualified values are "ok", with what qualifies them in the message.
    EXPECT_EQ(Cell(rows[1], "status"), "ok");
    EXPECT_EQ(Cell(rows[1], "message"), "--average without --evaluate: no conductance is "
                                        "computed, so its mean and deviation are left empty");
    EXPECT_EQ(Cell(rows[1], "conductance_mean_s"), "");
    EXPECT_EQ(Cell(rows[1], "conductance_sd_s"), "");
    EXPECT_NE(Cell(rows[1], "potential_mean_v"), "");
    const ToolRun zeros = RunTool({"--fourier", "0", "64", "--table", "-", "relaxation.cpt"}, dir);
    EXPECT_NE(zeros.Out.find(",ok,3000,"), std::string::npos) << zeros.Out;
    EXPECT_NE(zeros.Out.find(",64,\"--fourier without --evaluate: no conductance is computed, "
                             "so the transform is that of zeros\",,,"),
              std::string::npos)
        << zeros.Out;

    // A pick beyond the reference table's last sample: said on standard error and in the row.
    const std::string stretch =
        "--evaluate: at sample 2500 the reference stretch ends at sample 2000, where the "
        "reference table ends";
    const ToolRun alone = RunTool({"--evaluate", "2500", "relaxation.cpt"}, dir);
    EXPECT_EQ(alone.Status, 0);
    EXPECT_EQ(alone.Err, "korvelin-batch: note: " + stretch + "\n");
    const ToolRun quiet = RunTool({"--quiet", "--evaluate", "2500", "relaxation.cpt"}, dir);
    EXPECT_EQ(quiet.Err, "");
    const ToolRun many = RunTool({"--evaluate", "2500", "--table", "t.tsv", "."}, dir);
    EXPECT_EQ(many.Status, 0);
    EXPECT_EQ(many.Err, "korvelin-batch: ./relaxation.cpt: note: " + stretch + "\n");
    const std::string table = ReadAll(dir / "t.tsv");
    EXPECT_NE(table.find("\tok\t3000\t"), std::string::npos) << table;
    EXPECT_NE(table.find("\t" + stretch + "\t"), std::string::npos) << table;
    // The note starts after the reference table's last sample, not on it: looked for wherever
    // the run writes it.
    for (const int pick : {2000, 2001}) {
        SCOPED_TRACE(pick);
        const ToolRun run = RunTool(
            {"--evaluate", std::to_string(pick), "--table", "t.csv", "relaxation.cpt"}, dir);
        EXPECT_EQ(run.Status, 0) << run.Err;
        const std::string written = run.Out + run.Err + ReadAll(dir / "t.csv");
        const bool noted = written.find("the reference stretch ends") != std::string::npos;
        EXPECT_EQ(noted, pick == 2001) << written;
    }

    // A note that many recordings share is said once, with their count, at the end.
    fs::copy_file(dir / "relaxation.cpt", dir / "second.cpt");
    const ToolRun shared = RunTool({"--evaluate", "2500", "--table", "t.tsv", "."}, dir);
    EXPECT_EQ(shared.Status, 0);
    EXPECT_EQ(shared.Err, "korvelin-batch: note: " + stretch + " (2 recordings)\n");
}

TEST(BatchMany, OneRecordingPrintsAsAlwaysBesideItsTableAndSpectrum) {
    const fs::path dir = FreshDirectory();
    const Arguments options = {"--evaluate", "40",  "--fourier",
                               "10",         "100", Fixture("random_1.cpt").string()};
    const ToolRun plain = RunTool(options, dir);
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    Arguments withTable = {"--table", "t.csv", "--spectrum", "s.csv"};
    withTable.insert(withTable.end(), options.begin(), options.end());
    const ToolRun tabled = RunTool(withTable, dir);
    ASSERT_EQ(tabled.Status, 0) << tabled.Err;
    EXPECT_EQ(tabled.Out, plain.Out);
    EXPECT_EQ(tabled.Err, plain.Err);

    const std::vector<Row> rows = ReadCsv(ReadAll(dir / "t.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cell(rows[1], "file"), Fixture("random_1.cpt").string());
    const std::vector<Row> spectrum = ReadCsv(ReadAll(dir / "s.csv"));
    const std::size_t n = static_cast<std::size_t>(std::stoi(Cell(rows[1], "fourier_n")));
    ASSERT_EQ(spectrum.size(), n / 2 + 2); // the header, then k = 0 .. N / 2
    EXPECT_EQ(spectrum[0], Row(SpectrumColumns.begin(), SpectrumColumns.end()));
    EXPECT_EQ(std::count(plain.Out.begin(), plain.Out.end(), '\n'), static_cast<long>(n));

    // A failed single run still gets its row, and the error and exit status of today.
    const ToolRun failed = RunTool({"--table", "t.csv", "missing.cpt"}, dir);
    EXPECT_EQ(failed.Status, 1);
    const Row row = ReadCsv(ReadAll(dir / "t.csv")).at(1);
    EXPECT_EQ(Cell(row, "status"), "failed");
    EXPECT_EQ(Cell(row, "message"), failed.Err.substr(16, failed.Err.size() - 17));
    // A refused recording stays refused when its table cannot be written either.
    const ToolRun refused = RunTool(
        {"--evaluate", "999999", "--table", "/proc/nope.csv", Fixture("tiny3.cpt").string()}, dir);
    EXPECT_EQ(refused.Status, 2) << refused.Err;
}

TEST(BatchProgressLine, ShowsTheRateAndTimeLeftAtMostTenTimesASecond) {
    using Clock = batch::ProgressLine::Clock;
    using std::chrono::milliseconds;
    EXPECT_EQ(batch::ProgressLine::Text(0, 10, {}), "korvelin-batch: 0/10 recordings");
    EXPECT_EQ(batch::ProgressLine::Text(25, 1000, std::chrono::seconds(5)),
              "korvelin-batch: 25/1000 recordings, 5.0/s, 3 min 15 s left");

    std::ostringstream terminal;
    const Clock::time_point start{};
    batch::ProgressLine line(terminal, 100, true, start);
    for (int i = 1; i <= 100; ++i) {
        line.Done(start + milliseconds(10 * i)); // 100 recordings a second, for 1 s
    }
    line.Clear();
    const std::string drawn = terminal.str();
    std::size_t draws = 0;
    for (std::size_t at = drawn.find("recordings"); at != std::string::npos;
         at = drawn.find("recordings", at + 1)) {
        ++draws;
    }
    EXPECT_GE(draws, 9u);
    EXPECT_LE(draws, 11u);
    EXPECT_TRUE(drawn.ends_with("\r\x1b[K")); // cleared at the end

    std::ostringstream none;
    batch::ProgressLine hidden(none, 100, false, start);
    hidden.Done(start + milliseconds(500));
    hidden.Clear();
    EXPECT_EQ(none.str(), "");
}

} // namespace
} // namespace korvelin::batch_test
